// The catalog calls over a scripted server: the shape of each result, the
// rows built from the server's lists, search patterns, and failures.
#include <functional>
#include <string>
#include <vector>

#include "catalog_pattern.h"
#include "statement_test_support.h"

namespace {

using kelpo::core_testing::sqlText;
using kelpo::core_testing::StatementTest;
using kelpo::testing::closeConnection;
using kelpo::testing::endOfData;
using kelpo::testing::FakeRow;
using kelpo::testing::FakeScript;
using kelpo::testing::rowPayload;
using kelpo::testing::sendPacket;

// One-value rows, as the table list arrives.
FakeScript tableList(const std::vector<std::string> &names) {
  FakeScript script;
  // Each name becomes one row packet. The end-of-data packet after them closes the list, so an
  // empty vector gives a list with no tables.
  for (const std::string &name : names) script.push_back(sendPacket(rowPayload({name})));
  script.push_back(endOfData());
  return script;
}

// id INT NOT NULL and unique, name CHAR(10), score REAL.
FakeScript peopleFields() {
  // Three field rows of table people, then end of data; the expected rows in
  // ColumnsDescribeEachField and TypeInfo-free key cases are all derived from these three.
  return {sendPacket(rowPayload({"people", "id", "1", "4", "Y", "Y"})),
          sendPacket(rowPayload({"people", "name", "2", "10", "N", "N"})),
          sendPacket(rowPayload({"people", "score", "4", "8", "N", "N"})), endOfData()};
}

// The fixture reads a statement's result back as plain strings, so each case compares texts rather
// than buffers.
class CatalogTest : public StatementTest {
 protected:
  // Every row of the statement's result, values as text joined by '|'
  // (NULL as "~").
  std::vector<std::string> rows(SQLHSTMT stmt) {
    SQLSMALLINT columns = 0;
    EXPECT_EQ(SQLNumResultCols(stmt, &columns), SQL_SUCCESS);
    std::vector<std::string> out;
    // The loop ends on any return other than SQL_SUCCESS, so SQL_NO_DATA_FOUND and a failed fetch
    // both end the list.
    while (SQLFetch(stmt) == SQL_SUCCESS) {
      std::string line;
      for (SQLUSMALLINT i = 1; i <= columns; ++i) {
        // A value of 300 bytes or more would be cut, and SQLGetData would then not answer
        // SQL_SUCCESS, so the EXPECT below would fail; the catalog values here are far shorter.
        char value[300] = "";
        SQLLEN length = 0;
        EXPECT_EQ(SQLGetData(stmt, i, SQL_C_CHAR, value, sizeof value, &length), SQL_SUCCESS);
        if (i > 1) line += '|';
        // A NULL leaves value empty, so only the length cell can tell it apart from empty text.
        line += length == SQL_NULL_DATA ? "~" : value;
      }
      out.push_back(line);
    }
    return out;
  }

  // "NAME:type" for each column, joined by ' '.
  std::string shape(SQLHSTMT stmt) {
    SQLSMALLINT columns = 0;
    EXPECT_EQ(SQLNumResultCols(stmt, &columns), SQL_SUCCESS);
    std::string out;
    for (SQLUSMALLINT i = 1; i <= columns; ++i) {
      SQLCHAR name[64] = "";
      SQLSMALLINT nameLength = 0, type = 0, scale = 0, nullable = 0;
      SQLULEN size = 0;
      EXPECT_EQ(
          SQLDescribeCol(stmt, i, name, sizeof name, &nameLength, &type, &size, &scale, &nullable),
          SQL_SUCCESS);
      if (i > 1) out += ' ';
      out += reinterpret_cast<char *>(name);
      // Only the two types that catalog columns use are told apart; any other type shows as ":?",
      // which makes the comparison fail.
      out += type == SQL_INTEGER ? ":i" : type == SQL_CHAR ? ":c" : ":?";
    }
    return out;
  }
};

using Call = std::function<SQLRETURN(SQLHSTMT)>;

SQLCHAR *text(const char *s) { return sqlText(s); }

// Each catalog call gets a reply that yields no rows: an empty table list, an error line for an
// unknown table, or no script at all. It must still succeed, describe its full column list and
// fetch nothing.
TEST_F(CatalogTest, EachCallHasItsColumns) {
  struct Case {
    const char *name;
    std::vector<FakeScript> replies;
    Call call;
    std::string shape;
  } cases[] = {
      {"tables",
       {tableList({})},
       [](SQLHSTMT s) { return SQLTables(s, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0); },
       "TABLE_QUALIFIER:c TABLE_OWNER:c TABLE_NAME:c TABLE_TYPE:c REMARKS:c"},
      {"columns",
       {tableList({})},
       [](SQLHSTMT s) { return SQLColumns(s, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0); },
       "TABLE_QUALIFIER:c TABLE_OWNER:c TABLE_NAME:c COLUMN_NAME:c DATA_TYPE:i TYPE_NAME:c "
       "PRECISION:i LENGTH:i SCALE:i RADIX:i NULLABLE:i REMARKS:c"},
      {"statistics",
       {FakeScript{sendPacket("-1:Unknown table \"none\"\n")}},
       [](SQLHSTMT s) {
         // The scripted reply is an error line for the unknown table, yet the call still answers
         // SQL_SUCCESS with an empty result, which is what the loop below checks.
         return SQLStatistics(s, nullptr, 0, nullptr, 0, text("none"), SQL_NTS, SQL_INDEX_ALL,
                              SQL_QUICK);
       },
       "TABLE_QUALIFIER:c TABLE_OWNER:c TABLE_NAME:c NON_UNIQUE:i INDEX_QUALIFIER:c "
       "INDEX_NAME:c TYPE:i SEQ_IN_INDEX:i COLUMN_NAME:c COLLATION:c CARDINALITY:i PAGES:i "
       "FILTER_CONDITION:c"},
      {"primary keys",
       {FakeScript{sendPacket("-1:Unknown table \"none\"\n")}},
       [](SQLHSTMT s) { return SQLPrimaryKeys(s, nullptr, 0, nullptr, 0, text("none"), 4); },
       "TABLE_QUALIFIER:c TABLE_OWNER:c TABLE_NAME:c COLUMN_NAME:c KEY_SEQ:i PK_NAME:c"},
      {"special columns",
       {FakeScript{sendPacket("-1:Unknown table \"none\"\n")}},
       [](SQLHSTMT s) {
         return SQLSpecialColumns(s, SQL_BEST_ROWID, nullptr, 0, nullptr, 0, text("none"), SQL_NTS,
                                  SQL_SCOPE_SESSION, SQL_NULLABLE);
       },
       "SCOPE:i COLUMN_NAME:c DATA_TYPE:i TYPE_NAME:c PRECISION:i LENGTH:i SCALE:i "
       "PSEUDO_COLUMN:i"},
      {"foreign keys",
       {},
       [](SQLHSTMT s) {
         // With no scripted replies, a call that read from the server would fail, so the success
         // of these calls shows they build their empty results without asking it.
         return SQLForeignKeys(s, nullptr, 0, nullptr, 0, text("a"), SQL_NTS, nullptr, 0, nullptr,
                               0, nullptr, 0);
       },
       "PKTABLE_QUALIFIER:c PKTABLE_OWNER:c PKTABLE_NAME:c PKCOLUMN_NAME:c FKTABLE_QUALIFIER:c "
       "FKTABLE_OWNER:c FKTABLE_NAME:c FKCOLUMN_NAME:c KEY_SEQ:i UPDATE_RULE:i DELETE_RULE:i "
       "FK_NAME:c PK_NAME:c"},
      {"procedures",
       {},
       [](SQLHSTMT s) { return SQLProcedures(s, nullptr, 0, nullptr, 0, nullptr, 0); },
       "PROCEDURE_QUALIFIER:c PROCEDURE_OWNER:c PROCEDURE_NAME:c NUM_INPUT_PARAMS:i "
       "NUM_OUTPUT_PARAMS:i NUM_RESULT_SETS:i REMARKS:c PROCEDURE_TYPE:i"},
      {"procedure columns",
       {},
       [](SQLHSTMT s) {
         return SQLProcedureColumns(s, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0);
       },
       "PROCEDURE_QUALIFIER:c PROCEDURE_OWNER:c PROCEDURE_NAME:c COLUMN_NAME:c COLUMN_TYPE:i "
       "DATA_TYPE:i TYPE_NAME:c PRECISION:i LENGTH:i SCALE:i RADIX:i NULLABLE:i REMARKS:c"},
      {"table privileges",
       {},
       [](SQLHSTMT s) { return SQLTablePrivileges(s, nullptr, 0, nullptr, 0, nullptr, 0); },
       "TABLE_QUALIFIER:c TABLE_OWNER:c TABLE_NAME:c GRANTOR:c GRANTEE:c PRIVILEGE:c "
       "IS_GRANTABLE:c"},
      {"column privileges",
       {},
       [](SQLHSTMT s) {
         return SQLColumnPrivileges(s, nullptr, 0, nullptr, 0, text("a"), SQL_NTS, nullptr, 0);
       },
       "TABLE_QUALIFIER:c TABLE_OWNER:c TABLE_NAME:c COLUMN_NAME:c GRANTOR:c GRANTEE:c "
       "PRIVILEGE:c IS_GRANTABLE:c"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    connect(c.replies);
    SQLHSTMT stmt = allocStmt();
    // ASSERT_EQ returns from the whole test, so a failing case stops the cases after it.
    ASSERT_EQ(c.call(stmt), SQL_SUCCESS);
    EXPECT_EQ(shape(stmt), c.shape);
    EXPECT_TRUE(rows(stmt).empty());
    // The result must be closed before the next case, because a statement with an open result
    // refuses another catalog call (see FailuresHaveTheirStates).
    EXPECT_EQ(SQLFreeStmt(stmt, SQL_CLOSE), SQL_SUCCESS);
    queries();
    dropStmt(stmt);
  }
}

// The server lists people, pets, p_x and orders, and each case expects the matching names in byte
// order. '_' sorts before 'e', so p_x comes before people. Worked through: "p%" keeps the three
// names that begin with p. "p_x" and the escaped "p\_x" keep only p_x. "pe_ts" needs five
// characters, so pets does not match. "%s" keeps orders and pets. "PEOPLE" finds nothing because
// matching keeps case. A type list that names TABLE, in any case, keeps all four names, and
// "'VIEW'" keeps none.
TEST_F(CatalogTest, TablesFollowThePatternAndTheType) {
  struct Case {
    const char *table;
    const char *type;
    std::vector<std::string> names;
  } cases[] = {
      {nullptr, nullptr, {"orders", "p_x", "people", "pets"}},
      {"", nullptr, {"orders", "p_x", "people", "pets"}},
      {"p%", nullptr, {"p_x", "people", "pets"}},
      {"p_x", nullptr, {"p_x"}},
      {"p\\_x", nullptr, {"p_x"}},
      {"pe_ts", nullptr, {}},
      {"%s", nullptr, {"orders", "pets"}},
      {"PEOPLE", nullptr, {}},
      {"%", "'TABLE','VIEW'", {"orders", "p_x", "people", "pets"}},
      {"%", "table", {"orders", "p_x", "people", "pets"}},
      {"%", "'VIEW'", {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.table != nullptr ? c.table : "(null)");
    connect({tableList({"people", "pets", "p_x", "orders"})});
    SQLHSTMT stmt = allocStmt();
    ASSERT_EQ(SQLTables(stmt, nullptr, 0, nullptr, 0, c.table == nullptr ? nullptr : text(c.table),
                        SQL_NTS, c.type == nullptr ? nullptr : text(c.type), SQL_NTS),
              SQL_SUCCESS);
    std::vector<std::string> expected;
    // Every listed table has NULL qualifier, owner and remarks, and the type TABLE.
    for (const std::string &name : c.names) expected.push_back("~|~|" + name + "|TABLE|~");
    EXPECT_EQ(rows(stmt), expected);
    queries();
    dropStmt(stmt);
  }
}

// Empty qualifier, owner and table name with the type "%" ask for the list of table types. The
// only row is TABLE, built without any request, which the empty queries() confirms.
TEST_F(CatalogTest, TableTypesAreListedWithoutAskingTheServer) {
  connect({});
  SQLHSTMT stmt = allocStmt();
  auto lines = kelpo::core_testing::traceLines(2, [&] {
    ASSERT_EQ(SQLTables(stmt, text(""), 0, text(""), 0, text(""), 0, text("%"), SQL_NTS),
              SQL_SUCCESS);
  });
  ASSERT_EQ(lines.size(), 3u);
  // A starts-with check, because the handle's printed value differs from run to run.
  EXPECT_EQ(lines[0].rfind("  [mSQL 2.x][SQLTables] lpstmt = $", 0), 0u) << lines[0];
  EXPECT_EQ(lines[1], "+ [mSQL 2.x][SQLTables] rows = 1");
  EXPECT_EQ(lines[2], "< [mSQL 2.x][SQLTables] SQL_SUCCESS");
  EXPECT_EQ(rows(stmt), std::vector<std::string>{"~|~|~|TABLE|~"});
  EXPECT_TRUE(queries().empty());
}

// "peo%" matches only people, so exactly two requests go out: the table list and then the field
// request for people, which must be the second.
TEST_F(CatalogTest, ColumnsDescribeEachField) {
  connect({tableList({"people", "pets"}), peopleFields()});
  SQLHSTMT stmt = allocStmt();
  ASSERT_EQ(SQLColumns(stmt, nullptr, 0, nullptr, 0, text("peo%"), SQL_NTS, nullptr, 0),
            SQL_SUCCESS);
  EXPECT_EQ(rows(stmt), (std::vector<std::string>{
                            "~|~|people|id|4|INT|5|4|0|10|0|~",
                            "~|~|people|name|1|CHAR|10|10|~|~|1|~",
                            "~|~|people|score|8|REAL|16|8|~|10|1|~",
                        }));
  std::vector<std::string> sent = queries();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[1], "6:people\n");
}

// "%e" keeps name and score and drops id. The prefix lengths 16 and 17 run through the column name
// and its '|': 2+2+7+5 = 16 for "name|".
TEST_F(CatalogTest, ColumnsFollowTheColumnPattern) {
  connect({tableList({"people"}), peopleFields()});
  SQLHSTMT stmt = allocStmt();
  ASSERT_EQ(SQLColumns(stmt, nullptr, 0, nullptr, 0, text("people"), SQL_NTS, text("%e"), SQL_NTS),
            SQL_SUCCESS);
  std::vector<std::string> got = rows(stmt);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].substr(0, 16), "~|~|people|name|");
  EXPECT_EQ(got[1].substr(0, 17), "~|~|people|score|");
}

// Of the three fields, only id is flagged unique, so every key-like result names id and nothing
// else.
TEST_F(CatalogTest, KeysComeFromTheUniqueFields) {
  struct Case {
    const char *name;
    Call call;
    std::vector<std::string> rows;
  } cases[] = {
      {"primary keys",
       [](SQLHSTMT s) { return SQLPrimaryKeys(s, nullptr, 0, nullptr, 0, text("people"), 6); },
       {"~|~|people|id|1|PRIMARY"}},
      {"statistics",
       [](SQLHSTMT s) {
         // With SQL_INDEX_UNIQUE the result first holds a row with TYPE 0, the table statistics
         // row of the ODBC standard (SQL_TABLE_STAT), then one row for the unique field id in an
         // index named PRIMARY.
         return SQLStatistics(s, nullptr, 0, nullptr, 0, text("people"), SQL_NTS, SQL_INDEX_UNIQUE,
                              SQL_QUICK);
       },
       {"~|~|people|~|~|~|0|~|~|~|~|~|~", "~|~|people|0|~|PRIMARY|3|1|id|A|~|~|~"}},
      {"best row id",
       [](SQLHSTMT s) {
         return SQLSpecialColumns(s, SQL_BEST_ROWID, nullptr, 0, nullptr, 0, text("people"),
                                  SQL_NTS, SQL_SCOPE_CURROW, SQL_NO_NULLS);
       },
       {"2|id|4|INT|5|4|0|1"}},
      {"row version",
       [](SQLHSTMT s) {
         // No field serves as a row version, so this asks for nothing and gets no rows.
         return SQLSpecialColumns(s, SQL_ROWVER, nullptr, 0, nullptr, 0, text("people"), SQL_NTS,
                                  SQL_SCOPE_CURROW, SQL_NULLABLE);
       },
       {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    connect({peopleFields()});
    SQLHSTMT stmt = allocStmt();
    ASSERT_EQ(c.call(stmt), SQL_SUCCESS);
    EXPECT_EQ(rows(stmt), c.rows);
    queries();
    dropStmt(stmt);
  }
}

// The three types are fixed in the driver, so no script is needed. REAL is listed under DATA_TYPE
// 8, which is the standard's SQL_DOUBLE, so asking for SQL_DOUBLE gives that one row, and no type
// is SQL_VARCHAR.
TEST_F(CatalogTest, TypeInfoListsTheServersTypes) {
  connect({});
  SQLHSTMT stmt = allocStmt();
  ASSERT_EQ(SQLGetTypeInfo(stmt, SQL_ALL_TYPES), SQL_SUCCESS);
  EXPECT_EQ(shape(stmt),
            "TYPE_NAME:c DATA_TYPE:i PRECISION:i LITERAL_PREFIX:c LITERAL_SUFFIX:c "
            "CREATE_PARAMS:c NULLABLE:i CASE_SENSITIVE:i SEARCHABLE:i UNSIGNED_ATTRIBUTE:i "
            "MONEY:i AUTO_INCREMENT:i LOCAL_TYPE_NAME:c MINIMUM_SCALE:i MAXIMUM_SCALE:i");
  EXPECT_EQ(rows(stmt), (std::vector<std::string>{
                            "CHAR|1|255|'|'|length|1|1|3|~|0|~|~|~|~",
                            "INT|4|5|~|~|~|1|0|2|0|0|0|~|0|0",
                            "REAL|8|16|~|~|~|1|0|2|0|0|0|~|~|~",
                        }));
  // Each SQLGetTypeInfo opens a result, so it must be closed before the next call on the same
  // statement.
  ASSERT_EQ(SQLFreeStmt(stmt, SQL_CLOSE), SQL_SUCCESS);
  ASSERT_EQ(SQLGetTypeInfo(stmt, SQL_DOUBLE), SQL_SUCCESS);
  EXPECT_EQ(rows(stmt).size(), 1u);
  ASSERT_EQ(SQLFreeStmt(stmt, SQL_CLOSE), SQL_SUCCESS);
  ASSERT_EQ(SQLGetTypeInfo(stmt, SQL_VARCHAR), SQL_SUCCESS);
  EXPECT_TRUE(rows(stmt).empty());
}

TEST_F(CatalogTest, ResultsBindAndStopAtMaxRows) {
  connect({tableList({"a", "b", "c"})});
  SQLHSTMT stmt = allocStmt();
  // SQL_MAX_ROWS of 2 over three listed tables: the third fetch must report no data even though c
  // was received.
  ASSERT_EQ(SQLSetStmtOption(stmt, SQL_MAX_ROWS, 2), SQL_SUCCESS);
  ASSERT_EQ(SQLTables(stmt, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0), SQL_SUCCESS);
  char name[129] = "";  // the described length and a NUL: binding asks no less
  SQLLEN length = 0;
  // Column 3 is TABLE_NAME; the bound buffer and length are rewritten by every fetch.
  ASSERT_EQ(SQLBindCol(stmt, 3, SQL_C_CHAR, name, sizeof name, &length), SQL_SUCCESS);
  ASSERT_EQ(SQLFetch(stmt), SQL_SUCCESS);
  EXPECT_STREQ(name, "a");
  EXPECT_EQ(length, 1);
  ASSERT_EQ(SQLFetch(stmt), SQL_SUCCESS);
  EXPECT_STREQ(name, "b");
  EXPECT_EQ(SQLFetch(stmt), SQL_NO_DATA_FOUND);
}

TEST_F(CatalogTest, FailuresHaveTheirStates) {
  // Calls that fail their own checks never reach the server. So only the first SQLTables uses the
  // table list, and the next call that passes its checks meets the closed connection.
  connect({tableList({"a"}), FakeScript{closeConnection()}});
  SQLHSTMT stmt = allocStmt();
  ASSERT_EQ(SQLTables(stmt, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0), SQL_SUCCESS);
  // An open result: the statement is in use until closed.
  EXPECT_EQ(SQLTables(stmt, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0), SQL_ERROR);
  EXPECT_EQ(stmtError(stmt).state, "24000");
  ASSERT_EQ(SQLFreeStmt(stmt, SQL_CLOSE), SQL_SUCCESS);
  // -5 is neither SQL_NTS nor a length of zero or more, so it is rejected as a bad length.
  EXPECT_EQ(SQLTables(stmt, nullptr, 0, nullptr, 0, text("a"), -5, nullptr, 0), SQL_ERROR);
  EXPECT_EQ(stmtError(stmt).state, "S1090");
  // A null table name is refused for primary keys, with S1009.
  EXPECT_EQ(SQLPrimaryKeys(stmt, nullptr, 0, nullptr, 0, nullptr, 0), SQL_ERROR);
  EXPECT_EQ(stmtError(stmt).state, "S1009");
  // A null handle leaves no statement to hold a diagnostic, so only the return code is checked.
  EXPECT_EQ(SQLTables(nullptr, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0), SQL_INVALID_HANDLE);
  // The server goes away during the list.
  EXPECT_EQ(SQLTables(stmt, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0), SQL_ERROR);
  kelpo::core_testing::Diagnostic error = stmtError(stmt);
  EXPECT_EQ(error.state, "08S01");
  EXPECT_NE(error.message.find("[SQLTables] cannot read the catalog"), std::string::npos);
}

// Fails the first allocation, then the second, and so on, until the call succeeds. Every failing
// run must report S1001, and 200 attempts are allowed before the test gives up.
TEST_F(CatalogTest, RunningOutOfMemoryIsReported) {
  connect({});
  SQLHSTMT stmt = allocStmt();
  for (int failing = 1;; ++failing) {
    msql::failAllocationForTest(failing);
    SQLRETURN rc = SQLGetTypeInfo(stmt, SQL_ALL_TYPES);
    // Allocation failure is switched off before any assertion runs, so a failing ASSERT cannot
    // return and leave it armed.
    msql::failAllocationForTest(msql::kNeverFail);
    if (rc == SQL_SUCCESS) break;
    ASSERT_EQ(rc, SQL_ERROR);
    EXPECT_EQ(stmtError(stmt).state, "S1001");
    ASSERT_LT(failing, 200);
  }
  // After the run that succeeds, the result is whole: all three types are present.
  EXPECT_EQ(rows(stmt).size(), 3u);
}

// As the cases show: '%' matches any run of characters, empty included, and '_' matches exactly
// one. A backslash makes the next character literal, a lone trailing backslash matches itself,
// case is kept, and an empty pattern matches only an empty name.
TEST(CatalogPattern, MatchesNames) {
  using kelpo::driver::matchesPattern;
  struct Case {
    const char *pattern;
    const char *name;
    bool matches;
  } cases[] = {
      {"%", "", true},        {"%", "abc", true},       {"a%", "abc", true},
      {"a%", "bac", false},   {"%c", "abc", true},      {"a_c", "abc", true},
      {"a_c", "ac", false},   {"a\\_c", "a_c", true},   {"a\\_c", "abc", false},
      {"a\\%", "a%", true},   {"a\\%", "ab", false},    {"%b%", "abc", true},
      {"%%%x", "abc", false}, {"abc", "ABC", false},    {"a%b%c", "aXbYbZc", true},
      {"\\", "\\", true},     {"abc\\", "abc\\", true}, {"", "", true},
      {"", "a", false},
  };
  for (const Case &c : cases)
    EXPECT_EQ(matchesPattern(c.pattern, c.name), c.matches) << c.pattern << " ~ " << c.name;
  // No placement of the 4000 '%' runs matches, because the name has no x; the input checks that
  // long '%' runs get a false answer.
  EXPECT_FALSE(matchesPattern(std::string(4000, '%') + "x", std::string(4000, 'a')));
}

// TABLE counts when it appears in any case, quoted or not, anywhere in a comma list, and "%"
// counts as every type; an empty text or a list with no names counts as no table type.
TEST(CatalogPattern, TableTypeLists) {
  using kelpo::driver::listsTableType;
  EXPECT_TRUE(listsTableType("TABLE"));
  EXPECT_TRUE(listsTableType("'VIEW', 'TABLE'"));
  EXPECT_TRUE(listsTableType("table"));
  EXPECT_TRUE(listsTableType("%"));
  EXPECT_FALSE(listsTableType("'VIEW','SYSTEM TABLE'"));
  EXPECT_FALSE(listsTableType(""));
  EXPECT_FALSE(listsTableType(","));
}

}  // namespace
