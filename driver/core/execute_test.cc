// Preparing, binding parameters and executing, checked by the query text
// that reaches the scripted server.
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "statement_test_support.h"

namespace {

using kelpo::core_testing::Diagnostic;
using kelpo::core_testing::sqlText;
using kelpo::core_testing::StatementTest;
using kelpo::core_testing::traceLines;
using kelpo::driver::STMT;
using kelpo::testing::FakeScript;
using kelpo::testing::sendPacket;

// One scripted server packet that answers one query with success; connect takes one such script
// for each query the test sends.
FakeScript inserted() { return {sendPacket("1\n")}; }

// Parameter values live here so that they outlive the execution.
struct Values {
  char text[64] = "";
  char text2[64] = "";
  int32_t integer = 0;
  int16_t shortInt = 0;
  uint32_t unsignedLong = 0;
  uint16_t unsignedShort = 0;
  int8_t tinyInt = 0;
  uint8_t unsignedTiny = 0;
  float real = 0;
  double dbl = 0;
  unsigned char wide[64] = {};
  // Length cells for the bindings: SQL_NTS, SQL_NULL_DATA or a byte count, read when the statement
  // executes.
  SQLLEN length = 0;
  SQLLEN length2 = 0;
};

// Writes each UTF-16 code unit low byte first and returns the byte count, two per unit: u"Zoë's"
// gives 10 bytes, which the test binds as the length.
size_t putUtf16(unsigned char *out, const std::u16string &text) {
  size_t n = 0;
  for (char16_t unit : text) {
    out[n++] = static_cast<unsigned char>(unit & 0xff);
    out[n++] = static_cast<unsigned char>(unit >> 8);
  }
  return n;
}

class ExecuteTest : public StatementTest {
 protected:
  // Allocates a statement through the fixture and prepares sql on it, checking that SQLPrepare
  // succeeds.
  SQLHSTMT prepared(const char *sql) {
    SQLHSTMT stmt = allocStmt();
    EXPECT_EQ(SQLPrepare(stmt, sqlText(sql), SQL_NTS), SQL_SUCCESS);
    return stmt;
  }
};

// Each case prepares one template, binds through its function and compares the single query sent.
// Numbers go out bare with a space on each side, so "id = ?" becomes "id =  7 ". Text is quoted,
// with quotes and backslashes escaped by a backslash. Question marks and percent signs inside
// quoted literals are not markers and pass unchanged.
TEST_F(ExecuteTest, QueryTextOfBoundParameters) {
  struct Case {
    const char *name;
    const char *sql;
    // bind receives the statement and the Values to point bindings at; query is the expected text
    // without the "3:" prefix and newline.
    std::function<void(SQLHSTMT, Values &)> bind;
    std::string query;
  } cases[] = {
      {"text and integer through SQLSetParam", "SELECT * FROM t WHERE name = ? AND id = ?",
       [](SQLHSTMT s, Values &v) {
         std::strcpy(v.text, "O'Neil");
         v.integer = 7;
         SQLSetParam(s, 1, SQL_C_CHAR, SQL_CHAR, SQL_NTS, 0, v.text, nullptr);
         SQLSetParam(s, 2, SQL_C_LONG, SQL_INTEGER, 0, 0, &v.integer, nullptr);
       },
       "SELECT * FROM t WHERE name = 'O\\'Neil' AND id =  7 "},
      {"percent signs and a quoted question mark stay",
       "SELECT * FROM t WHERE a LIKE 'x%?%' AND b = ?",
       [](SQLHSTMT s, Values &v) {
         std::strcpy(v.text, "50%");
         SQLSetParam(s, 1, SQL_C_CHAR, SQL_CHAR, SQL_NTS, 0, v.text, nullptr);
       },
       "SELECT * FROM t WHERE a LIKE 'x%?%' AND b = '50%'"},
      {"backslashes are escaped", "INSERT INTO t VALUES (?)",
       [](SQLHSTMT s, Values &v) {
         std::strcpy(v.text, "C:\\dir\\'x");
         SQLSetParam(s, 1, SQL_C_CHAR, SQL_CHAR, SQL_NTS, 0, v.text, nullptr);
       },
       "INSERT INTO t VALUES ('C:\\\\dir\\\\\\'x')"},
      {"text as an integer type: numbers bare, the rest quoted", "SELECT ? , ?",
       [](SQLHSTMT s, Values &v) {
         std::strcpy(v.text, "42");
         std::strcpy(v.text2, "1 OR 1=1");
         // Bound as SQL_INTEGER, text that is a number goes out bare, while "1 OR 1=1" is quoted
         // as a string literal.
         SQLSetParam(s, 1, SQL_C_CHAR, SQL_INTEGER, SQL_NTS, 0, v.text, nullptr);
         SQLSetParam(s, 2, SQL_C_CHAR, SQL_INTEGER, SQL_NTS, 0, v.text2, nullptr);
       },
       "SELECT  42  , '1 OR 1=1'"},
      {"cbColDef limits the text", "SELECT ?",
       [](SQLHSTMT s, Values &v) {
         std::strcpy(v.text, "abcdef");
         // A cbColDef of 3 cuts the SQL_NTS text "abcdef" to its first three characters.
         SQLSetParam(s, 1, SQL_C_CHAR, SQL_CHAR, 3, 0, v.text, nullptr);
       },
       "SELECT 'abc'"},
      {"float", "SELECT ?",
       [](SQLHSTMT s, Values &v) {
         // A float is written with six significant digits, so 1234567 becomes 1.23457e+06.
         v.real = 1234567.0f;
         SQLSetParam(s, 1, SQL_C_FLOAT, SQL_REAL, 0, 0, &v.real, nullptr);
       },
       "SELECT  1.23457e+06 "},
      {"SQL_C_DEFAULT with SQL_INTEGER is an integer", "SELECT ?",
       [](SQLHSTMT s, Values &v) {
         v.integer = -12;
         SQLSetParam(s, 1, SQL_C_DEFAULT, SQL_INTEGER, 0, 0, &v.integer, nullptr);
       },
       "SELECT  -12 "},
      {"a marker never bound", "SELECT ? , ?",
       [](SQLHSTMT s, Values &v) {
         // Only marker 2 is bound; marker 1 stays a literal question mark in the query sent.
         v.integer = 1;
         SQLSetParam(s, 2, SQL_C_LONG, SQL_INTEGER, 0, 0, &v.integer, nullptr);
       },
       "SELECT ? ,  1 "},
      {"SQLSetParam: the other integer C types at their extremes, a double",
       "SELECT ?, ?, ?, ?, ?, ?, ?, ?",
       [](SQLHSTMT s, Values &v) {
         v.integer = INT32_MIN;
         v.unsignedLong = UINT32_MAX;
         v.shortInt = INT16_MIN;
         v.unsignedShort = UINT16_MAX;
         v.tinyInt = INT8_MIN;
         v.unsignedTiny = UINT8_MAX;
         // The SQL_C_BIT value is the byte 1, sent as the bare number 1.
         v.text[0] = 1;
         v.dbl = 3.141592653589793;
         SQLSetParam(s, 1, SQL_C_SLONG, SQL_INTEGER, 0, 0, &v.integer, nullptr);
         SQLSetParam(s, 2, SQL_C_ULONG, SQL_INTEGER, 0, 0, &v.unsignedLong, nullptr);
         SQLSetParam(s, 3, SQL_C_SHORT, SQL_SMALLINT, 0, 0, &v.shortInt, nullptr);
         SQLSetParam(s, 4, SQL_C_USHORT, SQL_INTEGER, 0, 0, &v.unsignedShort, nullptr);
         SQLSetParam(s, 5, SQL_C_STINYINT, SQL_TINYINT, 0, 0, &v.tinyInt, nullptr);
         SQLSetParam(s, 6, SQL_C_UTINYINT, SQL_TINYINT, 0, 0, &v.unsignedTiny, nullptr);
         SQLSetParam(s, 7, SQL_C_BIT, SQL_BIT, 0, 0, v.text, nullptr);
         SQLSetParam(s, 8, SQL_C_DOUBLE, SQL_DOUBLE, 0, 0, &v.dbl, nullptr);
       },
       "SELECT  -2147483648 ,  4294967295 ,  -32768 ,  65535 ,  -128 ,  255 ,  1 ,  "
       "3.141592653589793 "},
      {"SQLSetParam: SQL_C_DEFAULT of SQL_VARCHAR is text, binary is the text's bytes",
       "SELECT ?, ?",
       [](SQLHSTMT s, Values &v) {
         std::strcpy(v.text, "it's");
         std::strcpy(v.text2, "raw");
         SQLSetParam(s, 1, SQL_C_DEFAULT, SQL_VARCHAR, SQL_NTS, 0, v.text, nullptr);
         SQLSetParam(s, 2, SQL_C_BINARY, SQL_CHAR, SQL_NTS, 0, v.text2, nullptr);
       },
       "SELECT 'it\\'s', 'raw'"},
      {"SQLBindParameter: unsigned and binary", "SELECT ?, ?, ?",
       [](SQLHSTMT s, Values &v) {
         v.unsignedLong = UINT32_MAX;
         v.unsignedShort = 65535;
         std::strcpy(v.text, "bytes");
         // The length cell, 3, limits the binary value to "byt" out of "bytes".
         v.length = 3;
         SQLBindParameter(s, 1, SQL_PARAM_INPUT, SQL_C_ULONG, SQL_INTEGER, 0, 0, &v.unsignedLong, 0,
                          nullptr);
         SQLBindParameter(s, 2, SQL_PARAM_INPUT, SQL_C_USHORT, SQL_INTEGER, 0, 0, &v.unsignedShort,
                          0, nullptr);
         SQLBindParameter(s, 3, SQL_PARAM_INPUT, SQL_C_BINARY, SQL_BINARY, 0, 0, v.text,
                          sizeof v.text, &v.length);
       },
       "SELECT  4294967295 ,  65535 , 'byt'"},
      {"SQLBindParameter: UTF-16 text with its size in bytes", "INSERT INTO t VALUES (?)",
       [](SQLHSTMT s, Values &v) {
         // The value is converted to UTF-8, with ë becoming two bytes, and its quote is escaped
         // like any other text.
         v.length = static_cast<SQLLEN>(putUtf16(v.wide, u"Zo\u00eb's"));
         SQLBindParameter(s, 1, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR, 10, 0, v.wide,
                          sizeof v.wide, &v.length);
       },
       "INSERT INTO t VALUES ('Zo\xc3\xab\\'s')"},
      {"SQLBindParameter: numbers", "SELECT ?, ?, ?, ?",
       [](SQLHSTMT s, Values &v) {
         v.integer = 30;
         v.dbl = 2.5;
         v.shortInt = -5;
         v.real = 0.25f;
         SQLBindParameter(s, 1, SQL_PARAM_INPUT, SQL_C_LONG, SQL_INTEGER, 0, 0, &v.integer, 0,
                          nullptr);
         SQLBindParameter(s, 2, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 15, 0, &v.dbl, 0,
                          nullptr);
         SQLBindParameter(s, 3, SQL_PARAM_INPUT, SQL_C_SSHORT, SQL_SMALLINT, 0, 0, &v.shortInt, 0,
                          nullptr);
         SQLBindParameter(s, 4, SQL_PARAM_INPUT, SQL_C_FLOAT, SQL_REAL, 0, 0, &v.real, 0, nullptr);
       },
       "SELECT  30 ,  2.5 ,  -5 ,  0.25 "},
      {"SQLBindParameter: character data as the clients bind it", "SELECT ?, ?, ?, ?",
       [](SQLHSTMT s, Values &v) {
         std::strcpy(v.text, "30");
         std::strcpy(v.text2, "abcdef");
         // SQL_NTS sends all of "30", while length2 of 3 sends only "abc", even though cbColDef is
         // 255.
         v.length = SQL_NTS;
         v.length2 = 3;
         SQLBindParameter(s, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 255, 0, v.text, 0,
                          &v.length);
         SQLBindParameter(s, 2, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 255, 0, v.text2, 0,
                          &v.length2);
         // iODBC's form of SQLSetParam: input/output, buffer length -1.
         SQLBindParameter(s, 3, SQL_PARAM_INPUT_OUTPUT, SQL_C_CHAR, SQL_INTEGER, 0, 0, v.text,
                          SQL_SETPARAM_VALUE_MAX, nullptr);
         // SQL_C_DEFAULT of SQL_CHAR with no length cell sends the whole text, quoted.
         SQLBindParameter(s, 4, SQL_PARAM_INPUT, SQL_C_DEFAULT, SQL_CHAR, 0, 0, v.text2, 0,
                          nullptr);
       },
       "SELECT '30', 'abc',  30 , 'abcdef'"},
      {"SQLBindParameter: NULL", "INSERT INTO t VALUES (?, ?)",
       [](SQLHSTMT s, Values &v) {
         // SQL_NULL_DATA in the length cell sends NULL, whether the value pointer is null, as in
         // marker 1, or points at an integer, as in marker 2.
         v.length = SQL_NULL_DATA;
         SQLBindParameter(s, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 0, 0, nullptr, 0,
                          &v.length);
         SQLBindParameter(s, 2, SQL_PARAM_INPUT, SQL_C_LONG, SQL_INTEGER, 0, 0, &v.integer, 0,
                          &v.length);
       },
       "INSERT INTO t VALUES ( NULL ,  NULL )"},
  };
  // Each case gets a fresh connection with one scripted reply and fresh Values. It must send
  // exactly one query, which the server sees as "3:" plus the text and a newline.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    connect({inserted()});
    Values values;
    SQLHSTMT stmt = prepared(c.sql);
    c.bind(stmt, values);
    EXPECT_EQ(SQLExecute(stmt), SQL_SUCCESS) << stmtError(stmt).message;
    EXPECT_EQ(queries(), std::vector<std::string>{"3:" + c.query + "\n"});
    dropStmt(stmt);
  }
}

TEST_F(ExecuteTest, ValuesAreReadAtEachExecution) {
  connect({inserted(), inserted()});
  SQLHSTMT stmt = prepared("INSERT INTO t VALUES (?, ?)");
  char name[16] = "first";
  int32_t id = 1;
  SQLLEN nameLength = SQL_NTS, idLength = 0;
  ASSERT_EQ(SQLBindParameter(stmt, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 15, 0, name,
                             sizeof name, &nameLength),
            SQL_SUCCESS);
  ASSERT_EQ(SQLSetParam(stmt, 2, SQL_C_LONG, SQL_INTEGER, 0, 0, &id, &idLength), SQL_SUCCESS);
  ASSERT_EQ(SQLExecute(stmt), SQL_SUCCESS);
  EXPECT_EQ(idLength, 4);          // SQLSetParam's cell receives the length
  EXPECT_EQ(nameLength, SQL_NTS);  // SQLBindParameter's cell is input only
  // The buffers are read at each execution, not at binding, so changing them after the first run
  // changes the second query.
  std::strcpy(name, "second");
  id = 2;
  ASSERT_EQ(SQLExecute(stmt), SQL_SUCCESS);
  EXPECT_EQ(queries(), (std::vector<std::string>{"3:INSERT INTO t VALUES ('first',  1 )\n",
                                                 "3:INSERT INTO t VALUES ('second',  2 )\n"}));
}

// Each case binds against "SELECT ? + ?", which has two markers, so ipar 3 is as invalid as 0 or
// 17. Every failure returns SQL_ERROR with a message naming the function called.
TEST_F(ExecuteTest, ParameterErrors) {
  struct Case {
    const char *name;
    std::function<SQLRETURN(SQLHSTMT, Values &)> call;
    const char *state;
    const char *message;
  } cases[] = {
      {"ipar 0",
       [](SQLHSTMT s, Values &v) {
         return SQLSetParam(s, 0, SQL_C_LONG, SQL_INTEGER, 0, 0, &v.integer, nullptr);
       },
       "S1093", "[SQLSetParam] invalid parameter number ipar"},
      {"ipar beyond the markers",
       [](SQLHSTMT s, Values &v) {
         return SQLSetParam(s, 3, SQL_C_LONG, SQL_INTEGER, 0, 0, &v.integer, nullptr);
       },
       "S1093", "[SQLSetParam] invalid parameter number ipar"},
      {"ipar 17",
       [](SQLHSTMT s, Values &v) {
         return SQLSetParam(s, 17, SQL_C_LONG, SQL_INTEGER, 0, 0, &v.integer, nullptr);
       },
       "S1093", "[SQLSetParam] invalid parameter number ipar"},
      {"no value",
       [](SQLHSTMT s, Values &) {
         return SQLSetParam(s, 1, SQL_C_LONG, SQL_INTEGER, 0, 0, nullptr, nullptr);
       },
       "S1009", "[SQLSetParam] NULL == rgbValue"},
      {"SQL_C_DATE",
       [](SQLHSTMT s, Values &v) {
         return SQLSetParam(s, 1, SQL_C_DATE, SQL_DATE, 0, 0, v.text, nullptr);
       },
       "S1004", "[SQLSetParam] invalid C data type"},
      {"SQL_C_WCHAR",
       [](SQLHSTMT s, Values &v) {
         return SQLSetParam(s, 1, SQL_C_WCHAR, SQL_WCHAR, 0, 0, v.wide, nullptr);
       },
       "S1004", "[SQLSetParam] invalid C data type"},
      {"SQL_C_DEFAULT of a type with no C type",
       [](SQLHSTMT s, Values &v) {
         return SQLSetParam(s, 1, SQL_C_DEFAULT, SQL_TIMESTAMP, 0, 0, v.text, nullptr);
       },
       "S1004", "[SQLSetParam] invalid C data type"},
      {"negative cbColDef",
       [](SQLHSTMT s, Values &v) {
         // -5 arrives as a huge unsigned cbColDef and is refused with S1090.
         return SQLSetParam(s, 1, SQL_C_CHAR, SQL_CHAR, static_cast<SQLULEN>(-5), 0, v.text,
                            nullptr);
       },
       "S1090", "[SQLSetParam] invalid string or buffer length"},
      {"output parameter",
       [](SQLHSTMT s, Values &v) {
         // Input and input/output parameters are accepted, but SQL_PARAM_OUTPUT gets S1105.
         return SQLBindParameter(s, 1, SQL_PARAM_OUTPUT, SQL_C_LONG, SQL_INTEGER, 0, 0, &v.integer,
                                 0, nullptr);
       },
       "S1105", "[SQLBindParameter] invalid parameter type"},
      {"timestamp",
       [](SQLHSTMT s, Values &v) {
         return SQLBindParameter(s, 1, SQL_PARAM_INPUT, SQL_C_TIMESTAMP, SQL_TIMESTAMP, 0, 0,
                                 v.text, 16, nullptr);
       },
       "S1004", "[SQLBindParameter] invalid C data type"},
      {"SQLBindParameter ipar beyond the markers",
       [](SQLHSTMT s, Values &v) {
         return SQLBindParameter(s, 3, SQL_PARAM_INPUT, SQL_C_LONG, SQL_INTEGER, 0, 0, &v.integer,
                                 0, nullptr);
       },
       "S1093", "[SQLBindParameter] invalid parameter number ipar"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Values values;
    SQLHSTMT stmt = prepared("SELECT ? + ?");
    EXPECT_EQ(c.call(stmt, values), SQL_ERROR);
    Diagnostic error = stmtError(stmt);
    EXPECT_EQ(error.state, c.state);
    EXPECT_EQ(error.message, std::string("[mSQL 2.x]") + c.message);
    dropStmt(stmt);
  }

  // A statement with nothing prepared refuses binding with S1010 rather than S1093.
  SQLHSTMT fresh = allocStmt();
  int32_t value = 0;
  EXPECT_EQ(SQLSetParam(fresh, 1, SQL_C_LONG, SQL_INTEGER, 0, 0, &value, nullptr), SQL_ERROR);
  EXPECT_EQ(stmtError(fresh).state, "S1010");
}

TEST_F(ExecuteTest, MarkersAreCountedAndDescribedAsText) {
  // The '?%' inside quotes is not a marker, so the count is 2.
  SQLHSTMT stmt = prepared("SELECT * FROM t WHERE a = ? AND b LIKE '?%' AND c = ?");
  SQLSMALLINT count = -1;
  ASSERT_EQ(SQLNumParams(stmt, &count), SQL_SUCCESS);
  EXPECT_EQ(count, 2);
  SQLSMALLINT type = 0, scale = -1, nullable = -1;
  SQLULEN size = 0;
  // A marker is described as VARCHAR of size 255, scale 0, with nullability unknown.
  ASSERT_EQ(SQLDescribeParam(stmt, 2, &type, &size, &scale, &nullable), SQL_SUCCESS);
  EXPECT_EQ(type, SQL_VARCHAR);
  EXPECT_EQ(size, 255u);
  EXPECT_EQ(scale, 0);
  EXPECT_EQ(nullable, SQL_NULLABLE_UNKNOWN);
  EXPECT_EQ(SQLDescribeParam(stmt, 3, &type, &size, &scale, &nullable), SQL_ERROR);
  EXPECT_EQ(stmtError(stmt).state, "S1093");
  // All output pointers may be null.
  EXPECT_EQ(SQLDescribeParam(stmt, 1, nullptr, nullptr, nullptr, nullptr), SQL_SUCCESS);

  SQLHSTMT fresh = allocStmt();
  // With no prepared text SQLNumParams fails with S1010; a null count pointer fails with S1009.
  EXPECT_EQ(SQLNumParams(fresh, &count), SQL_ERROR);
  EXPECT_EQ(stmtError(fresh).state, "S1010");
  EXPECT_EQ(SQLNumParams(stmt, nullptr), SQL_ERROR);
  EXPECT_EQ(stmtError(stmt).state, "S1009");
}

TEST_F(ExecuteTest, PreparedTextLivesUntilReplacedOrDropped) {
  using kelpo::core_testing::column;
  using kelpo::testing::FakeRow;
  using kelpo::testing::resultSetReply;
  FakeScript oneRow = resultSetReply({column("a", 1, 4)}, {FakeRow{"1"}});
  // Two result-set replies for the two runs of "SELECT a FROM t", then one plain reply for the
  // DELETE; the refused SQLExecDirect sends nothing.
  connect({oneRow, oneRow, inserted()});
  SQLHSTMT stmt = allocStmt();
  // A null text fails with S1009 and keeps nothing.
  EXPECT_EQ(SQLPrepare(stmt, nullptr, SQL_NTS), SQL_ERROR);
  EXPECT_EQ(stmtError(stmt).message, "[mSQL 2.x][SQLPrepare] NULL == szSqlStr");
  EXPECT_EQ(SQLPrepare(stmt, sqlText("SELECT 1"), -5), SQL_ERROR);
  EXPECT_EQ(stmtError(stmt).state, "S1090");
  // Without a result set a new text replaces the old one.
  EXPECT_EQ(SQLPrepare(stmt, sqlText("SELECT 1"), SQL_NTS), SQL_SUCCESS);
  EXPECT_EQ(SQLPrepare(stmt, sqlText("SELECT a FROM t"), SQL_NTS), SQL_SUCCESS);
  ASSERT_EQ(SQLExecute(stmt), SQL_SUCCESS);

  // An open result set keeps the statement in use.
  EXPECT_EQ(SQLPrepare(stmt, sqlText("SELECT 2"), SQL_NTS), SQL_ERROR);
  // After a successful SQLExecute the result set stays open, so preparing again fails with 24000
  // until SQL_CLOSE.
  EXPECT_EQ(stmtError(stmt).state, "24000");
  auto lines = traceLines(
      2, [&] { EXPECT_EQ(SQLExecDirect(stmt, sqlText("SELECT 2"), SQL_NTS), SQL_ERROR); });
  EXPECT_EQ(lines.back(), "< [mSQL 2.x][SQLExecDirect] SQL_??? (-1)");

  // Closing releases the result and keeps the prepared text for another run.
  ASSERT_EQ(SQLFreeStmt(stmt, SQL_CLOSE), SQL_SUCCESS);
  ASSERT_EQ(SQLExecute(stmt), SQL_SUCCESS);
  ASSERT_EQ(SQLFreeStmt(stmt, SQL_CLOSE), SQL_SUCCESS);
  // A length of 13 takes only "DELETE FROM t" from the longer text, as the third query shows.
  EXPECT_EQ(SQLExecDirect(stmt, sqlText("DELETE FROM t WHERE a = 1 OR a = 2"), 13), SQL_SUCCESS);
  EXPECT_EQ(queries(), (std::vector<std::string>{"3:SELECT a FROM t\n", "3:SELECT a FROM t\n",
                                                 "3:DELETE FROM t\n"}));
  // A length of 0 prepares an empty template and ignores the text.
  EXPECT_EQ(SQLPrepare(stmt, sqlText("SELECT 2"), 0), SQL_SUCCESS);
  EXPECT_STREQ(static_cast<STMT *>(stmt)->queryTemplate, "");
}

TEST_F(ExecuteTest, ExecutionErrors) {
  // Never connected.
  SQLHSTMT offline = prepared("SELECT 1");
  // The statement is prepared but no connection exists, so execution fails with 40003 before
  // anything is sent.
  EXPECT_EQ(SQLExecute(offline), SQL_ERROR);
  EXPECT_EQ(stmtError(offline).state, "40003");

  connect({{sendPacket("-1:Unknown table 'nope'\n")}});
  SQLHSTMT stmt = allocStmt();
  EXPECT_EQ(SQLExecute(stmt), SQL_ERROR);
  EXPECT_EQ(stmtError(stmt).message, "[mSQL 2.x][SQLExecute] no prepared statement");

  // With 1 as the first argument only the error line is traced; it carries the server's text in
  // parentheses after the driver's message.
  auto lines = traceLines(1, [&] {
    EXPECT_EQ(SQLExecDirect(stmt, sqlText("SELECT * FROM nope"), SQL_NTS), SQL_ERROR);
  });
  EXPECT_EQ(
      lines,
      (std::vector<std::string>{"! [mSQL 2.x][SQLExecute] cannot execute (Unknown table 'nope')"}));
  Diagnostic error = stmtError(stmt);
  EXPECT_EQ(error.state, "S1000");
  EXPECT_EQ(error.message, "[mSQL 2.x][SQLExecute] cannot execute (Unknown table 'nope')");

  // A value without a literal, and a query that does not fit one packet:
  // both refused before anything is sent.
  SQLHSTMT floats = prepared("SELECT ?");
  // NaN has no literal, so expansion fails with 22003 and nothing is sent.
  float nan = NAN;
  ASSERT_EQ(SQLSetParam(floats, 1, SQL_C_FLOAT, SQL_REAL, 0, 0, &nan, nullptr), SQL_SUCCESS);
  EXPECT_EQ(SQLExecute(floats), SQL_ERROR);
  EXPECT_EQ(stmtError(floats).state, "22003");

  // The 40000 characters exceed the 32765-character limit named in the message, so execution fails
  // before sending.
  std::string big(40000, 'x');
  SQLHSTMT large = prepared("SELECT ?");
  ASSERT_EQ(SQLSetParam(large, 1, SQL_C_CHAR, SQL_CHAR, SQL_NTS, 0, big.data(), nullptr),
            SQL_SUCCESS);
  EXPECT_EQ(SQLExecute(large), SQL_ERROR);
  Diagnostic tooLong = stmtError(large);
  EXPECT_EQ(tooLong.state, "S1000");
  EXPECT_EQ(tooLong.message, "[mSQL 2.x][SQLExecute] query too long (more than 32765 characters)");
  // Only the first failing query reached the server; the NaN and oversized queries were refused
  // before sending.
  EXPECT_EQ(queries(), std::vector<std::string>{"3:SELECT * FROM nope\n"});
}

// A refusal leaves the connection usable (S1000); a connection lost during
// the call is 08S01, and stays so for the calls after it.
TEST_F(ExecuteTest, LostConnectionIsItsOwnClass) {
  using kelpo::testing::closeConnection;
  // The script gives one error reply, then a closed connection. The third execution finds the
  // connection already gone and reports 08S01 again.
  connect({{sendPacket("-1:no such table: nope\n")}, {closeConnection()}});
  SQLHSTMT stmt = allocStmt();
  struct Case {
    const char *state;
    const char *message;
  } cases[] = {
      {"S1000", "[mSQL 2.x][SQLExecute] cannot execute (no such table: nope)"},
      {"08S01", "[mSQL 2.x][SQLExecute] cannot execute (MSQL server has gone away)"},
      {"08S01", "[mSQL 2.x][SQLExecute] cannot execute (MSQL server has gone away)"},
  };
  ASSERT_EQ(SQLPrepare(stmt, sqlText("SELECT * FROM nope"), SQL_NTS), SQL_SUCCESS);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.state);
    EXPECT_EQ(SQLExecute(stmt), SQL_ERROR);
    Diagnostic error = stmtError(stmt);
    EXPECT_EQ(error.state, c.state);
    EXPECT_EQ(error.message, c.message);
  }
}

TEST_F(ExecuteTest, ArgumentTrace) {
  SQLHSTMT stmt = allocStmt();
  // With 2 as the first argument, the argument lines, led by two spaces, are traced before the
  // error line "!" and the return line "<". The handle is printed as $ and eight hex digits.
  auto lines = traceLines(2, [&] { SQLPrepare(stmt, nullptr, -3); });
  char handle[32];
  std::snprintf(handle, sizeof handle, "$%08lX", reinterpret_cast<unsigned long>(stmt));
  EXPECT_EQ(lines,
            (std::vector<std::string>{std::string("  [mSQL 2.x][SQLPrepare] lpstmt   = ") + handle,
                                      "  [mSQL 2.x]             szSqlStr = $00000000",
                                      "  [mSQL 2.x]             cbSqlStr =     -3",
                                      "! [mSQL 2.x][SQLPrepare] NULL == szSqlStr",
                                      "< [mSQL 2.x][SQLPrepare] SQL_ERROR (S1009)"}));
  // A null statement returns SQL_INVALID_HANDLE, whose return line carries no state.
  lines = traceLines(2, [&] { SQLExecute(nullptr); });
  EXPECT_EQ(lines, (std::vector<std::string>{"  [mSQL 2.x][SQLExecute] lpstmt = $00000000",
                                             "! [mSQL 2.x][SQLExecute] NULL == lpstmt",
                                             "< [mSQL 2.x][SQLExecute] SQL_INVALID_HANDLE"}));
}

}  // namespace
