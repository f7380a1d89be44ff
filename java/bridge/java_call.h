// What a worker needs from the Java side of one native call: the object's
// twelve instance fields and the run-time's string operations. The JDK 1.0
// stand-in (java/jdk10) and the JNI front end (java/jni) each adapt their
// run-time to this one interface, so the workers exist once.
#ifndef KELPO_JAVA_BRIDGE_JAVA_CALL_H
#define KELPO_JAVA_BRIDGE_JAVA_CALL_H

#include <cstddef>
#include <cstdint>

namespace kelpo {
namespace javabridge {

// An opaque Java string reference: a jstring under JNI, a stand-in string
// handle under the JDK 1.0 stand-in. A null pointer is Java's null.
using JavaString = void *;

// The instance fields of Kelpo.sql.dll.KELPOJAV, in declaration order.
// attrText and colName are Strings; the others are 32-bit ints. The three
// handle fields hold handle-table keys (0: no handle), never handles.
enum class Field : int {
  henv,
  hdbc,
  hstmt,
  attrText,
  attrValue,
  colName,
  sqlType,
  precision,
  scale,
  nullable,
  wasNull,
  paramRow
};
constexpr int kFieldCount = 12;

// One native method call: the object it runs on and the thread's run-time.
// An implementation lives for the length of the call, on its stack.
class JavaCall {
 public:
  virtual ~JavaCall() = default;

  // The int fields (henv, hdbc, hstmt, attrValue, sqlType ... paramRow).
  virtual int32_t intField(Field field) = 0;
  virtual void setIntField(Field field, int32_t value) = 0;
  // The String fields (attrText, colName): a new Java string of count bytes.
  virtual void setStringField(Field field, const char *bytes, size_t count) = 0;

  // The string's characters as bytes in buffer, cut to size - 1 and
  // zero-terminated; a null reference gives "". size is at least 1.
  virtual void copyString(JavaString string, char *buffer, size_t size) = 0;
  // A newly allocated zero-terminated copy of the whole string, released with
  // freeCString; nullptr when it cannot be made.
  virtual char *allocCString(JavaString string) = 0;
  virtual void freeCString(char *copy) = 0;
  // A new Java string of count bytes; null when it cannot be made.
  virtual JavaString makeString(const char *bytes, size_t count) = 0;

  // Marks an exception as pending for the calling thread; it is thrown when
  // the native method returns. className in slash form, such as
  // "Kelpo/sql/dll/KELPOJAVException" or "java/lang/NullPointerException".
  virtual void signalError(const char *className, const char *message) = 0;
};

}  // namespace javabridge
}  // namespace kelpo

#endif  // KELPO_JAVA_BRIDGE_JAVA_CALL_H
