// Copies a row value's bytes. Both sides of the wire copy every value of
// every row, mostly a few bytes to a few dozen: fixed-size moves of the
// first and last bytes (overlapping in the middle) cover any length in
// their range, where a call to memcpy costs more than the copy.
#pragma once

#include <cstddef>
#include <cstring>

namespace msql::wire {

inline void copyValueBytes(char *to, const char *from, std::size_t n) {
  if (n >= 16 && n <= 32) {
    std::memcpy(to, from, 16);
    std::memcpy(to + n - 16, from + n - 16, 16);
  } else if (n >= 8 && n < 16) {
    std::memcpy(to, from, 8);
    std::memcpy(to + n - 8, from + n - 8, 8);
  } else if (n >= 4 && n < 8) {
    std::memcpy(to, from, 4);
    std::memcpy(to + n - 4, from + n - 4, 4);
  } else if (n > 32) {
    std::memcpy(to, from, n);
  } else {
    for (std::size_t i = 0; i < n; ++i) to[i] = from[i];
  }
}

}  // namespace msql::wire
