/*
 * Checks SQLGetInfo on the fixture's connection handle: each numeric answer's byte width and
 * value, the constant texts, how text buffers are filled or cut, the refusals, and the trace lines
 * one call leaves. A separate test checks that SQL_DRIVER_VER spells the package version in ODBC's
 * ##.##.#### form. Numbers and texts are compared byte by byte, with buffers prefilled so that any
 * write past the answer shows.
 */
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core_test_support.h"
#include "kelpo_version.h"

namespace {

using kelpo::core_testing::CoreTest;
using kelpo::core_testing::traceLines;

// Numbers are written with their ODBC width and nothing beyond it.
TEST_F(CoreTest, GetInfoNumbers) {
  struct Case {
    SQLUSMALLINT type;
    // Bytes the answer must take: 2 for SQLUSMALLINT answers, 4 for SQLUINTEGER ones.
    int width;
    SQLUINTEGER value;
  };
  const Case cases[] = {
      {SQL_CURSOR_COMMIT_BEHAVIOR, 2, SQL_CB_PRESERVE},
      {SQL_CURSOR_ROLLBACK_BEHAVIOR, 2, SQL_CB_PRESERVE},
      {SQL_TXN_CAPABLE, 2, SQL_TC_NONE},
      {SQL_ACTIVE_STATEMENTS, 2, 0},
      {SQL_ACTIVE_CONNECTIONS, 2, 0},
      {SQL_MAX_COLUMN_NAME_LEN, 2, 0},  // a client would cut longer names
      {SQL_MAX_TABLE_NAME_LEN, 2, 0},
      {SQL_MAX_CURSOR_NAME_LEN, 2, 31},
      {SQL_ODBC_SQL_CONFORMANCE, 2, SQL_OSC_MINIMUM},
      {SQL_ODBC_API_CONFORMANCE, 2, SQL_OAC_NONE},
      {SQL_NON_NULLABLE_COLUMNS, 2, SQL_NNC_NON_NULL},
      {SQL_IDENTIFIER_CASE, 2, SQL_IC_MIXED},  // Qt adapts names by it
      {SQL_FETCH_DIRECTION, 4, SQL_FD_FETCH_NEXT},
      {SQL_SCROLL_OPTIONS, 4, SQL_SO_FORWARD_ONLY},
      {SQL_SCROLL_CONCURRENCY, 4, SQL_SCCO_READ_ONLY},
      {SQL_GETDATA_EXTENSIONS, 4, SQL_GD_ANY_COLUMN | SQL_GD_ANY_ORDER | SQL_GD_BOUND},
      {SQL_TXN_ISOLATION_OPTION, 4, 0},
      {SQL_STRING_FUNCTIONS, 4, 0},
      // Lengths: 0 where the server sets no limit the driver knows.
      {SQL_MAX_IDENTIFIER_LEN, 2, 0},
      {SQL_MAX_OWNER_NAME_LEN, 2, 0},
      {SQL_MAX_QUALIFIER_NAME_LEN, 2, 0},
      {SQL_MAX_USER_NAME_LEN, 2, 31},
      {SQL_MAX_COLUMNS_IN_SELECT, 2, 64},  // the columns a statement can bind
      {SQL_MAX_COLUMNS_IN_TABLE, 2, 0},
      {SQL_MAX_TABLES_IN_SELECT, 2, 0},
      {SQL_MAX_STATEMENT_LEN, 4, 32765},  // "3:" text "\n" in one 32768-byte packet
      {SQL_MAX_CHAR_LITERAL_LEN, 4, 0},
      {SQL_MAX_ROW_SIZE, 4, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.type);
    unsigned char buffer[8];
    // The 0xAA fill makes buffer[c.width] a witness: it must still hold 0xAA after the call,
    // proving nothing past the number's width was written.
    std::memset(buffer, 0xAA, sizeof buffer);
    SQLSMALLINT length = -1;
    // A buffer length of 0 still gets the full number, since numeric answers ignore it.
    ASSERT_EQ(SQLGetInfo(hdbc_, c.type, buffer, 0, &length), SQL_SUCCESS);
    EXPECT_EQ(length, c.width);
    SQLUINTEGER value = 0;
    if (c.width == 2) {
      SQLUSMALLINT small;
      std::memcpy(&small, buffer, 2);
      value = small;
    } else {
      std::memcpy(&value, buffer, 4);
    }
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(buffer[c.width], 0xAA);
  }
}

TEST_F(CoreTest, GetInfoTexts) {
  const std::pair<SQLUSMALLINT, std::string> cases[] = {
      {SQL_DRIVER_NAME, "libkelpodr2.so"},
      {SQL_DRIVER_VER, KELPO_DRIVER_VER_TEXT},
      {SQL_DRIVER_ODBC_VER, "02.00"},
      {SQL_ODBC_VER, "02.00"},
      {SQL_DBMS_NAME, "mSQL"},
      {SQL_IDENTIFIER_QUOTE_CHAR, " "},
      {SQL_DATA_SOURCE_READ_ONLY, "N"},
      {SQL_SEARCH_PATTERN_ESCAPE, "\\"},
      {SQL_OWNER_TERM, ""},  // no owners and no qualifiers
      {SQL_QUALIFIER_TERM, ""},
      {SQL_TABLE_TERM, "table"},
      {SQL_NEED_LONG_DATA_LEN, "N"},
      {SQL_MAX_ROW_SIZE_INCLUDES_LONG, "N"},
      {SQL_CATALOG_NAME, "N"},
      {SQL_COLUMN_ALIAS, "Y"},
      {SQL_DESCRIBE_PARAMETER, "N"},  // pyodbc asks on connecting
  };
  for (const auto &[type, expected] : cases) {
    SCOPED_TRACE(type);
    char buffer[64];
    // The 'z' fill means std::string(buffer) only matches when the driver wrote the terminator; 64
    // bytes exceed every expected text, so each call returns SQL_SUCCESS.
    std::memset(buffer, 'z', sizeof buffer);
    SQLSMALLINT length = -1;
    ASSERT_EQ(SQLGetInfo(hdbc_, type, buffer, sizeof buffer, &length), SQL_SUCCESS);
    EXPECT_EQ(std::string(buffer), expected);
    EXPECT_EQ(length, static_cast<SQLSMALLINT>(expected.size()));
  }
}

// SQL_DRIVER_VER has ODBC's ##.##.#### form and names the release the tools
// print (1.00.5 is 01.00.0005).
TEST(DriverVersion, OdbcFormOfThePackageVersion) {
  const std::string driverVer = KELPO_DRIVER_VER_TEXT;
  ASSERT_EQ(driverVer.size(), 10u);
  for (size_t i = 0; i < driverVer.size(); ++i) {
    SCOPED_TRACE(i);
    // Positions 2 and 5 are the dots of ##.##.####; every other one of the ten characters must be
    // a digit.
    if (i == 2 || i == 5)
      EXPECT_EQ(driverVer[i], '.');
    else
      EXPECT_TRUE(driverVer[i] >= '0' && driverVer[i] <= '9');
  }
  int odbc[3] = {-1, -1, -1};
  // Different sentinels in the two arrays keep a field that sscanf did not fill from matching the
  // other by chance.
  int package[3] = {-2, -2, -2};
  ASSERT_EQ(std::sscanf(driverVer.c_str(), "%d.%d.%d", &odbc[0], &odbc[1], &odbc[2]), 3);
  ASSERT_EQ(std::sscanf(KELPO_VERSION_TEXT, "%d.%d.%d", &package[0], &package[1], &package[2]), 3);
  // %d drops leading zeros, so the ODBC form 01.00.0005 and the package form 1.00.5 both parse to
  // 1, 0, 5.
  EXPECT_EQ(std::vector<int>(odbc, odbc + 3), std::vector<int>(package, package + 3));
}

TEST_F(CoreTest, GetInfoTextBuffers) {
  struct Case {
    SQLSMALLINT size;
    bool withBuffer;
    SQLRETURN rc;
    std::string stored;  // "zzz" when untouched
  };
  // With 14 bytes of text: 15 fits exactly; 14 keeps 13 bytes plus the terminator; 1 keeps only
  // the terminator; 0 writes nothing; a null buffer only reports the length.
  const Case cases[] = {
      {15, true, SQL_SUCCESS, "libkelpodr2.so"}, {14, true, SQL_SUCCESS_WITH_INFO, "libkelpodr2.s"},
      {1, true, SQL_SUCCESS_WITH_INFO, ""},      {0, true, SQL_SUCCESS_WITH_INFO, "zzz"},
      {10, false, SQL_SUCCESS, "zzz"},  // only the length is asked for
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.size);
    char buffer[32] = "zzz";
    SQLSMALLINT length = -1;
    EXPECT_EQ(SQLGetInfo(hdbc_, SQL_DRIVER_NAME, c.withBuffer ? buffer : nullptr, c.size, &length),
              c.rc);
    EXPECT_EQ(std::string(buffer), c.stored);
    // The full length comes back in every case, cut or not.
    EXPECT_EQ(length, 14);
    auto error = dbcError();
    if (c.rc == SQL_SUCCESS_WITH_INFO) {
      EXPECT_EQ(error.state, "01004");
      EXPECT_EQ(error.message, "[mSQL 2.x][SQLGetInfo] data truncated");
    } else {
      // No diagnostic is pending after a plain success, so reading one returns SQL_NO_DATA_FOUND.
      EXPECT_EQ(error.rc, SQL_NO_DATA_FOUND);
    }
  }
}

TEST_F(CoreTest, GetInfoRefusals) {
  char buffer[16] = "zzz";
  SQLSMALLINT length = -1;
  // An ODBC 3 type and one nobody defines.
  for (SQLUSMALLINT type : {SQLUSMALLINT{SQL_ASYNC_MODE}, SQLUSMALLINT{9999}}) {
    EXPECT_EQ(SQLGetInfo(hdbc_, type, buffer, sizeof buffer, &length), SQL_ERROR);
    auto error = dbcError();
    EXPECT_EQ(error.state, "S1096");
    EXPECT_EQ(error.message, "[mSQL 2.x][SQLGetInfo] unsupported information type");
  }
  EXPECT_EQ(SQLGetInfo(hdbc_, SQL_DBMS_NAME, buffer, -1, &length), SQL_ERROR);
  EXPECT_EQ(dbcError().state, "S1090");
  // The S1090 refusal leaves both the buffer and the length untouched.
  EXPECT_STREQ(buffer, "zzz");
  EXPECT_EQ(length, -1);
  EXPECT_EQ(SQLGetInfo(nullptr, SQL_DBMS_NAME, buffer, sizeof buffer, &length), SQL_INVALID_HANDLE);
}

TEST_F(CoreTest, GetInfoTrace) {
  char buffer[16];
  auto lines =
      traceLines(2, [&] { SQLGetInfo(hdbc_, SQL_DBMS_NAME, buffer, sizeof buffer, nullptr); });
  // Five argument lines, then the value line marked o and the return line marked <; the lines not
  // checked are the three pointer values.
  ASSERT_EQ(lines.size(), 7u);
  // SQL_DBMS_NAME's value 17 is padded to width 5 by the %5d format.
  EXPECT_EQ(lines[1], "  [mSQL 2.x]             fInfoType      =    17");
  EXPECT_EQ(lines[3], "  [mSQL 2.x]             cbInfoValueMax =    16");
  EXPECT_EQ(lines[5], "o [mSQL 2.x][SQLGetInfo] SQL_DBMS_NAME = 'mSQL'");
  EXPECT_EQ(lines[6], "< [mSQL 2.x][SQLGetInfo] SQL_SUCCESS");
}

}  // namespace
