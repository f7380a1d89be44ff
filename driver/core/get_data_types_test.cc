// Every C type a value can be read into, against the values at the edges of
// their ranges: what lands in the buffer and the length cell, or the state
// of the refusal with both left alone.
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "statement_test_support.h"

namespace {

using kelpo::core_testing::column;
using kelpo::core_testing::sqlText;
using kelpo::core_testing::StatementTest;
using kelpo::testing::FakeRow;
using kelpo::testing::resultSetReply;

// Outcomes that are not a value.
constexpr int64_t kOutOfRange = INT64_MIN;  // 22003
// Both refusal markers sit at the extremes of int64_t, which no row of kIntegerCases expects as a
// converted value, so each expected cell can hold either a number or an outcome.
constexpr int64_t kNoNumber = INT64_MAX;    // 22005

// One C integer type under test: size is the byte count the driver must write and report in the
// length cell, and isSigned picks whether readInteger sign-extends those bytes; SQL_C_BIT counts
// as a one-byte unsigned type.
struct IntegerType {
  SQLSMALLINT cType;
  const char *name;
  int size;
  bool isSigned;
};

// The order of the columns of kIntegerCases.
const IntegerType kIntegerTypes[] = {
    {SQL_C_SLONG, "SQL_C_SLONG", 4, true},       {SQL_C_ULONG, "SQL_C_ULONG", 4, false},
    {SQL_C_SSHORT, "SQL_C_SSHORT", 2, true},     {SQL_C_USHORT, "SQL_C_USHORT", 2, false},
    {SQL_C_STINYINT, "SQL_C_STINYINT", 1, true}, {SQL_C_UTINYINT, "SQL_C_UTINYINT", 1, false},
    {SQL_C_BIT, "SQL_C_BIT", 1, false},
};

// One-letter aliases keep each row of kIntegerCases on a single line.
constexpr int64_t R = kOutOfRange;
constexpr int64_t N = kNoNumber;

// expected[t] is the outcome for kIntegerTypes[t], so the seven cells follow that table's order:
// SLONG, ULONG, SSHORT, USHORT, STINYINT, UTINYINT, BIT.
struct IntegerCase {
  const char *text;
  int64_t expected[7];  // by kIntegerTypes
};

// Each text sits on a range edge of some type; for example "128" converts for every type but
// SQL_C_STINYINT (top 127) and SQL_C_BIT (only 0 and 1). The number is read from the digits after
// leading blanks up to the first other character, so "3.7" is 3, which SQL_C_BIT refuses, while
// "1e3" is 1, which it accepts; text with no digit at all, including "" and "-", is 22005 for
// every type.
const IntegerCase kIntegerCases[] = {
    {"-2147483648", {INT32_MIN, R, R, R, R, R, R}},
    {"2147483647", {INT32_MAX, INT32_MAX, R, R, R, R, R}},
    {"2147483648", {R, 2147483648, R, R, R, R, R}},
    {"4294967295", {R, 4294967295, R, R, R, R, R}},
    {"4294967296", {R, R, R, R, R, R, R}},
    {"99999999999999999999999", {R, R, R, R, R, R, R}},
    {"0", {0, 0, 0, 0, 0, 0, 0}},
    {"1", {1, 1, 1, 1, 1, 1, 1}},
    {"-1", {-1, R, -1, R, -1, R, R}},
    {"127", {127, 127, 127, 127, 127, 127, R}},
    {"128", {128, 128, 128, 128, R, 128, R}},
    {"-128", {-128, R, -128, R, -128, R, R}},
    {"-129", {-129, R, -129, R, R, R, R}},
    {"255", {255, 255, 255, 255, R, 255, R}},
    {"256", {256, 256, 256, 256, R, R, R}},
    {"32767", {32767, 32767, 32767, 32767, R, R, R}},
    {"-32768", {-32768, R, -32768, R, R, R, R}},
    {"-32769", {-32769, R, R, R, R, R, R}},
    {"65535", {65535, 65535, R, 65535, R, R, R}},
    {"65536", {65536, 65536, R, R, R, R, R}},
    {"abc", {N, N, N, N, N, N, N}},
    {"", {N, N, N, N, N, N, N}},
    {"-", {N, N, N, N, N, N, N}},
    {" 12", {12, 12, 12, 12, 12, 12, R}},
    {"1e3", {1, 1, 1, 1, 1, 1, 1}},  // digits up to the first other character
    {"3.7", {3, 3, 3, 3, 3, 3, R}},
};

// Each case runs on its own statement that has fetched a row of one text column, so a failed
// conversion in one case cannot leave state behind for the next.
class GetDataTypesTest : public StatementTest {
 protected:
  // Connects to a server that answers one query for each of `texts` with a
  // one-column row holding that text.
  void serve(const std::vector<std::optional<std::string>> &texts) {
    // Replies answer queries in order, so serve must get exactly one text per later nextValue
    // call; the column is declared as text, which is why SQL_C_DEFAULT later reads it as a
    // character string.
    std::vector<kelpo::testing::FakeScript> replies;
    for (const auto &text : texts)
      replies.push_back(resultSetReply({column("v", msql::wire::kCharType, 40)}, {FakeRow{text}}));
    connect(replies);
  }

  // A statement positioned on the row of the next query.
  SQLHSTMT nextValue() {
    // EXPECT rather than ASSERT, so a failed execute or fetch still hands back the handle and the
    // caller goes on to drop it.
    SQLHSTMT stmt = allocStmt();
    EXPECT_EQ(SQLExecDirect(stmt, sqlText("SELECT v FROM t"), SQL_NTS), SQL_SUCCESS);
    EXPECT_EQ(SQLFetch(stmt), SQL_SUCCESS);
    return stmt;
  }
};

// Decodes the buffer at the width the driver wrote, through memcpy because the byte array need not
// be aligned for a wider integer; the bytes FF FF give -1 as SQL_C_SSHORT and 65535 as
// SQL_C_USHORT.
int64_t readInteger(const unsigned char *bytes, const IntegerType &type) {
  switch (type.size) {
    case 1: return type.isSigned ? int64_t{static_cast<int8_t>(bytes[0])} : int64_t{bytes[0]};
    case 2: {
      uint16_t value;
      std::memcpy(&value, bytes, 2);
      return type.isSigned ? int64_t{static_cast<int16_t>(value)} : int64_t{value};
    }
    default: {
      uint32_t value;
      std::memcpy(&value, bytes, 4);
      return type.isSigned ? int64_t{static_cast<int32_t>(value)} : int64_t{value};
    }
  }
}

// All texts are served first; each case then fetches one row and reads that same column seven
// times, once per type, which also shows that one column can be read again after a refusal.
TEST_F(GetDataTypesTest, IntegersInRangeOrRefused) {
  std::vector<std::optional<std::string>> texts;
  for (const IntegerCase &c : kIntegerCases) texts.push_back(std::string(c.text));
  serve(texts);
  for (const IntegerCase &c : kIntegerCases) {
    SQLHSTMT stmt = nextValue();
    for (size_t t = 0; t < std::size(kIntegerTypes); ++t) {
      const IntegerType &type = kIntegerTypes[t];
      SCOPED_TRACE(std::string("'") + c.text + "' as " + type.name);
      unsigned char buffer[8];
      // 0xA5 in every byte shows any byte the driver writes, including on a refusal.
      std::memset(buffer, 0xA5, sizeof buffer);
      SQLLEN cell = -99;
      // cbValueMax is 0 because a fixed-size type is written at its own size whatever the buffer
      // length says.
      SQLRETURN rc = SQLGetData(stmt, 1, type.cType, buffer, 0, &cell);
      // A refusal returns SQL_ERROR, records the state under the statement with the "[mSQL 2.x]"
      // prefix added to the driver's message, and must leave both the buffer and the length cell
      // as they were.
      if (c.expected[t] == kOutOfRange || c.expected[t] == kNoNumber) {
        EXPECT_EQ(rc, SQL_ERROR);
        auto error = stmtError(stmt);
        if (c.expected[t] == kOutOfRange) {
          EXPECT_EQ(error.state, "22003");
          EXPECT_EQ(error.message, "[mSQL 2.x][SQLGetData] numeric value out of range");
        } else {
          EXPECT_EQ(error.state, "22005");
          EXPECT_EQ(error.message, "[mSQL 2.x][SQLGetData] error in assignment");
        }
        EXPECT_EQ(cell, -99);
        EXPECT_EQ(std::string(reinterpret_cast<char *>(buffer), 8), std::string(8, '\xA5'));
        continue;
      }
      EXPECT_EQ(rc, SQL_SUCCESS);
      // The length cell reports the bytes written: 4 for SQL_C_SLONG and SQL_C_ULONG, 2 for the
      // shorts, 1 for the tinyints and the bit.
      EXPECT_EQ(cell, type.size);
      EXPECT_EQ(readInteger(buffer, type), c.expected[t]);
      // Nothing past the type's width may be written, so a one-byte type leaves bytes 1 to 7 at
      // 0xA5.
      for (size_t i = static_cast<size_t>(type.size); i < sizeof buffer; ++i)
        EXPECT_EQ(buffer[i], 0xA5) << "byte " << i << " written";
    }
    dropStmt(stmt);
  }
}

// Each text is read as float and then as double from the same row; "1e39" is beyond float's range
// but inside double's, so only the float read gives 22003, while "1e400" is beyond both; value is
// unused where the read is refused.
TEST_F(GetDataTypesTest, FloatsAndDoubles) {
  struct Case {
    const char *text;
    const char *floatState;  // null when converted
    const char *doubleState;
    double value;
  } cases[] = {
      {"1.5e3", nullptr, nullptr, 1500.0},
      {" 12", nullptr, nullptr, 12.0},
      {"-0.25", nullptr, nullptr, -0.25},
      {"3.141592653589793", nullptr, nullptr, 3.141592653589793},
      {"1e39", "22003", nullptr, 1e39},
      {"1e400", "22003", "22003", 0},
      {"abc", "22005", "22005", 0},
      {"", "22005", "22005", 0},
  };
  std::vector<std::optional<std::string>> texts;
  for (const Case &c : cases) texts.push_back(std::string(c.text));
  serve(texts);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    SQLHSTMT stmt = nextValue();
    float f = 99.0f;
    double d = 99.0;
    SQLLEN floatCell = -99, doubleCell = -99;
    SQLRETURN floatRc = SQLGetData(stmt, 1, SQL_C_FLOAT, &f, 0, &floatCell);
    // The state is taken right after each call, because the double read that follows can record a
    // state of its own.
    std::string floatState = floatRc == SQL_ERROR ? stmtError(stmt).state : "";
    SQLRETURN doubleRc = SQLGetData(stmt, 1, SQL_C_DOUBLE, &d, 0, &doubleCell);
    std::string doubleState = doubleRc == SQL_ERROR ? stmtError(stmt).state : "";
    if (c.floatState == nullptr) {
      EXPECT_EQ(floatRc, SQL_SUCCESS);
      // EXPECT_FLOAT_EQ allows a few units in the last place, so the double text narrowed to float
      // still compares equal.
      EXPECT_FLOAT_EQ(f, static_cast<float>(c.value));
      EXPECT_EQ(floatCell, 4);
    } else {
      EXPECT_EQ(floatState, c.floatState);
      EXPECT_EQ(f, 99.0f);
      EXPECT_EQ(floatCell, -99);
    }
    if (c.doubleState == nullptr) {
      EXPECT_EQ(doubleRc, SQL_SUCCESS);
      EXPECT_DOUBLE_EQ(d, c.value);
      EXPECT_EQ(doubleCell, 8);
    } else {
      EXPECT_EQ(doubleState, c.doubleState);
      EXPECT_EQ(d, 99.0);
      EXPECT_EQ(doubleCell, -99);
    }
    dropStmt(stmt);
  }
}

// Text and bytes: the same characters, the text zero-filled to the buffer's
// length, the bytes with nothing after them; both cut at the buffer's length.
TEST_F(GetDataTypesTest, TextAndBytes) {
  // bytes is what the first 8 of the 16 buffer bytes must hold afterwards and cell the length
  // reported. "abcdefghij" into 4 bytes gives "abcd", with no terminator and a cell of 4, not 10.
  // SQL_C_BINARY never writes past the copied bytes, so a cbValueMax of 0 leaves the buffer
  // untouched and reports 0.
  struct Case {
    const char *text;
    SQLSMALLINT cType;
    SQLLEN max;
    std::string bytes;  // the buffer's first 8 bytes afterwards
    SQLLEN cell;
  } cases[] = {
      {"abc", SQL_C_CHAR, 8, std::string("abc\0\0\0\0\0", 8), 3},
      {"abcdefghij", SQL_C_CHAR, 4, "abcd####", 4},
      {"abc", SQL_C_BINARY, 8, "abc#####", 3},
      {"abcdefghij", SQL_C_BINARY, 4, "abcd####", 4},
      {"", SQL_C_BINARY, 8, "########", 0},
      {"abc", SQL_C_BINARY, 0, "########", 0},
      {"abc", SQL_C_DEFAULT, 8, std::string("abc\0\0\0\0\0", 8), 3},
      {"abc", SQL_C_DATE, 8, "########", SQL_NULL_DATA},  // no conversion: no data
  };
  std::vector<std::optional<std::string>> texts;
  for (const Case &c : cases) texts.push_back(std::string(c.text));
  serve(texts);
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.text) + " as " + std::to_string(c.cType));
    SQLHSTMT stmt = nextValue();
    char buffer[16];
    // '#' marks each byte the driver did not write, including the zero fill that SQL_C_CHAR adds
    // after the text.
    std::memset(buffer, '#', sizeof buffer);
    SQLLEN cell = -99;
    // Every case succeeds, cut ones too, and SQL_C_DATE with no conversion reports SQL_NULL_DATA
    // rather than an error.
    EXPECT_EQ(SQLGetData(stmt, 1, c.cType, buffer, c.max, &cell), SQL_SUCCESS);
    EXPECT_EQ(std::string(buffer, 8), c.bytes);
    EXPECT_EQ(cell, c.cell);
    dropStmt(stmt);
  }
}

// A NULL reads as NULL into every type, with an empty value of the type's size.
TEST_F(GetDataTypesTest, NullIntoEveryType) {
  // zeroed is how many leading bytes a NULL sets to 0 for that type: 1 for the character types and
  // SQL_C_DEFAULT, otherwise the type's size, for example 8 for SQL_C_DOUBLE.
  struct Case {
    SQLSMALLINT cType;
    size_t zeroed;
  } cases[] = {
      {SQL_C_CHAR, 1},  {SQL_C_BINARY, 1}, {SQL_C_SLONG, 4},   {SQL_C_ULONG, 4},
      {SQL_C_SHORT, 2}, {SQL_C_USHORT, 2}, {SQL_C_TINYINT, 1}, {SQL_C_UTINYINT, 1},
      {SQL_C_BIT, 1},   {SQL_C_FLOAT, 4},  {SQL_C_DOUBLE, 8},  {SQL_C_DEFAULT, 1},
  };
  // A single row whose only value is NULL; all twelve types then read it from the same statement.
  serve({std::nullopt});
  SQLHSTMT stmt = nextValue();
  for (const Case &c : cases) {
    SCOPED_TRACE(c.cType);
    unsigned char buffer[12];
    std::memset(buffer, 0xA5, sizeof buffer);
    SQLLEN cell = -99;
    EXPECT_EQ(SQLGetData(stmt, 1, c.cType, buffer, sizeof buffer, &cell), SQL_SUCCESS);
    EXPECT_EQ(cell, SQL_NULL_DATA);
    // Bytes past the zeroed width keep 0xA5, so the empty value never spills past its type.
    for (size_t i = 0; i < sizeof buffer; ++i)
      EXPECT_EQ(buffer[i], i < c.zeroed ? 0 : 0xA5) << "byte " << i;
  }
}

// A bound column that fails leaves its buffer and cell alone and makes the
// fetch fail with the column's state; the other columns get their values.
TEST_F(GetDataTypesTest, FetchFailsForTheRowWithTheColumnsState) {
  // Each case binds a text column that will fail and a second column holding "7" as SQL_C_SLONG,
  // then fetches once; "70000" is beyond SQL_C_SSHORT and "1e39" beyond SQL_C_FLOAT.
  struct Case {
    const char *text;
    SQLSMALLINT cType;
    const char *state;
    const char *message;
  } cases[] = {
      {"70000", SQL_C_SSHORT, "22003", "[mSQL 2.x][SQLFetch] numeric value out of range"},
      {"abc", SQL_C_SLONG, "22005", "[mSQL 2.x][SQLFetch] error in assignment"},
      {"1e39", SQL_C_FLOAT, "22003", "[mSQL 2.x][SQLFetch] numeric value out of range"},
  };
  std::vector<kelpo::testing::FakeScript> replies;
  for (const Case &c : cases)
    replies.push_back(resultSetReply(
        {column("v", msql::wire::kCharType, 40), column("w", msql::wire::kIntType, 4)},
        {FakeRow{std::string(c.text), std::string("7")}}));
  connect(replies);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    SQLHSTMT stmt = allocStmt();
    ASSERT_EQ(SQLExecDirect(stmt, sqlText("SELECT v, w FROM t"), SQL_NTS), SQL_SUCCESS);
    unsigned char value[8];
    std::memset(value, 0xA5, sizeof value);
    int32_t other = 0;
    SQLLEN valueCell = -99, otherCell = -99;
    ASSERT_EQ(SQLBindCol(stmt, 1, c.cType, value, sizeof value, &valueCell), SQL_SUCCESS);
    ASSERT_EQ(SQLBindCol(stmt, 2, SQL_C_SLONG, &other, 0, &otherCell), SQL_SUCCESS);
    // Reset after binding, so the check below sees only what the fetch wrote into the cell.
    valueCell = -99;
    // The fetch fails with the bound column's state, but the message carries SQLFetch's name
    // rather than SQLGetData's.
    EXPECT_EQ(SQLFetch(stmt), SQL_ERROR);
    auto error = stmtError(stmt);
    EXPECT_EQ(error.state, c.state);
    EXPECT_EQ(error.message, c.message);
    EXPECT_EQ(valueCell, -99);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(value), 8), std::string(8, '\xA5'));
    // The second column still gets 7 with a length of 4, so the fetch goes on to later columns
    // after an earlier one fails.
    EXPECT_EQ(other, 7);
    EXPECT_EQ(otherCell, 4);
    dropStmt(stmt);
  }
}

}  // namespace
