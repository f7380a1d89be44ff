#include "worker_support.h"

#include <cstring>

namespace kelpo {
namespace javabridge {

namespace {

char kEmptyText[] = "";

}  // namespace

void fail(JavaCall &call, const char *message) {
  if (CallLock *lock = CallLock::current()) lock->noteFailure();
  call.signalError(kBridgeException, message);
}

SQLHANDLE handleOf(int32_t key, HandleKind kind) {
  CallLock *lock = CallLock::current();
  if (lock == nullptr) return nullptr;
  lock->noteLookup(kind);
  std::shared_ptr<HandleFamily> family;
  SQLHANDLE handle = HandleTable::instance().find(key, kind, &family);
  return handle != nullptr && lock->holds(family.get()) ? handle : nullptr;
}

SQLHENV envHandle(JavaCall &call) { return handleOf(call.intField(Field::henv), HandleKind::env); }
SQLHDBC dbcHandle(JavaCall &call) { return handleOf(call.intField(Field::hdbc), HandleKind::dbc); }
SQLHSTMT stmtHandle(JavaCall &call) {
  return handleOf(call.intField(Field::hstmt), HandleKind::stmt);
}

void settleFree(JavaCall &call, Field field, HandleKind kind, int32_t key, SQLHANDLE handle,
                SQLRETURN rc) {
  // SQL_SUCCESS_WITH_INFO freed the handle too, though the method raises.
  if (handle != nullptr && !SQL_SUCCEEDED(rc)) return;
  if (handle != nullptr) HandleTable::instance().remove(key, kind);
  call.setIntField(field, 0);
}

WholeText::WholeText(JavaCall &call, JavaString string)
    : call_(call), text_(kEmptyText), owned_(false) {
  if (string == nullptr) return;
  text_ = call.allocCString(string);
  owned_ = text_ != nullptr;
}

WholeText::~WholeText() {
  if (owned_) call_.freeCString(text_);
}

JavaString reportedString(JavaCall &call, const char *buffer, size_t capacity, int64_t length) {
  size_t limit = capacity == 0 ? 0 : capacity - 1;
  // A length beyond the buffer (or none) is no count of what it holds: the
  // text then ends at its zero byte.
  bool fits = length >= 0 && static_cast<uint64_t>(length) <= limit;
  size_t count = fits ? static_cast<size_t>(length) : strnlen(buffer, limit);
  return call.makeString(buffer, count);
}

JavaString terminatedString(JavaCall &call, const char *buffer, size_t capacity) {
  return reportedString(call, buffer, capacity, -1);
}

void publishParamRow(JavaCall &call) {
  SQLULEN row = 0;
  int32_t key = call.intField(Field::hstmt);
  // Only a counter of this call's family: the manager writes another's
  // while that family's calls run.
  if (handleOf(key, HandleKind::stmt) != nullptr && HandleTable::instance().paramRow(key, &row)) {
    call.setIntField(Field::paramRow, static_cast<int32_t>(row));
  }
}

}  // namespace javabridge
}  // namespace kelpo
