// The JNI native methods of Kelpo.sql.dll.KELPOJAV: statement setup and execution.
#include "Kelpo_sql_dll_KELPOJAV.h"

#include "native_call.h"
#include "workers.h"

namespace bridge = kelpo::javabridge;
using kelpo::javabridge::JavaCall;
using kelpo::jni::runNative;

extern "C" {

// allocStmt, like each statement native here, gives runNative a lambda that calls one bridge
// worker with the JavaCall and any arguments copied in by [=].
JNIEXPORT void JNICALL Java_Kelpo_sql_dll_KELPOJAV_allocStmt(JNIEnv *env, jobject self) {
  runNative(env, self, [](JavaCall &call) { return bridge::allocStmt(call); });
}

JNIEXPORT void JNICALL Java_Kelpo_sql_dll_KELPOJAV_freeStmt(JNIEnv *env, jobject self,
                                                            jint option) {
  // option is forwarded as received to bridge::freeStmt; it is given meaning only there.
  runNative(env, self, [=](JavaCall &call) { return bridge::freeStmt(call, option); });
}

// sql is captured as a jstring handle, a JNI local reference valid only until this native returns.
JNIEXPORT void JNICALL Java_Kelpo_sql_dll_KELPOJAV_prepare(JNIEnv *env, jobject self, jstring sql) {
  runNative(env, self, [=](JavaCall &call) { return bridge::prepare(call, sql); });
}

JNIEXPORT void JNICALL Java_Kelpo_sql_dll_KELPOJAV_execute(JNIEnv *env, jobject self) {
  runNative(env, self, [](JavaCall &call) { return bridge::execute(call); });
}

JNIEXPORT void JNICALL Java_Kelpo_sql_dll_KELPOJAV_execDirect(JNIEnv *env, jobject self,
                                                              jstring sql) {
  runNative(env, self, [=](JavaCall &call) { return bridge::execDirect(call, sql); });
}

JNIEXPORT void JNICALL Java_Kelpo_sql_dll_KELPOJAV_cancel(JNIEnv *env, jobject self) {
  runNative(env, self, [](JavaCall &call) { return bridge::cancel(call); });
}

JNIEXPORT void JNICALL Java_Kelpo_sql_dll_KELPOJAV_setCursorName(JNIEnv *env, jobject self,
                                                                 jstring name) {
  runNative(env, self, [=](JavaCall &call) { return bridge::setCursorName(call, name); });
}

JNIEXPORT jstring JNICALL Java_Kelpo_sql_dll_KELPOJAV_getCursorName(JNIEnv *env, jobject self) {
  // runNative's result is returned as the Java method's String.
  return runNative(env, self, [](JavaCall &call) { return bridge::getCursorName(call); });
}

JNIEXPORT void JNICALL Java_Kelpo_sql_dll_KELPOJAV_setScrollOptions(JNIEnv *env, jobject self,
                                                                    jint concurrency, jint keyset,
                                                                    jint rowset) {
  // The multi-line body is the same forwarding: concurrency, keyset and rowset reach
  // bridge::setScrollOptions in the order Java passed them.
  runNative(env, self, [=](JavaCall &call) {
    return bridge::setScrollOptions(call, concurrency, keyset, rowset);
  });
}

// The worker's parameter count reaches Java as a jint.
JNIEXPORT jint JNICALL Java_Kelpo_sql_dll_KELPOJAV_numParams(JNIEnv *env, jobject self) {
  return runNative(env, self, [](JavaCall &call) { return bridge::numParams(call); });
}

JNIEXPORT void JNICALL Java_Kelpo_sql_dll_KELPOJAV_paramOptions(JNIEnv *env, jobject self,
                                                                jint rows) {
  // rows passes through unchanged to bridge::paramOptions.
  runNative(env, self, [=](JavaCall &call) { return bridge::paramOptions(call, rows); });
}

JNIEXPORT void JNICALL Java_Kelpo_sql_dll_KELPOJAV_describeParam(JNIEnv *env, jobject self,
                                                                 jint param) {
  runNative(env, self, [=](JavaCall &call) { return bridge::describeParam(call, param); });
}

}  // extern "C"
