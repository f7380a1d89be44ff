// Packet framing: a 4-byte little-endian length, then that many payload bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace msqlsrv {

// Largest payload either side accepts.
constexpr std::size_t kMaxPayload = 32768;
constexpr std::size_t kHeaderSize = 4;

// The length from a header, read as a signed 32-bit number like the clients do.
int32_t decodeLength(const unsigned char header[kHeaderSize]);

// Writes the header for `length` at `out[at..at+4)`.
void storeLength(std::string &out, std::size_t at, uint32_t length);

}  // namespace msqlsrv
