/*
 * Checks the packet length header and the request and login texts against fixed byte strings,
 * reporting each case by its length or its expected text.
 */
#include "packet.h"

#include <string>

#include <gtest/gtest.h>

#include "msql.h"

namespace msql {
namespace {

// The table shows the bounds: 32768 passes and 32769 is too large. A length with bit 31 set
// decodes as a negative int32 and is refused as negative, not as too large.
TEST(MsqlPacketLength, RoundTripsLittleEndianAndReadsTopBitAsNegative) {
  struct Case {
    uint32_t length;
    const char *bytes;
    int32_t decoded;
    LengthVerdict verdict;
  } cases[] = {
      {0, "\x00\x00\x00\x00", 0, LengthVerdict::Ok},
      {3, "\x03\x00\x00\x00", 3, LengthVerdict::Ok},
      {32768, "\x00\x80\x00\x00", 32768, LengthVerdict::Ok},
      {32769, "\x01\x80\x00\x00", 32769, LengthVerdict::TooLarge},
      {0x01020304, "\x04\x03\x02\x01", 0x01020304, LengthVerdict::TooLarge},
      {0x80000000u, "\x00\x00\x00\x80", INT32_MIN, LengthVerdict::Negative},
      {0xffffffffu, "\xff\xff\xff\xff", -1, LengthVerdict::Negative},
  };
  for (const Case &c : cases) {
    char header[4];
    wire::encodeLength(c.length, header);
    // Compared as four-byte strings because the headers hold NUL bytes.
    EXPECT_EQ(std::string(header, 4), std::string(c.bytes, 4)) << c.length;
    EXPECT_EQ(wire::decodeLength(header), c.decoded) << c.length;
    EXPECT_EQ(checkLength(c.decoded), c.verdict) << c.length;
  }
}

TEST(MsqlRequestText, FormatsCodeArgumentsAndNewline) {
  char out[64];
  struct Case {
    int code;
    std::initializer_list<std::string_view> args;
    const char *expected;
  } cases[] = {
      {wire::REQ_QUIT, {}, "1:\n"},
      {wire::REQ_USE_DB, {"test"}, "2:test\n"},
      {wire::REQ_QUERY, {"select a:b from t"}, "3:select a:b from t\n"},
      {wire::REQ_LIST_INDEX, {"tab", "idx"}, "11:tab:idx\n"},
      {wire::REQ_SERVER_STATS, {}, "12:\n"},
  };
  // A colon inside an argument is passed on as is, as the query case shows: the text is not
  // escaped.
  for (const Case &c : cases) {
    long length = formatRequest(out, sizeof out, c.code, c.args);
    ASSERT_GE(length, 0) << c.expected;
    EXPECT_EQ(std::string(out, static_cast<size_t>(length)), c.expected);
  }
}

TEST(MsqlRequestText, RefusesWhatDoesNotFitAndAcceptsAnExactFit) {
  // 2 + (MSQL_MAX_PAYLOAD - 3) + 1 bytes fill the buffer exactly; one byte more yields -1.
  std::string exact(MSQL_MAX_PAYLOAD - 3, 'x');  // "3:" + text + "\n" fills it
  std::vector<char> out(MSQL_MAX_PAYLOAD);
  EXPECT_EQ(formatRequest(out.data(), out.size(), wire::REQ_QUERY, {exact}), MSQL_MAX_PAYLOAD);
  EXPECT_EQ(formatRequest(out.data(), out.size(), wire::REQ_QUERY, {exact + "y"}), -1);
}

// An empty user name counts as none; with no envUser either, the 2.x profile's fallback name is
// expected.
TEST(MsqlLoginText, UsesCallerNameElseProcessOwnerElseUnknown) {
  char out[64];
  struct Case {
    const char *user;
    const char *envUser;
    const char *expected;
  } cases[] = {
      {"bob", "alice", "x_bob\n"},
      {"", "alice", "alice\n"},
      {nullptr, "alice", "alice\n"},
      {nullptr, nullptr, "unknown\n"},
  };
  for (const Case &c : cases) {
    long length = formatLogin(out, sizeof out, c.user, c.envUser);
    ASSERT_GE(length, 0);
    EXPECT_EQ(std::string(out, static_cast<size_t>(length)), c.expected);
  }
  // "x_" and 100 bytes exceed the 64-byte buffer.
  std::string huge(100, 'u');
  EXPECT_EQ(formatLogin(out, sizeof out, huge.c_str(), nullptr), -1);
}

}  // namespace
}  // namespace msql
