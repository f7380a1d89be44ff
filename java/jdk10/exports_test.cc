// What libkelpojav.so exports: for each of the 55 methods its JDK 1.0
// worker and stub, which the run-time finds by name, and nothing of its own
// beyond them but the JNI front end's methods and load hooks.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <sstream>
#include <string>

namespace kelpo {
namespace jdk10 {
namespace {

// Each name yields one required worker symbol, one required stub symbol and one allowed JNI
// symbol. The first test asserts the count of 55, so adding a method means editing both this array
// and that number.
const char *const kMethods[] = {
    "allocEnv",
    "allocConnect",
    "connect",
    "driverConnect",
    "browseConnect",
    "disconnect",
    "freeConnect",
    "freeEnv",
    "transact",
    "error",
    "getInfoStr",
    "getInfoNum",
    "setConnectOptionNum",
    "setConnectOptionStr",
    "getConnectOptionNum",
    "getConnectOptionStr",
    "setStmtOptionNum",
    "setStmtOptionStr",
    "getStmtOptionNum",
    "getStmtOptionStr",
    "nativeSql",
    "getTypeInfo",
    "allocStmt",
    "freeStmt",
    "prepare",
    "execute",
    "execDirect",
    "cancel",
    "setCursorName",
    "getCursorName",
    "setScrollOptions",
    "numParams",
    "paramOptions",
    "describeParam",
    "numResultCols",
    "describeCol",
    "colAttributes",
    "fetch",
    "moreResults",
    "rowCount",
    "setPos",
    "getDataString",
    "getDataInteger",
    "getDataFloat",
    "getDataDouble",
    "getDataBoolean",
    "tables",
    "columns",
    "statistics",
    "tablePrivileges",
    "specialColumns",
    "primaryKeys",
    "foreignKeys",
    "procedures",
    "procedureColumns",
};

// The names a library defines in its dynamic symbol table, as nm lists them.
std::set<std::string> exportedNames(const std::string &library) {
  std::set<std::string> names;
  // nm runs through popen on the library path. If popen fails the set comes back empty, and the
  // first test then reports every expected name as missing.
  FILE *nm = popen(("nm -D --defined-only " + library).c_str(), "r");
  if (nm == nullptr) return names;
  char line[1024];
  while (fgets(line, sizeof line, nm) != nullptr) {
    std::istringstream fields(line);
    std::string address, type, name;
    // A defined-symbol line from nm holds an address, a type letter and a name, and only the third
    // field is kept. Lines that do not yield three fields are skipped.
    if (fields >> address >> type >> name) names.insert(name);
  }
  pclose(nm);
  return names;
}

TEST(JavaBridgeExportsTest, EveryMethodHasItsWorkerAndStubAndNothingElseIsExported) {
  // This check fails at once if the array and the expected count drift apart, before any symbol is
  // compared.
  ASSERT_EQ(std::size(kMethods), 55u);
  std::set<std::string> expected;
  // JNI_OnLoad and JNI_OnUnload are permitted but not required.
  std::set<std::string> allowed = {"JNI_OnLoad", "JNI_OnUnload"};
  for (const char *method : kMethods) {
    expected.insert(std::string("Kelpo_sql_dll_KELPOJAV_") + method);
    expected.insert(std::string("Java_Kelpo_sql_dll_KELPOJAV_") + method + "_stub");
    // The plain JNI names are only allowed, not expected, so the test passes whether or not the
    // JNI front end's methods are present.
    allowed.insert(std::string("Java_Kelpo_sql_dll_KELPOJAV_") + method);  // JNI
  }
  std::set<std::string> names = exportedNames(KELPOJAV_PATH);
  // A std::set holds each name at most once, so a count of 1 means present and 0 means missing.
  for (const std::string &name : expected) EXPECT_EQ(names.count(name), 1u) << "missing " << name;
  // This second pass catches extra exports: any name outside both sets fails, such as a hidden
  // helper that leaked out.
  for (const std::string &name : names) {
    EXPECT_TRUE(expected.count(name) != 0 || allowed.count(name) != 0) << "exported: " << name;
  }
}

TEST(JavaBridgeExportsTest, TheStandInRunTimeExportsItsInterfaceOnly) {
  // The run-time library must export these six unmangled names.
  const std::set<std::string> plain = {"javaString2CString", "allocCString", "makeJavaString",
                                       "SignalError",        "javaiHandle",  "javaiRef"};
  std::set<std::string> names = exportedNames(KELPOJAVAI_PATH);
  for (const std::string &name : plain) EXPECT_EQ(names.count(name), 1u) << "missing " << name;
  for (const std::string &name : names) {
    // rfind with start position 0 can only match at the beginning, so this is a starts-with test.
    // Itanium mangling writes kelpo::javai:: as _ZN followed by length-prefixed names, so every
    // C++ symbol in that namespace passes.
    bool helper = name.rfind("_ZN5kelpo5javai", 0) == 0;  // kelpo::javai::
    EXPECT_TRUE(plain.count(name) != 0 || helper) << "exported: " << name;
  }
}

}  // namespace
}  // namespace jdk10
}  // namespace kelpo
