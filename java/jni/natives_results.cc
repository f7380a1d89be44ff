// The JNI native methods of Kelpo.sql.dll.KELPOJAV: results.
#include "Kelpo_sql_dll_KELPOJAV.h"

#include "native_call.h"
#include "workers.h"

namespace bridge = kelpo::javabridge;
using kelpo::javabridge::JavaCall;
using kelpo::jni::runNative;

extern "C" {

// The result natives follow the same pattern of runNative plus a forwarding lambda. The ones
// without arguments use an empty capture list [], while those with arguments copy them in with
// [=].
JNIEXPORT jint JNICALL Java_Kelpo_sql_dll_KELPOJAV_numResultCols(JNIEnv *env, jobject self) {
  return runNative(env, self, [](JavaCall &call) { return bridge::numResultCols(call); });
}

JNIEXPORT void JNICALL Java_Kelpo_sql_dll_KELPOJAV_describeCol(JNIEnv *env, jobject self,
                                                               jint col) {
  // col is forwarded unchanged; its numbering is whatever bridge::describeCol expects.
  runNative(env, self, [=](JavaCall &call) { return bridge::describeCol(call, col); });
}

JNIEXPORT void JNICALL Java_Kelpo_sql_dll_KELPOJAV_colAttributes(JNIEnv *env, jobject self,
                                                                 jint col, jint attr) {
  runNative(env, self, [=](JavaCall &call) { return bridge::colAttributes(call, col, attr); });
}

JNIEXPORT jboolean JNICALL Java_Kelpo_sql_dll_KELPOJAV_fetch(JNIEnv *env, jobject self) {
  // fetch and moreResults hand the worker's result to Java as a jboolean, JNI's unsigned 8-bit
  // type for JNI_TRUE and JNI_FALSE.
  return runNative(env, self, [](JavaCall &call) { return bridge::fetch(call); });
}

JNIEXPORT jboolean JNICALL Java_Kelpo_sql_dll_KELPOJAV_moreResults(JNIEnv *env, jobject self) {
  return runNative(env, self, [](JavaCall &call) { return bridge::moreResults(call); });
}

JNIEXPORT jint JNICALL Java_Kelpo_sql_dll_KELPOJAV_rowCount(JNIEnv *env, jobject self) {
  return runNative(env, self, [](JavaCall &call) { return bridge::rowCount(call); });
}

JNIEXPORT void JNICALL Java_Kelpo_sql_dll_KELPOJAV_setPos(JNIEnv *env, jobject self, jint row,
                                                          jint option, jint lock) {
  // row, option and lock are three plain jints passed to bridge::setPos in the order Java gave
  // them. Because all three share one type, swapping two here would compile silently and change
  // their meaning.
  runNative(env, self, [=](JavaCall &call) { return bridge::setPos(call, row, option, lock); });
}

JNIEXPORT jstring JNICALL Java_Kelpo_sql_dll_KELPOJAV_getDataString(JNIEnv *env, jobject self,
                                                                    jint col) {
  // The getData natives differ only in the JNI type they return for the same col argument:
  // jstring, jint, jfloat, jdouble or jboolean.
  return runNative(env, self, [=](JavaCall &call) { return bridge::getDataString(call, col); });
}

JNIEXPORT jint JNICALL Java_Kelpo_sql_dll_KELPOJAV_getDataInteger(JNIEnv *env, jobject self,
                                                                  jint col) {
  return runNative(env, self, [=](JavaCall &call) { return bridge::getDataInteger(call, col); });
}

JNIEXPORT jfloat JNICALL Java_Kelpo_sql_dll_KELPOJAV_getDataFloat(JNIEnv *env, jobject self,
                                                                  jint col) {
  return runNative(env, self, [=](JavaCall &call) { return bridge::getDataFloat(call, col); });
}

JNIEXPORT jdouble JNICALL Java_Kelpo_sql_dll_KELPOJAV_getDataDouble(JNIEnv *env, jobject self,
                                                                    jint col) {
  return runNative(env, self, [=](JavaCall &call) { return bridge::getDataDouble(call, col); });
}

JNIEXPORT jboolean JNICALL Java_Kelpo_sql_dll_KELPOJAV_getDataBoolean(JNIEnv *env, jobject self,
                                                                      jint col) {
  return runNative(env, self, [=](JavaCall &call) { return bridge::getDataBoolean(call, col); });
}

}  // extern "C"
