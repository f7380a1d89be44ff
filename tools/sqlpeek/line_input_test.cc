/*
 * Drives readInputLine through an in-memory stream and checks every status and buffer it yields.
 * It then checks that takeInputLine judges a line exactly as the first read of that same line
 * piped with a line feed.
 */
#include "line_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelpo::sqlpeek {
namespace {

struct Read {
  LineStatus status;
  std::string line;
};

// Reads until kEnd and keeps that final read too, so every expected list ends with a kEnd entry.
// After each call it checks that the last buffer byte is still NUL.
std::vector<Read> readAll(const std::string &input) {
  std::vector<Read> reads;
  // fmemopen serves the string as a read-only stream without needing a file.
  std::FILE *in = fmemopen(const_cast<char *>(input.data()), input.size(), "r");
  if (in == nullptr) return reads;
  char line[kLineBufferSize];
  for (;;) {
    LineStatus status = readInputLine(in, line);
    EXPECT_EQ(line[kLineBufferSize - 1], '\0');
    reads.push_back({status, line});
    if (status == LineStatus::kEnd) break;
  }
  std::fclose(in);
  return reads;
}

}  // namespace

// The NUL cases matter because a buffer that starts empty would end the statement loop in main. A
// NUL line must therefore come back as kHasNul, not as an empty kLine.
TEST(ReadInputLine, SplitsCleansAndRefuses) {
  const std::string max(kMaxLineLength, 'x');
  const struct {
    const char *name;
    std::string input;
    std::vector<Read> reads;
  } cases[] = {
      {"empty input", "", {{LineStatus::kEnd, ""}}},
      {"two lines",
       "select 1\n\nx\n",
       {{LineStatus::kLine, "select 1"},
        {LineStatus::kLine, ""},
        {LineStatus::kLine, "x"},
        {LineStatus::kEnd, ""}}},
      {"last line without line end",
       "a\nb",
       {{LineStatus::kLine, "a"}, {LineStatus::kLine, "b"}, {LineStatus::kEnd, ""}}},
      {"carriage returns become blanks",
       "a\rb\r\n",
       {{LineStatus::kLine, "a b "}, {LineStatus::kEnd, ""}}},
      {"longest line",
       max + "\nnext\n",
       {{LineStatus::kLine, max}, {LineStatus::kLine, "next"}, {LineStatus::kEnd, ""}}},
      {"one character too many, rest of line swallowed",
       max + "y\nnext\n",
       {{LineStatus::kTooLong, ""}, {LineStatus::kLine, "next"}, {LineStatus::kEnd, ""}}},
      {"far too long without line end",
       std::string(5000, 'z'),
       {{LineStatus::kTooLong, ""}, {LineStatus::kEnd, ""}}},
      {"NUL byte",
       std::string("sel\0ect\nok\n", 11),
       {{LineStatus::kHasNul, ""}, {LineStatus::kLine, "ok"}, {LineStatus::kEnd, ""}}},
      {"NUL at the start is no empty line",
       std::string("\0\n", 2),
       {{LineStatus::kHasNul, ""}, {LineStatus::kEnd, ""}}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Read> reads = readAll(c.input);
    ASSERT_EQ(reads.size(), c.reads.size());
    for (std::size_t i = 0; i < reads.size(); ++i) {
      EXPECT_EQ(reads[i].status, c.reads[i].status) << "read " << i;
      EXPECT_EQ(reads[i].line, c.reads[i].line) << "read " << i;
    }
  }
}

// A line from the line editor is judged as the same line read from a pipe.
TEST(TakeInputLine, AgreesWithReadingThePipe) {
  // The last entry holds 256 NUL bytes, so it is both too long and holds a NUL. It pins down that
  // the length check wins on both paths.
  const std::string lines[] = {"select 1",
                               "",
                               "a\rb\r",
                               std::string(kMaxLineLength, 'x'),
                               std::string(kMaxLineLength + 1, 'y'),
                               std::string("sel\0ect", 7),
                               std::string(kMaxLineLength + 1, '\0')};
  for (const std::string &text : lines) {
    SCOPED_TRACE(text.size());
    std::vector<Read> piped = readAll(text + "\n");
    ASSERT_FALSE(piped.empty());
    // Each line is given to takeInputLine both with and without its line feed, and both must match
    // the piped read.
    for (const std::string &edited : {text + "\n", text}) {
      char line[kLineBufferSize];
      EXPECT_EQ(takeInputLine(edited, line), piped.front().status);
      EXPECT_EQ(std::string(line), piped.front().line);
      EXPECT_EQ(line[kLineBufferSize - 1], '\0');
    }
  }
}

}  // namespace kelpo::sqlpeek
