// The JNI native methods of Kelpo.sql.dll.KELPOJAV: connection and environment.
#include "Kelpo_sql_dll_KELPOJAV.h"

#include "native_call.h"
#include "workers.h"

namespace bridge = kelpo::javabridge;
using kelpo::javabridge::JavaCall;
using kelpo::jni::runNative;

extern "C" {

// JNI binds this symbol by name to the native method allocEnv of class Kelpo.sql.dll.KELPOJAV, and
// the surrounding extern "C" block keeps that name unmangled so the VM can find it; renaming the
// Java method, class or package means renaming the function here.
JNIEXPORT void JNICALL Java_Kelpo_sql_dll_KELPOJAV_allocEnv(JNIEnv *env, jobject self) {
  // Every wrapper in this file hands env and self to runNative with a lambda that forwards the
  // JavaCall to the bridge worker of the same name. This one is void, so whatever runNative
  // returns is dropped.
  runNative(env, self, [](JavaCall &call) { return bridge::allocEnv(call); });
}

JNIEXPORT void JNICALL Java_Kelpo_sql_dll_KELPOJAV_allocConnect(JNIEnv *env, jobject self) {
  runNative(env, self, [](JavaCall &call) { return bridge::allocConnect(call); });
}

JNIEXPORT void JNICALL Java_Kelpo_sql_dll_KELPOJAV_connect(JNIEnv *env, jobject self, jstring dsn,
                                                           jstring uid, jstring pwd) {
  // [=] copies the three jstring handles, not their text; as JNI local references they stay valid
  // only until this native method returns.
  runNative(env, self, [=](JavaCall &call) { return bridge::connect(call, dsn, uid, pwd); });
}

JNIEXPORT jstring JNICALL Java_Kelpo_sql_dll_KELPOJAV_driverConnect(JNIEnv *env, jobject self,
                                                                    jstring connIn,
                                                                    jint completion) {
  // runNative's result becomes the jstring the Java caller receives, here whatever
  // bridge::driverConnect produced from connIn and completion.
  return runNative(env, self,
                   [=](JavaCall &call) { return bridge::driverConnect(call, connIn, completion); });
}

JNIEXPORT jstring JNICALL Java_Kelpo_sql_dll_KELPOJAV_browseConnect(JNIEnv *env, jobject self,
                                                                    jstring connIn) {
  return runNative(env, self, [=](JavaCall &call) { return bridge::browseConnect(call, connIn); });
}

JNIEXPORT void JNICALL Java_Kelpo_sql_dll_KELPOJAV_disconnect(JNIEnv *env, jobject self) {
  runNative(env, self, [](JavaCall &call) { return bridge::disconnect(call); });
}

JNIEXPORT void JNICALL Java_Kelpo_sql_dll_KELPOJAV_freeConnect(JNIEnv *env, jobject self) {
  runNative(env, self, [](JavaCall &call) { return bridge::freeConnect(call); });
}

JNIEXPORT void JNICALL Java_Kelpo_sql_dll_KELPOJAV_freeEnv(JNIEnv *env, jobject self) {
  runNative(env, self, [](JavaCall &call) { return bridge::freeEnv(call); });
}

JNIEXPORT void JNICALL Java_Kelpo_sql_dll_KELPOJAV_transact(JNIEnv *env, jobject self, jint type) {
  runNative(env, self, [=](JavaCall &call) { return bridge::transact(call, type); });
}

JNIEXPORT jstring JNICALL Java_Kelpo_sql_dll_KELPOJAV_error(JNIEnv *env, jobject self) {
  return runNative(env, self, [](JavaCall &call) { return bridge::error(call); });
}

}  // extern "C"
