// Helpers shared by the driver core's tests: an environment and connection
// per test, error records read through SQLError, and trace capture.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "records.h"
#include "trace.h"

namespace kelpo::core_testing {

// What SQLError hands out for one handle.
struct Diagnostic {
  SQLRETURN rc;
  std::string state;
  SQLINTEGER native;
  std::string message;
};

inline Diagnostic readError(SQLHENV env, SQLHDBC dbc, SQLHSTMT stmt) {
  SQLCHAR state[6] = "?????";
  SQLCHAR message[512] = "";
  SQLINTEGER native = -1;
  SQLSMALLINT length = -1;
  SQLRETURN rc = SQLError(env, dbc, stmt, state, &native, message, sizeof message, &length);
  return {rc, reinterpret_cast<char *>(state), native, reinterpret_cast<char *>(message)};
}

// A handle or pointer as the trace writes it ("$%08lX").
inline std::string tracedPointer(const void *pointer) {
  char text[32];
  std::snprintf(text, sizeof text, "$%08lX", driver::tracePointer(pointer));
  return text;
}

// Runs `action` with the trace at `level` and returns the trace lines it
// wrote to standard error (the client library's own complaints left out).
// The level goes back to 0 afterwards.
template <typename Action>
std::vector<std::string> traceLines(int level, Action action) {
  TraceSetLevel(level);
  ::testing::internal::CaptureStderr();
  action();
  std::string text = ::testing::internal::GetCapturedStderr();
  TraceSetLevel(0);
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);)
    if (line.compare(1, 2, " [") == 0) lines.push_back(line);
  return lines;
}

// A fresh environment with one connection that is not connected.
class CoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(SQLAllocEnv(&henv_), SQL_SUCCESS);
    ASSERT_EQ(SQLAllocConnect(henv_, &hdbc_), SQL_SUCCESS);
  }

  void TearDown() override {
    for (SQLHSTMT stmt : statements_) SQLFreeStmt(stmt, SQL_DROP);
    if (hdbc_ != nullptr) {
      if (dbc()->connected) {
        dbc()->statementCount = 0;
        EXPECT_EQ(SQLDisconnect(hdbc_), SQL_SUCCESS);
      }
      EXPECT_EQ(SQLFreeConnect(hdbc_), SQL_SUCCESS);
    }
    EXPECT_EQ(SQLFreeEnv(henv_), SQL_SUCCESS);
  }

  // A statement dropped at the end of the test.
  SQLHSTMT allocStmt() {
    SQLHSTMT stmt = nullptr;
    EXPECT_EQ(SQLAllocStmt(hdbc_, &stmt), SQL_SUCCESS);
    statements_.push_back(stmt);
    return stmt;
  }

  // Drops a statement before the end of the test.
  void dropStmt(SQLHSTMT stmt) {
    EXPECT_EQ(SQLFreeStmt(stmt, SQL_DROP), SQL_SUCCESS);
    statements_.erase(std::find(statements_.begin(), statements_.end(), stmt));
  }

  driver::ENV *env() { return static_cast<driver::ENV *>(henv_); }
  driver::DBC *dbc() { return static_cast<driver::DBC *>(hdbc_); }
  Diagnostic dbcError() { return readError(nullptr, hdbc_, nullptr); }

  SQLHENV henv_ = nullptr;
  SQLHDBC hdbc_ = nullptr;
  std::vector<SQLHSTMT> statements_;
};

}  // namespace kelpo::core_testing
