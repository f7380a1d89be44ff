/*
 * Checks SQLError through the CoreTest fixture, which supplies environment, connection and
 * statement handles, records errors on them and reads them back. An error is handed out once and
 * then cleared. The statement's error is chosen over the connection's. The native number is taken
 * from the state, and the message buffer's size decides how much text and what length come back.
 * The last test shows that a statement's state is read from a buffer the environment also writes.
 */
#include <cstring>
#include <string>

#include "core_test_support.h"
#include "diag.h"

namespace {

using kelpo::core_testing::CoreTest;
using kelpo::core_testing::readError;
using kelpo::driver::STMT;

constexpr const char kServerMessage[] = "[SQLConnect] can't connect to server";

// Every output is prefilled with a sentinel, so the checks prove that an all-null handle set
// returns SQL_INVALID_HANDLE and writes nothing.
TEST(SqlError, AllHandlesNullWritesNothing) {
  SQLCHAR state[6] = "xxxxx";
  SQLINTEGER native = 7;
  SQLCHAR message[16] = "untouched";
  SQLSMALLINT length = 3;
  EXPECT_EQ(SQLError(nullptr, nullptr, nullptr, state, &native, message, sizeof message, &length),
            SQL_INVALID_HANDLE);
  EXPECT_STREQ(reinterpret_cast<char *>(state), "xxxxx");
  EXPECT_EQ(native, 7);
  EXPECT_STREQ(reinterpret_cast<char *>(message), "untouched");
  EXPECT_EQ(length, 3);
}

TEST_F(CoreTest, ErrorIsHandedOutOnce) {
  auto none = dbcError();
  EXPECT_EQ(none.rc, SQL_NO_DATA_FOUND);
  EXPECT_EQ(none.state, "00000");
  EXPECT_EQ(none.native, 0);
  EXPECT_EQ(none.message, "");

  recordError(dbc(), "08001", kServerMessage);
  auto first = dbcError();
  EXPECT_EQ(first.rc, SQL_SUCCESS);
  EXPECT_EQ(first.state, "08001");
  EXPECT_EQ(first.native, 8001);
  EXPECT_EQ(first.message, std::string("[mSQL 2.x]") + kServerMessage);
  // Reading the error cleared it, so a second read finds nothing.
  EXPECT_EQ(dbcError().rc, SQL_NO_DATA_FOUND);
}

TEST_F(CoreTest, NativeErrorIsTheStateAsANumber) {
  // A state with a letter, S1009, gives 0; leading zeros drop, so 01004 gives 1004.
  const std::pair<const char *, SQLINTEGER> cases[] = {
      {"08001", 8001}, {"24000", 24000}, {"S1009", 0}, {"01004", 1004}, {"58004", 58004}};
  for (auto [state, native] : cases) {
    recordError(env(), state, "[SQLFreeEnv] connection open (close first)");
    auto error = readError(henv_, nullptr, nullptr);
    EXPECT_EQ(error.state, state);
    EXPECT_EQ(error.native, native) << state;
  }
}

TEST_F(CoreTest, MostSpecificHandleWinsAndAllAreCleared) {
  SQLHSTMT hstmt = allocStmt();
  recordError(dbc(), "08002", "[SQLConnect] already connected");
  recordError(static_cast<STMT *>(hstmt), "24000", "[SQLPrepare] statement already in use");
  auto error = readError(henv_, hdbc_, hstmt);
  EXPECT_EQ(error.state, "24000");
  EXPECT_EQ(error.message, "[mSQL 2.x][SQLPrepare] statement already in use");
  // The same read also cleared the connection's error, though only the statement's error was
  // shown.
  EXPECT_EQ(dbcError().rc, SQL_NO_DATA_FOUND);
}

// The message buffer's size decides what is stored, whether the client's
// detail text fits, and the length reported.
TEST_F(CoreTest, MessageBufferSizes) {
  const std::string plain = std::string("[mSQL 2.x]") + kServerMessage;  // 46 characters
  const std::string full = plain + " (Unknown host)";                    // 61 characters
  struct Case {
    SQLSMALLINT size;
    std::string stored;
    SQLSMALLINT length;  // -1: left untouched
  };
  // Traced: 63 bytes hold the 61 characters with the detail. At 62 the detail is dropped and the
  // plain length 46 is reported. At 20 the text is cut to 19 characters but 46 is still reported.
  // From 10 down, the prefix itself is cut and the reported length becomes 10. A size of 0 or less
  // leaves message and length untouched.
  const Case cases[] = {
      {512, full, 61},
      {63, full, 61},
      {62, plain, 46},  // no room for the detail
      {20, plain.substr(0, 19), 46},
      {11, "[mSQL 2.x]", 46},
      {10, "[mSQL 2.x", 10},
      {5, "[mSQ", 10},
      {1, "", 10},
      {0, "sentinel", -1},
      {-4, "sentinel", -1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.size);
    // Set on every pass because each read clears the detail, as the last check shows.
    std::strcpy(dbc()->msqlErrorText, "Unknown host");
    recordError(dbc(), "08001", kServerMessage);
    char message[512] = "sentinel";
    SQLCHAR state[6] = "";
    SQLINTEGER native = -1;
    SQLSMALLINT length = -1;
    EXPECT_EQ(SQLError(nullptr, hdbc_, nullptr, state, &native,
                       reinterpret_cast<SQLCHAR *>(message), c.size, &length),
              SQL_SUCCESS);
    EXPECT_STREQ(reinterpret_cast<char *>(state), "08001");
    EXPECT_EQ(native, 8001);
    EXPECT_EQ(message, c.stored);
    EXPECT_EQ(length, c.length);
    // The detail goes with the error, shown or not.
    EXPECT_STREQ(dbc()->msqlErrorText, "");
  }
}

// With no message buffer, state and native are still written, the length cell keeps 99 and the
// error is still cleared.
TEST_F(CoreTest, NullMessageBufferStillClears) {
  recordError(dbc(), "08004", "[SQLConnect] can't connect to database");
  SQLCHAR state[6] = "";
  SQLINTEGER native = -1;
  SQLSMALLINT length = 99;
  EXPECT_EQ(SQLError(nullptr, hdbc_, nullptr, state, &native, nullptr, 100, &length), SQL_SUCCESS);
  EXPECT_STREQ(reinterpret_cast<char *>(state), "08004");
  EXPECT_EQ(native, 8004);
  EXPECT_EQ(length, 99);
  EXPECT_EQ(dbcError().rc, SQL_NO_DATA_FOUND);
  // All outputs may be null.
  recordError(dbc(), "08004", "[SQLConnect] can't connect to database");
  EXPECT_EQ(SQLError(nullptr, hdbc_, nullptr, nullptr, nullptr, nullptr, 0, nullptr), SQL_SUCCESS);
}

TEST_F(CoreTest, StatementsShareTheEnvironmentsState) {
  SQLHSTMT hstmt = allocStmt();
  recordError(static_cast<STMT *>(hstmt), "24000", "[SQLPrepare] statement already in use");
  // Reading another handle without an error writes "00000" into the shared
  // buffer; the statement keeps its message.
  EXPECT_EQ(readError(henv_, nullptr, nullptr).rc, SQL_NO_DATA_FOUND);
  // The statement's own message and SQL_SUCCESS survive, but its state is the "00000" that the
  // environment read left in the shared buffer.
  auto error = readError(nullptr, nullptr, hstmt);
  EXPECT_EQ(error.rc, SQL_SUCCESS);
  EXPECT_EQ(error.state, "00000");
  EXPECT_EQ(error.message, "[mSQL 2.x][SQLPrepare] statement already in use");
}

}  // namespace
