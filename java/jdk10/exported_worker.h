// An exported JDK 1.0 worker: the object handle and the arguments as the
// stub unpacked them, wrapped in a StandInCall for the bridge's worker.
#ifndef KELPO_JAVA_JDK10_EXPORTED_WORKER_H
#define KELPO_JAVA_JDK10_EXPORTED_WORKER_H

#include <cstdint>
#include <type_traits>

#include "java_call.h"
#include "javai.h"
#include "stand_in_call.h"
#include "workers.h"

// The library's exports: C names, visible; everything else is hidden.
#define KELPOJAV_EXPORT extern "C" __attribute__((visibility("default")))

namespace kelpo {
namespace jdk10 {

// What an exported worker returns for a bridge worker's result: a String as
// its handle, a boolean as an int (any non-zero is true), others as they are.
template <typename R>
struct Exported {
  using Type = R;
  static Type from(R value) { return value; }
};
template <>
struct Exported<void> {
  using Type = void;
};
template <>
struct Exported<javabridge::JavaString> {
  using Type = JavaiHandle *;
  static Type from(javabridge::JavaString value) { return static_cast<JavaiHandle *>(value); }
};
template <>
struct Exported<bool> {
  using Type = int32_t;
  static Type from(bool value) { return value ? 1 : 0; }
};

// Runs worker on self; without a usable object the worker does not run and
// the result is 0, null or 0.0 (an exception is pending).
template <typename R, typename... P, typename... A>
typename Exported<R>::Type runWorker(JavaiHandle *self, R (*worker)(javabridge::JavaCall &, P...),
                                     A... args) {
  StandInCall call(self);
  if constexpr (std::is_void_v<R>) {
    if (call.usable()) worker(call, args...);
  } else {
    if (!call.usable()) return typename Exported<R>::Type();
    return Exported<R>::from(worker(call, args...));
  }
}

}  // namespace jdk10
}  // namespace kelpo

#endif  // KELPO_JAVA_JDK10_EXPORTED_WORKER_H
