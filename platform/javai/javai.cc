/*
 * Keeps every object and string created for native code in one process-wide, mutex-guarded table
 * keyed by reference number, and builds the C native-interface calls and the C++ test helpers on
 * top of it. Creation builds an Entry whose handle points into the entry's own storage, then
 * registers it to get its number; lookups go from number to handle through the table. The calling
 * thread's pending exception lives in a thread-local optional that SignalError sets and
 * takeException empties. Nothing is freed until javaiReset clears the whole table.
 */
#include "javai.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <unordered_map>
#include <vector>

namespace kelpo {
namespace javai {
namespace {

// One object or string with the storage its handle points into.
struct Entry {
  // Each Entry is held by unique_ptr, so its handle, field vector and body keep their addresses
  // while the map grows; handles given to callers stay valid until clear().
  JavaiHandle handle{};
  std::vector<int32_t> fields;
  std::string bytes;
  // For strings, body.bytes points at the characters of bytes, so count bytes are followed by a
  // zero byte.
  JavaiStringBody body{};
};

class Heap {
 public:
  static Heap &instance() {
    static Heap *heap = new Heap;  // stubs may run while the process ends
    return *heap;
  }

  JavaiHandle *add(std::unique_ptr<Entry> entry) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Once the counter reaches INT32_MAX no more entries are accepted; the null result becomes
    // reference 0 through javaiRef.
    if (nextRef_ == std::numeric_limits<int32_t>::max()) return nullptr;
    // Pre-increment makes the first number 1, keeping 0 for null.
    int32_t ref = ++nextRef_;
    entry->handle.ref = ref;
    JavaiHandle *handle = &entry->handle;
    entries_.emplace(ref, std::move(entry));
    return handle;
  }

  JavaiHandle *find(int32_t ref, int32_t kind) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = entries_.find(ref);
    if (found == entries_.end()) return nullptr;
    JavaiHandle *handle = &found->second->handle;
    // Kind 0 matches any entry; a kind mismatch looks the same as an unknown number.
    return kind == 0 || handle->kind == kind ? handle : nullptr;
  }

  void clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    entries_.clear();
  }

  size_t size() {
    std::lock_guard<std::mutex> lock(mutex_);
    return entries_.size();
  }

 private:
  std::mutex mutex_;
  std::unordered_map<int32_t, std::unique_ptr<Entry>> entries_;
  int32_t nextRef_ = 0;  // numbers are never reused, so a stale one stays unknown
};

thread_local std::optional<PendingException> pending;

// The body of a string handle; the empty string for null or an object.
JavaiStringBody bodyOf(const JavaiHandle *string) {
  if (string == nullptr || string->kind != kJavaiString || string->data == nullptr) {
    return JavaiStringBody{0, ""};
  }
  // Returns a copy of the body whose bytes pointer still points into the entry.
  return *static_cast<const JavaiStringBody *>(string->data);
}

}  // namespace

int32_t newObject(int32_t fieldCount) {
  if (fieldCount < 0) return 0;
  try {
    auto entry = std::make_unique<Entry>();
    // All fields start at 0, which is also null for a field holding a reference.
    entry->fields.assign(static_cast<size_t>(fieldCount), 0);
    entry->handle.data = entry->fields.data();
    entry->handle.kind = kJavaiObject;
    entry->handle.fieldCount = fieldCount;
    return javaiRef(Heap::instance().add(std::move(entry)));
  } catch (const std::bad_alloc &) {
    return 0;
  }
}

int32_t *fields(int32_t ref) {
  JavaiHandle *object = javaiHandle(ref, kJavaiObject);
  return object == nullptr ? nullptr : static_cast<int32_t *>(object->data);
}

int32_t newString(std::string_view bytes) {
  // makeJavaString takes an int count, so a longer input is refused with 0.
  if (bytes.size() > static_cast<size_t>(std::numeric_limits<int>::max())) return 0;
  return javaiRef(makeJavaString(bytes.data(), static_cast<int>(bytes.size())));
}

std::optional<std::string> stringValue(int32_t ref) {
  JavaiHandle *string = javaiHandle(ref, kJavaiString);
  if (string == nullptr) return std::nullopt;
  JavaiStringBody body = bodyOf(string);
  // Built from pointer and count, so zero bytes inside the string are kept.
  return std::string(body.bytes, static_cast<size_t>(body.count));
}

std::optional<PendingException> takeException() {
  // A moved-from optional stays engaged, so it is reset explicitly to clear the pending exception.
  std::optional<PendingException> taken = std::move(pending);
  pending.reset();
  return taken;
}

void javaiReset() { Heap::instance().clear(); }

size_t liveHandles() { return Heap::instance().size(); }

}  // namespace javai
}  // namespace kelpo

extern "C" {

JavaiHandle *javaiHandle(int32_t ref, int32_t kind) {
  if (ref == 0) return nullptr;
  return kelpo::javai::Heap::instance().find(ref, kind);
}

int32_t javaiRef(const JavaiHandle *handle) { return handle == nullptr ? 0 : handle->ref; }

char *javaString2CString(JavaiHandle *string, char *buffer, int size) {
  if (buffer == nullptr || size <= 0) return buffer;
  JavaiStringBody body = kelpo::javai::bodyOf(string);
  size_t count = static_cast<size_t>(body.count);
  // Example: size 4 with "hello" copies "hel" and the terminator; a size of 0 or less returned the
  // buffer untouched above.
  if (count > static_cast<size_t>(size) - 1) count = static_cast<size_t>(size) - 1;
  memcpy(buffer, body.bytes, count);
  buffer[count] = '\0';
  return buffer;
}

char *allocCString(JavaiHandle *string) {
  // Only a null handle gives null; a handle of another kind is copied as the empty string through
  // bodyOf.
  if (string == nullptr) return nullptr;
  JavaiStringBody body = kelpo::javai::bodyOf(string);
  auto *copy = static_cast<char *>(malloc(static_cast<size_t>(body.count) + 1));
  if (copy == nullptr) return nullptr;
  memcpy(copy, body.bytes, static_cast<size_t>(body.count));
  copy[body.count] = '\0';
  return copy;
}

JavaiHandle *makeJavaString(const char *bytes, int count) {
  if (count < 0 || (bytes == nullptr && count > 0)) return nullptr;
  try {
    auto entry = std::make_unique<kelpo::javai::Entry>();
    // A null bytes pointer is accepted only with count 0, and gives the empty string.
    entry->bytes.assign(bytes == nullptr ? "" : bytes, static_cast<size_t>(count));
    entry->body = JavaiStringBody{count, entry->bytes.c_str()};
    entry->handle.data = &entry->body;
    entry->handle.kind = kJavaiString;
    return kelpo::javai::Heap::instance().add(std::move(entry));
  } catch (const std::bad_alloc &) {
    return nullptr;
  }
}

void SignalError(void *thread, const char *className, const char *message) {
  (void)thread;  // 0 is the only thread a native method names: its own
  // A null class name or message is stored as an empty string; any exception already pending on
  // this thread is replaced.
  kelpo::javai::pending = kelpo::javai::PendingException{className == nullptr ? "" : className,
                                                         message == nullptr ? "" : message};
}

}  // extern "C"
