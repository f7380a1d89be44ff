/*
 * Implements the JNI side of the JavaCall interface: int and String fields of the KELPOJAV object,
 * conversion between Java strings and UTF-8 byte buffers, and deferred exception signalling.
 * Strings always cross as byte arrays, built or read with the cached String constructor, getBytes
 * and the UTF-8 charset from jniClasses. Most methods first check for a pending JNI exception and
 * do nothing then, so after an early failure the rest of a worker's calls become no-ops.
 * signalError only records the first error; throwPending, run after the worker, turns it into a
 * Java exception unless JNI already raised one.
 */
#include "jni_call.h"

#include <cstdlib>
#include <cstring>
#include <limits>

#include "jni_classes.h"

namespace kelpo::jni {
namespace {

// The enum value is the array index, so the enum and kFieldDeclarations must stay in the same
// order.
jfieldID fieldId(javabridge::Field field) { return jniClasses().fields[static_cast<int>(field)]; }

}  // namespace

int32_t JniCall::intField(javabridge::Field field) {
  // With an exception pending the field is not read and 0 is returned.
  if (jniFailed()) return 0;
  return env_->GetIntField(self_, fieldId(field));
}

void JniCall::setIntField(javabridge::Field field, int32_t value) {
  if (jniFailed()) return;
  env_->SetIntField(self_, fieldId(field), value);
}

void JniCall::setStringField(javabridge::Field field, const char *bytes, size_t count) {
  // makeString returns null when an exception is pending or the String could not be built, and the
  // field is then left unchanged.
  auto string = static_cast<jstring>(makeString(bytes, count));
  if (string == nullptr) return;
  env_->SetObjectField(self_, fieldId(field), string);
  // Dropping the local reference keeps a worker that sets many fields from filling this native
  // frame's local reference table.
  env_->DeleteLocalRef(string);
}

jbyteArray JniCall::utf8Bytes(javabridge::JavaString string) {
  if (string == nullptr || jniFailed()) return nullptr;
  const JniClasses &classes = jniClasses();
  auto bytes = static_cast<jbyteArray>(
      env_->CallObjectMethod(static_cast<jstring>(string), classes.stringGetBytes, classes.utf8));
  // getBytes can itself throw, for instance out of memory, and its result is then discarded.
  return jniFailed() ? nullptr : bytes;
}

void JniCall::copyString(javabridge::JavaString string, char *buffer, size_t size) {
  // Cleared first so callers see an empty string on every early return; size must be at least 1.
  buffer[0] = '\0';
  jbyteArray bytes = utf8Bytes(string);
  if (bytes == nullptr) return;
  size_t length = static_cast<size_t>(env_->GetArrayLength(bytes));
  // Leaves room for the terminator: a 10-byte string with size 8 gives count 7 and a NUL at
  // buffer[7]; the cut is by byte, so a multi-byte UTF-8 sequence can be split.
  size_t count = length < size - 1 ? length : size - 1;
  env_->GetByteArrayRegion(bytes, 0, static_cast<jsize>(count), reinterpret_cast<jbyte *>(buffer));
  buffer[count] = '\0';
  env_->DeleteLocalRef(bytes);
}

char *JniCall::allocCString(javabridge::JavaString string) {
  if (jniFailed()) return nullptr;
  // A null reference becomes "", as in copyString: ODBC never sees a null text.
  jbyteArray bytes = utf8Bytes(string);
  // Null bytes with no exception pending means the Java reference was null; only a pending
  // exception aborts.
  if (bytes == nullptr && jniFailed()) return nullptr;
  size_t length = bytes ? static_cast<size_t>(env_->GetArrayLength(bytes)) : 0;
  // The caller owns the result and releases it with freeCString; if malloc fails, null comes back
  // with no Java exception.
  auto copy = static_cast<char *>(std::malloc(length + 1));
  if (copy != nullptr) {
    if (length > 0) {
      env_->GetByteArrayRegion(bytes, 0, static_cast<jsize>(length),
                               reinterpret_cast<jbyte *>(copy));
    }
    copy[length] = '\0';
  }
  if (bytes != nullptr) env_->DeleteLocalRef(bytes);
  return copy;
}

void JniCall::freeCString(char *copy) { std::free(copy); }

javabridge::JavaString JniCall::makeString(const char *bytes, size_t count) {
  // jsize is a signed 32-bit int, so a longer input cannot fit in a byte[].
  if (jniFailed() || count > static_cast<size_t>(std::numeric_limits<jsize>::max())) {
    return nullptr;
  }
  auto size = static_cast<jsize>(count);
  jbyteArray array = env_->NewByteArray(size);
  if (array == nullptr) return nullptr;
  if (size > 0) env_->SetByteArrayRegion(array, 0, size, reinterpret_cast<const jbyte *>(bytes));
  const JniClasses &classes = jniClasses();
  // Bytes that are not UTF-8 decode to U+FFFD; nothing the driver sends can
  // upset the JVM.
  jobject string = env_->NewObject(classes.string, classes.stringFromBytes, array, classes.utf8);
  // The check is read before DeleteLocalRef, one of the few calls allowed while an exception is
  // pending.
  bool failed = jniFailed();
  env_->DeleteLocalRef(array);
  return failed ? nullptr : string;
}

void JniCall::signalError(const char *className, const char *message) {
  // Later errors are dropped, so the message thrown is the call's first failure.
  if (pending_) return;
  pending_ = true;
  pendingClass_ = className;
  pendingMessage_ = message;
}

void JniCall::throwPending() {
  if (!pending_ || jniFailed()) return;
  // Inside a native method FindClass uses KELPOJAV's class loader, so the
  // bridge's exception class is found wherever the application put it.
  jclass cls = env_->FindClass(pendingClass_.c_str());
  if (cls == nullptr) return;  // NoClassDefFoundError is pending instead
  jmethodID init = env_->GetMethodID(cls, "<init>", "(Ljava/lang/String;)V");
  // The message goes through makeString, not ThrowNew, whose text must be
  // modified UTF-8.
  auto message =
      init ? static_cast<jstring>(makeString(pendingMessage_.data(), pendingMessage_.size()))
           : nullptr;
  jobject exception = message ? env_->NewObject(cls, init, message) : nullptr;
  // If the constructor or makeString failed, their exception is left pending instead of the
  // bridge's own.
  if (exception != nullptr && !jniFailed()) {
    env_->Throw(static_cast<jthrowable>(exception));
    env_->DeleteLocalRef(exception);
  }
  if (message != nullptr) env_->DeleteLocalRef(message);
  env_->DeleteLocalRef(cls);
}

}  // namespace kelpo::jni
