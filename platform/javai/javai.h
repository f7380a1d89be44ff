// Our stand-in for the JDK 1.0 Java run-time, as far as native methods see
// it: object and string handles, the four native-interface operations and
// the pending exception of each thread. Enough for the JDK 1.0 stubs of
// libkelpojav.so to be called and tested from C++.
//
// References. A Java reference travels in a 32-bit operand-stack slot or
// instance field, and a handle is a 64-bit pointer, so slots and fields hold
// reference numbers: small positive integers the stand-in hands out, 0 for
// null. javaiHandle() turns a number into its handle, javaiRef() back.
//
// Handles. A handle's first word points to its data:
//   object: the instance fields, 32-bit slots in declaration order (a String
//           field holds a string's reference number);
//   string: a JavaiStringBody, the characters as bytes with their count.
// The stand-in collects no garbage: everything lives until javaiReset().
#ifndef KELPO_PLATFORM_JAVAI_JAVAI_H
#define KELPO_PLATFORM_JAVAI_JAVAI_H

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The library is built with hidden visibility; these are its interface.
#define KELPO_JAVAI_EXPORT __attribute__((visibility("default")))

extern "C" {

enum JavaiKind { kJavaiObject = 1, kJavaiString = 2 };

typedef struct JavaiHandle {
  void *data;  // int32_t fields[fieldCount], or a JavaiStringBody
  int32_t ref;
  int32_t kind;  // JavaiKind
  int32_t fieldCount;
} JavaiHandle;

typedef struct JavaiStringBody {
  int32_t count;
  const char *bytes;  // count bytes, then a zero byte
} JavaiStringBody;

// The handle of a reference number; null for 0, an unknown number, or one
// of another kind than asked (0 asks for any kind).
KELPO_JAVAI_EXPORT JavaiHandle *javaiHandle(int32_t ref, int32_t kind);
// The reference number of a handle; 0 for null.
KELPO_JAVAI_EXPORT int32_t javaiRef(const JavaiHandle *handle);

// The four operations of the native interface. A string argument that is
// null or no string counts as the empty string.

// Copies the string's bytes into buffer, cut to size - 1, zero-terminated.
// Returns buffer.
KELPO_JAVAI_EXPORT char *javaString2CString(JavaiHandle *string, char *buffer, int size);
// A zero-terminated copy of the whole string from malloc, to be released
// with free(); null when string is null or memory runs out.
KELPO_JAVAI_EXPORT char *allocCString(JavaiHandle *string);
// A new string of count bytes; null when count is negative or memory runs
// out.
KELPO_JAVAI_EXPORT JavaiHandle *makeJavaString(const char *bytes, int count);
// Marks an exception of className (slash form) with message as pending for
// the calling thread (thread 0: the current one), replacing one pending.
KELPO_JAVAI_EXPORT void SignalError(void *thread, const char *className, const char *message);

}  // extern "C"

// What a test (playing the Java side) needs beside the native interface.
namespace kelpo {
namespace javai {

// A new object with fieldCount zeroed 32-bit fields; its reference number.
KELPO_JAVAI_EXPORT int32_t newObject(int32_t fieldCount);
// The instance fields of an object; null when ref is no object.
KELPO_JAVAI_EXPORT int32_t *fields(int32_t ref);
// A new string; its reference number, 0 on failure.
KELPO_JAVAI_EXPORT int32_t newString(std::string_view bytes);
// The bytes of a string; nothing for 0 or a reference that is no string.
KELPO_JAVAI_EXPORT std::optional<std::string> stringValue(int32_t ref);

struct PendingException {
  std::string className;
  std::string message;
};
// The calling thread's pending exception, cleared as it is taken.
KELPO_JAVAI_EXPORT std::optional<PendingException> takeException();

// Drops every object and string; their numbers are never handed out again.
KELPO_JAVAI_EXPORT void javaiReset();
// How many objects and strings live.
KELPO_JAVAI_EXPORT size_t liveHandles();

}  // namespace javai
}  // namespace kelpo

#endif  // KELPO_PLATFORM_JAVAI_JAVAI_H
