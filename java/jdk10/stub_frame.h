// The operand-stack side of a JDK 1.0 stub. The run-time hands a stub its
// method's slots: slot 0 the object, slots 1..n the arguments, one 32-bit
// slot each. A reference (the object, a String) is a stand-in reference
// number (javai.h), 0 for null. The result goes to slot 0 and the stub
// returns the slot after it: an int as is, a boolean as 1 or 0, a float's
// bits, a String's reference number; the double takes slots 0 and 1 (its
// bytes in memory order, low word first) and the stub returns slot 2. A void
// method returns the slots unchanged.
#ifndef KELPO_JAVA_JDK10_STUB_FRAME_H
#define KELPO_JAVA_JDK10_STUB_FRAME_H

#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#include "javai.h"

namespace kelpo {
namespace jdk10 {

// An argument read from its slot.
template <typename T>
T readSlot(int32_t slot);
template <>
inline int32_t readSlot<int32_t>(int32_t slot) {
  return slot;
}
// A number that is no live string is Java's null.
template <>
inline JavaiHandle *readSlot<JavaiHandle *>(int32_t slot) {
  return javaiHandle(slot, kJavaiString);
}

inline int32_t *storeResult(int32_t *slots, int32_t value) {
  slots[0] = value;
  return slots + 1;
}
inline int32_t *storeResult(int32_t *slots, float value) {
  static_assert(sizeof(float) == sizeof(int32_t), "a float fills one slot");
  memcpy(slots, &value, sizeof value);
  return slots + 1;
}
inline int32_t *storeResult(int32_t *slots, double value) {
  static_assert(sizeof(double) == 2 * sizeof(int32_t), "a double fills two slots");
  memcpy(slots, &value, sizeof value);
  return slots + 2;
}
inline int32_t *storeResult(int32_t *slots, JavaiHandle *string) {
  slots[0] = javaiRef(string);
  return slots + 1;
}

template <typename R, typename... A, size_t... I>
int32_t *callFromSlots(int32_t *slots, R (*worker)(JavaiHandle *, A...),
                       std::index_sequence<I...>) {
  JavaiHandle *self = javaiHandle(slots[0], kJavaiObject);
  if constexpr (std::is_void_v<R>) {
    worker(self, readSlot<A>(slots[1 + I])...);
    return slots;
  } else {
    return storeResult(slots, worker(self, readSlot<A>(slots[1 + I])...));
  }
}

// Unpacks the slots for worker (an exported Kelpo_sql_dll_KELPOJAV_ worker)
// and stores its result.
template <typename R, typename... A>
int32_t *runStub(int32_t *slots, R (*worker)(JavaiHandle *, A...)) {
  if (slots == nullptr) return nullptr;
  return callFromSlots(slots, worker, std::index_sequence_for<A...>{});
}

// The same for a boolean method, whose worker answers any non-zero for true.
template <typename... A>
int32_t *runBooleanStub(int32_t *slots, int32_t (*worker)(JavaiHandle *, A...)) {
  if (slots == nullptr) return nullptr;
  int32_t *next = callFromSlots(slots, worker, std::index_sequence_for<A...>{});
  slots[0] = slots[0] != 0 ? 1 : 0;
  return next;
}

}  // namespace jdk10
}  // namespace kelpo

#endif  // KELPO_JAVA_JDK10_STUB_FRAME_H
