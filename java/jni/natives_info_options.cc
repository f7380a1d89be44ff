// The JNI native methods of Kelpo.sql.dll.KELPOJAV: information and options.
#include "Kelpo_sql_dll_KELPOJAV.h"

#include "native_call.h"
#include "workers.h"

namespace bridge = kelpo::javabridge;
using kelpo::javabridge::JavaCall;
using kelpo::jni::runNative;

extern "C" {

// Each native in this file pairs a KELPOJAV method with the bridge worker of the same name through
// runNative. The Str and Num variants differ only in whether a jstring or a jint crosses to or
// from Java.
JNIEXPORT jstring JNICALL Java_Kelpo_sql_dll_KELPOJAV_getInfoStr(JNIEnv *env, jobject self,
                                                                 jint infoType) {
  // Nothing here interprets infoType; the wrapper only copies the integer into the lambda for
  // bridge::getInfoStr.
  return runNative(env, self, [=](JavaCall &call) { return bridge::getInfoStr(call, infoType); });
}

JNIEXPORT jint JNICALL Java_Kelpo_sql_dll_KELPOJAV_getInfoNum(JNIEnv *env, jobject self,
                                                              jint infoType) {
  // The worker's result is handed back as the jint that Java receives as an int.
  return runNative(env, self, [=](JavaCall &call) { return bridge::getInfoNum(call, infoType); });
}

JNIEXPORT void JNICALL Java_Kelpo_sql_dll_KELPOJAV_setConnectOptionNum(JNIEnv *env, jobject self,
                                                                       jint option, jint value) {
  // The Java method is void, so option and value reach bridge::setConnectOptionNum and whatever
  // runNative returns is dropped.
  runNative(env, self,
            [=](JavaCall &call) { return bridge::setConnectOptionNum(call, option, value); });
}

JNIEXPORT void JNICALL Java_Kelpo_sql_dll_KELPOJAV_setConnectOptionStr(JNIEnv *env, jobject self,
                                                                       jint option, jstring value) {
  // value is copied into the lambda as a jstring handle, a JNI local reference valid only during
  // this native call, so its text has to be read before the method returns.
  runNative(env, self,
            [=](JavaCall &call) { return bridge::setConnectOptionStr(call, option, value); });
}

JNIEXPORT jint JNICALL Java_Kelpo_sql_dll_KELPOJAV_getConnectOptionNum(JNIEnv *env, jobject self,
                                                                       jint option) {
  return runNative(env, self,
                   [=](JavaCall &call) { return bridge::getConnectOptionNum(call, option); });
}

JNIEXPORT jstring JNICALL Java_Kelpo_sql_dll_KELPOJAV_getConnectOptionStr(JNIEnv *env, jobject self,
                                                                          jint option) {
  return runNative(env, self,
                   [=](JavaCall &call) { return bridge::getConnectOptionStr(call, option); });
}

// The statement-option setters and getters below mirror the connection-option ones above,
// forwarding to the bridge's Stmt workers with the same argument shapes.
JNIEXPORT void JNICALL Java_Kelpo_sql_dll_KELPOJAV_setStmtOptionNum(JNIEnv *env, jobject self,
                                                                    jint option, jint value) {
  runNative(env, self,
            [=](JavaCall &call) { return bridge::setStmtOptionNum(call, option, value); });
}

JNIEXPORT void JNICALL Java_Kelpo_sql_dll_KELPOJAV_setStmtOptionStr(JNIEnv *env, jobject self,
                                                                    jint option, jstring value) {
  runNative(env, self,
            [=](JavaCall &call) { return bridge::setStmtOptionStr(call, option, value); });
}

JNIEXPORT jint JNICALL Java_Kelpo_sql_dll_KELPOJAV_getStmtOptionNum(JNIEnv *env, jobject self,
                                                                    jint option) {
  return runNative(env, self,
                   [=](JavaCall &call) { return bridge::getStmtOptionNum(call, option); });
}

JNIEXPORT jstring JNICALL Java_Kelpo_sql_dll_KELPOJAV_getStmtOptionStr(JNIEnv *env, jobject self,
                                                                       jint option) {
  return runNative(env, self,
                   [=](JavaCall &call) { return bridge::getStmtOptionStr(call, option); });
}

// sql goes in as a jstring handle, and bridge::nativeSql's result comes back through runNative as
// this method's jstring.
JNIEXPORT jstring JNICALL Java_Kelpo_sql_dll_KELPOJAV_nativeSql(JNIEnv *env, jobject self,
                                                                jstring sql) {
  return runNative(env, self, [=](JavaCall &call) { return bridge::nativeSql(call, sql); });
}

JNIEXPORT void JNICALL Java_Kelpo_sql_dll_KELPOJAV_getTypeInfo(JNIEnv *env, jobject self,
                                                               jint sqlType) {
  // getTypeInfo is void on the Java side, so runNative's result is not returned here.
  runNative(env, self, [=](JavaCall &call) { return bridge::getTypeInfo(call, sqlType); });
}

}  // extern "C"
