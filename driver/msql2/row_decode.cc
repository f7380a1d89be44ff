#include "row_decode.h"

#include "msql.h"
#include "reply.h"

namespace msql {

RowError decodeRow(std::string_view payload, int width,
                   std::vector<std::optional<std::string_view>> *values) {
  values->clear();
  size_t at = 0;
  for (int i = 0; i < width; ++i) {
    if (at >= payload.size()) return RowError::TooFewValues;
    std::string_view rest = payload.substr(at);
    size_t digitsEnd = 0;
    int64_t length = scanNumber(rest, &digitsEnd);
    size_t colon = rest.find(':', digitsEnd);
    if (colon == std::string_view::npos) return RowError::MissingColon;
    size_t start = at + colon + 1;
    if (length == NULL_VALUE_LENGTH) {
      values->push_back(std::nullopt);
      at = start;
      continue;
    }
    if (length < 0) return RowError::BadLength;
    if (static_cast<uint64_t>(length) > payload.size() - start) return RowError::PastEnd;
    values->push_back(payload.substr(start, static_cast<size_t>(length)));
    at = start + static_cast<size_t>(length);
  }
  return RowError::None;
}

const char *rowErrorText(RowError error) {
  switch (error) {
    case RowError::None: return "";
    case RowError::MissingColon: return "Bad row received from server (value without colon)";
    case RowError::BadLength: return "Bad row received from server (negative value length)";
    case RowError::PastEnd: return "Bad row received from server (value runs past the packet)";
    case RowError::TooFewValues: return "Bad row received from server (too few values)";
  }
  return "Bad row received from server";
}

}  // namespace msql
