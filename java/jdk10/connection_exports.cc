// Connection and environment: the exported workers and their stubs.
#include "exported_worker.h"
#include "stub_frame.h"

using kelpo::jdk10::runBooleanStub;
using kelpo::jdk10::runStub;
using kelpo::jdk10::runWorker;
namespace javabridge = kelpo::javabridge;

// Only self is given to runWorker, so the StandInCall built on it is the worker's whole input.
KELPOJAV_EXPORT void Kelpo_sql_dll_KELPOJAV_allocEnv(JavaiHandle *self) {
  runWorker(self, javabridge::allocEnv);
}
KELPOJAV_EXPORT int32_t *Java_Kelpo_sql_dll_KELPOJAV_allocEnv_stub(int32_t *slots) {
  return runStub(slots, Kelpo_sql_dll_KELPOJAV_allocEnv);
}

KELPOJAV_EXPORT void Kelpo_sql_dll_KELPOJAV_allocConnect(JavaiHandle *self) {
  runWorker(self, javabridge::allocConnect);
}
KELPOJAV_EXPORT int32_t *Java_Kelpo_sql_dll_KELPOJAV_allocConnect_stub(int32_t *slots) {
  return runStub(slots, Kelpo_sql_dll_KELPOJAV_allocConnect);
}

// dsn, uid and pwd are forwarded in that order to javabridge::connect. If self gives no usable
// call, none of them is read.
KELPOJAV_EXPORT void Kelpo_sql_dll_KELPOJAV_connect(JavaiHandle *self, JavaiHandle *dsn,
                                                    JavaiHandle *uid, JavaiHandle *pwd) {
  runWorker(self, javabridge::connect, dsn, uid, pwd);
}
KELPOJAV_EXPORT int32_t *Java_Kelpo_sql_dll_KELPOJAV_connect_stub(int32_t *slots) {
  return runStub(slots, Kelpo_sql_dll_KELPOJAV_connect);
}

// This export returns a handle rather than void. runWorker converts the worker's result through
// Exported, and when self is not usable it returns a value-initialised JavaiHandle*, which is
// null, without running the worker.
KELPOJAV_EXPORT JavaiHandle *Kelpo_sql_dll_KELPOJAV_driverConnect(JavaiHandle *self,
                                                                  JavaiHandle *connIn,
                                                                  int32_t completion) {
  return runWorker(self, javabridge::driverConnect, connIn, completion);
}
KELPOJAV_EXPORT int32_t *Java_Kelpo_sql_dll_KELPOJAV_driverConnect_stub(int32_t *slots) {
  return runStub(slots, Kelpo_sql_dll_KELPOJAV_driverConnect);
}

// Like driverConnect, but without the completion value. A null result can come either from an
// unusable self or from the worker's own result.
KELPOJAV_EXPORT JavaiHandle *Kelpo_sql_dll_KELPOJAV_browseConnect(JavaiHandle *self,
                                                                  JavaiHandle *connIn) {
  return runWorker(self, javabridge::browseConnect, connIn);
}
KELPOJAV_EXPORT int32_t *Java_Kelpo_sql_dll_KELPOJAV_browseConnect_stub(int32_t *slots) {
  return runStub(slots, Kelpo_sql_dll_KELPOJAV_browseConnect);
}

// disconnect, freeConnect and freeEnv each take nothing beyond self, so each export is just the
// StandInCall plus the worker.
KELPOJAV_EXPORT void Kelpo_sql_dll_KELPOJAV_disconnect(JavaiHandle *self) {
  runWorker(self, javabridge::disconnect);
}
KELPOJAV_EXPORT int32_t *Java_Kelpo_sql_dll_KELPOJAV_disconnect_stub(int32_t *slots) {
  return runStub(slots, Kelpo_sql_dll_KELPOJAV_disconnect);
}

KELPOJAV_EXPORT void Kelpo_sql_dll_KELPOJAV_freeConnect(JavaiHandle *self) {
  runWorker(self, javabridge::freeConnect);
}
KELPOJAV_EXPORT int32_t *Java_Kelpo_sql_dll_KELPOJAV_freeConnect_stub(int32_t *slots) {
  return runStub(slots, Kelpo_sql_dll_KELPOJAV_freeConnect);
}

KELPOJAV_EXPORT void Kelpo_sql_dll_KELPOJAV_freeEnv(JavaiHandle *self) {
  runWorker(self, javabridge::freeEnv);
}
KELPOJAV_EXPORT int32_t *Java_Kelpo_sql_dll_KELPOJAV_freeEnv_stub(int32_t *slots) {
  return runStub(slots, Kelpo_sql_dll_KELPOJAV_freeEnv);
}

// type is passed as a raw int32_t, and nothing here checks its range.
KELPOJAV_EXPORT void Kelpo_sql_dll_KELPOJAV_transact(JavaiHandle *self, int32_t type) {
  runWorker(self, javabridge::transact, type);
}
KELPOJAV_EXPORT int32_t *Java_Kelpo_sql_dll_KELPOJAV_transact_stub(int32_t *slots) {
  return runStub(slots, Kelpo_sql_dll_KELPOJAV_transact);
}

// The result is a handle, and it is null when self gives no usable call.
KELPOJAV_EXPORT JavaiHandle *Kelpo_sql_dll_KELPOJAV_error(JavaiHandle *self) {
  return runWorker(self, javabridge::error);
}
// The stub's return type is int32_t* whatever the worker returns, whether void or a handle.
KELPOJAV_EXPORT int32_t *Java_Kelpo_sql_dll_KELPOJAV_error_stub(int32_t *slots) {
  return runStub(slots, Kelpo_sql_dll_KELPOJAV_error);
}
