// What the workers share: the exception classes, reading handles from the
// object's fields, and the two ways a Java string reaches ODBC. Every worker
// first takes its call's CallLock; the handle lookups answer only under it.
#ifndef KELPO_JAVA_BRIDGE_WORKER_SUPPORT_H
#define KELPO_JAVA_BRIDGE_WORKER_SUPPORT_H

#include <sql.h>
#include <sqlext.h>

#include <cstddef>
#include <cstdint>

#include "call_lock.h"
#include "handle_table.h"
#include "java_call.h"

namespace kelpo {
namespace javabridge {

constexpr const char *kBridgeException = "Kelpo/sql/dll/KELPOJAVException";
constexpr const char *kNullPointerException = "java/lang/NullPointerException";

// Raises the bridge's exception with message, and notes which handle the
// failed call used, for error().
void fail(JavaCall &call, const char *message);

// The handle of key when it is a live entry of that kind whose family the
// running worker holds; else null, which the driver manager refuses.
SQLHANDLE handleOf(int32_t key, HandleKind kind);
// The handle whose key the object holds in field (henv, hdbc or hstmt).
SQLHENV envHandle(JavaCall &call);
SQLHDBC dbcHandle(JavaCall &call);
SQLHSTMT stmtHandle(JavaCall &call);

// After a free method's call on handle (the entry of key, read from field):
// a freed handle's key is forgotten and the field cleared. A refused free
// keeps both, so the program can put things right (disconnect, say) and free
// again; a key that named no handle is cleared, since it names nothing.
void settleFree(JavaCall &call, Field field, HandleKind kind, int32_t key, SQLHANDLE handle,
                SQLRETURN rc);

// A Java string copied into a fixed buffer of Size bytes, cut to Size - 1
// and zero-terminated; a null reference gives "".
template <size_t Size>
class FixedText {
 public:
  FixedText(JavaCall &call, JavaString string) {
    text_[0] = '\0';
    call.copyString(string, text_, Size);
    text_[Size - 1] = '\0';
  }
  SQLCHAR *get() { return reinterpret_cast<SQLCHAR *>(text_); }
  char *chars() { return text_; }

 private:
  char text_[Size];
};

// A Java string copied whole, released when the worker's ODBC call is done,
// however it ended. A null reference is the empty text; a copy that cannot be
// made is a null pointer, which ODBC refuses with an error.
class WholeText {
 public:
  WholeText(JavaCall &call, JavaString string);
  ~WholeText();
  WholeText(const WholeText &) = delete;
  WholeText &operator=(const WholeText &) = delete;
  SQLCHAR *get() { return reinterpret_cast<SQLCHAR *>(text_); }

 private:
  JavaCall &call_;
  char *text_;
  bool owned_;
};

// A Java string of the length ODBC reported; a length that is negative or
// beyond the buffer of capacity bytes counts the text up to its zero byte.
JavaString reportedString(JavaCall &call, const char *buffer, size_t capacity, int64_t length);
// A Java string of the zero-terminated text in a buffer of capacity bytes.
JavaString terminatedString(JavaCall &call, const char *buffer, size_t capacity);

// Copies the statement's parameter row counter into the paramRow field once
// paramOptions has handed it to the driver manager.
void publishParamRow(JavaCall &call);

}  // namespace javabridge
}  // namespace kelpo

#endif  // KELPO_JAVA_BRIDGE_WORKER_SUPPORT_H
