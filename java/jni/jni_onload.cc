// The JVM's entry and exit points of libkelpojav.
#include <jni.h>

#include "jni_classes.h"

extern "C" {

// Called from KELPOJAV's static initializer (System.loadLibrary), so the
// class loader in effect is KELPOJAV's. A failure leaves the JVM's exception
// pending and makes loadLibrary fail; no native method runs on a half cache.
JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM *vm, void * /*reserved*/) {
  JNIEnv *env = nullptr;
  if (vm->GetEnv(reinterpret_cast<void **>(&env), JNI_VERSION_1_8) != JNI_OK) return JNI_ERR;
  if (!kelpo::jni::loadJniClasses(env)) {
    kelpo::jni::unloadJniClasses(env);
    return JNI_ERR;
  }
  return JNI_VERSION_1_8;
}

JNIEXPORT void JNICALL JNI_OnUnload(JavaVM *vm, void * /*reserved*/) {
  JNIEnv *env = nullptr;
  if (vm->GetEnv(reinterpret_cast<void **>(&env), JNI_VERSION_1_8) == JNI_OK) {
    kelpo::jni::unloadJniClasses(env);
  }
}

}  // extern "C"
