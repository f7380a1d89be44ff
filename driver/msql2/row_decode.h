// Decoding a row packet, without any socket. The values follow each other
// with no separator: the length in decimal, a colon, then exactly that many
// bytes; the length -2 with its colon and no bytes stands for NULL.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace msql {

enum class RowError { None, MissingColon, BadLength, PastEnd, TooFewValues };

// One value of a row: a view into the payload, or NULL.
struct RowValue {
  const char *data;
  size_t size;
  bool null;
};

// Splits `payload` into `width` values written to `values` (room for
// `width`); `textBytes` receives the bytes their NUL-terminated copies need.
// Bytes after the last value are ignored. Never reads outside the payload.
RowError splitRow(std::string_view payload, int width, RowValue *values, size_t *textBytes);

// splitRow into a vector of views (nullopt for NULL).
RowError decodeRow(std::string_view payload, int width,
                   std::vector<std::optional<std::string_view>> *values);

// The error text for a row that could not be decoded.
const char *rowErrorText(RowError error);

}  // namespace msql
