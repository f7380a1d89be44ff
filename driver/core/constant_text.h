// Texts built at compile time, for messages that quote a constant: handles
// keep their message as a const char * to a text that lives for the whole
// program, so such a message cannot be formatted when it is recorded.
#pragma once

#include <cstddef>

namespace kelpo::driver {

// A NUL-terminated text of Size - 1 characters in static storage when the
// object is.
template <std::size_t Size>
struct ConstantText {
  char chars[Size] = {};
  constexpr const char *c_str() const { return chars; }
};

constexpr std::size_t decimalDigits(unsigned long long value) {
  std::size_t digits = 1;
  for (; value >= 10; value /= 10) ++digits;
  return digits;
}

// prefix, Value in decimal, suffix: textWithNumber<42>("[f] over ", " bytes").
template <unsigned long long Value, std::size_t PrefixSize, std::size_t SuffixSize>
constexpr ConstantText<PrefixSize - 1 + decimalDigits(Value) + SuffixSize> textWithNumber(
    const char (&prefix)[PrefixSize], const char (&suffix)[SuffixSize]) {
  ConstantText<PrefixSize - 1 + decimalDigits(Value) + SuffixSize> text;
  std::size_t at = 0;
  for (std::size_t i = 0; i + 1 < PrefixSize; ++i) text.chars[at++] = prefix[i];
  unsigned long long rest = Value;
  for (std::size_t i = decimalDigits(Value); i > 0; --i, rest /= 10)
    text.chars[at + i - 1] = static_cast<char>('0' + rest % 10);
  at += decimalDigits(Value);
  for (std::size_t i = 0; i < SuffixSize; ++i) text.chars[at++] = suffix[i];
  return text;
}

// The texts one after the other: joinedText("[f] ", kName, " is bad").
template <std::size_t... Sizes>
constexpr ConstantText<(Sizes + ...) - sizeof...(Sizes) + 1> joinedText(
    const char (&...parts)[Sizes]) {
  ConstantText<(Sizes + ...) - sizeof...(Sizes) + 1> text;
  std::size_t at = 0;
  auto append = [&](const char *part, std::size_t size) {
    for (std::size_t i = 0; i + 1 < size; ++i) text.chars[at++] = part[i];
  };
  (append(parts, Sizes), ...);
  return text;
}

}  // namespace kelpo::driver
