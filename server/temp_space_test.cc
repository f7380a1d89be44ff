#include "temp_space.h"

#include <gtest/gtest.h>

namespace msqlsrv {
namespace {

constexpr std::int64_t kMB = 1 << 20;

// One statement may not take more than its share, and statements together
// not more than the pool; what a statement gives back, or leaves behind
// when its connection ends, is free again for the others.
TEST(TempSpaceTest, StatementAndServerLimits) {
  TempSpace pool(8 * kMB, 3 * kMB);
  TempSpaceAccount first(pool);
  EXPECT_TRUE(first.take(3 * kMB));
  EXPECT_FALSE(first.take(1));
  EXPECT_EQ(first.refusal(), TempSpaceRefusal::StatementLimit);
  EXPECT_EQ(pool.used(), 3 * kMB);  // the refused byte was not kept

  {
    TempSpaceAccount second(pool);
    TempSpaceAccount third(pool);
    EXPECT_TRUE(second.take(3 * kMB));
    EXPECT_FALSE(third.take(3 * kMB));  // 9 MB would pass the pool's 8
    EXPECT_EQ(third.refusal(), TempSpaceRefusal::ServerLimit);
    EXPECT_TRUE(third.take(2 * kMB));  // what is left fits
    EXPECT_EQ(pool.used(), 8 * kMB);
    first.give(3 * kMB);
    EXPECT_TRUE(third.take(1 * kMB));
    third.clearRefusal();
    EXPECT_EQ(third.refusal(), TempSpaceRefusal::None);
  }  // connections that end give back all they held
  EXPECT_EQ(pool.used(), 0);
  EXPECT_TRUE(first.take(3 * kMB));
}

}  // namespace
}  // namespace msqlsrv
