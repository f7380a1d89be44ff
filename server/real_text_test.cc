#include "real_text.h"

#include <sqlite3.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>

#include <gtest/gtest.h>

namespace msqlsrv {
namespace {

std::string text(double value) {
  char out[kRealTextSize];
  return std::string(out, realText(value, out));
}

TEST(RealText, ShortestTextThatReadsBack) {
  struct Case {
    double value;
    const char *text;
  } cases[] = {
      {3.141592653589793, "3.141592653589793"},  // 16 digits: 15 would lose it
      {0.1, "0.1"},
      {1.0 / 3, "0.3333333333333333"},
      {0.1 + 0.2, "0.30000000000000004"},
      {1e300, "1e+300"},
      {-1e300, "-1e+300"},
      {1e-7, "1e-07"},
      {2.5e-7, "2.5e-07"},
      {0.0001, "0.0001"},
      {0.00012345, "0.00012345"},
      {1e15, "1e+15"},
      {123456789012345.6, "123456789012345.6"},
      {999999999999999.0, "999999999999999.0"},
      {1.7976931348623157e308, "1.7976931348623157e+308"},
      {5e-324, "5e-324"},
      // whole numbers keep ".0"
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {1.0, "1.0"},
      {-3.0, "-3.0"},
      {1000000.0, "1000000.0"},
      {100.5, "100.5"},
      {0.25, "0.25"},
      {0.0009765625, "0.0009765625"},
      {250000.25, "250000.25"},
      {INFINITY, "Inf"},
      {-INFINITY, "-Inf"},
  };
  for (const Case &c : cases) EXPECT_EQ(text(c.value), c.text) << c.text;
}

// SQLite's own text of a REAL (15 significant digits), the form clients
// received before: wherever it read back to the same value, it is kept.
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

void check(SqliteText &sqlite, double value) {
  std::string ours = text(value);
  ASSERT_EQ(std::strtod(ours.c_str(), nullptr), value) << ours;
  double magnitude = std::fabs(value);
  if (magnitude >= 1e-4 && magnitude < 1e15) {
    std::string old = sqlite(value);
    if (std::strtod(old.c_str(), nullptr) == value) {
      EXPECT_EQ(ours, old);
    }
  }
}

TEST(RealText, ReadsBackOverSweeps) {
  SqliteText sqlite;
  for (int64_t n = -5000; n <= 5000; ++n) check(sqlite, static_cast<double>(n) / 1024);
  for (int64_t id = 1; id <= 1000000; id += 7) check(sqlite, static_cast<double>(id) * 0.25);
  for (int64_t id = 1; id <= 100000; id += 3) check(sqlite, static_cast<double>(id) / 100);
  std::mt19937_64 random(42);
  for (int i = 0; i < 100000; ++i) {
    int64_t n = static_cast<int64_t>(random() >> (14 + random() % 40));
    check(sqlite, std::ldexp(static_cast<double>(n), -static_cast<int>(random() % 11)));
  }
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  for (int i = 0; i < 100000; ++i) {
    check(sqlite, std::ldexp(unit(random), static_cast<int>(random() % 2000) - 1000));
  }
}

}  // namespace
}  // namespace msqlsrv
