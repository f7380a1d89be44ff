/*
 * Renders requests and replies with the pure functions and checks them byte by byte: payloads()
 * cuts rendered bytes back into packet payloads with decodePacketLength, so each test compares one
 * packet at a time with a literal string.
 */
#include "reply_render.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bench_rows.h"

namespace kelpo::bench {
namespace {

// Splits a rendered reply back into payloads, failing on a short packet.
std::vector<std::string> payloads(const std::string &bytes) {
  std::vector<std::string> out;
  std::size_t at = 0;
  while (at < bytes.size()) {
    // Each packet starts with a 4-byte header; a short or unreadable packet empties the whole
    // split, so the comparisons that follow fail instead of reading on.
    EXPECT_GE(bytes.size() - at, 4u);
    auto length = decodePacketLength(reinterpret_cast<const unsigned char *>(bytes.data() + at));
    EXPECT_TRUE(length.has_value());
    if (!length || bytes.size() - at - 4 < *length) return {};
    out.push_back(bytes.substr(at + 4, *length));
    at += 4 + *length;
  }
  return out;
}

TEST(ReplyRender, PacketLengthIsLittleEndian) {
  std::string out;
  msql::wire::appendPacket(out, std::string(258, 'x'));
  ASSERT_EQ(out.size(), 262u);
  // 258 is 0x0102, so the low byte 2 comes first, then 1.
  EXPECT_EQ(static_cast<unsigned char>(out[0]), 2);
  EXPECT_EQ(static_cast<unsigned char>(out[1]), 1);
  EXPECT_EQ(out[2], 0);
  EXPECT_EQ(out[3], 0);
}

TEST(ReplyRender, RefusesOversizedAndNegativeLengths) {
  // Read little-endian, 0x8000 is 32768, the largest length accepted; 0x8001 is one past it, and
  // all bits set is a negative length.
  const unsigned char largest[4] = {0x00, 0x80, 0, 0};
  const unsigned char tooLong[4] = {0x01, 0x80, 0, 0};
  const unsigned char negative[4] = {0xff, 0xff, 0xff, 0xff};
  EXPECT_EQ(decodePacketLength(largest), 32768u);
  EXPECT_FALSE(decodePacketLength(tooLong));
  EXPECT_FALSE(decodePacketLength(negative));
}

TEST(ReplyRender, ParsesRequests) {
  struct Case {
    std::string payload;
    bool valid;
    int code;
    std::string argument;
  } cases[] = {
      {"3:SELECT 1\n", true, 3, "SELECT 1"},
      {"1:\n", true, 1, ""},
      {"2:bench", true, 2, "bench"},
      {"3:a:b\n", true, 3, "a:b"},
      {"x_bench\n", false, 0, ""},
      {"", false, 0, ""},
      {"12", false, 0, ""},
  };
  // The trailing newline is optional, only the first colon splits ("3:a:b" keeps "a:b"), and a
  // payload without a numeric code and a colon is refused.
  for (const Case &c : cases) {
    auto request = parseRequest(c.payload);
    ASSERT_EQ(request.has_value(), c.valid) << c.payload;
    if (!c.valid) continue;
    EXPECT_EQ(request->code, c.code);
    EXPECT_EQ(request->argument, c.argument);
  }
}

TEST(ReplyRender, RequestPacketsReadBack) {
  EXPECT_EQ(payloads(requestPacket(msql::wire::REQ_QUERY, "SELECT 1")),
            std::vector<std::string>{"3:SELECT 1\n"});
  EXPECT_EQ(payloads(requestPacket(msql::wire::REQ_QUIT, "")), std::vector<std::string>{"1:\n"});
}

TEST(ReplyRender, BulkReplyHoldsRowsThenDescriptions) {
  const auto packets = payloads(renderBulkReply(2));
  // One status packet, two rows, an end marker, three column descriptions and another end marker.
  ASSERT_EQ(packets.size(), 1u + 2 + 1 + 3 + 1);
  EXPECT_EQ(packets[0], "1:3\n");
  // A row holds values as <length>:<bytes>: the id "1", a 32-character name and the value 0.25.
  EXPECT_EQ(packets[1], "1:132:kelpo-bench-row-00000000000000014:0.25");
  EXPECT_EQ(packets[2], "1:232:kelpo-bench-row-00000000000000023:0.5");
  EXPECT_EQ(packets[3], "-100:\n");
  // A description carries table t, name id, type code 1, length 4, then two flags, Y and N.
  EXPECT_EQ(packets[4], "1:t2:id1:11:41:Y1:N");
  EXPECT_EQ(packets[5], "1:t4:name1:22:321:N1:N");
  EXPECT_EQ(packets[6], "1:t5:value1:41:81:N1:N");
  EXPECT_EQ(packets[7], "-100:\n");
}

TEST(ReplyRender, SmallReplyIsOneRowOfOneColumn) {
  const auto packets = payloads(renderSmallReply());
  ASSERT_EQ(packets.size(), 5u);
  EXPECT_EQ(packets[0], "1:1\n");
  EXPECT_EQ(packets[1], "1:1");
  EXPECT_EQ(packets[2], "-100:\n");
  EXPECT_EQ(packets[4], "-100:\n");
}

TEST(ReplyRender, RealsReadAsSQLiteWritesThem) {
  struct Case {
    double value;
    const char *text;
  } cases[] = {{0.25, "0.25"}, {1, "1.0"},        {250000, "250000.0"},
               {-3.5, "-3.5"}, {1e20, "1.0e+20"}, {0.1, "0.1"}};
  for (const Case &c : cases) EXPECT_EQ(realText(c.value), c.text) << c.value;
}

TEST(ReplyRender, RowNamesAreAlwaysFullWidth) {
  for (int id : {1, 999999, kDefaultRows}) EXPECT_EQ(rowName(id).size(), size_t(kNameLength));
}

}  // namespace
}  // namespace kelpo::bench
