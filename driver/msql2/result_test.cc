// Walking and releasing result records built by hand.
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "msql.h"
#include "msql_internal.h"

namespace msql {
namespace {

// A handle of three rows (the middle one all NULL) and three columns.
ResultHandle *sampleResult() {
  ResultHandle *res = newResultHandle();
  QueryDataRow **rowLink = &res->rows;
  for (int r = 0; r < 3; ++r) {
    QueryDataRow *row = newRow(2);
    if (r != 1) {
      row->values[0] = copyText("v" + std::to_string(r));
      row->values[1] = copyText("");
    }
    *rowLink = row;
    rowLink = &row->next;
  }
  res->fields = newCatalogField("c0");
  res->fields->next = newCatalogField("c1");
  res->fields->next->next = newCatalogField("c2");
  res->rowCursor = res->rows;
  res->fieldCursor = res->fields;
  res->numRows = res->numFields = 3;
  return res;
}

TEST(MsqlResultWalk, SeeksPlaceTheCursorsOrClearThem) {
  ResultHandle *res = sampleResult();
  struct Case {
    int pos;
    const char *field;  // null: the next msqlNextField gives null
    const char *row0;   // first value of the row msqlNextRow gives
    bool rowNull;
  } cases[] = {
      {0, "c0", "v0", false},      {1, "c1", nullptr, false},    {2, "c2", "v2", false},
      {3, nullptr, nullptr, true}, {-1, nullptr, nullptr, true}, {1000, nullptr, nullptr, true},
  };
  for (const Case &c : cases) {
    msqlFieldSeek(res, c.pos);
    FieldListEntry *field = msqlNextField(res);
    if (c.field) {
      ASSERT_NE(field, nullptr) << c.pos;
      EXPECT_STREQ(field->name, c.field);
    } else {
      EXPECT_EQ(field, nullptr) << c.pos;
    }
    msqlDataSeek(res, c.pos);
    char **row = msqlNextRow(res);
    if (c.rowNull) {
      EXPECT_EQ(row, nullptr) << c.pos;
    } else {
      ASSERT_NE(row, nullptr) << c.pos;
      if (c.row0)
        EXPECT_STREQ(row[0], c.row0);
      else
        EXPECT_EQ(row[0], nullptr);
    }
  }
  msqlFieldSeek(res, 1);
  msqlNextField(res);
  EXPECT_STREQ(msqlNextField(res)->name, "c2");
  EXPECT_EQ(msqlNextField(res), nullptr);
  EXPECT_EQ(msqlNextField(res), nullptr);
  msqlReleaseResult(res);  // NULL values are skipped; ASan checks the rest
}

TEST(MsqlResultWalk, NullHandlesAreHarmless) {
  msqlReleaseResult(nullptr);
  EXPECT_EQ(msqlNextRow(nullptr), nullptr);
  EXPECT_EQ(msqlNextField(nullptr), nullptr);
  msqlFieldSeek(nullptr, 0);
  msqlDataSeek(nullptr, 0);
}

}  // namespace
}  // namespace msql
