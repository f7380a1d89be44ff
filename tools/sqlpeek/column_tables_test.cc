/*
 * Checks the two tables against the numbers the dump relies on. typeName must name only the listed
 * type numbers and give "unknown" for gaps, negatives and values past the end. The attribute table
 * must keep its size, order and numbers, with every label short enough for the right-aligned
 * print.
 */
#include "column_tables.h"

#include <gtest/gtest.h>

#include <string>

namespace kelpo::sqlpeek {
namespace {

TEST(TypeName, NamesListedNumbersAndNothingElse) {
  const struct {
    int type;
    const char *name;
  } cases[] = {
      {1, "CHAR"},        {4, "INTEGER"},      {7, "REAL"},        {8, "DOUBLE"},
      {12, "VARCHAR"},    {17, "DATE"},        {20, "BINARY"},     {26, "DBCLOB_LOCATOR"},
      {32, "VARGRAPHIC"}, {0, "unknown"},      {9, "unknown"},     {11, "unknown"},
      {13, "unknown"},    {16, "unknown"},     {33, "unknown"},    {-1, "unknown"},
      {-7, "unknown"},    {-32768, "unknown"}, {32767, "unknown"},
  };
  // Every case runs even after an earlier one fails, and the streamed type number identifies the
  // failing one.
  for (const auto &c : cases) EXPECT_STREQ(typeName(c.type), c.name) << c.type;
}

TEST(ColumnAttributes, OrderAndNumbersAsDumped) {
  ASSERT_EQ(kColumnAttributes.size(), 22u);
  EXPECT_EQ(kColumnAttributes.front().number, 11);
  EXPECT_STREQ(kColumnAttributes.front().label, "SQL_COLUMN_AUTO_INCREMENT");
  EXPECT_EQ(kColumnAttributes[6].number, 1250);
  EXPECT_STREQ(kColumnAttributes[6].label, "SQL_COLUMN_DISTINCT_TYPE");
  EXPECT_EQ(kColumnAttributes.back().number, 10);
  for (const ColumnAttribute &a : kColumnAttributes)
    EXPECT_LE(std::string(a.label).size(), 30u) << a.label;  // fits "%30s"
}

}  // namespace
}  // namespace kelpo::sqlpeek
