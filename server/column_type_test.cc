/*
 * Checks wire codes and lengths derived from declared types and from observed values. The expected
 * codes are literal numbers, so they pin the wire constants: 1 for integer, 2 for text, and 4 or 3
 * for real at levels 22 and 6.
 */
#include "column_type.h"

#include <gtest/gtest.h>

namespace msqlsrv {
namespace {

TEST(ColumnType, FromDeclaredTypes) {
  struct Case {
    const char *declared;
    int level;
    int code;
    int length;
  };
  const Case cases[] = {
      {"INT", 22, 1, 4},  {"uint", 22, 1, 4}, {"CHAR ( 20 )", 22, 2, 20}, {"text(200)", 22, 2, 200},
      {"REAL", 22, 4, 8}, {"REAL", 6, 3, 8},  {"char(1)", 6, 2, 1},
  };
  for (const Case &c : cases) {
    std::optional<MsqlType> t = typeFromDeclared(c.declared, c.level);
    ASSERT_TRUE(t) << c.declared;
    EXPECT_EQ(t->code, c.code) << c.declared;
    EXPECT_EQ(t->length, c.length) << c.declared;
  }
  EXPECT_FALSE(typeFromDeclared("", 22));
  EXPECT_FALSE(typeFromDeclared("BLOB", 22));
  EXPECT_FALSE(typeFromDeclared("CHAR(x)", 22));
  // Eleven digits exceed the nine-digit limit, so the declaration is rejected rather than
  // overflowing.
  EXPECT_FALSE(typeFromDeclared("CHAR(99999999999)", 22));
}

TEST(ColumnType, FromValues) {
  ValueShape counted;
  counted.sawInteger = true;
  EXPECT_EQ(typeFromValues(counted, 22).code, msql::wire::kIntType);

  // Integers mixed with reals give the level's real type; adding any text then makes the column
  // CHAR with the longest length; seeing nothing at all gives CHAR.
  ValueShape mixed = counted;
  mixed.sawReal = true;
  EXPECT_EQ(typeFromValues(mixed, 22).code, 4);
  EXPECT_EQ(typeFromValues(mixed, 6).code, 3);

  ValueShape text = mixed;
  text.sawText = true;
  text.longestText = 12;
  EXPECT_EQ(typeFromValues(text, 22).code, msql::wire::kCharType);
  EXPECT_EQ(typeFromValues(text, 22).length, 12);

  EXPECT_EQ(typeFromValues(ValueShape{}, 22).code, msql::wire::kCharType);
}

}  // namespace
}  // namespace msqlsrv
