#include "real_text.h"

#include <sqlite3.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>

#include <gtest/gtest.h>

namespace msqlsrv {
namespace {

// SQLite's own text of a REAL, the form clients have always received.
class SqliteText {
 public:
  SqliteText() {
    sqlite3_open(":memory:", &db_);
    sqlite3_prepare_v2(db_, "SELECT ?", -1, &stmt_, nullptr);
  }
  ~SqliteText() {
    sqlite3_finalize(stmt_);
    sqlite3_close(db_);
  }
  std::string operator()(double value) {
    sqlite3_reset(stmt_);
    sqlite3_bind_double(stmt_, 1, value);
    sqlite3_step(stmt_);
    return reinterpret_cast<const char *>(sqlite3_column_text(stmt_, 0));
  }

 private:
  sqlite3 *db_ = nullptr;
  sqlite3_stmt *stmt_ = nullptr;
};

// Returns whether the short form was made; when it was, it must be SQLite's.
bool agrees(SqliteText &sqlite, double value) {
  char out[kShortRealTextSize];
  std::size_t length = shortRealText(value, out);
  if (length == 0) return false;
  EXPECT_EQ(std::string(out, length), sqlite(value)) << value;
  return true;
}

TEST(ShortRealText, WritesWhatSqliteWrites) {
  SqliteText sqlite;
  struct Case {
    double value;
    bool made;
  } cases[] = {
      {0.25, true},
      {-0.25, true},
      {1.0, true},
      {250000.25, true},
      {-3.0, true},
      {0.0009765625, true},
      {999999999999999.0, true},
      {123456789012345.0, true},
      {1e15, false},
      {0.0, false},
      {-0.0, false},
      {0.1, false},
      {1.0 / 3, false},
      {1e-7, false},
      {123456789012345.5, false},  // 16 significant digits
      {INFINITY, false},
      {-INFINITY, false},
      {NAN, false},
  };
  for (const Case &c : cases) EXPECT_EQ(agrees(sqlite, c.value), c.made) << c.value;
}

TEST(ShortRealText, AgreesWithSqliteOverSweeps) {
  SqliteText sqlite;
  for (int64_t n = -5000; n <= 5000; ++n) agrees(sqlite, static_cast<double>(n) / 1024);
  for (int64_t id = 1; id <= 1000000; id += 7) agrees(sqlite, static_cast<double>(id) * 0.25);
  std::mt19937_64 random(42);
  for (int i = 0; i < 100000; ++i) {
    int64_t n = static_cast<int64_t>(random() >> (14 + random() % 40));
    agrees(sqlite, std::ldexp(static_cast<double>(n), -static_cast<int>(random() % 11)));
  }
}

}  // namespace
}  // namespace msqlsrv
