// Information and options: the exported workers and their stubs.
#include "exported_worker.h"
#include "stub_frame.h"

using kelpo::jdk10::runBooleanStub;
using kelpo::jdk10::runStub;
using kelpo::jdk10::runWorker;
namespace javabridge = kelpo::javabridge;

// Each pair below is a worker and its stub. The worker passes self and its arguments through
// runWorker to the javabridge function of the same name. The run-time finds the stub by its
// Java_..._stub name, and the stub unpacks the operand slots for that worker. Here runStub finds
// one int32_t argument in the signature, so slot 1 is the info type.
KELPOJAV_EXPORT JavaiHandle *Kelpo_sql_dll_KELPOJAV_getInfoStr(JavaiHandle *self,
                                                               int32_t infoType) {
  return runWorker(self, javabridge::getInfoStr, infoType);
}
// The returned String's reference number goes to slot 0 and the stub returns slots + 1. For
// example, slots {obj, type} end as {ref, type} with the pointer at index 1.
KELPOJAV_EXPORT int32_t *Java_Kelpo_sql_dll_KELPOJAV_getInfoStr_stub(int32_t *slots) {
  return runStub(slots, Kelpo_sql_dll_KELPOJAV_getInfoStr);
}

KELPOJAV_EXPORT int32_t Kelpo_sql_dll_KELPOJAV_getInfoNum(JavaiHandle *self, int32_t infoType) {
  return runWorker(self, javabridge::getInfoNum, infoType);
}
// An int result is stored as is in slot 0. The stub tests expect a failed call to leave 0 there,
// with the exception pending.
KELPOJAV_EXPORT int32_t *Java_Kelpo_sql_dll_KELPOJAV_getInfoNum_stub(int32_t *slots) {
  return runStub(slots, Kelpo_sql_dll_KELPOJAV_getInfoNum);
}

// A void worker: runStub's void branch calls it with slots 1 and 2 and returns slots unchanged, so
// the run-time takes no result.
KELPOJAV_EXPORT void Kelpo_sql_dll_KELPOJAV_setConnectOptionNum(JavaiHandle *self, int32_t option,
                                                                int32_t value) {
  runWorker(self, javabridge::setConnectOptionNum, option, value);
}
KELPOJAV_EXPORT int32_t *Java_Kelpo_sql_dll_KELPOJAV_setConnectOptionNum_stub(int32_t *slots) {
  return runStub(slots, Kelpo_sql_dll_KELPOJAV_setConnectOptionNum);
}

// The value is read from slot 2 with javaiHandle(slot, kJavaiString). A number that names no live
// string, 0 included, reaches the worker as null.
KELPOJAV_EXPORT void Kelpo_sql_dll_KELPOJAV_setConnectOptionStr(JavaiHandle *self, int32_t option,
                                                                JavaiHandle *value) {
  runWorker(self, javabridge::setConnectOptionStr, option, value);
}
KELPOJAV_EXPORT int32_t *Java_Kelpo_sql_dll_KELPOJAV_setConnectOptionStr_stub(int32_t *slots) {
  return runStub(slots, Kelpo_sql_dll_KELPOJAV_setConnectOptionStr);
}

KELPOJAV_EXPORT int32_t Kelpo_sql_dll_KELPOJAV_getConnectOptionNum(JavaiHandle *self,
                                                                   int32_t option) {
  return runWorker(self, javabridge::getConnectOptionNum, option);
}
KELPOJAV_EXPORT int32_t *Java_Kelpo_sql_dll_KELPOJAV_getConnectOptionNum_stub(int32_t *slots) {
  return runStub(slots, Kelpo_sql_dll_KELPOJAV_getConnectOptionNum);
}

// The String result follows the same path as getInfoStr: its reference number goes to slot 0.
KELPOJAV_EXPORT JavaiHandle *Kelpo_sql_dll_KELPOJAV_getConnectOptionStr(JavaiHandle *self,
                                                                        int32_t option) {
  return runWorker(self, javabridge::getConnectOptionStr, option);
}
KELPOJAV_EXPORT int32_t *Java_Kelpo_sql_dll_KELPOJAV_getConnectOptionStr_stub(int32_t *slots) {
  return runStub(slots, Kelpo_sql_dll_KELPOJAV_getConnectOptionStr);
}

// Statement options mirror the connection options above, with the same slot layout for each of the
// Num and Str pairs.
KELPOJAV_EXPORT void Kelpo_sql_dll_KELPOJAV_setStmtOptionNum(JavaiHandle *self, int32_t option,
                                                             int32_t value) {
  runWorker(self, javabridge::setStmtOptionNum, option, value);
}
KELPOJAV_EXPORT int32_t *Java_Kelpo_sql_dll_KELPOJAV_setStmtOptionNum_stub(int32_t *slots) {
  return runStub(slots, Kelpo_sql_dll_KELPOJAV_setStmtOptionNum);
}

KELPOJAV_EXPORT void Kelpo_sql_dll_KELPOJAV_setStmtOptionStr(JavaiHandle *self, int32_t option,
                                                             JavaiHandle *value) {
  runWorker(self, javabridge::setStmtOptionStr, option, value);
}
KELPOJAV_EXPORT int32_t *Java_Kelpo_sql_dll_KELPOJAV_setStmtOptionStr_stub(int32_t *slots) {
  return runStub(slots, Kelpo_sql_dll_KELPOJAV_setStmtOptionStr);
}

KELPOJAV_EXPORT int32_t Kelpo_sql_dll_KELPOJAV_getStmtOptionNum(JavaiHandle *self, int32_t option) {
  return runWorker(self, javabridge::getStmtOptionNum, option);
}
KELPOJAV_EXPORT int32_t *Java_Kelpo_sql_dll_KELPOJAV_getStmtOptionNum_stub(int32_t *slots) {
  return runStub(slots, Kelpo_sql_dll_KELPOJAV_getStmtOptionNum);
}

KELPOJAV_EXPORT JavaiHandle *Kelpo_sql_dll_KELPOJAV_getStmtOptionStr(JavaiHandle *self,
                                                                     int32_t option) {
  return runWorker(self, javabridge::getStmtOptionStr, option);
}
KELPOJAV_EXPORT int32_t *Java_Kelpo_sql_dll_KELPOJAV_getStmtOptionStr_stub(int32_t *slots) {
  return runStub(slots, Kelpo_sql_dll_KELPOJAV_getStmtOptionStr);
}

// Slot 1 is the SQL text as a string handle. The stub tests expect an empty String back when that
// slot is 0.
KELPOJAV_EXPORT JavaiHandle *Kelpo_sql_dll_KELPOJAV_nativeSql(JavaiHandle *self, JavaiHandle *sql) {
  return runWorker(self, javabridge::nativeSql, sql);
}
KELPOJAV_EXPORT int32_t *Java_Kelpo_sql_dll_KELPOJAV_nativeSql_stub(int32_t *slots) {
  return runStub(slots, Kelpo_sql_dll_KELPOJAV_nativeSql);
}

// The result of getTypeInfo is not returned in a slot, so the stub hands back the slots unchanged.
// A failure only leaves the method's exception pending.
KELPOJAV_EXPORT void Kelpo_sql_dll_KELPOJAV_getTypeInfo(JavaiHandle *self, int32_t sqlType) {
  runWorker(self, javabridge::getTypeInfo, sqlType);
}
KELPOJAV_EXPORT int32_t *Java_Kelpo_sql_dll_KELPOJAV_getTypeInfo_stub(int32_t *slots) {
  return runStub(slots, Kelpo_sql_dll_KELPOJAV_getTypeInfo);
}
