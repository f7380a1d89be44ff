#include "stand_in_call.h"

#include <climits>
#include <cstdlib>

namespace kelpo {
namespace jdk10 {

namespace {

JavaiHandle *asString(javabridge::JavaString string) { return static_cast<JavaiHandle *>(string); }

// Any size above INT_MAX becomes INT_MAX, so the run-time never gets a wrapped, negative buffer
// length.
int clampToInt(size_t size) { return size > INT_MAX ? INT_MAX : static_cast<int>(size); }

}  // namespace

StandInCall::StandInCall(JavaiHandle *self) {
  if (self == nullptr || self->kind != kJavaiObject || self->data == nullptr ||
      self->fieldCount < javabridge::kFieldCount) {
    SignalError(nullptr, "java/lang/NullPointerException",
                "KELPOJAV: native method called without its object");
    return;
  }
  fields_ = static_cast<int32_t *>(self->data);
}

// Only valid when usable(): the constructor has checked that the object has at least kFieldCount
// slots, and nothing here checks again.
int32_t StandInCall::intField(javabridge::Field field) { return fields_[static_cast<int>(field)]; }

void StandInCall::setIntField(javabridge::Field field, int32_t value) {
  fields_[static_cast<int>(field)] = value;
}

void StandInCall::setStringField(javabridge::Field field, const char *bytes, size_t count) {
  // An oversize count becomes 0, so the field gets a zero-length string instead of a length that
  // would not fit in int.
  if (count > INT_MAX) count = 0;
  fields_[static_cast<int>(field)] = javaiRef(makeJavaString(bytes, static_cast<int>(count)));
}

void StandInCall::copyString(javabridge::JavaString string, char *buffer, size_t size) {
  javaString2CString(asString(string), buffer, clampToInt(size));
}

char *StandInCall::allocCString(javabridge::JavaString string) {
  return ::allocCString(asString(string));
}

// allocCString's copies come from malloc.
void StandInCall::freeCString(char *copy) { free(copy); }

javabridge::JavaString StandInCall::makeString(const char *bytes, size_t count) {
  if (count > INT_MAX) return nullptr;
  return makeJavaString(bytes, static_cast<int>(count));
}

void StandInCall::signalError(const char *className, const char *message) {
  SignalError(nullptr, className, message);
}

}  // namespace jdk10
}  // namespace kelpo
