/*
 * Reads and writes the 4-byte little-endian length header. decodeLength assembles the bytes
 * unsigned, then reads them as signed, so bytes ff ff ff ff give -1.
 */
#include "packet.h"

namespace msqlsrv {

int32_t decodeLength(const unsigned char header[kHeaderSize]) {
  uint32_t n = uint32_t(header[0]) | uint32_t(header[1]) << 8 | uint32_t(header[2]) << 16 |
               uint32_t(header[3]) << 24;
  return static_cast<int32_t>(n);
}

void storeLength(std::string &out, std::size_t at, uint32_t length) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>((length >> (8 * i)) & 0xff);
}

}  // namespace msqlsrv
