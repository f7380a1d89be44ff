// The workers against a scripted driver manager (fake_manager_test_support):
// each makes its one ODBC call with the arguments, buffer sizes and cleared
// outputs its method asks for, and turns the answer into fields, a result
// or a pending exception.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "call_lock.h"
#include "fake_manager_test_support.h"
#include "handle_table.h"
#include "java_call.h"
#include "worker_support.h"
#include "workers.h"

namespace kelpo {
namespace javabridge {
namespace {

// The class name expected when an option getter finds nothing set. Messages are compared as the
// class, a colon and space, then the message.
constexpr const char *kNullPointer = "java/lang/NullPointerException";
// An option number of the range drivers define for themselves: the bridge
// does not know its kind and passes it as the method says.
constexpr int32_t kDriverOption = 1050;  // drivers number their own from 1000

// The Java side of one object: fields, strings that live as long as the
// call, the copies made and released, and the exception raised.
class RecordingCall : public JavaCall {
 public:
  // Fields live in a plain array indexed by the Field value, and every entry starts at zero, the
  // way a fresh Java object starts.
  int32_t intField(Field field) override { return fields[static_cast<int>(field)]; }
  void setIntField(Field field, int32_t value) override { fields[static_cast<int>(field)] = value; }
  // The field stores one more than the string's index, so 0 still means no string. For example,
  // the first string set stores 1 and its text sits in strings[0]. stringField undoes this.
  void setStringField(Field field, const char *bytes, size_t count) override {
    fields[static_cast<int>(field)] = static_cast<int32_t>(strings.size()) + 1;
    strings.emplace_back(bytes, count);
  }
  // Copies at most size - 1 bytes and always zero-terminates, so a 40-byte text into a 33-byte
  // buffer arrives as 32 bytes. A null reference gives "".
  void copyString(JavaString string, char *buffer, size_t size) override {
    std::string text = string == nullptr ? "" : *static_cast<std::string *>(string);
    size_t count = std::min(text.size(), size - 1);
    memcpy(buffer, text.data(), count);
    buffer[count] = '\0';
  }
  // Counts every whole copy. It dereferences the string, so a null must never reach it; WholeText
  // returns before calling it in that case.
  char *allocCString(JavaString string) override {
    ++copies;
    return strdup(static_cast<std::string *>(string)->c_str());
  }
  // Counts releases. The tests compare copies with releases to show that every whole copy was
  // freed, whichever way the call ended.
  void freeCString(char *copy) override {
    ++releases;
    free(copy);
  }
  // std::deque keeps existing elements in place on push_back, so every returned pointer stays
  // valid while more strings are added during the call.
  JavaString makeString(const char *bytes, size_t count) override {
    strings.emplace_back(bytes, count);
    return &strings.back();
  }
  // Only records "class: message" and does not stop the worker. That is why tests check both the
  // returned value and this list.
  void signalError(const char *className, const char *message) override {
    exceptions.push_back(std::string(className) + ": " + message);
  }

  // Makes a Java string whose text lives in this object's deque, so it lasts as long as the object
  // does.
  JavaString text(const std::string &bytes) {
    strings.push_back(bytes);
    return &strings.back();
  }
  // The String field's text.
  std::optional<std::string> stringField(Field field) const {
    // Zero or a negative value means no string has been set. Any other value N points at strings[N
    // - 1].
    int32_t index = fields[static_cast<int>(field)];
    if (index <= 0) return std::nullopt;
    return strings[static_cast<size_t>(index) - 1];
  }

  // Copying a RecordingCall copies these keys, so the copy names the same handles as the original.
  int32_t fields[kFieldCount] = {};
  std::deque<std::string> strings;
  std::vector<std::string> exceptions;
  int copies = 0;
  int releases = 0;
};

// Keeps a null result distinct from the empty string, so a test can tell "no string" from "empty
// string".
std::optional<std::string> textOf(JavaString string) {
  if (string == nullptr) return std::nullopt;
  return *static_cast<std::string *>(string);
}

// Every test starts with call_ holding an environment, a connection and a statement, each
// allocated through its worker.
class WorkersTest : public ::testing::Test {
 protected:
  // The first reset lets the allocations run against a clean script. The second reset drops their
  // records, so each test sees only its own calls.
  void SetUp() override {
    fake::reset();
    allocEnv(call_);
    allocConnect(call_);
    allocStmt(call_);
    ASSERT_TRUE(call_.exceptions.empty());
    fake::reset();
  }
  // The handle table is a process-wide singleton, so the entries are removed here. Otherwise they
  // would still be there for the next test. Children are removed before their parents.
  void TearDown() override {
    for (auto [field, kind] :
         {std::pair{Field::hstmt, HandleKind::stmt}, std::pair{Field::hdbc, HandleKind::dbc},
          std::pair{Field::henv, HandleKind::env}}) {
      HandleTable::instance().remove(call_.intField(field), kind);
    }
  }
  // Reads the table directly, without a CallLock, unlike javabridge::handleOf, which this member
  // hides inside the fixture. The tests use it to learn which handle a key should name.
  SQLHANDLE handleOf(Field field, HandleKind kind) {
    return HandleTable::instance().find(call_.intField(field), kind);
  }
  // The one call the worker made.
  const fake::Received &only() {
    // Flags any count other than one. If nothing was received, it returns a static empty record so
    // the caller never reads past an empty vector.
    EXPECT_EQ(fake::received.size(), 1u);
    static const fake::Received none;
    return fake::received.empty() ? none : fake::received.back();
  }

  // The fixture's object. Tests copy it when they need the same keys with fresh exceptions or
  // counters.
  RecordingCall call_;
};

// Every worker, with the handle its call names first and its message. The
// script answers SQL_SUCCESS_WITH_INFO, which counts as failure everywhere.
TEST_F(WorkersTest, EachWorkerMakesOneCallAndOnlySuccessCounts) {
  // Each case gives the ODBC function expected, the field whose handle must come first, and the
  // message the bridge raises.
  struct Case {
    const char *function;
    Field handle;
    const char *message;
    std::function<void(RecordingCall &)> run;
  };
  // A one-byte text held by the object, for arguments whose content does not matter here.
  auto s = [](RecordingCall &c) { return c.text("x"); };
  const std::vector<Case> cases = {
      {"SQLAllocEnv", Field::henv, "allocEnv: Allocation of environment failed",
       [](RecordingCall &c) { allocEnv(c); }},
      {"SQLAllocConnect", Field::henv, "allocConnect: Allocation of database context failed",
       [](RecordingCall &c) { allocConnect(c); }},
      {"SQLConnect", Field::hdbc, "connect: cannot initiate database connection",
       [&](RecordingCall &c) { connect(c, s(c), s(c), s(c)); }},
      {"SQLDriverConnect", Field::hdbc, "driverConnect: cannot initiate database connection",
       [&](RecordingCall &c) { EXPECT_EQ(driverConnect(c, s(c), 0), nullptr); }},
      {"SQLBrowseConnect", Field::hdbc, "browseConnect: error during browsing",
       [&](RecordingCall &c) { EXPECT_EQ(browseConnect(c, s(c)), nullptr); }},
      {"SQLDisconnect", Field::hdbc, "disconnect: cannot perform database disconnection",
       [](RecordingCall &c) { disconnect(c); }},
      {"SQLTransact", Field::henv, "transact: cannot set transaction",
       [](RecordingCall &c) { transact(c, 1); }},
      {"SQLError", Field::henv, "error: can't get error message",
       [](RecordingCall &c) { EXPECT_EQ(error(c), nullptr); }},
      {"SQLGetInfo", Field::hdbc, "getInfoStr: cannot get info",
       [](RecordingCall &c) { EXPECT_EQ(getInfoStr(c, 1), nullptr); }},
      {"SQLGetInfo", Field::hdbc, "getInfoNum: cannot get info",
       [](RecordingCall &c) { EXPECT_EQ(getInfoNum(c, 1), 0); }},
      {"SQLSetConnectOption", Field::hdbc, "setConnectOptionNum: cannot set option",
       [](RecordingCall &c) { setConnectOptionNum(c, 1, 2); }},
      {"SQLSetConnectOption", Field::hdbc, "setConnectOptionStr: cannot set option",
       [&](RecordingCall &c) { setConnectOptionStr(c, SQL_CURRENT_QUALIFIER, s(c)); }},
      {"SQLGetConnectOption", Field::hdbc, "getConnectOptionNum: cannot get option",
       [](RecordingCall &c) { EXPECT_EQ(getConnectOptionNum(c, 1), 0); }},
      {"SQLGetConnectOption", Field::hdbc, "getConnectOptionStr: cannot get option",
       [](RecordingCall &c) { EXPECT_EQ(getConnectOptionStr(c, SQL_CURRENT_QUALIFIER), nullptr); }},
      {"SQLSetStmtOption", Field::hstmt, "setStmtOptionNum: cannot set option",
       [](RecordingCall &c) { setStmtOptionNum(c, 1, 2); }},
      {"SQLSetStmtOption", Field::hstmt, "setStmtOptionStr: cannot set option",
       [&](RecordingCall &c) { setStmtOptionStr(c, kDriverOption, s(c)); }},
      {"SQLGetStmtOption", Field::hstmt, "getStmtOptionNum: cannot get option",
       [](RecordingCall &c) { EXPECT_EQ(getStmtOptionNum(c, 1), 0); }},
      {"SQLGetStmtOption", Field::hstmt, "getStmtOptionStr: cannot get option",
       [](RecordingCall &c) { EXPECT_EQ(getStmtOptionStr(c, kDriverOption), nullptr); }},
      {"SQLNativeSql", Field::hdbc, "nativeSql: cannot translate into native SQL",
       [&](RecordingCall &c) { EXPECT_EQ(nativeSql(c, s(c)), nullptr); }},
      {"SQLGetTypeInfo", Field::hstmt, "getTypeInfo: cannot get info",
       [](RecordingCall &c) { getTypeInfo(c, 0); }},
      {"SQLAllocStmt", Field::hdbc, "allocStmt: Allocation of statement handle failed",
       [](RecordingCall &c) { allocStmt(c); }},
      {"SQLFreeStmt", Field::hstmt, "freeStmt: Freeing of statement handle failed",
       [](RecordingCall &c) { freeStmt(c, SQL_CLOSE); }},
      {"SQLPrepare", Field::hstmt, "prepare: cannot prepare SQL statement",
       [&](RecordingCall &c) { prepare(c, s(c)); }},
      {"SQLExecute", Field::hstmt, "execute: cannot execute prepared SQL statement",
       [](RecordingCall &c) { execute(c); }},
      {"SQLExecDirect", Field::hstmt, "execDirect: cannot execute SQL statement",
       [&](RecordingCall &c) { execDirect(c, s(c)); }},
      {"SQLCancel", Field::hstmt, "cancel: cannot cancel", [](RecordingCall &c) { cancel(c); }},
      {"SQLSetCursorName", Field::hstmt, "setCursorName: cannot set new cursor name",
       [&](RecordingCall &c) { setCursorName(c, s(c)); }},
      {"SQLGetCursorName", Field::hstmt, "getCursorName: cannot get current cursor name",
       [](RecordingCall &c) { EXPECT_EQ(getCursorName(c), nullptr); }},
      {"SQLSetScrollOptions", Field::hstmt, "setScrollOptions: cannot set options",
       [](RecordingCall &c) { setScrollOptions(c, 1, 2, 3); }},
      {"SQLNumParams", Field::hstmt, "numParams: cannot get number of parameters",
       [](RecordingCall &c) { EXPECT_EQ(numParams(c), 0); }},
      {"SQLParamOptions", Field::hstmt, "paramOptions: cannot set number of parameter options",
       [](RecordingCall &c) { paramOptions(c, 2); }},
      {"SQLDescribeParam", Field::hstmt, "describeParam: cannot gather info about parameter",
       [](RecordingCall &c) { describeParam(c, 1); }},
      {"SQLNumResultCols", Field::hstmt, "numResultCols: cannot get value",
       [](RecordingCall &c) { EXPECT_EQ(numResultCols(c), 0); }},
      {"SQLDescribeCol", Field::hstmt, "describeCol: cannot gather info about column",
       [](RecordingCall &c) { describeCol(c, 1); }},
      {"SQLColAttributes", Field::hstmt, "colAttributes: cannot get attribute",
       [](RecordingCall &c) { colAttributes(c, 1, 1); }},
      {"SQLFetch", Field::hstmt, "fetch: cannot get next result row",
       [](RecordingCall &c) { EXPECT_FALSE(fetch(c)); }},
      {"SQLMoreResults", Field::hstmt, "moreResults: cannot get next result row",
       [](RecordingCall &c) { EXPECT_FALSE(moreResults(c)); }},
      {"SQLRowCount", Field::hstmt, "rowCount: cannot determine number of rows",
       [](RecordingCall &c) { EXPECT_EQ(rowCount(c), 0); }},
      {"SQLSetPos", Field::hstmt, "setPos: cannot set position",
       [](RecordingCall &c) { setPos(c, 1, 0, 0); }},
      {"SQLGetData", Field::hstmt, "getDataString: cannot get data",
       [](RecordingCall &c) { EXPECT_EQ(getDataString(c, 1), nullptr); }},
      {"SQLGetData", Field::hstmt, "getDataInteger: cannot get data",
       [](RecordingCall &c) { EXPECT_EQ(getDataInteger(c, 1), 0); }},
      {"SQLGetData", Field::hstmt, "getDataFloat: cannot get data",
       [](RecordingCall &c) { EXPECT_EQ(getDataFloat(c, 1), 0.0f); }},
      {"SQLGetData", Field::hstmt, "getDataDouble: cannot get data",
       [](RecordingCall &c) { EXPECT_EQ(getDataDouble(c, 1), 0.0); }},
      {"SQLGetData", Field::hstmt, "getDataBoolean: cannot get data",
       [](RecordingCall &c) { EXPECT_FALSE(getDataBoolean(c, 1)); }},
      {"SQLTables", Field::hstmt, "tables: cannot get list with tables",
       [&](RecordingCall &c) { tables(c, s(c), s(c), s(c), s(c)); }},
      {"SQLColumns", Field::hstmt, "columns: cannot get list with columns",
       [&](RecordingCall &c) { columns(c, s(c), s(c), s(c), s(c)); }},
      {"SQLStatistics", Field::hstmt, "statistics: cannot get list with statistics",
       [&](RecordingCall &c) { statistics(c, s(c), s(c), s(c), 0, 0); }},
      {"SQLTablePrivileges", Field::hstmt, "tablePrivileges: cannot get list with statistics",
       [&](RecordingCall &c) { tablePrivileges(c, s(c), s(c), s(c)); }},
      {"SQLSpecialColumns", Field::hstmt, "specialColumns: cannot get list",
       [&](RecordingCall &c) { specialColumns(c, 1, s(c), s(c), s(c), 0, 0); }},
      {"SQLPrimaryKeys", Field::hstmt, "primaryKeys: cannot get list",
       [&](RecordingCall &c) { primaryKeys(c, s(c), s(c), s(c)); }},
      {"SQLForeignKeys", Field::hstmt, "foreignKeys: cannot get list",
       [&](RecordingCall &c) { foreignKeys(c, s(c), s(c), s(c), s(c), s(c), s(c)); }},
      {"SQLProcedures", Field::hstmt, "procedures: cannot get list",
       [&](RecordingCall &c) { procedures(c, s(c), s(c), s(c)); }},
      {"SQLProcedureColumns", Field::hstmt, "procedureColumns: cannot get list",
       [&](RecordingCall &c) { procedureColumns(c, s(c), s(c), s(c), s(c)); }},
  };
  // freeEnv, freeConnect and freeStmt(SQL_DROP) clear their fields: below.
  ASSERT_EQ(cases.size(), 53u);
  // A copy per case starts from the fixture's keys with a clean exception list, so no case sees
  // another's results.
  for (const Case &c : cases) {
    RecordingCall object = call_;
    object.exceptions.clear();
    // Maps the case's field to its handle kind. Any field other than henv or hdbc is taken as a
    // statement.
    HandleKind kind = c.handle == Field::henv   ? HandleKind::env
                      : c.handle == Field::hdbc ? HandleKind::dbc
                                                : HandleKind::stmt;
    // Read straight from the table, this is the handle the worker must pass first.
    SQLHANDLE handle = HandleTable::instance().find(object.intField(c.handle), kind);
    // The field snapshot shows that a failed call writes no field, not even the outputs that
    // SQL_SUCCESS_WITH_INFO would carry.
    int32_t before[kFieldCount];
    memcpy(before, object.fields, sizeof before);
    fake::reset();
    // SQL_SUCCESS_WITH_INFO is answered so that every worker's "only success counts" rule is
    // tested, not just SQL_ERROR.
    fake::script.rc = SQL_SUCCESS_WITH_INFO;
    c.run(object);
    ASSERT_EQ(fake::received.size(), 1u) << c.message;
    EXPECT_EQ(fake::received[0].function, c.function) << c.message;
    // SQLAllocEnv has no input handle, so the first-handle check is skipped for that case alone.
    if (c.handle != Field::henv || std::string(c.function) != "SQLAllocEnv") {
      ASSERT_FALSE(fake::received[0].handles.empty()) << c.message;
      EXPECT_EQ(fake::received[0].handles[0], handle) << c.message << ": the handle named first";
    }
    // Exactly one exception is expected, of the bridge's class, carrying the case's message.
    EXPECT_EQ(object.exceptions, std::vector<std::string>{
                                     std::string(javabridge::kBridgeException) + ": " + c.message});
    // The snapshot is compared whole, so a failed call must leave every field as it was, keys
    // included.
    EXPECT_EQ(memcmp(before, object.fields, sizeof before), 0) << c.message << " changed a field";
    EXPECT_EQ(object.copies, object.releases) << c.message;
  }
}

// Strings reach ODBC cut to their buffers (less the zero byte) and with
// SQL_NTS; a null reference is the empty string. Numbers follow in the
// order of the Java parameters.
TEST_F(WorkersTest, ArgumentsReachOdbcAsTheirMethodsSay) {
  // 40 bytes is more than any fixed buffer used here, and 600 bytes is more than the option
  // buffer. Both show where texts are cut and where they go whole.
  const std::string long40(40, 'd');
  const std::string long600(600, 'o');
  // SQL_NTS widened to 64 bits, matching how the fake records every number argument.
  const int64_t nts = SQL_NTS;
  struct Case {
    const char *function;
    std::function<void(RecordingCall &)> run;
    std::vector<std::string> texts;
    std::vector<int64_t> numbers;
  };
  // A 33-byte buffer less its zero byte leaves 32. The 25-byte user and password become 18, which
  // matches a 19-byte buffer.
  const std::string cut32 = long40.substr(0, 32);
  const std::vector<Case> cases = {
      {"SQLConnect",
       [&](RecordingCall &c) {
         // The three texts are made here so that each one lives in the copied object's strings.
         connect(c, c.text(long40), c.text(std::string(25, 'u')), c.text(std::string(25, 'p')));
       },
       {cut32, std::string(18, 'u'), std::string(18, 'p')},
       {nts, nts, nts}},
      {"SQLConnect",
       [](RecordingCall &c) { connect(c, nullptr, nullptr, c.text("")); },
       {"", "", ""},
       {nts, nts, nts}},
      {"SQLDriverConnect",
       [&](RecordingCall &c) { driverConnect(c, c.text(long40), 2); },
       {cut32},
       {nts, 33, 2}},
      {"SQLBrowseConnect",
       [&](RecordingCall &c) { browseConnect(c, c.text(long40)); },
       {cut32},
       {nts, 33}},
      {"SQLTransact", [](RecordingCall &c) { transact(c, SQL_ROLLBACK); }, {}, {SQL_ROLLBACK}},
      {"SQLError", [](RecordingCall &c) { error(c); }, {}, {511}},
      {"SQLGetInfo",
       [](RecordingCall &c) { getInfoStr(c, SQL_DBMS_NAME); },
       {},
       {SQL_DBMS_NAME, 512}},
      {"SQLGetInfo",
       [](RecordingCall &c) { getInfoNum(c, SQL_MAX_USER_NAME_LEN); },
       {},
       {SQL_MAX_USER_NAME_LEN, 4}},
      {"SQLSetConnectOption",
       [](RecordingCall &c) { setConnectOptionNum(c, 101, -1); },
       {},
       {101, 0xffffffffLL}},
      {"SQLSetStmtOption", [](RecordingCall &c) { setStmtOptionNum(c, 0, 30); }, {}, {0, 30}},
      {"SQLNativeSql",
       [&](RecordingCall &c) { nativeSql(c, c.text(long600)); },
       {long600},
       {nts, 2048}},
      {"SQLGetTypeInfo", [](RecordingCall &c) { getTypeInfo(c, SQL_VARCHAR); }, {}, {SQL_VARCHAR}},
      {"SQLFreeStmt", [](RecordingCall &c) { freeStmt(c, SQL_UNBIND); }, {}, {SQL_UNBIND}},
      {"SQLPrepare", [&](RecordingCall &c) { prepare(c, c.text(long600)); }, {long600}, {nts}},
      {"SQLExecDirect",
       [&](RecordingCall &c) { execDirect(c, c.text(long600)); },
       {long600},
       {nts}},
      {"SQLExecDirect", [](RecordingCall &c) { execDirect(c, nullptr); }, {""}, {nts}},
      {"SQLSetCursorName",
       [&](RecordingCall &c) { setCursorName(c, c.text(long40)); },
       {cut32},
       {nts}},
      {"SQLGetCursorName", [](RecordingCall &c) { getCursorName(c); }, {}, {33}},
      {"SQLSetScrollOptions",
       [](RecordingCall &c) { setScrollOptions(c, 1, -2, 3); },
       {},
       {1, -2, 3}},
      {"SQLParamOptions", [](RecordingCall &c) { paramOptions(c, 7); }, {}, {7}},
      {"SQLDescribeParam", [](RecordingCall &c) { describeParam(c, 2); }, {}, {2}},
      {"SQLDescribeCol", [](RecordingCall &c) { describeCol(c, 3); }, {}, {3, 18, 0}},
      {"SQLColAttributes",
       [](RecordingCall &c) { colAttributes(c, 4, SQL_COLUMN_LABEL); },
       {},
       {4, SQL_COLUMN_LABEL, 513, 0}},
      {"SQLSetPos",
       [](RecordingCall &c) { setPos(c, 5, SQL_POSITION, SQL_LOCK_NO_CHANGE); },
       {},
       {5, SQL_POSITION, SQL_LOCK_NO_CHANGE}},
      {"SQLGetData", [](RecordingCall &c) { getDataString(c, 1); }, {}, {1, SQL_C_CHAR, 2048}},
      {"SQLGetData", [](RecordingCall &c) { getDataInteger(c, 2); }, {}, {2, SQL_C_LONG, 4}},
      {"SQLGetData", [](RecordingCall &c) { getDataFloat(c, 3); }, {}, {3, SQL_C_FLOAT, 4}},
      {"SQLGetData", [](RecordingCall &c) { getDataDouble(c, 4); }, {}, {4, SQL_C_DOUBLE, 8}},
      {"SQLGetData", [](RecordingCall &c) { getDataBoolean(c, 5); }, {}, {5, 14, 4}},
      {"SQLTables",
       [&](RecordingCall &c) { tables(c, c.text(long40), nullptr, c.text("t"), c.text("TABLE")); },
       {cut32, "", "t", "TABLE"},
       {nts, nts, nts, nts}},
      {"SQLColumns",
       [&](RecordingCall &c) { columns(c, c.text("q"), c.text("o"), c.text(long40), c.text("c")); },
       {"q", "o", cut32, "c"},
       {nts, nts, nts, nts}},
      {"SQLStatistics",
       [](RecordingCall &c) { statistics(c, c.text("q"), c.text("o"), c.text("t"), 1, 2); },
       {"q", "o", "t"},
       {nts, nts, nts, 1, 2}},
      {"SQLTablePrivileges",
       [](RecordingCall &c) { tablePrivileges(c, c.text("q"), c.text("o"), c.text("t")); },
       {"q", "o", "t"},
       {nts, nts, nts}},
      {"SQLSpecialColumns",
       [](RecordingCall &c) { specialColumns(c, 2, c.text("q"), c.text("o"), c.text("t"), 3, 4); },
       {"q", "o", "t"},
       {2, nts, nts, nts, 3, 4}},
      {"SQLPrimaryKeys",
       [](RecordingCall &c) { primaryKeys(c, c.text("q"), c.text("o"), c.text("t")); },
       {"q", "o", "t"},
       {nts, nts, nts}},
      {"SQLForeignKeys",
       [&](RecordingCall &c) {
         foreignKeys(c, c.text("a"), c.text("b"), c.text("c"), c.text("d"), c.text("e"),
                     c.text(long40));
       },
       {"a", "b", "c", "d", "e", cut32},
       {nts, nts, nts, nts, nts, nts}},
      {"SQLProcedures",
       [](RecordingCall &c) { procedures(c, c.text("q"), c.text("o"), c.text("p")); },
       {"q", "o", "p"},
       {nts, nts, nts}},
      {"SQLProcedureColumns",
       [](RecordingCall &c) {
         procedureColumns(c, c.text("q"), c.text("o"), c.text("p"), c.text("c"));
       },
       {"q", "o", "p", "c"},
       {nts, nts, nts, nts}},
  };
  // Each case runs on its own copy after a reset, so received holds only that worker's one call.
  for (const Case &c : cases) {
    RecordingCall object = call_;
    fake::reset();
    c.run(object);
    ASSERT_EQ(fake::received.size(), 1u) << c.function;
    const fake::Received &r = fake::received[0];
    EXPECT_EQ(r.function, c.function);
    // The texts and numbers are compared in the order the ODBC call takes them, so a swapped pair
    // of parameters fails.
    EXPECT_EQ(r.texts, c.texts) << c.function;
    EXPECT_EQ(r.numbers, c.numbers) << c.function;
    // The fake records whether every output buffer was zero before the call, so a worker that
    // leaves stale bytes is caught.
    EXPECT_TRUE(r.outputsCleared) << c.function << ": an output was not cleared first";
    // Equal counts mean every whole SQL copy was released before the worker returned.
    EXPECT_EQ(object.copies, object.releases) << c.function;
  }
}

// The option setters' texts go by address, in a 512-byte buffer.
TEST_F(WorkersTest, OptionTextsGoByAddressCutTo511Bytes) {
  // The connection setter uses trace-file option 105 and the statement setter uses a driver's own
  // option. Both go through the same 512-byte copy.
  for (bool statement : {false, true}) {
    fake::reset();
    JavaString value = call_.text(std::string(600, 'v'));
    if (statement) {
      setStmtOptionStr(call_, kDriverOption, value);
    } else {
      setConnectOptionStr(call_, SQL_OPT_TRACEFILE, value);
    }
    ASSERT_EQ(only().texts.size(), 1u);
    // 600 bytes are cut to 511, keeping the last byte of the 512-byte buffer for the zero.
    EXPECT_EQ(only().texts[0], std::string(511, 'v'));
  }
}

// Each option goes by its kind, from the bridge's one table: a number by
// value, a text by the address of a copy. One of the other kind, one that
// holds an address, or a number beyond 16 bits never reaches the manager.
TEST_F(WorkersTest, OptionsGoByTheirKind) {
  struct Case {
    const char *what;
    std::function<void(RecordingCall &)> run;
    const char *refusal;  // the bridge's message; null: the call is made
    std::vector<int64_t> numbers;
    std::vector<std::string> texts;
  };
  auto t = [](RecordingCall &c) { return c.text("x"); };
  // The refused cases cover the wrong kind, options that take addresses, and numbers that do not
  // exist. The accepted ones cover plain numbers, a driver's option, and text by address.
  const std::vector<Case> cases = {
      {"getConnectOptionNum(105)",
       [](RecordingCall &c) { getConnectOptionNum(c, 105); },
       "getConnectOptionNum: option 105 takes text (use getConnectOptionStr)",
       {},
       {}},
      {"setConnectOptionNum(105, 4096)",
       [](RecordingCall &c) { setConnectOptionNum(c, SQL_OPT_TRACEFILE, 4096); },
       "setConnectOptionNum: option 105 takes text (use setConnectOptionStr)",
       {},
       {}},
      {"setConnectOptionNum(106, 1)",
       [](RecordingCall &c) { setConnectOptionNum(c, SQL_TRANSLATE_DLL, 1); },
       "setConnectOptionNum: option 106 takes text (use setConnectOptionStr)",
       {},
       {}},
      {"getConnectOptionNum(109)",
       [](RecordingCall &c) { getConnectOptionNum(c, SQL_CURRENT_QUALIFIER); },
       "getConnectOptionNum: option 109 takes text (use getConnectOptionStr)",
       {},
       {}},
      {"setConnectOptionStr(102)",
       [&](RecordingCall &c) { setConnectOptionStr(c, SQL_AUTOCOMMIT, t(c)); },
       "setConnectOptionStr: option 102 takes a number (use setConnectOptionNum)",
       {},
       {}},
      {"getConnectOptionStr(103)",
       [](RecordingCall &c) { getConnectOptionStr(c, SQL_LOGIN_TIMEOUT); },
       "getConnectOptionStr: option 103 takes a number (use getConnectOptionNum)",
       {},
       {}},
      {"getStmtOptionStr(0)",
       [](RecordingCall &c) { getStmtOptionStr(c, SQL_QUERY_TIMEOUT); },
       "getStmtOptionStr: option 0 takes a number (use getStmtOptionNum)",
       {},
       {}},
      {"setStmtOptionNum(25, 4096)",
       [](RecordingCall &c) { setStmtOptionNum(c, SQL_ATTR_ROW_STATUS_PTR, 4096); },
       "setStmtOptionNum: option 25 takes an address, which no Java value can give",
       {},
       {}},
      {"setStmtOptionStr(17)",
       [&](RecordingCall &c) { setStmtOptionStr(c, SQL_ATTR_PARAM_BIND_OFFSET_PTR, t(c)); },
       "setStmtOptionStr: option 17 takes an address, which no Java value can give",
       {},
       {}},
      {"getStmtOptionNum(10010)",
       [](RecordingCall &c) { getStmtOptionNum(c, SQL_ATTR_APP_ROW_DESC); },
       "getStmtOptionNum: option 10010 takes an address, which no Java value can give",
       {},
       {}},
      {"setConnectOptionNum(111, 4096)",
       [](RecordingCall &c) { setConnectOptionNum(c, SQL_QUIET_MODE, 4096); },
       "setConnectOptionNum: option 111 takes an address, which no Java value can give",
       {},
       {}},
      {"getConnectOptionNum(65536 + 105)",
       [](RecordingCall &c) { getConnectOptionNum(c, 65536 + SQL_OPT_TRACEFILE); },
       "getConnectOptionNum: option 65641 does not exist",
       {},
       {}},
      {"setStmtOptionNum(-1, 1)",
       [](RecordingCall &c) { setStmtOptionNum(c, -1, 1); },
       "setStmtOptionNum: option -1 does not exist",
       {},
       {}},
      {"setConnectOptionNum(103, 4096)",
       [](RecordingCall &c) { setConnectOptionNum(c, SQL_LOGIN_TIMEOUT, 4096); },
       nullptr,
       {SQL_LOGIN_TIMEOUT, 4096},
       {}},
      {"setConnectOptionNum(0, 30)",
       [](RecordingCall &c) { setConnectOptionNum(c, SQL_QUERY_TIMEOUT, 30); },
       nullptr,
       {SQL_QUERY_TIMEOUT, 30},
       {}},
      {"setConnectOptionNum(driver's, 7)",
       [](RecordingCall &c) { setConnectOptionNum(c, kDriverOption, 7); },
       nullptr,
       {kDriverOption, 7},
       {}},
      {"setConnectOptionStr(105)",
       [](RecordingCall &c) { setConnectOptionStr(c, SQL_OPT_TRACEFILE, c.text("/tmp/t.log")); },
       nullptr,
       {},
       {"/tmp/t.log"}},
      {"setStmtOptionStr(driver's)",
       [](RecordingCall &c) { setStmtOptionStr(c, kDriverOption, c.text("y")); },
       nullptr,
       {},
       {"y"}},
  };
  // Each case gets a fresh copy and reset, so a refusal's exception and the received list belong
  // to that case alone.
  for (const Case &c : cases) {
    RecordingCall object = call_;
    fake::reset();
    c.run(object);
    if (c.refusal != nullptr) {
      // A refusal happens before any ODBC call, so the manager's record must stay empty.
      EXPECT_TRUE(fake::received.empty()) << c.what << " reached the driver manager";
      EXPECT_EQ(
          object.exceptions,
          std::vector<std::string>{std::string(javabridge::kBridgeException) + ": " + c.refusal});
      continue;
    }
    ASSERT_EQ(fake::received.size(), 1u) << c.what;
    EXPECT_TRUE(object.exceptions.empty()) << c.what;
    EXPECT_EQ(fake::received[0].texts, c.texts) << c.what;
    // For a text option the number argument carries a copy's address, which cannot be predicted,
    // so numbers are compared only for numeric options.
    if (c.texts.empty()) {
      EXPECT_EQ(fake::received[0].numbers, c.numbers) << c.what;
    }
  }
}

// The readers give the manager room for any text: unixODBC copies the trace
// file's path whole, and a driver may answer text for an option of its own.
TEST_F(WorkersTest, OptionReadersHaveRoomForTheWholeText) {
  // The path is over 4000 bytes, longer than any fixed buffer here, yet the getter must return it
  // whole.
  const std::string path = "/var/log/" + std::string(4000, 'p') + ".log";
  fake::script.text = path;
  EXPECT_EQ(textOf(getConnectOptionStr(call_, SQL_OPT_TRACEFILE)), path);
  fake::script.text = std::string(300, 'd');
  EXPECT_EQ(textOf(getStmtOptionStr(call_, kDriverOption)), fake::script.text);
  // The driver's option answered with 'd' text. The number getter reads back four 0x64 bytes as
  // its 32-bit result and raises nothing.
  EXPECT_EQ(getConnectOptionNum(call_, kDriverOption), 0x64646464);
  EXPECT_TRUE(call_.exceptions.empty());
}

// A manager may keep an option text's address rather than the text
// (unixODBC keeps a connection's options until the connect): the copy
// lives with the handle's key, past the call.
TEST_F(WorkersTest, AnOptionTextOutlivesItsCall) {
  // The copy's address is the second number the manager received.
  setConnectOptionStr(call_, SQL_CURRENT_QUALIFIER, call_.text("the_db"));
  ASSERT_EQ(only().numbers.size(), 2u);
  // This pointer is read after later calls, the way a manager that kept the address would read it.
  auto *kept = reinterpret_cast<const char *>(only().numbers[1]);
  fake::script.text = std::string(500, 'z');
  getInfoStr(call_, SQL_DBMS_NAME);  // another call's stack over the first's
  nativeSql(call_, call_.text("SELECT 1"));
  // The text at that address is still "the_db" after two other workers ran, so the copy outlived
  // its call.
  EXPECT_STREQ(kept, "the_db");
  EXPECT_TRUE(call_.exceptions.empty());
}

// error() reads the handle of the call that failed: after a refused
// disconnect the connection's, though a statement is set.
TEST_F(WorkersTest, ErrorReadsTheHandleThatFailed) {
  struct Case {
    const char *what;
    std::function<void(RecordingCall &)> run;
    bool dbc, stmt;  // passed to SQLError; the environment always is
  };
  const Case cases[] = {
      {"disconnect", [](RecordingCall &c) { disconnect(c); }, true, false},
      {"freeConnect", [](RecordingCall &c) { freeConnect(c); }, true, false},
      {"transact", [](RecordingCall &c) { transact(c, SQL_COMMIT); }, true, false},
      {"allocConnect", [](RecordingCall &c) { allocConnect(c); }, false, false},
      {"freeEnv", [](RecordingCall &c) { freeEnv(c); }, false, false},
      {"execute", [](RecordingCall &c) { execute(c); }, true, true},
      {"a refused option", [](RecordingCall &c) { getConnectOptionNum(c, 105); }, true, false},
      {"nothing failed yet", [](RecordingCall &) {}, true, true},
  };
  // A fresh object with its own environment per case gives new handles, so one case's record of
  // failure cannot reach the next.
  for (const Case &c : cases) {
    RecordingCall object;
    fake::reset();
    allocEnv(object);
    allocConnect(object);
    allocStmt(object);
    SQLHANDLE env = HandleTable::instance().find(object.intField(Field::henv), HandleKind::env);
    SQLHANDLE dbc = HandleTable::instance().find(object.intField(Field::hdbc), HandleKind::dbc);
    SQLHANDLE stmt = HandleTable::instance().find(object.intField(Field::hstmt), HandleKind::stmt);
    // SQL_ERROR makes the case's worker fail, so it is the call error() then reports on.
    fake::script.rc = SQL_ERROR;
    c.run(object);
    // The reset drops the run's records, so received.back() is error()'s own call.
    fake::reset();
    fake::script.text = "why";
    for (int again = 0; again < 2; ++again) {  // error() failing does not move it
      error(object);
      EXPECT_EQ(fake::received.back().handles,
                (std::vector<SQLHANDLE>{env, c.dbc ? dbc : nullptr, c.stmt ? stmt : nullptr}))
          << c.what;
      // From the second pass on, error() itself fails. The handles it passes must stay those of
      // the run's failure.
      fake::script.rc = SQL_NO_DATA_FOUND;
    }
    // These keys belong to the case's own object, not the fixture's, so the case removes them
    // itself.
    for (auto [field, kind] :
         {std::pair{Field::hstmt, HandleKind::stmt}, std::pair{Field::hdbc, HandleKind::dbc},
          std::pair{Field::henv, HandleKind::env}}) {
      HandleTable::instance().remove(object.intField(field), kind);
    }
  }
}

// Calls on one environment's handles take turns, whichever object holds the
// keys; another environment's calls do not wait for them. A handle is found
// only under its family's lock.
TEST_F(WorkersTest, CallsOnOneEnvironmentTakeTurns) {
  // Another object with its own environment forms a second family with its own lock.
  RecordingCall other;
  allocEnv(other);
  allocConnect(other);
  // The sharer holds the same keys as call_, so it belongs to the same family and must wait for
  // the same lock.
  RecordingCall sharer = call_;  // the same keys, as a second Java object
  std::atomic<bool> sharerIn{false};
  std::thread waiting;
  {
    // While this lock is held, call_'s handles are found, and the sharer must wait.
    CallLock held(call_);
    EXPECT_NE(dbcHandle(call_), nullptr);
    // other's key names a live handle, but its family's lock is not held on this thread, so
    // nothing is returned.
    EXPECT_EQ(dbcHandle(other), nullptr) << "another family's key, not held";
    // This thread blocks in CallLock until the scope below ends.
    waiting = std::thread([&] {
      CallLock turn(sharer);
      sharerIn = true;
    });
    // join returns only because another family's call does not wait on the held lock.
    std::thread([&] {
      CallLock own(other);
      EXPECT_NE(dbcHandle(other), nullptr);
    }).join();
    // The sharer must still be waiting; give it time to show it is not.
    for (int poll = 0; poll < 20 && !sharerIn; ++poll) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_FALSE(sharerIn) << "a call on the same handles ran alongside";
  }
  // The held lock has been released at the closing brace, so the sharer can now finish.
  waiting.join();
  EXPECT_TRUE(sharerIn);
  // With no CallLock on this thread, handleOf returns null at once.
  EXPECT_EQ(dbcHandle(call_), nullptr) << "outside a worker no handle is found";
  // The fixture's TearDown removes only call_'s keys, so other's handles are freed here.
  freeConnect(other);
  freeEnv(other);
}

TEST_F(WorkersTest, ResultsComeFromTheOutputs) {
  fake::script.text = "DSN=x;UID=y";
  EXPECT_EQ(textOf(driverConnect(call_, call_.text("DSN=x"), SQL_DRIVER_NOPROMPT)), "DSN=x;UID=y");
  // 500 is more than the 33-byte buffer, so the length is not used: the limit is 32 and strnlen
  // stops at the 11 bytes of "DSN=x;UID=y".
  fake::script.length = 500;  // a driver manager that reports more than fits
  EXPECT_EQ(textOf(browseConnect(call_, call_.text("DSN=x"))), "DSN=x;UID=y");
  fake::reset();
  fake::script.text = "mSQL";
  EXPECT_EQ(textOf(getInfoStr(call_, SQL_DBMS_NAME)), "mSQL");
  EXPECT_EQ(textOf(getCursorName(call_)), "mSQL");
  EXPECT_EQ(textOf(nativeSql(call_, call_.text("x"))), "mSQL");
  EXPECT_EQ(textOf(getConnectOptionStr(call_, SQL_OPT_TRACEFILE)), "mSQL");
  EXPECT_EQ(textOf(getStmtOptionStr(call_, kDriverOption)), "mSQL");
  fake::reset();
  fake::script.text = "boom";
  // The text is the message followed by the state in brackets.
  EXPECT_EQ(textOf(error(call_)), "boom [S1T00]");
  // The fixture's calls all succeeded, so with no failure noted error() passes all three handles.
  EXPECT_EQ(fake::received.back().handles,
            (std::vector<SQLHANDLE>{handleOf(Field::henv, HandleKind::env),
                                    handleOf(Field::hdbc, HandleKind::dbc),
                                    handleOf(Field::hstmt, HandleKind::stmt)}));
  fake::script.text = std::string(600, 'm');  // the manager cuts it to 510
  EXPECT_EQ(textOf(error(call_)), std::string(510, 'm') + " [S1T00]");

  // A 16-bit value lands in the cleared low bytes; a driver writing 64 bits
  // stays inside the cell.
  fake::reset();
  // A 2-byte answer must come back as 0xBEEF, which holds only if the upper bytes were zeroed
  // first.
  fake::script.number = 0xBEEF;
  fake::script.numberBytes = 2;
  EXPECT_EQ(getInfoNum(call_, SQL_MAX_USER_NAME_LEN), 0xBEEF);
  fake::script.number = 0x100000005LL;
  fake::script.numberBytes = 8;
  // An 8-byte answer of 0x100000005 gives 5, the low 32 bits. The same holds for the statement
  // getter.
  EXPECT_EQ(getConnectOptionNum(call_, SQL_ODBC_CURSORS), 5);
  EXPECT_EQ(getStmtOptionNum(call_, 1), 5);
  fake::script.numberBytes = 4;
  fake::script.number = 12;
  // These three workers all read a 32-bit count from the output the fake wrote.
  EXPECT_EQ(numParams(call_), 12);
  EXPECT_EQ(numResultCols(call_), 12);
  EXPECT_EQ(rowCount(call_), 12);
  EXPECT_TRUE(call_.exceptions.empty()) << call_.exceptions.front();
}

TEST_F(WorkersTest, DescriptionsWidenWithSign) {
  fake::script.text = "a_column";
  // -2 must arrive as -2 in every int field, which only sign extension from the narrower outputs
  // gives.
  fake::script.number = -2;
  describeCol(call_, 1);
  EXPECT_EQ(call_.stringField(Field::colName), "a_column");
  for (Field field : {Field::sqlType, Field::precision, Field::scale, Field::nullable}) {
    EXPECT_EQ(call_.intField(field), -2);
  }
  fake::script.number = -5;
  // describeParam writes the same four fields, so -5 replaces the -2 left by describeCol.
  describeParam(call_, 1);
  for (Field field : {Field::sqlType, Field::precision, Field::scale, Field::nullable}) {
    EXPECT_EQ(call_.intField(field), -5);
  }
  fake::script.text = "label";
  fake::script.number = 77;
  // colAttributes returns both outputs: the text into attrText and the number into attrValue.
  colAttributes(call_, 1, SQL_COLUMN_LABEL);
  EXPECT_EQ(call_.stringField(Field::attrText), "label");
  EXPECT_EQ(call_.intField(Field::attrValue), 77);
  EXPECT_TRUE(call_.exceptions.empty());
}

TEST_F(WorkersTest, OptionNotSetRaisesNullPointerException) {
  struct Case {
    const char *message;
    std::function<bool(RecordingCall &)> run;  // true: the result is 0 or null
  };
  const Case cases[] = {
      {"getConnectOptionNum: option not set",
       [](RecordingCall &c) { return getConnectOptionNum(c, 1) == 0; }},
      {"getConnectOptionStr: option not set",
       [](RecordingCall &c) { return getConnectOptionStr(c, SQL_CURRENT_QUALIFIER) == nullptr; }},
      {"getStmtOptionNum: option not set",
       [](RecordingCall &c) { return getStmtOptionNum(c, 1) == 0; }},
      {"getStmtOptionStr: option not set",
       [](RecordingCall &c) { return getStmtOptionStr(c, kDriverOption) == nullptr; }},
  };
  // SQL_NO_DATA_FOUND means the option was never set. The text the fake would have written must be
  // ignored, the result must be 0 or null, and a NullPointerException must be raised.
  for (const Case &c : cases) {
    RecordingCall object = call_;
    fake::reset();
    fake::script.rc = SQL_NO_DATA_FOUND;
    fake::script.text = "ignored";
    EXPECT_TRUE(c.run(object)) << c.message;
    EXPECT_EQ(object.exceptions,
              std::vector<std::string>{std::string(kNullPointer) + ": " + c.message});
  }
}

TEST_F(WorkersTest, FetchAndMoreResultsEndWithoutException) {
  struct Case {
    SQLRETURN rc;
    bool result;
    bool raises;
  };
  // Each return code is tried on both workers. SQL_STILL_EXECUTING counts as failure, just like
  // SQL_ERROR.
  for (auto worker : {&fetch, &moreResults}) {
    for (const Case &c : {Case{SQL_SUCCESS, true, false}, Case{SQL_NO_DATA_FOUND, false, false},
                          Case{SQL_ERROR, false, true}, Case{SQL_STILL_EXECUTING, false, true}}) {
      RecordingCall object = call_;
      fake::script.rc = c.rc;
      EXPECT_EQ(worker(object), c.result) << c.rc;
      EXPECT_EQ(object.exceptions.size(), c.raises ? 1u : 0u) << c.rc;
    }
  }
  // browseConnect's SQL_NEED_DATA is a failure like any other.
  fake::script.rc = SQL_NEED_DATA;
  EXPECT_EQ(browseConnect(call_, call_.text("DSN=x")), nullptr);
  EXPECT_EQ(call_.exceptions.size(), 1u);
}

// wasNull is set after a successful read only: 1 for SQL_NULL_DATA.
TEST_F(WorkersTest, GetDataSetsWasNull) {
  // SQL_NULL_DATA as the length marks an SQL NULL.
  fake::script.length = SQL_NULL_DATA;
  // 7 is preset so the test can see that wasNull is actually written, not left at 1 from an
  // earlier read.
  call_.fields[static_cast<int>(Field::wasNull)] = 7;
  EXPECT_EQ(getDataInteger(call_, 1), 0);
  EXPECT_EQ(call_.intField(Field::wasNull), 1);
  EXPECT_EQ(getDataString(call_, 1), nullptr) << "an SQL NULL is Java's null";
  EXPECT_EQ(call_.intField(Field::wasNull), 1);

  // A 4-byte length with 42 in the cell is an ordinary value, so wasNull goes back to 0.
  fake::script.length = 4;
  fake::script.number = 42;
  fake::script.numberBytes = 4;
  EXPECT_EQ(getDataInteger(call_, 1), 42);
  EXPECT_EQ(call_.intField(Field::wasNull), 0);
  // The boolean getter returns true for 42 and false for 0.
  EXPECT_TRUE(getDataBoolean(call_, 1));
  fake::script.number = 0;
  EXPECT_FALSE(getDataBoolean(call_, 1));
  // The float's bits are placed in the cell, so the worker must read them as a float, not convert
  // an integer.
  float f = 1.5f;
  memcpy(&fake::script.number, &f, sizeof f);
  EXPECT_EQ(getDataFloat(call_, 1), 1.5f);
  double d = -0.25;
  memcpy(&fake::script.number, &d, sizeof d);
  fake::script.numberBytes = 8;
  EXPECT_EQ(getDataDouble(call_, 1), -0.25);

  // A 3000-byte value goes into the 2048-byte buffer: the limit is 2047, the reported 3000 does
  // not fit, and strnlen gives 2047.
  fake::script.text = std::string(3000, 's');
  fake::script.length = 3000;  // more than the buffer holds, yet SQL_SUCCESS
  EXPECT_EQ(textOf(getDataString(call_, 1)), std::string(2047, 's'));
  EXPECT_EQ(call_.intField(Field::wasNull), 0);

  // On failure wasNull keeps the preset 7, since it is written only after a successful read.
  fake::script.rc = SQL_ERROR;
  call_.fields[static_cast<int>(Field::wasNull)] = 7;
  getDataInteger(call_, 1);
  EXPECT_EQ(call_.intField(Field::wasNull), 7);
}

// A free that worked clears the field and forgets the key (freeStmt only for
// SQL_DROP); SQL_SUCCESS_WITH_INFO freed the handle too, though it raises. A
// refused free keeps both, so a connected handle can still be disconnected
// and freed; a key that named nothing is cleared.
TEST_F(WorkersTest, ARefusedFreeKeepsItsKey) {
  // drops is true only for calls that free the handle, so SQL_CLOSE keeps the key whatever the
  // return code.
  struct Case {
    Field field;
    HandleKind kind;
    std::function<void(RecordingCall &)> run;
    bool drops;
  };
  const Case cases[] = {
      {Field::henv, HandleKind::env, [](RecordingCall &c) { freeEnv(c); }, true},
      {Field::hdbc, HandleKind::dbc, [](RecordingCall &c) { freeConnect(c); }, true},
      {Field::hstmt, HandleKind::stmt, [](RecordingCall &c) { freeStmt(c, SQL_DROP); }, true},
      {Field::hstmt, HandleKind::stmt, [](RecordingCall &c) { freeStmt(c, SQL_CLOSE); }, false},
  };
  for (SQLRETURN rc : {SQL_SUCCESS, SQL_SUCCESS_WITH_INFO, SQL_ERROR}) {
    for (const Case &c : cases) {
      RecordingCall object;
      fake::reset();
      allocEnv(object);
      allocConnect(object);
      allocStmt(object);
      int32_t key = object.intField(c.field);
      fake::script.rc = rc;
      c.run(object);
      // A free counts as done on SQL_SUCCESS or SQL_SUCCESS_WITH_INFO. Only then are the field
      // cleared and the key gone from the table.
      bool freed = c.drops && rc != SQL_ERROR;
      EXPECT_EQ(object.intField(c.field), freed ? 0 : key) << rc;
      EXPECT_EQ(HandleTable::instance().find(key, c.kind) == nullptr, freed) << rc;
      // SQL_SUCCESS_WITH_INFO still raises an exception even though the handle was freed.
      EXPECT_EQ(object.exceptions.size(), rc == SQL_SUCCESS ? 0u : 1u);
      for (auto [field, kind] :
           {std::pair{Field::hstmt, HandleKind::stmt}, std::pair{Field::hdbc, HandleKind::dbc},
            std::pair{Field::henv, HandleKind::env}}) {
        HandleTable::instance().remove(object.intField(field), kind);
      }
    }
  }
  // A stale key: the manager refuses the null handle, and the field is
  // cleared, since the key names nothing.
  RecordingCall stale = call_;
  fake::reset();
  freeConnect(call_);
  fake::script.rc = SQL_INVALID_HANDLE;
  // With no entry, handleOf returns null, so the manager gets a null handle. settleFree then
  // clears the field whatever the return code.
  freeConnect(stale);
  EXPECT_EQ(fake::received.back().handles[0], nullptr);
  EXPECT_EQ(stale.intField(Field::hdbc), 0);
  EXPECT_EQ(stale.exceptions.size(), 1u);
}

TEST_F(WorkersTest, ADisconnectMakesTheStatementKeysStale) {
  // A refused disconnect must leave the statement's key still naming its handle.
  fake::script.rc = SQL_ERROR;
  disconnect(call_);
  EXPECT_NE(handleOf(Field::hstmt, HandleKind::stmt), nullptr) << "still connected";
  fake::reset();
  disconnect(call_);
  // After a successful disconnect the statement key finds nothing, but the connection's key still
  // does.
  EXPECT_EQ(handleOf(Field::hstmt, HandleKind::stmt), nullptr);
  EXPECT_NE(handleOf(Field::hdbc, HandleKind::dbc), nullptr);
  fake::reset();
  execute(call_);
  EXPECT_EQ(only().handles[0], nullptr) << "the driver manager gets a null handle";
}

// SQL texts are whole copies, released after the call however it ended.
TEST_F(WorkersTest, SqlTextsAreReleasedAfterSuccessAndFailure) {
  // A 5000-byte statement, far beyond any fixed buffer, must reach ODBC whole.
  const std::string sql = "SELECT '" + std::string(5000, 'x') + "'";
  for (SQLRETURN rc : {SQL_SUCCESS, SQL_ERROR}) {
    // The unary plus turns each captureless lambda into a plain function pointer, so the list has
    // a single element type.
    for (auto worker : {+[](RecordingCall &c, JavaString s) { prepare(c, s); },
                        +[](RecordingCall &c, JavaString s) { execDirect(c, s); },
                        +[](RecordingCall &c, JavaString s) { nativeSql(c, s); }}) {
      RecordingCall object = call_;
      fake::reset();
      fake::script.rc = rc;
      worker(object, object.text(sql));
      EXPECT_EQ(only().texts, std::vector<std::string>{sql});
      EXPECT_EQ(object.copies, 1);
      EXPECT_EQ(object.releases, 1);
      // A null reference sends "" without making a copy, so the count stays at 1.
      worker(object, nullptr);
      EXPECT_EQ(fake::received.back().texts, std::vector<std::string>{""});
      EXPECT_EQ(object.copies, 1) << "a null reference needs no copy";
    }
  }
}

// The driver manager writes the row counter during executions; the object
// may move, so the counter lives in the table and is copied into paramRow.
TEST_F(WorkersTest, ParamRowFollowsTheCounterAfterEachExecution) {
  // 9 is preset so the test can see whether execute writes paramRow before any counter exists.
  call_.fields[static_cast<int>(Field::paramRow)] = 9;
  execute(call_);
  EXPECT_EQ(call_.intField(Field::paramRow), 9) << "no counter before paramOptions";
  // paramOptions publishes the counter's starting value, 0, at once.
  paramOptions(call_, 3);
  EXPECT_EQ(call_.intField(Field::paramRow), 0);
  // This is the counter address the manager was given, which the fake writes during executions.
  SQLULEN *counter = fake::received.back().rowCounter;
  ASSERT_NE(counter, nullptr);
  // The fake sets the counter to 2 and then fails. paramRow must still show 2, so the copy happens
  // after failures too.
  fake::script.executeRow = 2;
  fake::script.rc = SQL_ERROR;  // row 2 stopped it: the field shows it
  execute(call_);
  EXPECT_EQ(call_.intField(Field::paramRow), 2);
  fake::script.executeRow = 3;
  fake::script.rc = SQL_SUCCESS;
  // execDirect copies the counter as well, here 3 after a successful run.
  execDirect(call_, call_.text("INSERT"));
  EXPECT_EQ(call_.intField(Field::paramRow), 3);
}

}  // namespace
}  // namespace javabridge
}  // namespace kelpo
