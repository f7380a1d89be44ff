/*
 * Tests realText three ways. Fixed cases check the expected texts, and broad sweeps check that
 * every text reads back through strtod to the same double and matches SQLite's older 15-digit text
 * wherever that text was exact. A third test checks that the 1/1024 shortcut gives byte for byte
 * what realTextInFull gives. SqliteText keeps one prepared "SELECT ?" and rebinds each value, so
 * the sweeps never reopen a database.
 */
#include "real_text.h"

#include <sqlite3.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace msqlsrv {
namespace {

// realText writes no NUL, so its returned length bounds the string.
std::string text(double value) {
  char out[kRealTextSize];
  return std::string(out, realText(value, out));
}

// These cases cover both edges of the written-out range: 0.0001 is written plainly, while 1e-7 and
// 1e15 take an exponent, always with at least two exponent digits as in "1e-07".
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
  // Resetting first lets the one statement be stepped again. The column text is copied into a
  // std::string before the next reset can invalidate it.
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

// Only magnitudes in [1e-4, 1e15), where realText writes plain digits, are compared with SQLite's
// text, and only when that text is exact. For example, SQLite's 15 digits turn 0.1 + 0.2 into
// "0.3", which reads back as another double, so that value is skipped.
void check(SqliteText &sqlite, double value) {
  std::string ours = text(value);
  // A failed ASSERT returns from this check call only; the sweep goes on.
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
  // Every multiple of 1/1024 from about -4.88 to 4.88, which is the shortcut's own domain.
  for (int64_t n = -5000; n <= 5000; ++n) check(sqlite, static_cast<double>(n) / 1024);
  for (int64_t id = 1; id <= 1000000; id += 7) check(sqlite, static_cast<double>(id) * 0.25);
  // Hundredths are mostly not multiples of 1/1024, so they exercise the general way.
  for (int64_t id = 1; id <= 100000; id += 3) check(sqlite, static_cast<double>(id) / 100);
  std::mt19937_64 random(42);
  for (int i = 0; i < 100000; ++i) {
    // A shift of 14 to 53 leaves integers of 50 down to 11 bits. ldexp by 0 to -10 then makes them
    // multiples of 1/1024 across many sizes.
    int64_t n = static_cast<int64_t>(random() >> (14 + random() % 40));
    check(sqlite, std::ldexp(static_cast<double>(n), -static_cast<int>(random() % 11)));
  }
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  for (int i = 0; i < 100000; ++i) {
    // Scaling by 2^-1000 to 2^999 reaches both exponent forms and both zero-padded forms.
    check(sqlite, std::ldexp(unit(random), static_cast<int>(random() % 2000) - 1000));
  }
}

// realText takes a shortcut for values of few digits; it must give the
// text the general way gives, for every double, the shortcut's edges most.
TEST(RealText, ShortcutAgreesWithTheGeneralWay) {
  auto inFull = [](double value) {
    char out[kRealTextSize];
    return std::string(out, realTextInFull(value, out));
  };
  // These are edges of the shortcut. 999999999999999.875 has 15 whole digits plus 3 fraction
  // digits, 18 in all, so it exceeds the 15-digit limit and takes the general way.
  // 9007199254740992.0 is at or above 1e15 and also takes the general way.
  std::vector<double> values = {0.0,
                                -0.0,
                                INFINITY,
                                -INFINITY,
                                NAN,
                                std::numeric_limits<double>::min(),
                                std::numeric_limits<double>::denorm_min(),
                                std::nextafter(std::numeric_limits<double>::min(), 0.0),
                                std::numeric_limits<double>::max(),
                                std::numeric_limits<double>::epsilon(),
                                1.0 / 1024,
                                1.0 / 2048,
                                3.0 / 1024,
                                1023.0 / 1024,
                                999999999999999.0,
                                999999999999999.5,
                                999999999999999.875,
                                99999999999999.9990234375,
                                123456789012345.0,
                                12345678901234.5,
                                1234567890123.25,
                                0.000123,
                                9007199254740992.0,
                                4503599627370496.5};
  // Powers of ten and their neighbours straddle the 1e-4 and 1e15 switches between plain and
  // exponent form.
  for (int exponent = -30; exponent <= 30; ++exponent) {
    const double power = std::pow(10.0, exponent);
    for (double v : {power, std::nextafter(power, 0.0), std::nextafter(power, INFINITY),
                     power * 1.5, power * 0.25})
      values.push_back(v);
  }
  // 2^-12 is not a whole number of 1/1024 units. From about 2^50 upward the values exceed 1e15, so
  // both sides of the shortcut's bounds appear.
  for (int exponent = -12; exponent <= 60; ++exponent) {
    const double power = std::ldexp(1.0, exponent);
    for (double v : {power, std::nextafter(power, 0.0), std::nextafter(power, INFINITY),
                     power - 1.0 / 1024, power + 1.0 / 1024, power * 3})
      values.push_back(v);
  }
  std::mt19937_64 random(7);
  for (int i = 0; i < 200000; ++i) {
    // Multiples of 1/1024 of every size up to past 1e15, and any bits at all.
    const auto units = static_cast<int64_t>(random() >> (4 + random() % 60));
    values.push_back(std::ldexp(static_cast<double>(units), -static_cast<int>(random() % 11)));
    // Raw random bits give any double at all, including NaNs and subnormals.
    const uint64_t bits = random();
    double any;
    std::memcpy(&any, &bits, sizeof any);
    values.push_back(any);
  }
  // n from 0 to 4096 uses every entry of the 1024-entry fraction table four times.
  for (int64_t n = 0; n <= 4096; ++n) values.push_back(static_cast<double>(n) / 1024);
  for (double v : values) {
    EXPECT_EQ(text(v), inFull(v)) << v;
    // Negation tests the sign handling of both paths, including -0.0.
    EXPECT_EQ(text(-v), inFull(-v)) << -v;
  }
}

}  // namespace
}  // namespace msqlsrv
