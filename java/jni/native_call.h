// Runs one worker for a JNI native method: the JniCall adapter around the
// object, the worker, then the pending exception thrown into the JVM.
#pragma once

#include <jni.h>

#include <type_traits>

#include "jni_call.h"

namespace kelpo::jni {

// The worker's result in its JNI type. A JavaString made by the call is a
// local jstring reference.
inline jstring toJni(javabridge::JavaString string) { return static_cast<jstring>(string); }
inline jboolean toJni(bool value) { return value ? JNI_TRUE : JNI_FALSE; }
inline jint toJni(int32_t value) { return value; }
inline jfloat toJni(float value) { return value; }
inline jdouble toJni(double value) { return value; }

template <typename Worker>
auto runNative(JNIEnv *env, jobject self, Worker worker) {
  JniCall call(env, self);
  if constexpr (std::is_void_v<decltype(worker(call))>) {
    worker(call);
    call.throwPending();
  } else {
    auto result = toJni(worker(call));
    call.throwPending();
    return result;
  }
}

}  // namespace kelpo::jni
