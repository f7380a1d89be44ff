// Statement setup and execution: the exported workers and their stubs.
#include "exported_worker.h"
#include "stub_frame.h"

using kelpo::jdk10::runBooleanStub;
using kelpo::jdk10::runStub;
using kelpo::jdk10::runWorker;
namespace javabridge = kelpo::javabridge;

// No arguments and no result: the stub reads slot 0 as the object and returns slots unchanged. The
// stub tests expect the new statement key in the object's hstmt field.
KELPOJAV_EXPORT void Kelpo_sql_dll_KELPOJAV_allocStmt(JavaiHandle *self) {
  runWorker(self, javabridge::allocStmt);
}
KELPOJAV_EXPORT int32_t *Java_Kelpo_sql_dll_KELPOJAV_allocStmt_stub(int32_t *slots) {
  return runStub(slots, Kelpo_sql_dll_KELPOJAV_allocStmt);
}

// The option comes from slot 1. In the stub tests, 0 and SQL_RESET_PARAMS keep hstmt, 1 clears it,
// and a refused drop of a stale key also clears it.
KELPOJAV_EXPORT void Kelpo_sql_dll_KELPOJAV_freeStmt(JavaiHandle *self, int32_t option) {
  runWorker(self, javabridge::freeStmt, option);
}
KELPOJAV_EXPORT int32_t *Java_Kelpo_sql_dll_KELPOJAV_freeStmt_stub(int32_t *slots) {
  return runStub(slots, Kelpo_sql_dll_KELPOJAV_freeStmt);
}

// The SQL text is read from slot 1 as a string handle, and a 0 slot becomes null. The stub tests
// expect every copy of the text to be released whether the call succeeds or fails.
KELPOJAV_EXPORT void Kelpo_sql_dll_KELPOJAV_prepare(JavaiHandle *self, JavaiHandle *sql) {
  runWorker(self, javabridge::prepare, sql);
}
KELPOJAV_EXPORT int32_t *Java_Kelpo_sql_dll_KELPOJAV_prepare_stub(int32_t *slots) {
  return runStub(slots, Kelpo_sql_dll_KELPOJAV_prepare);
}

// execute runs what prepare left on the statement, so prepare must come first. The stub tests then
// read a row count of 1 for a prepared single-row INSERT.
KELPOJAV_EXPORT void Kelpo_sql_dll_KELPOJAV_execute(JavaiHandle *self) {
  runWorker(self, javabridge::execute);
}
KELPOJAV_EXPORT int32_t *Java_Kelpo_sql_dll_KELPOJAV_execute_stub(int32_t *slots) {
  return runStub(slots, Kelpo_sql_dll_KELPOJAV_execute);
}

// Same slot layout as prepare: one string handle in slot 1 and no result.
KELPOJAV_EXPORT void Kelpo_sql_dll_KELPOJAV_execDirect(JavaiHandle *self, JavaiHandle *sql) {
  runWorker(self, javabridge::execDirect, sql);
}
KELPOJAV_EXPORT int32_t *Java_Kelpo_sql_dll_KELPOJAV_execDirect_stub(int32_t *slots) {
  return runStub(slots, Kelpo_sql_dll_KELPOJAV_execDirect);
}

KELPOJAV_EXPORT void Kelpo_sql_dll_KELPOJAV_cancel(JavaiHandle *self) {
  runWorker(self, javabridge::cancel);
}
KELPOJAV_EXPORT int32_t *Java_Kelpo_sql_dll_KELPOJAV_cancel_stub(int32_t *slots) {
  return runStub(slots, Kelpo_sql_dll_KELPOJAV_cancel);
}

// The name is a string handle in slot 1. The stub tests expect getCursorName to give back the same
// text.
KELPOJAV_EXPORT void Kelpo_sql_dll_KELPOJAV_setCursorName(JavaiHandle *self, JavaiHandle *name) {
  runWorker(self, javabridge::setCursorName, name);
}
KELPOJAV_EXPORT int32_t *Java_Kelpo_sql_dll_KELPOJAV_setCursorName_stub(int32_t *slots) {
  return runStub(slots, Kelpo_sql_dll_KELPOJAV_setCursorName);
}

// The String result's reference number goes to slot 0 and the stub returns slots + 1.
KELPOJAV_EXPORT JavaiHandle *Kelpo_sql_dll_KELPOJAV_getCursorName(JavaiHandle *self) {
  return runWorker(self, javabridge::getCursorName);
}
KELPOJAV_EXPORT int32_t *Java_Kelpo_sql_dll_KELPOJAV_getCursorName_stub(int32_t *slots) {
  return runStub(slots, Kelpo_sql_dll_KELPOJAV_getCursorName);
}

// concurrency, keyset and rowset are read from slots 1, 2 and 3 in that order.
KELPOJAV_EXPORT void Kelpo_sql_dll_KELPOJAV_setScrollOptions(JavaiHandle *self, int32_t concurrency,
                                                             int32_t keyset, int32_t rowset) {
  runWorker(self, javabridge::setScrollOptions, concurrency, keyset, rowset);
}
KELPOJAV_EXPORT int32_t *Java_Kelpo_sql_dll_KELPOJAV_setScrollOptions_stub(int32_t *slots) {
  return runStub(slots, Kelpo_sql_dll_KELPOJAV_setScrollOptions);
}

// An int result: the count goes to slot 0 as is.
KELPOJAV_EXPORT int32_t Kelpo_sql_dll_KELPOJAV_numParams(JavaiHandle *self) {
  return runWorker(self, javabridge::numParams);
}
KELPOJAV_EXPORT int32_t *Java_Kelpo_sql_dll_KELPOJAV_numParams_stub(int32_t *slots) {
  return runStub(slots, Kelpo_sql_dll_KELPOJAV_numParams);
}

// rows comes from slot 1. The stub tests expect the paramRow field to read 0 afterwards, whatever
// it held before.
KELPOJAV_EXPORT void Kelpo_sql_dll_KELPOJAV_paramOptions(JavaiHandle *self, int32_t rows) {
  runWorker(self, javabridge::paramOptions, rows);
}
KELPOJAV_EXPORT int32_t *Java_Kelpo_sql_dll_KELPOJAV_paramOptions_stub(int32_t *slots) {
  return runStub(slots, Kelpo_sql_dll_KELPOJAV_paramOptions);
}

// param comes from slot 1. The method is void, so the slots come back unchanged.
KELPOJAV_EXPORT void Kelpo_sql_dll_KELPOJAV_describeParam(JavaiHandle *self, int32_t param) {
  runWorker(self, javabridge::describeParam, param);
}
KELPOJAV_EXPORT int32_t *Java_Kelpo_sql_dll_KELPOJAV_describeParam_stub(int32_t *slots) {
  return runStub(slots, Kelpo_sql_dll_KELPOJAV_describeParam);
}
