/*
 * Checks parseMegabytes against texts it must accept or refuse, and defaultResultLimitBytes
 * against its quarter-of-memory, half-address-space and one-megabyte rules.
 */
#include "result_limit.h"

#include <gtest/gtest.h>

namespace kelpo::driver {
namespace {

TEST(ResultLimit, MegabytesAreWholePositiveNumbers) {
  struct Case {
    const char *text;
    std::optional<uint64_t> megabytes;
  } cases[] = {
      {"1", 1},
      {" 512 ", 512},
      {"1073741824", kLargestResultLimitMB},
      {"1073741825", std::nullopt},
      {"99999999999999999999999", std::nullopt},
      {"0", std::nullopt},
      {"", std::nullopt},
      {"  ", std::nullopt},
      {"-5", std::nullopt},
      {"5MB", std::nullopt},
      {"1.5", std::nullopt},
  };
  for (const Case &c : cases) EXPECT_EQ(parseMegabytes(c.text), c.megabytes) << c.text;
}

TEST(ResultLimit, DefaultIsAQuarterOfMemoryWithinHalfTheAddressSpace) {
  constexpr uint64_t kGB = uint64_t{1} << 30;
  EXPECT_EQ(defaultResultLimitBytes(16 * kGB, std::nullopt), 4 * kGB);
  // Half of 2 GB is 1 GB, below the 4 GB quarter, so the address space decides.
  EXPECT_EQ(defaultResultLimitBytes(16 * kGB, 2 * kGB), kGB);
  // Half of 64 GB is 32 GB, above the quarter, so the quarter decides.
  EXPECT_EQ(defaultResultLimitBytes(16 * kGB, 64 * kGB), 4 * kGB);
  EXPECT_EQ(defaultResultLimitBytes(0, 0), uint64_t{1} << 20);  // never nothing
}

}  // namespace
}  // namespace kelpo::driver
