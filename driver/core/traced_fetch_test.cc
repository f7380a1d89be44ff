// SQLFetch converts bound columns by a shorter way when the full trace is
// off (fetch.cc). The application must receive the same whatever the trace
// level: the same rows are fetched at levels 0, 1 and 2 and every bound
// buffer, length cell, row status and return code is compared, together with
// what SQLGetData hands out for each row.
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "c_type_codes.h"
#include "statement_test_support.h"

namespace {

using kelpo::core_testing::column;
using kelpo::core_testing::sqlText;
using kelpo::core_testing::StatementTest;
using kelpo::core_testing::traceLines;
using kelpo::driver::kCharAliasCType;
using kelpo::testing::FakeRow;
using kelpo::testing::FakeScript;
using kelpo::testing::resultSetReply;

constexpr int kColumns = 8;
constexpr int kInt = msql::wire::kIntType;
constexpr int kChar = msql::wire::kCharType;
constexpr int kReal = msql::wire::kRealTypeLevel2;

// Each column is bound to a different C type (the last one stays unbound).
// The rows bring NULLs, numbers with and without trailing text, texts with no
// number in them and values wider than their buffers.
FakeScript mixedReply() {
  return resultSetReply(
      {column("id", kInt, 4, true), column("name", kChar, 10), column("score", kReal, 8),
       column("code", kChar, 6), column("amount", kReal, 8), column("count", kInt, 4),
       column("tail", kInt, 4), column("note", kChar, 20)},
      {FakeRow{"42", "O'Neil", "1.5e3", "AB", "2.25", "-2147483648", "7", "x"},
       FakeRow{std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
               std::nullopt, std::nullopt},
       FakeRow{" 42abc", "abcdefghijklmn", "abc", "toolong", "-0.5e-3", "12abc", "99999999999",
               "a note longer than its buffer"},
       FakeRow{"0", "", "1e40", "", "", "", "-0", ""}});
}

// Where the application's buffers live: one area for the values, one for the
// length cells, both filled with a pattern before every call so that what the
// driver leaves alone is compared as well.
struct Targets {
  alignas(8) unsigned char values[128];
  SQLLEN cells[kColumns];

  void fill() {
    std::memset(values, '#', sizeof values);
    for (SQLLEN &cell : cells) cell = -99;
  }
  std::string bytes() const {
    return std::string(reinterpret_cast<const char *>(values), sizeof values) +
           std::string(reinterpret_cast<const char *>(cells), sizeof cells);
  }
};

// One bound column: its C type, where its value goes and its buffer length.
struct Binding {
  SQLSMALLINT cType;
  size_t offset;
  SQLLEN length;
};

const Binding kBindings[kColumns - 1] = {
    {SQL_C_LONG, 0, 0},     {SQL_C_CHAR, 8, 10},  {SQL_C_FLOAT, 24, 0},   {kCharAliasCType, 32, 6},
    {SQL_C_DEFAULT, 40, 8}, {SQL_C_CHAR, 48, 12}, {SQL_C_DEFAULT, 64, 4},
};

// What SQLGetData is asked after every fetch, whatever the row.
struct GetDataCall {
  SQLUSMALLINT icol;
  SQLSMALLINT cType;
  SQLLEN length;  // of the buffer
};

const GetDataCall kGetDataCalls[] = {
    {3, SQL_C_DOUBLE, 8}, {2, SQL_C_CHAR, 4},      {8, SQL_C_CHAR, 12},
    {8, SQL_C_LONG, 4},   {6, kCharAliasCType, 5}, {9, SQL_C_LONG, 4},
};

// What the application saw of one fetch call and the SQLGetData calls after it.
struct Observed {
  SQLRETURN rc;
  SQLULEN rowsFetched;     // SQLExtendedFetch only
  SQLUSMALLINT rowStatus;  // SQLExtendedFetch only
  std::string state;       // SQLSTATE of a failed fetch
  std::string bound;       // Targets::bytes after the fetch
  std::vector<SQLRETURN> getDataCodes;
  std::vector<std::string> getDataBytes;  // value buffer and cell

  bool operator==(const Observed &other) const {
    return rc == other.rc && rowsFetched == other.rowsFetched && rowStatus == other.rowStatus &&
           state == other.state && bound == other.bound && getDataCodes == other.getDataCodes &&
           getDataBytes == other.getDataBytes;
  }
};

enum class FetchCall { Fetch, ExtendedFetch };

class TracedFetchTest : public StatementTest {
 protected:
  // Executes the query on a new statement, binds every column but the last,
  // and fetches until there is no row left, all with the trace at `level`.
  std::vector<Observed> fetchAll(FetchCall call, int level) {
    std::vector<Observed> seen;
    traceLines(level, [&] {
      SQLHSTMT stmt = allocStmt();
      ASSERT_EQ(SQLExecDirect(stmt, sqlText("SELECT * FROM mixed"), SQL_NTS), SQL_SUCCESS);
      Targets targets;
      for (int i = 0; i < kColumns - 1; ++i) {
        const Binding &b = kBindings[i];
        ASSERT_EQ(SQLBindCol(stmt, static_cast<SQLUSMALLINT>(i + 1), b.cType,
                             targets.values + b.offset, b.length, &targets.cells[i]),
                  SQL_SUCCESS)
            << "column " << i + 1;
      }
      for (int calls = 0; calls < 10; ++calls) {
        targets.fill();
        Observed observed{};
        observed.rowsFetched = 99;
        observed.rowStatus = 99;
        if (call == FetchCall::Fetch)
          observed.rc = SQLFetch(stmt);
        else
          observed.rc =
              SQLExtendedFetch(stmt, SQL_FETCH_NEXT, 0, &observed.rowsFetched, &observed.rowStatus);
        if (observed.rc == SQL_ERROR) observed.state = stmtError(stmt).state;
        observed.bound = targets.bytes();
        for (const GetDataCall &g : kGetDataCalls) {
          unsigned char value[16];
          std::memset(value, '#', sizeof value);
          SQLLEN cell = -99;
          observed.getDataCodes.push_back(
              SQLGetData(stmt, g.icol, g.cType, value, g.length, &cell));
          observed.getDataBytes.push_back(
              std::string(reinterpret_cast<const char *>(value), sizeof value) +
              std::string(reinterpret_cast<const char *>(&cell), sizeof cell));
        }
        seen.push_back(observed);
        if (observed.rc == SQL_NO_DATA_FOUND) break;
      }
    });
    return seen;
  }
};

TEST_F(TracedFetchTest, ApplicationReceivesTheSameWhateverTheTraceLevel) {
  connect({mixedReply(), mixedReply(), mixedReply(), mixedReply(), mixedReply(), mixedReply()});
  for (FetchCall call : {FetchCall::Fetch, FetchCall::ExtendedFetch}) {
    SCOPED_TRACE(call == FetchCall::Fetch ? "SQLFetch" : "SQLExtendedFetch");
    std::vector<Observed> full = fetchAll(call, 2);
    // Four rows and the end. The third row ends in an integer too large
    // for its column (after a float with no number); the fourth in a real
    // column's empty text (after a float out of range): the last failed
    // column gives the fetch's state.
    ASSERT_EQ(full.size(), 5u);
    EXPECT_EQ(full[0].rc, SQL_SUCCESS);
    EXPECT_EQ(full[1].rc, SQL_SUCCESS);
    EXPECT_EQ(full[2].rc, SQL_ERROR);
    EXPECT_EQ(full[2].state, "22003");
    EXPECT_EQ(full[3].rc, SQL_ERROR);
    EXPECT_EQ(full[3].state, "22005");
    EXPECT_EQ(full[4].rc, SQL_NO_DATA_FOUND);
    for (int level : {0, 1}) {
      std::vector<Observed> quiet = fetchAll(call, level);
      ASSERT_EQ(quiet.size(), full.size()) << "level " << level;
      for (size_t row = 0; row < full.size(); ++row)
        EXPECT_TRUE(quiet[row] == full[row]) << "level " << level << ", call " << row + 1;
    }
  }
}

}  // namespace
