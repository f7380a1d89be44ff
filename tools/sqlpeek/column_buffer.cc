/*
 * Sizes, allocates and reads the buffers bound to result columns. columnBufferSize picks the byte
 * count, allocate gets zeroed memory without throwing, and text reads it back bounded by size.
 */
#include "column_buffer.h"

#include <cstring>
#include <new>

namespace kelpo::sqlpeek {

std::size_t columnBufferSize(SQLULEN precision, bool described) {
  if (!described || precision == 0) return kUnknownSizeBuffer;
  if (precision >= kMaxColumnBuffer) return kMaxColumnBuffer;
  std::size_t bytes = static_cast<std::size_t>(precision) + 1;
  // Precision 300 gives 301 bytes. Precision 10 gives 11, which is raised to 64.
  return bytes < kMinColumnBuffer ? kMinColumnBuffer : bytes;
}

bool ColumnBuffer::allocate(std::size_t bytes) {
  data.reset(new (std::nothrow) char[bytes]());
  size = data ? bytes : 0;
  return data != nullptr;
}

void ColumnBuffer::release() {
  data.reset();
  size = 0;
}

std::string_view ColumnBuffer::text() const {
  if (!data) return {};
  const void *nul = std::memchr(data.get(), '\0', size);
  std::size_t length = nul ? static_cast<const char *>(nul) - data.get() : size;
  return {data.get(), length};
}

}  // namespace kelpo::sqlpeek
