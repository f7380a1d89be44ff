// libkelpojav.so as the JDK 1.0 run-time sees it: stubs found by name, the
// object and the arguments in 32-bit slots, results stored back into them,
// failures left as pending exceptions. The stubs reach the 2.x driver
// through unixODBC and msqlsrv on loopback.
#include <dlfcn.h>
#include <sql.h>
#include <sqlext.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "data_source_test_support.h"
#include "java_call.h"
#include "javai.h"

namespace kelpo {
namespace jdk10 {
namespace {

using javabridge::Field;
using javai::PendingException;

constexpr const char *kBridgeException = "Kelpo/sql/dll/KELPOJAVException";
constexpr const char *kNullPointer = "java/lang/NullPointerException";
// An option number of the range drivers define for themselves (from 1000).
constexpr int32_t kDriverOption = 1050;

using Stub = int32_t *(*)(int32_t *);

// The library, loaded the way the run-time loads it.
class Library {
 public:
  Library() : handle_(dlopen(KELPOJAV_PATH, RTLD_NOW | RTLD_LOCAL)) {}
  ~Library() {
    if (handle_ != nullptr) dlclose(handle_);
  }
  bool loaded() const { return handle_ != nullptr; }
  Stub stub(const std::string &method) const {
    return reinterpret_cast<Stub>(
        dlsym(handle_, ("Java_Kelpo_sql_dll_KELPOJAV_" + method + "_stub").c_str()));
  }

 private:
  void *handle_;
};

const Library &library() {
  static Library *lib = new Library;
  return *lib;
}

// What a stub left behind.
struct Outcome {
  std::vector<int32_t> slots;
  ptrdiff_t next = -1;  // the slot the stub returned, counted from slot 0
  std::optional<PendingException> exception;

  bool raised(const char *className, const std::string &message) const {
    return exception && exception->className == className && exception->message == message;
  }
  std::string describe() const {
    return exception ? exception->className + ": " + exception->message : "no exception";
  }
};

// A reference number for a new Java string.
int32_t text(const std::string &bytes) { return javai::newString(bytes); }

// A Kelpo.sql.dll.KELPOJAV object of the stand-in.
class JavaObject {
 public:
  JavaObject() : ref_(javai::newObject(javabridge::kFieldCount)) {}
  int32_t ref() const { return ref_; }
  int32_t field(Field field) const { return javai::fields(ref_)[static_cast<int>(field)]; }
  void setField(Field field, int32_t value) {
    javai::fields(ref_)[static_cast<int>(field)] = value;
  }
  std::optional<std::string> stringField(Field field) const {
    return javai::stringValue(this->field(field));
  }

  // Calls method's stub with this object in slot 0 and args after it.
  Outcome call(const std::string &method, std::initializer_list<int32_t> args = {}) const {
    Stub stub = library().stub(method);
    Outcome outcome;
    outcome.slots.push_back(ref_);
    outcome.slots.insert(outcome.slots.end(), args.begin(), args.end());
    outcome.slots.resize(std::max<size_t>(outcome.slots.size(), 2), 0);
    if (stub == nullptr) {
      ADD_FAILURE() << "no stub for " << method;
      return outcome;
    }
    javai::takeException();
    int32_t *next = stub(outcome.slots.data());
    outcome.next = next - outcome.slots.data();
    outcome.exception = javai::takeException();
    return outcome;
  }

  // Calls method and fails the test when it raises.
  Outcome ok(const std::string &method, std::initializer_list<int32_t> args = {}) const {
    Outcome outcome = call(method, args);
    EXPECT_FALSE(outcome.exception) << method << ": " << outcome.describe();
    return outcome;
  }

 private:
  int32_t ref_;
};

std::optional<std::string> stringResult(const Outcome &outcome) {
  return javai::stringValue(outcome.slots[0]);
}

class StubsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { testing::setUpDataSource(); }
  void SetUp() override { ASSERT_TRUE(library().loaded()) << dlerror(); }

  // An object with an environment, a connection to the data source and a
  // statement.
  void open(JavaObject &object) {
    object.ok("allocEnv");
    object.ok("allocConnect");
    object.ok("connect", {text(testing::kDataSourceName), text(""), text("")});
    object.ok("allocStmt");
  }
  void close(JavaObject &object) {
    object.ok("freeStmt", {kDropOption});
    object.ok("disconnect");
    object.ok("freeConnect");
    object.ok("freeEnv");
  }
  void run(JavaObject &object, const std::string &sql) {
    object.ok("execDirect", {text(sql)});
    object.ok("freeStmt", {kCloseOption});
  }

  static constexpr int32_t kDropOption = 1;
  static constexpr int32_t kCloseOption = 0;
};

// Every method on an object without handles: the driver manager refuses the
// null handle, and each method raises its own exception with its result
// slot cleared. allocEnv is the one method that needs no handle.
TEST_F(StubsTest, EveryMethodWithoutItsHandleRaisesItsException) {
  struct Case {
    const char *method;
    std::vector<int32_t> args;  // 0 stands for a null string as well
    const char *message;
  };
  const int32_t s = text("x");
  const std::vector<Case> cases = {
      {"allocConnect", {}, "allocConnect: Allocation of database context failed"},
      {"connect", {s, s, s}, "connect: cannot initiate database connection"},
      {"driverConnect", {s, 0}, "driverConnect: cannot initiate database connection"},
      {"browseConnect", {s}, "browseConnect: error during browsing"},
      {"disconnect", {}, "disconnect: cannot perform database disconnection"},
      {"freeConnect", {}, "freeConnect: Freeing of database context failed"},
      {"freeEnv", {}, "freeEnv: Freeing of environment failed"},
      {"transact", {0}, "transact: cannot set transaction"},
      {"error", {}, "error: can't get error message"},
      {"getInfoStr", {SQL_DBMS_NAME}, "getInfoStr: cannot get info"},
      {"getInfoNum", {SQL_MAX_USER_NAME_LEN}, "getInfoNum: cannot get info"},
      {"setConnectOptionNum", {SQL_AUTOCOMMIT, 1}, "setConnectOptionNum: cannot set option"},
      {"setConnectOptionStr", {SQL_CURRENT_QUALIFIER, s}, "setConnectOptionStr: cannot set option"},
      {"getConnectOptionNum", {SQL_AUTOCOMMIT}, "getConnectOptionNum: cannot get option"},
      {"getConnectOptionStr", {SQL_CURRENT_QUALIFIER}, "getConnectOptionStr: cannot get option"},
      {"setStmtOptionNum", {SQL_MAX_ROWS, 1}, "setStmtOptionNum: cannot set option"},
      {"setStmtOptionStr", {kDriverOption, s}, "setStmtOptionStr: cannot set option"},
      {"getStmtOptionNum", {SQL_MAX_ROWS}, "getStmtOptionNum: cannot get option"},
      {"getStmtOptionStr", {kDriverOption}, "getStmtOptionStr: cannot get option"},
      {"nativeSql", {s}, "nativeSql: cannot translate into native SQL"},
      {"getTypeInfo", {SQL_ALL_TYPES}, "getTypeInfo: cannot get info"},
      {"allocStmt", {}, "allocStmt: Allocation of statement handle failed"},
      {"freeStmt", {SQL_CLOSE}, "freeStmt: Freeing of statement handle failed"},
      {"prepare", {s}, "prepare: cannot prepare SQL statement"},
      {"execute", {}, "execute: cannot execute prepared SQL statement"},
      {"execDirect", {s}, "execDirect: cannot execute SQL statement"},
      {"cancel", {}, "cancel: cannot cancel"},
      {"setCursorName", {s}, "setCursorName: cannot set new cursor name"},
      {"getCursorName", {}, "getCursorName: cannot get current cursor name"},
      {"setScrollOptions", {1, 0, 1}, "setScrollOptions: cannot set options"},
      {"numParams", {}, "numParams: cannot get number of parameters"},
      {"paramOptions", {1}, "paramOptions: cannot set number of parameter options"},
      {"describeParam", {1}, "describeParam: cannot gather info about parameter"},
      {"numResultCols", {}, "numResultCols: cannot get value"},
      {"describeCol", {1}, "describeCol: cannot gather info about column"},
      {"colAttributes", {1, SQL_COLUMN_NAME}, "colAttributes: cannot get attribute"},
      {"fetch", {}, "fetch: cannot get next result row"},
      {"moreResults", {}, "moreResults: cannot get next result row"},
      {"rowCount", {}, "rowCount: cannot determine number of rows"},
      {"setPos", {1, 0, 0}, "setPos: cannot set position"},
      {"getDataString", {1}, "getDataString: cannot get data"},
      {"getDataInteger", {1}, "getDataInteger: cannot get data"},
      {"getDataFloat", {1}, "getDataFloat: cannot get data"},
      {"getDataDouble", {1}, "getDataDouble: cannot get data"},
      {"getDataBoolean", {1}, "getDataBoolean: cannot get data"},
      {"tables", {s, s, s, s}, "tables: cannot get list with tables"},
      {"columns", {s, s, s, s}, "columns: cannot get list with columns"},
      {"statistics", {s, s, s, 0, 0}, "statistics: cannot get list with statistics"},
      {"tablePrivileges", {s, s, s}, "tablePrivileges: cannot get list with statistics"},
      {"specialColumns", {1, s, s, s, 0, 0}, "specialColumns: cannot get list"},
      {"primaryKeys", {s, s, s}, "primaryKeys: cannot get list"},
      {"foreignKeys", {s, s, s, s, s, s}, "foreignKeys: cannot get list"},
      {"procedures", {s, s, s}, "procedures: cannot get list"},
      {"procedureColumns", {s, s, s, s}, "procedureColumns: cannot get list"},
  };
  ASSERT_EQ(cases.size(), 54u) << "all methods but allocEnv";
  // Methods with a result: it goes to slot 0 (the double to slots 0 and 1).
  const std::set<std::string> oneSlot = {"driverConnect",
                                         "browseConnect",
                                         "error",
                                         "getInfoStr",
                                         "getInfoNum",
                                         "getConnectOptionNum",
                                         "getConnectOptionStr",
                                         "getStmtOptionNum",
                                         "getStmtOptionStr",
                                         "nativeSql",
                                         "getCursorName",
                                         "numParams",
                                         "numResultCols",
                                         "fetch",
                                         "moreResults",
                                         "rowCount",
                                         "getDataString",
                                         "getDataInteger",
                                         "getDataFloat",
                                         "getDataBoolean"};
  for (const Case &c : cases) {
    JavaObject object;
    Stub stub = library().stub(c.method);
    ASSERT_NE(stub, nullptr) << c.method;
    std::vector<int32_t> slots = {object.ref()};
    slots.insert(slots.end(), c.args.begin(), c.args.end());
    slots.resize(std::max<size_t>(slots.size(), 3), -1);
    const std::vector<int32_t> before = slots;
    javai::takeException();
    ptrdiff_t next = stub(slots.data()) - slots.data();
    std::optional<PendingException> raised = javai::takeException();
    ASSERT_TRUE(raised) << c.method;
    EXPECT_EQ(raised->className, kBridgeException) << c.method;
    EXPECT_EQ(raised->message, c.message) << c.method;
    for (int field = 0; field < javabridge::kFieldCount; ++field) {
      EXPECT_EQ(javai::fields(object.ref())[field], 0) << c.method << " changed field " << field;
    }
    ptrdiff_t width = std::string(c.method) == "getDataDouble" ? 2 : oneSlot.count(c.method);
    EXPECT_EQ(next, width) << c.method;
    for (ptrdiff_t i = 0; i < static_cast<ptrdiff_t>(slots.size()); ++i) {
      EXPECT_EQ(slots[i], i < width ? 0 : before[i]) << c.method << " slot " << i;
    }
  }
}

// Results in their slots: an int as is, a boolean as 1 or 0, a float's bits,
// the double over two slots, a String as its reference number, and a void
// method leaves the slots as they were.
TEST_F(StubsTest, ResultsGoToTheirSlots) {
  JavaObject object;
  Outcome env = object.ok("allocEnv");
  EXPECT_EQ(env.next, 0) << "void";
  EXPECT_GT(object.field(Field::henv), 0);
  object.ok("allocConnect");
  object.ok("connect", {text(testing::kDataSourceName), text(""), text("")});
  object.ok("allocStmt");
  run(object, "CREATE TABLE slots (i INT, r REAL, c CHAR(10))");
  run(object, "INSERT INTO slots VALUES (-7, 2.5, 'abc')");
  object.ok("execDirect", {text("SELECT i, r, c FROM slots")});

  Outcome count = object.ok("numResultCols");
  EXPECT_EQ(count.next, 1);
  EXPECT_EQ(count.slots[0], 3);

  Outcome fetched = object.ok("fetch");
  EXPECT_EQ(fetched.next, 1);
  EXPECT_EQ(fetched.slots[0], 1) << "true";

  Outcome integer = object.ok("getDataInteger", {1});
  EXPECT_EQ(integer.next, 1);
  EXPECT_EQ(integer.slots[0], -7);

  // The 2.x driver knows no C type 14, so getDataBoolean cannot read
  // through it (workers_test.cc shows the value path).
  Outcome boolean = object.call("getDataBoolean", {1});
  EXPECT_TRUE(boolean.raised(kBridgeException, "getDataBoolean: cannot get data"));
  EXPECT_EQ(boolean.next, 1);
  EXPECT_EQ(boolean.slots[0], 0);

  Outcome real = object.ok("getDataFloat", {2});
  EXPECT_EQ(real.next, 1);
  float f = 0;
  memcpy(&f, &real.slots[0], sizeof f);
  EXPECT_EQ(f, 2.5f);

  Outcome wide = object.ok("getDataDouble", {2});
  EXPECT_EQ(wide.next, 2);
  double d = 0;
  memcpy(&d, wide.slots.data(), sizeof d);
  EXPECT_EQ(d, 2.5);

  Outcome string = object.ok("getDataString", {3});
  EXPECT_EQ(string.next, 1);
  EXPECT_EQ(stringResult(string), "abc");
  EXPECT_EQ(object.field(Field::wasNull), 0);

  Outcome end = object.ok("fetch");
  EXPECT_EQ(end.slots[0], 0) << "after the last row: false, no exception";
  Outcome more = object.ok("moreResults");
  EXPECT_EQ(more.next, 1);
  EXPECT_EQ(more.slots[0], 0);
  object.ok("freeStmt", {kCloseOption});
  run(object, "DROP TABLE slots");
  close(object);
  for (Field handle : {Field::henv, Field::hdbc, Field::hstmt}) EXPECT_EQ(object.field(handle), 0);
}

TEST_F(StubsTest, NullValuesSetWasNullAndReadAsZeroOrNull) {
  JavaObject object;
  open(object);
  run(object, "CREATE TABLE nulls (i INT, r REAL, c CHAR(10))");
  run(object, "INSERT INTO nulls VALUES (NULL, NULL, NULL)");
  object.ok("execDirect", {text("SELECT i, r, c FROM nulls")});
  EXPECT_EQ(object.ok("fetch").slots[0], 1);

  struct Case {
    const char *method;
    int32_t col;
  };
  for (const Case &c : {Case{"getDataInteger", 1}, Case{"getDataFloat", 2},
                        Case{"getDataDouble", 2}, Case{"getDataString", 3}}) {
    object.setField(Field::wasNull, 0);
    Outcome value = object.ok(c.method, {c.col});
    EXPECT_EQ(object.field(Field::wasNull), 1) << c.method;
    EXPECT_EQ(value.slots[0], 0) << c.method << ": 0, 0.0, false or a null string";
  }
  // A failed read leaves wasNull as it was.
  object.setField(Field::wasNull, 5);
  EXPECT_TRUE(object.call("getDataInteger", {9})
                  .raised(kBridgeException, "getDataInteger: cannot get data"));
  EXPECT_EQ(object.field(Field::wasNull), 5);
  object.ok("freeStmt", {kCloseOption});
  run(object, "DROP TABLE nulls");
  close(object);
}

// getDataString reads into 2048 bytes: a value of 2047 fits. The 2.x driver
// cuts a longer one to the buffer and answers SQL_SUCCESS, so the cut text
// comes back; a driver that answers SQL_SUCCESS_WITH_INFO makes the method
// raise (workers_test.cc).
TEST_F(StubsTest, StringValuesUpTo2047BytesFit) {
  JavaObject object;
  open(object);
  run(object, "CREATE TABLE long_text (n INT, t CHAR(2100))");
  run(object, "INSERT INTO long_text VALUES (1, '" + std::string(2047, 'a') + "')");
  run(object, "INSERT INTO long_text VALUES (2, '" + std::string(2048, 'b') + "')");
  object.ok("execDirect", {text("SELECT t FROM long_text ORDER BY n")});
  object.ok("fetch");
  EXPECT_EQ(stringResult(object.ok("getDataString", {1})), std::string(2047, 'a'));
  object.ok("fetch");
  EXPECT_EQ(stringResult(object.ok("getDataString", {1})), std::string(2047, 'b'));
  object.ok("freeStmt", {kCloseOption});
  run(object, "DROP TABLE long_text");
  close(object);
}

// describeCol's name buffer holds 17 characters. The 2.x driver cuts a
// longer name without a warning, so the cut name comes back; a driver that
// reports the cut makes the method raise (workers_test.cc).
TEST_F(StubsTest, ColumnNamesAreCutTo17Characters) {
  JavaObject object;
  open(object);
  run(object, "CREATE TABLE names (name_of_17__chars CHAR(12), name_of_18___chars INT)");
  object.ok("execDirect", {text("SELECT name_of_17__chars, name_of_18___chars FROM names")});
  object.ok("describeCol", {1});
  EXPECT_EQ(object.stringField(Field::colName), "name_of_17__chars");
  EXPECT_EQ(object.field(Field::sqlType), SQL_CHAR);
  EXPECT_EQ(object.field(Field::precision), 12);
  EXPECT_EQ(object.field(Field::scale), 0);
  EXPECT_EQ(object.field(Field::nullable), SQL_NULLABLE);

  object.ok("describeCol", {2});
  EXPECT_EQ(object.stringField(Field::colName), "name_of_18___char");
  EXPECT_EQ(object.field(Field::sqlType), SQL_INTEGER);

  object.ok("colAttributes", {2, SQL_COLUMN_NAME});
  EXPECT_EQ(object.stringField(Field::attrText), "name_of_18___chars");
  object.ok("colAttributes", {1, SQL_COLUMN_LENGTH});
  EXPECT_EQ(object.field(Field::attrValue), 12);
  object.ok("freeStmt", {kCloseOption});
  run(object, "DROP TABLE names");
  close(object);
}

// The data source name is cut to 32 characters: what follows never reaches
// the driver manager. A null string reference counts as the empty string.
// (bridge/workers_test.cc shows the exact cuts of every buffer.)
TEST_F(StubsTest, ConnectCutsItsArgumentsToTheirBuffers) {
  JavaObject object;
  object.ok("allocEnv");
  object.ok("allocConnect");
  const std::string dsn = testing::kDataSourceName;
  ASSERT_EQ(dsn.size(), 32u);
  object.ok("connect", {text(dsn + "-not-part-of-it"), 0, 0});
  object.ok("disconnect");
  // A user name and password of 18 characters, the longest that pass whole.
  object.ok("connect", {text(dsn), text(std::string(18, 'u')), text(std::string(18, 'p'))});
  object.ok("disconnect");
  const std::string shortDsn = dsn.substr(0, 31);  // "...@127.0.0." names no host
  EXPECT_TRUE(object.call("connect", {text(shortDsn), 0, 0})
                  .raised(kBridgeException, "connect: cannot initiate database connection"));
  object.ok("freeConnect");
  object.ok("freeEnv");
}

TEST_F(StubsTest, InformationAndOptions) {
  JavaObject object;
  open(object);
  // A 16-bit value read into the cleared 32-bit result.
  EXPECT_EQ(object.ok("getInfoNum", {SQL_MAX_USER_NAME_LEN}).slots[0], 31);
  std::optional<std::string> dbms = stringResult(object.ok("getInfoStr", {SQL_DBMS_NAME}));
  ASSERT_TRUE(dbms);
  EXPECT_FALSE(dbms->empty());

  object.ok("setStmtOptionNum", {SQL_MAX_ROWS, 5});
  EXPECT_EQ(object.ok("getStmtOptionNum", {SQL_MAX_ROWS}).slots[0], 5);
  EXPECT_EQ(object.ok("getConnectOptionNum", {SQL_AUTOCOMMIT}).slots[0], SQL_AUTOCOMMIT_ON);

  // The 2.x driver translates nothing and reports an empty text.
  EXPECT_EQ(stringResult(object.ok("nativeSql", {text("SELECT a FROM b")})), "");

  object.ok("setCursorName", {text("my_cursor")});
  EXPECT_EQ(stringResult(object.ok("getCursorName")), "my_cursor");

  object.setField(Field::paramRow, 9);
  object.ok("paramOptions", {1});
  EXPECT_EQ(object.field(Field::paramRow), 0);
  run(object, "CREATE TABLE catalog_t (k INT)");
  object.ok("tables", {text(""), text(""), text("catalog_t"), text("")});
  EXPECT_EQ(object.ok("fetch").slots[0], 1);
  EXPECT_EQ(stringResult(object.ok("getDataString", {3})), "catalog_t");
  object.ok("freeStmt", {kCloseOption});
  run(object, "DROP TABLE catalog_t");
  object.ok("transact", {SQL_COMMIT});
  close(object);
}

// error returns one diagnostic record at a time as "message [SSSSS]", from
// the most specific handle set; with none left it raises.
TEST_F(StubsTest, ErrorReturnsTheNextDiagnosticWithItsState) {
  JavaObject object;
  open(object);
  EXPECT_TRUE(object.call("execDirect", {text("SELEKT nothing")})
                  .raised(kBridgeException, "execDirect: cannot execute SQL statement"));
  Outcome first = object.ok("error");
  std::optional<std::string> message = stringResult(first);
  ASSERT_TRUE(message);
  ASSERT_GT(message->size(), 8u);
  const std::string tail = message->substr(message->size() - 8);
  EXPECT_EQ(tail.substr(0, 2), " [") << *message;
  EXPECT_EQ(tail.back(), ']') << *message;
  EXPECT_EQ(strspn(tail.c_str() + 2, "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"), 5u) << *message;

  Outcome none;
  for (int i = 0; i < 10 && !none.exception; ++i) none = object.call("error");
  EXPECT_TRUE(none.raised(kBridgeException, "error: can't get error message")) << none.describe();
  EXPECT_EQ(none.slots[0], 0);
  close(object);
}

// A free that worked clears its field; freeStmt keeps the statement for any
// option but SQL_DROP. A refused free keeps the key, so the program can
// disconnect and free again; a stale key is cleared.
TEST_F(StubsTest, ARefusedFreeKeepsItsKey) {
  JavaObject object;
  open(object);
  int32_t stmt = object.field(Field::hstmt);
  object.ok("freeStmt", {kCloseOption});
  EXPECT_EQ(object.field(Field::hstmt), stmt);
  object.ok("freeStmt", {SQL_RESET_PARAMS});
  EXPECT_EQ(object.field(Field::hstmt), stmt);
  object.ok("freeStmt", {kDropOption});
  EXPECT_EQ(object.field(Field::hstmt), 0);

  object.setField(Field::hstmt, stmt);  // freed: stale
  EXPECT_TRUE(object.call("freeStmt", {kDropOption})
                  .raised(kBridgeException, "freeStmt: Freeing of statement handle failed"));
  EXPECT_EQ(object.field(Field::hstmt), 0);

  // Still connected: the driver manager refuses, and the keys stay.
  int32_t dbc = object.field(Field::hdbc);
  int32_t env = object.field(Field::henv);
  EXPECT_TRUE(object.call("freeConnect")
                  .raised(kBridgeException, "freeConnect: Freeing of database context failed"));
  EXPECT_EQ(object.field(Field::hdbc), dbc);
  EXPECT_TRUE(
      object.call("freeEnv").raised(kBridgeException, "freeEnv: Freeing of environment failed"));
  EXPECT_EQ(object.field(Field::henv), env);

  object.ok("disconnect");
  object.ok("freeConnect");
  object.ok("freeEnv");
  EXPECT_EQ(object.field(Field::hdbc), 0);
  EXPECT_EQ(object.field(Field::henv), 0);
}

// A key that was freed, belongs to another kind of handle or was never
// handed out gives the method's exception, never a crash.
TEST_F(StubsTest, StaleAndForeignKeysRaise) {
  JavaObject object;
  open(object);
  const int32_t stmt = object.field(Field::hstmt);
  const int32_t dbc = object.field(Field::hdbc);
  const int32_t env = object.field(Field::henv);
  object.ok("freeStmt", {kDropOption});
  object.ok("allocStmt");
  const int32_t newStmt = object.field(Field::hstmt);
  EXPECT_NE(newStmt, stmt) << "a freed key is not handed out again";

  for (int32_t key : {stmt, dbc, env, 0x7fffffff, -1}) {
    object.setField(Field::hstmt, key);
    EXPECT_TRUE(object.call("execDirect", {text("SELECT 1")})
                    .raised(kBridgeException, "execDirect: cannot execute SQL statement"))
        << key;
  }
  object.setField(Field::hstmt, newStmt);

  // Freed connections and environments leave stale keys too.
  object.ok("freeStmt", {kDropOption});
  object.ok("disconnect");
  object.ok("freeConnect");
  object.setField(Field::hdbc, dbc);
  EXPECT_TRUE(object.call("allocStmt")
                  .raised(kBridgeException, "allocStmt: Allocation of statement handle failed"));
  object.setField(Field::hdbc, 0);
  object.ok("freeEnv");
  object.setField(Field::henv, env);
  EXPECT_TRUE(object.call("allocConnect")
                  .raised(kBridgeException, "allocConnect: Allocation of database context failed"));
}

// The SQL texts are whole copies released after the call, however it ended
// (the sanitizer build reports a copy that is not); a null reference is
// the empty text.
TEST_F(StubsTest, SqlTextsAfterSuccessAndFailure) {
  JavaObject object;
  open(object);
  const std::string longSql = "SELECT " + std::string(3000, ' ') + "1 FROM nowhere";
  const int32_t stmt = object.field(Field::hstmt);
  for (const char *method : {"prepare", "execDirect"}) {
    object.setField(Field::hstmt, 0);  // the driver manager refuses the call
    EXPECT_TRUE(object.call(method, {text(longSql)}).exception) << method;
    object.setField(Field::hstmt, stmt);
    object.call(method, {text(longSql)});  // prepare takes it, execDirect finds no table
    object.call(method, {0});
  }
  run(object, "CREATE TABLE texts (k INT)");
  object.ok("prepare", {text("INSERT INTO texts VALUES (1)")});
  object.ok("execute");
  EXPECT_EQ(object.ok("rowCount").slots[0], 1);
  EXPECT_EQ(stringResult(object.ok("nativeSql", {0})), "");
  object.ok("freeStmt", {kCloseOption});
  run(object, "DROP TABLE texts");
  close(object);
}

// The run-time never passes an object that is not there; a stub that gets
// one anyway raises NullPointerException and calls no worker.
TEST_F(StubsTest, AMissingObjectRaisesNullPointerException) {
  std::vector<int32_t> slots = {0, 5, 0};
  for (int32_t self : {0, 0x7ffffff0, text("a string, not an object")}) {
    slots[0] = self;
    int32_t *next = library().stub("getDataDouble")(slots.data());
    EXPECT_EQ(next, slots.data() + 2);
    EXPECT_EQ(slots[0], 0);
    std::optional<PendingException> raised = javai::takeException();
    ASSERT_TRUE(raised);
    EXPECT_EQ(raised->className, kNullPointer);
  }
  int32_t tooSmall = javai::newObject(3);
  slots = {tooSmall, 0};
  library().stub("allocEnv")(slots.data());
  EXPECT_TRUE(javai::takeException());
  EXPECT_EQ(javai::fields(tooSmall)[0], 0);
}

// Each thread has its own pending exception.
TEST_F(StubsTest, ExceptionsArePendingPerThread) {
  JavaObject failing;
  std::optional<PendingException> inThread;
  std::thread thread([&] {
    failing.call("fetch");
    javai::takeException();
    SignalError(nullptr, kNullPointer, "in the thread");
    inThread = javai::takeException();
  });
  JavaObject object;
  EXPECT_TRUE(object.call("numParams").exception);
  thread.join();
  ASSERT_TRUE(inThread);
  EXPECT_EQ(inThread->message, "in the thread");
  EXPECT_FALSE(javai::takeException()) << "taken by the call";
}

}  // namespace
}  // namespace jdk10
}  // namespace kelpo
