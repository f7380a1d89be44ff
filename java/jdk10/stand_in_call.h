// One native call under the JDK 1.0 stand-in: the object's fields are the
// 32-bit slots its handle points to, strings go through the run-time's four
// operations, and a String field holds a string's reference number.
#ifndef KELPO_JAVA_JDK10_STAND_IN_CALL_H
#define KELPO_JAVA_JDK10_STAND_IN_CALL_H

#include "java_call.h"
#include "javai.h"

namespace kelpo {
namespace jdk10 {

class StandInCall final : public javabridge::JavaCall {
 public:
  explicit StandInCall(JavaiHandle *self);

  // False, with a NullPointerException pending, when self is no object
  // with the twelve fields; the worker must not run then.
  bool usable() const { return fields_ != nullptr; }

  int32_t intField(javabridge::Field field) override;
  void setIntField(javabridge::Field field, int32_t value) override;
  void setStringField(javabridge::Field field, const char *bytes, size_t count) override;
  void copyString(javabridge::JavaString string, char *buffer, size_t size) override;
  char *allocCString(javabridge::JavaString string) override;
  void freeCString(char *copy) override;
  javabridge::JavaString makeString(const char *bytes, size_t count) override;
  void signalError(const char *className, const char *message) override;

 private:
  int32_t *fields_ = nullptr;
};

}  // namespace jdk10
}  // namespace kelpo

#endif  // KELPO_JAVA_JDK10_STAND_IN_CALL_H
