// A bounded text writer over a caller's buffer: it never writes past the
// capacity, keeps the text NUL-terminated, and remembers that something did
// not fit.
#pragma once

#include <cstddef>
#include <string_view>

namespace kelpo::driver {

class QueryWriter {
 public:
  // `capacity` counts the terminating NUL; it must be at least 1.
  QueryWriter(char *buffer, size_t capacity) : buffer_(buffer), capacity_(capacity) {
    buffer_[0] = '\0';
  }

  void put(char c) {
    if (length_ + 1 >= capacity_) {
      overflow_ = true;
      return;
    }
    buffer_[length_++] = c;
    buffer_[length_] = '\0';
  }

  void put(std::string_view text) {
    for (char c : text) put(c);
  }

  size_t length() const { return length_; }
  bool overflow() const { return overflow_; }
  std::string_view text() const { return {buffer_, length_}; }

 private:
  char *buffer_;
  size_t capacity_;
  size_t length_ = 0;
  bool overflow_ = false;
};

}  // namespace kelpo::driver
