// One native method call under JNI: the worker's view of the KELPOJAV object
// and of the calling thread's JNIEnv.
#pragma once

#include <jni.h>

#include <string>

#include "java_call.h"

namespace kelpo::jni {

class JniCall final : public javabridge::JavaCall {
 public:
  JniCall(JNIEnv *env, jobject self) : env_(env), self_(self) {}
  JniCall(const JniCall &) = delete;
  JniCall &operator=(const JniCall &) = delete;

  int32_t intField(javabridge::Field field) override;
  void setIntField(javabridge::Field field, int32_t value) override;
  void setStringField(javabridge::Field field, const char *bytes, size_t count) override;
  void copyString(javabridge::JavaString string, char *buffer, size_t size) override;
  char *allocCString(javabridge::JavaString string) override;
  void freeCString(char *copy) override;
  javabridge::JavaString makeString(const char *bytes, size_t count) override;
  // Only the first exception of a call counts; it is thrown by throwPending.
  void signalError(const char *className, const char *message) override;

  // Throws the pending exception into the JVM, once the worker is done.
  // An exception that JNI itself raised during the call (out of memory, say)
  // is already on its way and wins.
  void throwPending();

 private:
  // The string's bytes in UTF-8 as a local byte[] reference; null for a
  // null string or when a JNI failure is pending.
  jbyteArray utf8Bytes(javabridge::JavaString string);
  // After a JNI failure only a few JNI calls are allowed; the others wait.
  bool jniFailed() { return env_->ExceptionCheck() == JNI_TRUE; }

  JNIEnv *env_;
  jobject self_;
  bool pending_ = false;
  std::string pendingClass_;
  std::string pendingMessage_;
};

}  // namespace kelpo::jni
