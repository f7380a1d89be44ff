// Result description, binding and fetching over a result set the scripted
// server sends.
#include <cstring>
#include <string>
#include <vector>

#include "statement_test_support.h"

namespace {

using kelpo::core_testing::column;
using kelpo::core_testing::Diagnostic;
using kelpo::core_testing::sqlText;
using kelpo::core_testing::StatementTest;
using kelpo::core_testing::traceLines;
using kelpo::driver::STMT;
using kelpo::testing::FakeRow;
using kelpo::testing::FakeScript;
using kelpo::testing::resultSetReply;
using kelpo::testing::sendPacket;

// id INT NOT NULL, name CHAR(10), score REAL, odd (type 3), and a long name.
FakeScript peopleReply() {
  // Five columns with the type numbers 1, 2, 4, 3 and 2, and three rows. The second row has NULL
  // name and score. The third row's id has a leading space and trailing letters, its name is 14
  // characters against a declared length of 10, and its score is not a number.
  return resultSetReply({column("id", 1, 4, true), column("name", 2, 10), column("score", 4, 8),
                         column("odd", 3, 6), column("a_rather_long_column", 2, 40)},
                        {FakeRow{"42", "O'Neil", "1.5e3", "x", "l"},
                         FakeRow{"-7", std::nullopt, std::nullopt, "y", ""},
                         FakeRow{" 42abc", "abcdefghijklmn", "abc", std::nullopt, "z"}});
}

// Tests here reach into STMT fields (colValue, result) as well as the exported calls, so they see
// what a refused bind or an unbound column leaves behind.
class FetchTest : public StatementTest {
 protected:
  // A statement that has executed the people query.
  SQLHSTMT executed() {
    // Two copies of the reply: the first answers SQLExecDirect here, the second answers a later
    // SQLExecute on the same statement, which would otherwise find no result set.
    connect({peopleReply(), peopleReply()});
    SQLHSTMT stmt = allocStmt();
    EXPECT_EQ(SQLExecDirect(stmt, sqlText("SELECT * FROM people"), SQL_NTS), SQL_SUCCESS);
    return stmt;
  }
};

// SQLDescribeCol copies at most nameMax - 1 characters plus a NUL. It reports the length it wrote,
// not the name's full length: with nameMax 8, "a_rather_long_column" comes back as the 7
// characters "a_rathe".
TEST_F(FetchTest, DescribesColumns) {
  SQLHSTMT stmt = executed();
  SQLSMALLINT count = -1;
  ASSERT_EQ(SQLNumResultCols(stmt, &count), SQL_SUCCESS);
  EXPECT_EQ(count, 5);

  struct Case {
    SQLUSMALLINT icol;
    SQLSMALLINT nameMax;
    const char *name;
    SQLSMALLINT type;
    SQLULEN precision;
    SQLSMALLINT nullable;
  } cases[] = {
      {1, 32, "id", SQL_INTEGER, 5, SQL_NO_NULLS},
      {2, 32, "name", SQL_CHAR, 10, SQL_NULLABLE},
      {3, 32, "score", SQL_DOUBLE, 16, SQL_NULLABLE},
      {5, 8, "a_rathe", SQL_CHAR, 40, SQL_NULLABLE},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    char name[64];
    // Filling with '#' makes any byte written at or past nameMax visible to the check below.
    std::memset(name, '#', sizeof name);
    SQLSMALLINT nameLength = -1, type = -1, scale = -1, nullable = -1;
    SQLULEN precision = 99;
    ASSERT_EQ(SQLDescribeCol(stmt, c.icol, reinterpret_cast<SQLCHAR *>(name), c.nameMax,
                             &nameLength, &type, &precision, &scale, &nullable),
              SQL_SUCCESS);
    EXPECT_STREQ(name, c.name);
    EXPECT_EQ(nameLength, static_cast<SQLSMALLINT>(std::strlen(c.name)));
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(precision, c.precision);
    EXPECT_EQ(scale, 0);
    EXPECT_EQ(nullable, c.nullable);
    EXPECT_EQ(name[c.nameMax], '#');
  }

  SQLSMALLINT type = -1;
  SQLULEN precision = 99;
  // Column 4 has a type number the driver has no SQL type for. Asking for its type fails with
  // S1097, while asking for its precision alone succeeds and gives 0, so only the type output
  // fails.
  EXPECT_EQ(SQLDescribeCol(stmt, 4, nullptr, 0, nullptr, &type, nullptr, nullptr, nullptr),
            SQL_ERROR);
  EXPECT_EQ(stmtError(stmt).state, "S1097");
  EXPECT_EQ(SQLDescribeCol(stmt, 4, nullptr, 0, nullptr, nullptr, &precision, nullptr, nullptr),
            SQL_SUCCESS);
  EXPECT_EQ(precision, 0u);
  // Valid column numbers run from 1 to the result's 5 columns; both 0 and 6 fall outside.
  for (SQLUSMALLINT bad : {0, 6}) {
    EXPECT_EQ(SQLDescribeCol(stmt, bad, nullptr, 0, nullptr, &type, nullptr, nullptr, nullptr),
              SQL_ERROR);
    EXPECT_EQ(stmtError(stmt).message, "[mSQL 2.x][SQLDescribeCol] invalid column number");
  }
}

// The display sizes match the SQLBindCol rules below. An integer needs 11 characters and a text
// binding of 12; a real needs 31 and a text binding of 32.
TEST_F(FetchTest, ColumnAttributes) {
  SQLHSTMT stmt = executed();
  struct Case {
    SQLUSMALLINT icol;
    SQLUSMALLINT attribute;
    SQLLEN number;     // numeric attributes
    const char *text;  // text attributes; null for numeric ones
  } cases[] = {
      {1, SQL_COLUMN_COUNT, 5, nullptr},
      {1, SQL_COLUMN_TYPE, SQL_INTEGER, nullptr},
      {3, SQL_COLUMN_TYPE, SQL_DOUBLE, nullptr},
      {4, SQL_COLUMN_TYPE, 0, nullptr},
      {3, SQL_COLUMN_LENGTH, 8, nullptr},
      {1, SQL_COLUMN_PRECISION, 5, nullptr},
      {1, SQL_COLUMN_DISPLAY_SIZE, 11, nullptr},  // what a text binding needs, less the NUL
      {3, SQL_COLUMN_DISPLAY_SIZE, 31, nullptr},
      {5, SQL_COLUMN_DISPLAY_SIZE, 40, nullptr},
      {4, SQL_COLUMN_PRECISION, 0, nullptr},
      {1, SQL_COLUMN_SCALE, 0, nullptr},
      {1, SQL_COLUMN_NULLABLE, SQL_NO_NULLS, nullptr},
      {2, SQL_COLUMN_NULLABLE, SQL_NULLABLE, nullptr},
      {2, SQL_COLUMN_UNSIGNED, 1, nullptr},
      {1, SQL_COLUMN_UNSIGNED, 0, nullptr},
      {1, SQL_COLUMN_UPDATABLE, SQL_ATTR_READWRITE_UNKNOWN, nullptr},
      {2, SQL_COLUMN_CASE_SENSITIVE, 1, nullptr},
      {1, SQL_COLUMN_SEARCHABLE, SQL_ALL_EXCEPT_LIKE, nullptr},
      {2, SQL_COLUMN_SEARCHABLE, SQL_SEARCHABLE, nullptr},
      {4, SQL_COLUMN_SEARCHABLE, SQL_UNSEARCHABLE, nullptr},
      {2, SQL_COLUMN_NAME, 0, "name"},
      {2, SQL_COLUMN_LABEL, 0, "name"},
      {1, SQL_COLUMN_TYPE_NAME, 0, "INTeger"},
      {2, SQL_COLUMN_TYPE_NAME, 0, "CHARacter"},
      {3, SQL_COLUMN_TYPE_NAME, 0, "REAL"},
      {4, SQL_COLUMN_TYPE_NAME, 0, ""},
      {2, SQL_COLUMN_TABLE_NAME, 0, ""},
      {2, 1250, 0, ""},
      // The descriptor fields that driver managers pass on as they are.
      {1, SQL_DESC_COUNT, 5, nullptr},
      {3, SQL_DESC_TYPE, SQL_DOUBLE, nullptr},
      {2, SQL_DESC_CONCISE_TYPE, SQL_CHAR, nullptr},
      {2, SQL_DESC_LENGTH, 10, nullptr},
      {1, SQL_DESC_LENGTH, 5, nullptr},
      {2, SQL_DESC_OCTET_LENGTH, 10, nullptr},
      {1, SQL_DESC_OCTET_LENGTH, 4, nullptr},
      {3, SQL_DESC_OCTET_LENGTH, 8, nullptr},
      {3, SQL_DESC_PRECISION, 16, nullptr},
      {1, SQL_DESC_SCALE, 0, nullptr},
      {1, SQL_DESC_NULLABLE, SQL_NO_NULLS, nullptr},
      {2, SQL_DESC_NULLABLE, SQL_NULLABLE, nullptr},
      {2, SQL_DESC_UNNAMED, SQL_NAMED, nullptr},
      {1, SQL_DESC_DISPLAY_SIZE, 11, nullptr},
      {1, SQL_DESC_SEARCHABLE, SQL_ALL_EXCEPT_LIKE, nullptr},
      {1, SQL_DESC_UPDATABLE, SQL_ATTR_READWRITE_UNKNOWN, nullptr},
      {1, SQL_DESC_UNSIGNED, 0, nullptr},
      {1, SQL_DESC_FIXED_PREC_SCALE, 0, nullptr},
      {1, SQL_DESC_AUTO_UNIQUE_VALUE, 0, nullptr},
      {2, SQL_DESC_CASE_SENSITIVE, 1, nullptr},
      {2, SQL_DESC_NAME, 0, "name"},
      {2, SQL_DESC_BASE_COLUMN_NAME, 0, "name"},
      {2, SQL_DESC_LABEL, 0, "name"},
      {2, SQL_DESC_BASE_TABLE_NAME, 0, ""},
      {2, SQL_DESC_LITERAL_PREFIX, 0, "'"},
      {2, SQL_DESC_LITERAL_SUFFIX, 0, "'"},
      {1, SQL_DESC_LITERAL_PREFIX, 0, ""},
      {3, SQL_DESC_LITERAL_SUFFIX, 0, ""},
      {1, SQL_DESC_LOCAL_TYPE_NAME, 0, "INTeger"},
      {3, SQL_DESC_TYPE_NAME, 0, "REAL"},
      {2, SQL_DESC_TABLE_NAME, 0, ""},
      {2, SQL_DESC_SCHEMA_NAME, 0, ""},
      {2, SQL_DESC_CATALOG_NAME, 0, ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.icol) + "/" + std::to_string(c.attribute));
    // The '#' fill shows whether the text attribute was NUL-terminated inside the 32 bytes.
    char text[32];
    std::memset(text, '#', sizeof text);
    SQLSMALLINT length = -1;
    // The -99 shows whether a numeric attribute was written at all.
    SQLLEN number = -99;
    ASSERT_EQ(SQLColAttributes(stmt, c.icol, c.attribute, text, sizeof text, &length, &number),
              SQL_SUCCESS);
    if (c.text == nullptr) {
      EXPECT_EQ(number, c.number);
    } else {
      EXPECT_STREQ(text, c.text);
      // Attributes whose text is always empty, including the unknown 1250, write only the empty
      // text. The length output keeps the -1 it started with, while every other text attribute
      // reports its string length.
      bool alwaysEmpty = c.attribute == SQL_COLUMN_TABLE_NAME ||
                         c.attribute == SQL_COLUMN_OWNER_NAME ||
                         c.attribute == SQL_COLUMN_QUALIFIER_NAME || c.attribute == 1250;
      if (!alwaysEmpty)
        EXPECT_EQ(length, static_cast<SQLSMALLINT>(std::strlen(c.text)));
      else
        EXPECT_EQ(length, -1);  // empty-text attributes leave the length alone
    }
  }

  // A 5-byte buffer holds 4 characters and the NUL. "a_rather_long_column" becomes "a_ra", and the
  // length reports the 4 characters written, not the 20 of the full name.
  char small[5];
  SQLSMALLINT length = 0;
  ASSERT_EQ(SQLColAttributes(stmt, 5, SQL_COLUMN_NAME, small, sizeof small, &length, nullptr),
            SQL_SUCCESS);
  EXPECT_STREQ(small, "a_ra");
  EXPECT_EQ(length, 4);

  // A text attribute with a buffer length of 0 and a numeric attribute with no number output each
  // give S1090. Attribute 1000 is refused with S1091, unlike the 1250 above, which succeeds.
  // Column 0 with attribute 1000 gives S1002, so the column number is checked before the
  // attribute.
  struct ErrorCase {
    SQLUSMALLINT icol, attribute;
    SQLSMALLINT max;
    bool numberCell;
    const char *state, *message;
  } errors[] = {
      {2, SQL_COLUMN_NAME, 0, true, "S1090", "[SQLColAttributes] NULL == rgbDesc"},
      {2, SQL_COLUMN_COUNT, 8, false, "S1090", "[SQLColAttributes] NULL == pfDesc"},
      {2, 1000, 8, true, "S1091", "[SQLColAttributes] invalid fDescType value"},
      {0, 1000, 8, true, "S1002", "[SQLColAttributes] invalid column number"},
      {6, SQL_COLUMN_COUNT, 8, true, "S1002", "[SQLColAttributes] invalid column number"},
  };
  for (const ErrorCase &e : errors) {
    SCOPED_TRACE(e.message);
    char text[8];
    SQLLEN number = 0;
    // numberCell false passes no pfDesc, which numeric attributes such as SQL_COLUMN_COUNT need.
    EXPECT_EQ(SQLColAttributes(stmt, e.icol, e.attribute, text, e.max, nullptr,
                               e.numberCell ? &number : nullptr),
              SQL_ERROR);
    Diagnostic error = stmtError(stmt);
    EXPECT_EQ(error.state, e.state);
    EXPECT_EQ(error.message, std::string("[mSQL 2.x]") + e.message);
  }
}

// Three states are compared: prepared but not executed, freshly allocated, and, in other tests,
// executed with a result.
TEST_F(FetchTest, DescriptionNeedsAResult) {
  SQLHSTMT stmt = allocStmt();
  ASSERT_EQ(SQLPrepare(stmt, sqlText("SELECT 1"), SQL_NTS), SQL_SUCCESS);
  SQLSMALLINT count = -1;
  // A prepared statement with no result yet reports 0 columns. The calls that need a column's
  // description fail with S1010.
  EXPECT_EQ(SQLNumResultCols(stmt, &count), SQL_SUCCESS);
  EXPECT_EQ(count, 0);
  SQLLEN number;
  EXPECT_EQ(SQLColAttributes(stmt, 1, SQL_COLUMN_COUNT, nullptr, 0, nullptr, &number), SQL_ERROR);
  EXPECT_EQ(stmtError(stmt).state, "S1010");
  EXPECT_EQ(SQLDescribeCol(stmt, 1, nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr),
            SQL_ERROR);
  EXPECT_EQ(stmtError(stmt).state, "S1010");
  char buffer[8];
  EXPECT_EQ(SQLBindCol(stmt, 1, SQL_C_CHAR, buffer, sizeof buffer, nullptr), SQL_ERROR);
  EXPECT_EQ(stmtError(stmt).message, "[mSQL 2.x][SQLBindCol] no prepared statement");
  // fetchRow refuses a statement without a result set before touching any row.
  EXPECT_EQ(SQLFetch(stmt), SQL_ERROR);
  EXPECT_EQ(stmtError(stmt).message, "[mSQL 2.x][SQLFetch] no prepared statement");

  SQLHSTMT empty = allocStmt();
  // A fresh statement has no prepared query, so even the column count is refused. SQLRowCount
  // succeeds with 0, because pcrow is cleared before a count is looked for.
  EXPECT_EQ(SQLNumResultCols(empty, &count), SQL_ERROR);
  EXPECT_EQ(stmtError(empty).state, "S1010");
  SQLLEN rows = -1;
  EXPECT_EQ(SQLRowCount(empty, &rows), SQL_SUCCESS);
  EXPECT_EQ(rows, 0);
  EXPECT_EQ(SQLRowCount(empty, nullptr), SQL_ERROR);
  EXPECT_EQ(stmtError(empty).message, "[mSQL 2.x][SQLRowCount] pcrow must not be NULL");
}

// On success *pcbValue is set to the length the column will take. The fixed-size C types ignore
// the buffer length (0 here) and take their own size: 4 for a long, 2 for a short, 1 for a tiny or
// bit, 8 for a double. Binary takes the buffer length given. Every refusal sets the cell to 0.
TEST_F(FetchTest, BindRules) {
  SQLHSTMT stmt = executed();
  struct Case {
    const char *name;
    SQLUSMALLINT icol;
    SQLSMALLINT cType;
    SQLLEN max;
    const char *state;  // null for success
    SQLLEN cell;        // *pcbValue afterwards
  } cases[] = {
      {"character column fits", 2, SQL_C_CHAR, 10, nullptr, 10},
      {"character column too small", 2, SQL_C_CHAR, 9, "S1090", 0},
      {"integer as text needs 12", 1, SQL_C_CHAR, 11, "S1090", 0},
      {"integer as text", 1, SQL_C_CHAR, 12, nullptr, 12},
      {"real as text needs 32", 3, SQL_C_CHAR, 31, "S1090", 0},
      {"real as text", 3, 16, 32, nullptr, 32},
      {"default integer", 1, SQL_C_DEFAULT, 4, nullptr, 4},
      {"default character", 2, SQL_C_DEFAULT, 9, "S1090", 0},
      {"default real is a double", 3, SQL_C_DEFAULT, 8, nullptr, 8},
      {"default real needs 8", 3, SQL_C_DEFAULT, 7, "S1090", 0},
      {"long", 1, SQL_C_LONG, 0, nullptr, 4},
      {"signed long", 1, SQL_C_SLONG, 0, nullptr, 4},
      {"unsigned long", 1, SQL_C_ULONG, 0, nullptr, 4},
      {"short", 1, SQL_C_SHORT, 0, nullptr, 2},
      {"signed short", 1, SQL_C_SSHORT, 0, nullptr, 2},
      {"unsigned short", 1, SQL_C_USHORT, 0, nullptr, 2},
      {"tiny", 1, SQL_C_TINYINT, 0, nullptr, 1},
      {"signed tiny", 1, SQL_C_STINYINT, 0, nullptr, 1},
      {"unsigned tiny", 1, SQL_C_UTINYINT, 0, nullptr, 1},
      {"bit", 1, SQL_C_BIT, 0, nullptr, 1},
      {"binary takes the buffer's length", 2, SQL_C_BINARY, 7, nullptr, 7},
      {"binary with a negative length", 2, SQL_C_BINARY, -1, "S1090", 0},
      {"double", 3, SQL_C_DOUBLE, 0, nullptr, 8},
      {"date refused", 3, SQL_C_DATE, 8, "S1003", 0},
      {"unknown column type", 4, SQL_C_CHAR, 10, "S1003", 0},
      {"column 0", 0, SQL_C_CHAR, 10, "S1002", 0},
      {"past the columns", 6, SQL_C_CHAR, 10, "S1002", 0},
      {"column 65", 65, SQL_C_CHAR, 10, "S1002", 0},
      {"negative length", 2, SQL_C_CHAR, -1, "S1090", 0},
  };
  // All cases bind into the same buffer, so each successful bind replaces the column's earlier
  // binding.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    char buffer[64];
    SQLLEN cell = -99;
    SQLRETURN rc = SQLBindCol(stmt, c.icol, c.cType, buffer, c.max, &cell);
    if (c.state == nullptr) {
      EXPECT_EQ(rc, SQL_SUCCESS) << stmtError(stmt).message;
    } else {
      EXPECT_EQ(rc, SQL_ERROR);
      EXPECT_EQ(stmtError(stmt).state, c.state);
    }
    EXPECT_EQ(cell, c.cell);
  }
  auto *record = static_cast<STMT *>(stmt);
  // Column 3 was bound as a double earlier; the later refused date bind leaves it unbound, not
  // still bound to the double.
  EXPECT_EQ(record->colValue[2], nullptr);  // refused as a date: unbound
}

// Binds an integer, a text and a float column, then checks each row's conversions against
// SQLGetData on the same row.
TEST_F(FetchTest, FetchConvertsBoundColumns) {
  SQLHSTMT stmt = executed();
  int32_t id = -1;
  char name[10];
  float score = -1;
  char scoreText[32];
  SQLLEN idCell, nameCell, scoreCell, scoreTextCell;
  ASSERT_EQ(SQLBindCol(stmt, 1, SQL_C_LONG, &id, 0, &idCell), SQL_SUCCESS);
  ASSERT_EQ(SQLBindCol(stmt, 2, SQL_C_CHAR, name, sizeof name, &nameCell), SQL_SUCCESS);
  ASSERT_EQ(SQLBindCol(stmt, 3, SQL_C_FLOAT, &score, 0, &scoreCell), SQL_SUCCESS);

  // Before the first fetch there is no row to read.
  EXPECT_EQ(SQLGetData(stmt, 3, SQL_C_CHAR, scoreText, sizeof scoreText, &scoreTextCell),
            SQL_ERROR);
  // Before the first SQLFetch the statement has no current row, so SQLGetData fails with S1010
  // even though a result exists.
  EXPECT_EQ(stmtError(stmt).state, "S1010");

  ASSERT_EQ(SQLFetch(stmt), SQL_SUCCESS);
  EXPECT_EQ(id, 42);
  // "O'Neil" fills 6 of the 10 bytes and the cell reports 6. The test below shows the remaining 4
  // bytes set to NUL.
  EXPECT_EQ(std::string(name, nameCell), "O'Neil");
  EXPECT_EQ(std::string(name + 6, 4), std::string(4, '\0'));
  EXPECT_FLOAT_EQ(score, 1500.0f);
  EXPECT_EQ(scoreCell, 4);
  ASSERT_EQ(SQLGetData(stmt, 3, SQL_C_CHAR, scoreText, sizeof scoreText, &scoreTextCell),
            SQL_SUCCESS);
  EXPECT_STREQ(scoreText, "1.5e3");
  double scoreDouble = 0;
  ASSERT_EQ(SQLGetData(stmt, 3, SQL_C_DOUBLE, &scoreDouble, 0, nullptr), SQL_SUCCESS);
  EXPECT_DOUBLE_EQ(scoreDouble, 1500.0);
  SQLLEN defaultCell = 0;
  int32_t defaultId = 0;
  // SQL_C_DEFAULT follows the column type: CHAR gives text, INT a 4-byte integer, and REAL an
  // 8-byte double even though the column is bound as a float.
  ASSERT_EQ(SQLGetData(stmt, 2, SQL_C_DEFAULT, name, sizeof name, &defaultCell), SQL_SUCCESS);
  EXPECT_EQ(std::string(name, defaultCell), "O'Neil");
  ASSERT_EQ(SQLGetData(stmt, 1, SQL_C_DEFAULT, &defaultId, 0, &defaultCell), SQL_SUCCESS);
  EXPECT_EQ(defaultId, 42);
  EXPECT_EQ(defaultCell, 4);
  double defaultScore = 0;
  ASSERT_EQ(SQLGetData(stmt, 3, SQL_C_DEFAULT, &defaultScore, 0, &defaultCell), SQL_SUCCESS);
  EXPECT_DOUBLE_EQ(defaultScore, 1500.0);
  EXPECT_EQ(defaultCell, 8);
  ASSERT_EQ(SQLGetData(stmt, 4, SQL_C_DEFAULT, name, sizeof name, &defaultCell), SQL_SUCCESS);
  EXPECT_EQ(defaultCell, SQL_NULL_DATA);  // a column of unknown type has no default

  // A NULL column writes SQL_NULL_DATA to its cell and also clears the target: an empty string for
  // text, 0 for a float.
  ASSERT_EQ(SQLFetch(stmt), SQL_SUCCESS);  // -7, NULL, NULL
  EXPECT_EQ(id, -7);
  EXPECT_EQ(name[0], '\0');
  EXPECT_EQ(nameCell, SQL_NULL_DATA);
  EXPECT_EQ(score, 0.0f);
  EXPECT_EQ(scoreCell, SQL_NULL_DATA);

  // " 42abc", a long name, "abc": the row fails for its score, which is
  // left as it was, while the other columns get their values.
  scoreCell = -99;
  ASSERT_EQ(SQLFetch(stmt), SQL_ERROR);
  EXPECT_EQ(stmtError(stmt).state, "22005");
  EXPECT_EQ(id, 42);
  EXPECT_EQ(std::string(name, sizeof name), "abcdefghij");
  EXPECT_EQ(nameCell, 10);
  // The score keeps the 0 the NULL row wrote, and its cell keeps the -99 set above: a failed
  // column writes nothing.
  EXPECT_EQ(score, 0.0f);
  EXPECT_EQ(scoreCell, -99);
  SQLLEN nullCell = 0;
  int32_t nullInt = 5;
  // Column 4 is NULL in this row, so SQLGetData succeeds despite the column's unknown type, giving
  // 0 and SQL_NULL_DATA.
  ASSERT_EQ(SQLGetData(stmt, 4, SQL_C_LONG, &nullInt, 0, &nullCell), SQL_SUCCESS);
  EXPECT_EQ(nullInt, 0);
  EXPECT_EQ(nullCell, SQL_NULL_DATA);

  // Past the last row, each further SQLFetch keeps returning SQL_NO_DATA_FOUND and leaves no
  // current row, so SQLGetData fails with S1010.
  EXPECT_EQ(SQLFetch(stmt), SQL_NO_DATA_FOUND);
  EXPECT_EQ(SQLFetch(stmt), SQL_NO_DATA_FOUND);
  EXPECT_EQ(SQLGetData(stmt, 1, SQL_C_LONG, &id, 0, nullptr), SQL_ERROR);
  EXPECT_EQ(stmtError(stmt).state, "S1010");
  SQLLEN rows = 0;
  ASSERT_EQ(SQLRowCount(stmt, &rows), SQL_SUCCESS);
  // SQLRowCount reports the result set's row count, 3, whatever the number of rows fetched.
  EXPECT_EQ(rows, 3);

  // Bindings stay for the next execution, until SQL_UNBIND.
  ASSERT_EQ(SQLExecute(stmt), SQL_SUCCESS);
  // id is reset so only a fresh write by the next fetch can bring back 42.
  id = 1234;
  ASSERT_EQ(SQLFetch(stmt), SQL_SUCCESS);
  EXPECT_EQ(id, 42);
  ASSERT_EQ(SQLFreeStmt(stmt, SQL_UNBIND), SQL_SUCCESS);
  // This fetch reads row 2 (id -7). The unbound id stays 42 and nameCell keeps the 6 from row 1.
  ASSERT_EQ(SQLFetch(stmt), SQL_SUCCESS);
  EXPECT_EQ(id, 42);
  EXPECT_EQ(nameCell, 6);  // the second row's NULL did not reach the unbound cell
  struct GetDataError {
    SQLUSMALLINT icol;
    const char *state;
  } errors[] = {{0, "S1002"}, {65, "S1002"}, {6, "07005"}};
  for (const GetDataError &e : errors) {
    EXPECT_EQ(SQLGetData(stmt, e.icol, SQL_C_LONG, &id, 0, nullptr), SQL_ERROR);
    EXPECT_EQ(stmtError(stmt).state, e.state);
  }
}

// SQLExtendedFetch accepts only SQL_FETCH_NEXT and returns at most one row.
TEST_F(FetchTest, ExtendedFetchIsForwardOneRowAtATime) {
  SQLHSTMT stmt = executed();
  int32_t id = 0;
  ASSERT_EQ(SQLBindCol(stmt, 1, SQL_C_LONG, &id, 0, nullptr), SQL_SUCCESS);
  SQLULEN count = 99;
  SQLUSMALLINT status[1] = {99};
  // The row count is cleared to 0 before the fetch type is checked, so a refused call still leaves
  // count at 0.
  EXPECT_EQ(SQLExtendedFetch(stmt, SQL_FETCH_ABSOLUTE, 1, &count, status), SQL_ERROR);
  EXPECT_EQ(stmtError(stmt).state, "S1106");
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(SQLExtendedFetch(stmt, SQL_FETCH_NEXT, 0, &count, status), SQL_SUCCESS);
  EXPECT_EQ(count, 1u);
  EXPECT_EQ(status[0], SQL_ROW_SUCCESS);
  EXPECT_EQ(id, 42);
  // Both the count and the status array may be null; the row is still fetched and id is written.
  EXPECT_EQ(SQLExtendedFetch(stmt, SQL_FETCH_NEXT, 0, nullptr, nullptr), SQL_SUCCESS);
  EXPECT_EQ(id, -7);
  EXPECT_EQ(SQLExtendedFetch(stmt, SQL_FETCH_NEXT, 0, &count, status), SQL_SUCCESS);
  // Past the last row no row was fetched, so count stays at the 0 written on entry and status is
  // not written.
  EXPECT_EQ(SQLExtendedFetch(stmt, SQL_FETCH_NEXT, 0, &count, status), SQL_NO_DATA_FOUND);
  EXPECT_EQ(count, 0u);
}

// The scripted reply carries a count and no result set. SQLRowCount reports that count, 5, and the
// statement has no columns.
TEST_F(FetchTest, RowCountOfStatementsWithoutRows) {
  connect({{sendPacket("5\n")}});
  SQLHSTMT stmt = allocStmt();
  ASSERT_EQ(SQLExecDirect(stmt, sqlText("DELETE FROM t"), SQL_NTS), SQL_SUCCESS);
  SQLLEN rows = 0;
  SQLSMALLINT columns = -1;
  ASSERT_EQ(SQLRowCount(stmt, &rows), SQL_SUCCESS);
  EXPECT_EQ(rows, 5);
  ASSERT_EQ(SQLNumResultCols(stmt, &columns), SQL_SUCCESS);
  EXPECT_EQ(columns, 0);
}

TEST_F(FetchTest, FetchAndBindTrace) {
  SQLHSTMT stmt = executed();
  char name[16];
  // With the full trace on, storeBoundColumns passes every bound value through SQLGetData's code.
  // That is why the fetch produces SQLGetData lines for column 2.
  auto lines = traceLines(2, [&] {
    SQLBindCol(stmt, 2, SQL_C_CHAR, name, sizeof name, nullptr);
    SQLFetch(stmt);
  });
  std::vector<std::string> details;
  for (const std::string &line : lines)
    if (line[0] != ' ') details.push_back(line);
  EXPECT_EQ(
      details,
      (std::vector<std::string>{
          "+ [mSQL 2.x][SQLBindCol] SQL data type = SQL_CHAR",
          "+ [mSQL 2.x][SQLBindCol] C data type   = SQL_C_CHAR",
          "+ [mSQL 2.x][SQLBindCol] max. length   = 10", "< [mSQL 2.x][SQLBindCol] SQL_SUCCESS",
          "o [mSQL 2.x][SQLGetData] col 2 -> O'Neil", "< [mSQL 2.x][SQLGetData] SQL_SUCCESS",
          "+ [mSQL 2.x][SQLFetch] columns with result parameters = 5",
          "+ [mSQL 2.x][SQLFetch] columns total                  = 64",
          "< [mSQL 2.x][SQLFetch] SQL_SUCCESS"}));
}

}  // namespace

namespace {

using kelpo::core_testing::column;
using kelpo::core_testing::sqlText;
using kelpo::testing::FakeColumn;
using kelpo::testing::FakeRow;

// The driver handles at most 64 columns. Here the result has 65, each column i holding the text of
// i.
TEST_F(FetchTest, SixtyFourColumnsAtMost) {
  std::vector<FakeColumn> columns;
  FakeRow row;
  for (int i = 1; i <= 65; ++i) {
    columns.push_back(column(("c" + std::to_string(i)).c_str(), 1, 4));
    row.push_back(std::to_string(i));
  }
  connect({resultSetReply(columns, {row})});
  SQLHSTMT stmt = allocStmt();
  ASSERT_EQ(SQLExecDirect(stmt, sqlText("SELECT * FROM wide"), SQL_NTS), SQL_SUCCESS);
  int32_t last = 0, beyond = 0;
  ASSERT_EQ(SQLBindCol(stmt, 64, SQL_C_LONG, &last, 0, nullptr), SQL_SUCCESS);
  // Column 65 exists in the result but is beyond the 64 limit, so binding it fails with S1002.
  EXPECT_EQ(SQLBindCol(stmt, 65, SQL_C_LONG, &beyond, 0, nullptr), SQL_ERROR);
  EXPECT_EQ(stmtError(stmt).state, "S1002");
  // fetchRow stops at 64 columns, so the fetch reads only those 64 and succeeds.
  ASSERT_EQ(SQLFetch(stmt), SQL_SUCCESS);
  EXPECT_EQ(last, 64);
  EXPECT_EQ(SQLGetData(stmt, 64, SQL_C_LONG, &beyond, 0, nullptr), SQL_SUCCESS);
  EXPECT_EQ(beyond, 64);
  EXPECT_EQ(SQLGetData(stmt, 65, SQL_C_LONG, &beyond, 0, nullptr), SQL_ERROR);
  EXPECT_EQ(stmtError(stmt).state, "S1002");
}

// A row with fewer values than the result has descriptions is never read
// past its end.
// SQLFetch converts the numbers of packed rows with their byte counts,
// SQLGetData without: both give the same values and the same failures.
TEST_F(FetchTest, BoundNumbersMatchGetData) {
  // Each text goes into both an INT and a REAL column of its own row, covering signs, leading
  // zeros, spaces, trailing letters, exponents, the empty string and values past the integer
  // range.
  const char *texts[] = {"0",
                         "7",
                         "12345678",
                         "123456789",
                         "99999999",
                         "2147483647",
                         "2147483648",
                         "-1",
                         "00000012",
                         " 7",
                         "+7",
                         "12ab",
                         "abc",
                         "",
                         "1.5",
                         "250000.25",
                         "0.1",
                         "5.",
                         ".5",
                         "12345678.1234567",
                         "12345678.9",
                         "1e5",
                         "1.5e3",
                         "1.2.3",
                         "1 2",
                         "inf",
                         "99999999999999999999"};
  std::vector<FakeRow> rows;
  for (const char *text : texts) rows.push_back(FakeRow{text, text});
  connect({resultSetReply({column("i", 1, 4), column("r", 4, 8)}, rows)});
  SQLHSTMT stmt = allocStmt();
  ASSERT_EQ(SQLExecDirect(stmt, sqlText("SELECT i, r FROM t"), SQL_NTS), SQL_SUCCESS);
  // Both targets start at the same sentinel before the fetch and before SQLGetData, so a failed
  // conversion that writes nothing looks the same on both paths.
  constexpr int32_t kUntouched = -12345;
  int32_t fetchedInt = kUntouched;
  double fetchedReal = kUntouched;
  ASSERT_EQ(SQLBindCol(stmt, 1, SQL_C_LONG, &fetchedInt, 0, nullptr), SQL_SUCCESS);
  ASSERT_EQ(SQLBindCol(stmt, 2, SQL_C_DOUBLE, &fetchedReal, 0, nullptr), SQL_SUCCESS);
  for (const char *text : texts) {
    SCOPED_TRACE(std::string("'") + text + "'");
    fetchedInt = kUntouched;
    fetchedReal = kUntouched;
    SQLRETURN fetched = SQLFetch(stmt);
    std::string fetchState = fetched == SQL_SUCCESS ? "" : stmtError(stmt).state;
    int32_t gotInt = kUntouched;
    double gotReal = kUntouched;
    SQLRETURN intRc = SQLGetData(stmt, 1, SQL_C_LONG, &gotInt, 0, nullptr);
    std::string intState = intRc == SQL_SUCCESS ? "" : stmtError(stmt).state;
    SQLRETURN realRc = SQLGetData(stmt, 2, SQL_C_DOUBLE, &gotReal, 0, nullptr);
    std::string realState = realRc == SQL_SUCCESS ? "" : stmtError(stmt).state;
    // The fetch succeeds only when both columns convert through SQLGetData.
    EXPECT_EQ(fetched, intRc == SQL_SUCCESS && realRc == SQL_SUCCESS ? SQL_SUCCESS : SQL_ERROR);
    // The last failed column gives the fetch its state.
    EXPECT_EQ(fetchState, realState.empty() ? intState : realState);
    EXPECT_EQ(fetchedInt, gotInt);
    // memcmp compares the bytes of the doubles, so two NaNs, or zeros of different sign, count as
    // different here where == would not.
    EXPECT_EQ(std::memcmp(&fetchedReal, &gotReal, sizeof gotReal), 0)
        << fetchedReal << " " << gotReal;
  }
  // There are 27 texts and 27 rows, so the 28th fetch finds no row.
  EXPECT_EQ(SQLFetch(stmt), SQL_NO_DATA_FOUND);
}

// Builds by hand a result whose only row holds one value while two fields are described. The width
// fetchRow takes from the row cursor is then 1.
TEST_F(FetchTest, NarrowRowIsNotReadPastItsEnd) {
  ResultHandle *result = msql::newResultHandle();
  ASSERT_NE(result, nullptr);
  // rows and rowCursor point to the same row, so the first msqlNextRow returns it, and fetchRow
  // reads the width from the cursor before advancing.
  result->rows = result->rowCursor = msql::newRow(1);
  result->rows->values[0] = msql::copyText("5");
  result->numRows = 1;
  FieldListEntry **link = &result->fields;
  for (const char *name : {"a", "b"}) {
    auto *field = static_cast<FieldListEntry *>(msql::allocRecord(sizeof(FieldListEntry)));
    field->name = msql::copyText(name);
    field->type = 1;
    field->length = 4;
    *link = field;
    link = &field->next;
  }
  result->fieldCursor = result->fields;
  result->numFields = 2;

  SQLHSTMT hstmt = allocStmt();
  auto *stmt = static_cast<STMT *>(hstmt);
  // Preparing sets the statement's query, which fetchRow requires; the hand-built result is then
  // attached without executing anything.
  ASSERT_EQ(SQLPrepare(hstmt, sqlText("SELECT a, b FROM t"), SQL_NTS), SQL_SUCCESS);
  stmt->result = result;
  int32_t a = 0, b = -1;
  ASSERT_EQ(SQLBindCol(hstmt, 1, SQL_C_LONG, &a, 0, nullptr), SQL_SUCCESS);
  ASSERT_EQ(SQLBindCol(hstmt, 2, SQL_C_LONG, &b, 0, nullptr), SQL_SUCCESS);
  // Column 1 lies within the row's width and converts to 5. Column 2 lies past it, goes through
  // SQLGetData's code and fails, and the fetch records 22005 because that failure is not 22003.
  EXPECT_EQ(SQLFetch(hstmt), SQL_ERROR);
  EXPECT_EQ(stmtError(hstmt).state, "22005");
  EXPECT_EQ(a, 5);
  // b keeps its -1: the missing value wrote nothing.
  EXPECT_EQ(b, -1);
  // Read directly, the missing second value gives 07005, the same state as a column past the
  // result's columns.
  EXPECT_EQ(SQLGetData(hstmt, 2, SQL_C_LONG, &b, 0, nullptr), SQL_ERROR);
  EXPECT_EQ(stmtError(hstmt).state, "07005");
}

}  // namespace
