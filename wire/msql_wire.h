// The mSQL wire vocabulary, written once for every side that speaks it: the
// client libraries, msqlsrv, the benchmarks' replay server and the tests'
// scripted peers. A packet is a four-byte little-endian length and that many
// payload bytes; a request is "<code>:<arguments>\n"; a reply begins with a
// status number and a colon.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace msql::wire {

// ---- Protocol levels (the greeting's first number) ------------------------

constexpr int kLevel2 = 22;  // mSQL 2.x
constexpr int kLevel1 = 6;   // mSQL 1.x

// The TCP port a server of each level listens on unless told otherwise.
constexpr int kDefaultPortLevel2 = 1114;
constexpr int kDefaultPortLevel1 = 4333;
constexpr int defaultPort(int level) {
  return level == kLevel1 ? kDefaultPortLevel1 : kDefaultPortLevel2;
}

// ---- Packets ----------------------------------------------------------------

constexpr std::size_t kHeaderSize = 4;
// Largest payload either side accepts.
constexpr std::size_t kMaxPayload = 32768;

// Writes `length` as the four header bytes at `header`.
inline void encodeLength(uint32_t length, char *header) {
  for (std::size_t i = 0; i < kHeaderSize; ++i)
    header[i] = static_cast<char>((length >> (8 * i)) & 0xff);
}

// The length read as a signed number, as every mSQL peer reads it: a top bit
// set makes it negative. Inline: it runs once per row received.
inline int32_t decodeLength(const char *header) {
  uint32_t length = 0;
  for (std::size_t i = 0; i < kHeaderSize; ++i)
    length |= static_cast<uint32_t>(static_cast<unsigned char>(header[i])) << (8 * i);
  return static_cast<int32_t>(length);
}
inline int32_t decodeLength(const unsigned char *header) {
  return decodeLength(reinterpret_cast<const char *>(header));
}

// Appends one whole packet (header and payload) to `out`.
inline void appendPacket(std::string &out, std::string_view payload) {
  char header[kHeaderSize];
  encodeLength(static_cast<uint32_t>(payload.size()), header);
  out.append(header, kHeaderSize);
  out.append(payload);
}

// ---- Request codes ------------------------------------------------------------

enum Request : int {
  REQ_QUIT = 1,
  REQ_USE_DB = 2,
  REQ_QUERY = 3,
  REQ_LIST_DBS = 4,
  REQ_LIST_TABLES = 5,
  REQ_LIST_FIELDS = 6,
  REQ_CREATE_DB = 7,
  REQ_DROP_DB = 8,
  REQ_RELOAD_ACL = 9,
  REQ_SHUTDOWN = 10,
  REQ_LIST_INDEX = 11,    // level 22 only
  REQ_SERVER_STATS = 12,  // level 22 only
};

// The highest request code a server of `level` knows.
constexpr int lastRequest(int level) { return level == kLevel1 ? REQ_SHUTDOWN : REQ_SERVER_STATS; }

// ---- Reply status numbers -----------------------------------------------------

// "-1:<message>\n": the request failed.
constexpr int kReplyError = -1;
// "-100:\n": success with nothing to add (use, create, drop, login), and the
// end of a sequence of rows or column descriptions.
constexpr int kEndOfData = -100;
constexpr std::string_view kEndOfDataPayload = "-100:\n";
// The length a row gives for an SQL NULL value in place of "<length>:<text>".
constexpr int kNullValueLength = -2;

// ---- Field type codes -----------------------------------------------------------

constexpr int kIntType = 1;
constexpr int kCharType = 2;
// REAL moved from 3 to 4 between the protocol levels.
constexpr int kRealTypeLevel1 = 3;
constexpr int kRealTypeLevel2 = 4;
constexpr int realType(int level) { return level == kLevel1 ? kRealTypeLevel1 : kRealTypeLevel2; }

}  // namespace msql::wire
