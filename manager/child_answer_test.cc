/*
 * Tests that answerRecord output parses back into the same kinds and payloads, and that truncated,
 * unknown-kind or over-long records are refused. It also checks that a key payload is accepted
 * only with exactly one NUL and at most kDrvTextSize - 1 characters in each part.
 */
#include "child_answer.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "drv_entry.h"

namespace kelpo::manager {
namespace {

TEST(AnswerRecords, WhatIsWrittenParsesBack) {
  const std::string bytes = answerRecord(AnswerKind::kStep, "in SQLGetInfo") +
                            answerRecord(AnswerKind::kKey, keyPayload("dsn", "a.b@c")) +
                            answerRecord(AnswerKind::kEnd);
  std::vector<AnswerRecord> records;
  ASSERT_TRUE(parseAnswerRecords(bytes, records));
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].kind, AnswerKind::kStep);
  EXPECT_EQ(records[0].payload, "in SQLGetInfo");
  std::string_view name;
  std::string_view value;
  ASSERT_TRUE(splitKeyPayload(records[1].payload, name, value));
  EXPECT_EQ(name, "dsn");
  EXPECT_EQ(value, "a.b@c");
  EXPECT_EQ(records[2].kind, AnswerKind::kEnd);
  EXPECT_TRUE(records[2].payload.empty());
}

TEST(AnswerRecords, CutOrForeignBytesAreRefused) {
  const std::string record = answerRecord(AnswerKind::kText, "hello");
  // Each proper prefix of the 10-byte record (1 kind byte, 4 length bytes, 5 for hello) must fail.
  // Cuts 1 to 4 leave no full header, and cuts 5 to 9 leave fewer payload bytes than the length 5.
  for (std::size_t cut = 1; cut < record.size(); ++cut) {
    std::vector<AnswerRecord> records;
    EXPECT_FALSE(parseAnswerRecords(record.substr(0, cut), records)) << cut;
  }
  std::vector<AnswerRecord> records;
  // 'z' is not among the known kinds, so even a zero-length record is refused.
  EXPECT_FALSE(parseAnswerRecords(std::string("z\0\0\0\0", 5), records));
  // A length far past the end, as a library scribbling on the pipe might write.
  EXPECT_FALSE(parseAnswerRecords(std::string("t\xff\xff\xff\xff", 5) + "abc", records));
}

TEST(AnswerRecords, KeyPayloadsFitTheRecords) {
  const std::string longest(kDrvTextSize - 1, 'x');
  std::string_view name;
  std::string_view value;
  EXPECT_TRUE(splitKeyPayload(keyPayload(longest, longest), name, value));
  EXPECT_FALSE(splitKeyPayload(keyPayload(longest + "x", ""), name, value));
  EXPECT_FALSE(splitKeyPayload(keyPayload("dsn", longest + "x"), name, value));
  EXPECT_FALSE(splitKeyPayload("no nul", name, value));
  // The second NUL lands in the value part, which splitKeyPayload refuses.
  EXPECT_FALSE(splitKeyPayload(std::string("a\0b\0c", 5), name, value));
}

}  // namespace
}  // namespace kelpo::manager
