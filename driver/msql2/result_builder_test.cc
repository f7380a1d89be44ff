// Results the caller builds: walked like a server's, and releasable after
// any allocation failed on the way.
#include "msql_test_support.h"

namespace msql {
namespace {

using MsqlBuilderTest = MsqlTest;

// A two-column result with two rows, the second holding a NULL; false at
// the first failed call.
bool build(ResultHandle *res) {
  const char *first[] = {"a", "1"};
  const char *second[] = {"b", nullptr};
  return msqlAddField(res, "t", "name", wire::kCharType, 10) == 0 &&
         msqlAddField(res, "t", "n", wire::kIntType, 4) == 0 && msqlAddRow(res, 2, first) == 0 &&
         msqlAddRow(res, 2, second) == 0;
}

TEST_F(MsqlBuilderTest, BuiltResultsWalkLikeReadOnes) {
  ResultHandle *res = msqlNewResult();
  ASSERT_NE(res, nullptr);
  ASSERT_TRUE(build(res));
  EXPECT_EQ(res->numFields, 2);
  EXPECT_EQ(res->numRows, 2);
  FieldListEntry *name = msqlNextField(res);
  FieldListEntry *n = msqlNextField(res);
  ASSERT_TRUE(name && n);
  EXPECT_STREQ(name->table, "t");
  EXPECT_STREQ(name->name, "name");
  EXPECT_EQ(name->length, 10);
  EXPECT_EQ(n->type, wire::kIntType);
  EXPECT_EQ(msqlNextField(res), nullptr);
  char **row = msqlNextRow(res);
  ASSERT_NE(row, nullptr);
  EXPECT_STREQ(row[0], "a");
  EXPECT_STREQ(row[1], "1");
  row = msqlNextRow(res);
  ASSERT_NE(row, nullptr);
  EXPECT_STREQ(row[0], "b");
  EXPECT_EQ(row[1], nullptr);
  EXPECT_EQ(msqlNextRow(res), nullptr);
  msqlReleaseResult(res);
  EXPECT_EQ(msqlAddRow(nullptr, 0, nullptr), -1);
  EXPECT_EQ(msqlAddField(nullptr, "t", "x", 1, 4), -1);
}

TEST_F(MsqlBuilderTest, EveryFailedAllocationLeavesAReleasableResult) {
  for (int failing = 1;; ++failing) {
    failAllocationForTest(failing);
    ResultHandle *res = msqlNewResult();
    bool built = res != nullptr && build(res);
    failAllocationForTest(kNeverFail);
    msqlReleaseResult(res);  // the sanitizer build finds what is lost
    if (built) break;
    ASSERT_LT(failing, 100);
  }
}

}  // namespace
}  // namespace msql
