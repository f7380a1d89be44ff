// What readRegularFile reads and what it refuses, each without blocking.
#include "regular_file.h"

#include <sys/stat.h>

#include <string>

#include <gtest/gtest.h>

#include "temp_dir.h"

namespace kelpo {
namespace {

TEST(RegularFileTest, ReadsARegularFileWithinTheLimit) {
  testing::TempDir dir("regfile");
  std::string path = dir.write("f", std::string("a\0b\n", 4));
  RegularFileRead read = readRegularFile(path.c_str(), 4);
  EXPECT_TRUE(read.ok) << read.reason;
  EXPECT_EQ(read.bytes, std::string("a\0b\n", 4));
}

// A FIFO without a writer would block a plain open; a device or a directory
// would be read without end or fail later with a stranger reason.
TEST(RegularFileTest, RefusesWhatIsNoRegularFileOrTooLarge) {
  testing::TempDir dir("regfile");
  std::string fifo = dir.file("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    std::string path;
    std::string reason;
    bool opened;
  } cases[] = {
      {"/dev/zero", kNotRegularFileText, true},
      {fifo, kNotRegularFileText, true},
      {dir.path(), kNotRegularFileText, true},
      {dir.write("big", "12345"), "larger than 4 bytes", true},
      {dir.file("absent"), "No such file or directory", false},
  };
  for (const Case &c : cases) {
    RegularFileRead read = readRegularFile(c.path.c_str(), 4);
    EXPECT_FALSE(read.ok) << c.path;
    EXPECT_EQ(read.reason, c.reason) << c.path;
    EXPECT_EQ(read.opened, c.opened) << c.path;
    EXPECT_TRUE(read.bytes.empty()) << c.path;
  }
}

}  // namespace
}  // namespace kelpo
