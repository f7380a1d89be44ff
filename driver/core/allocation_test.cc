// Running out of memory in the driver's own allocations: the handle records
// and the statement's template. Each failing call reports S1001 (SQLAllocEnv,
// with no handle to hold a record, a null handle), leaves nothing behind
// (the sanitizer build checks leaks) and a retry succeeds.
#include <string>

#include "allocation.h"
#include "statement_test_support.h"

namespace {

using kelpo::core_testing::readError;
using kelpo::core_testing::sqlText;
using kelpo::core_testing::StatementTest;
using kelpo::driver::failAllocationForTest;
using kelpo::driver::kNeverFail;
using kelpo::testing::sendPacket;

class AllocationTest : public StatementTest {
 protected:
  void TearDown() override {
    failAllocationForTest(kNeverFail);
    StatementTest::TearDown();
  }

  // Runs `call` with the 1st, 2nd, ... allocation failing until it
  // succeeds; each failure must be SQL_ERROR with S1001 on `error`'s handle.
  template <typename Call, typename ErrorOf>
  void failEachAllocationOf(const char *name, Call call, ErrorOf error) {
    for (int failing = 1;; ++failing) {
      failAllocationForTest(failing);
      SQLRETURN rc = call();
      failAllocationForTest(kNeverFail);
      if (rc == SQL_SUCCESS) {
        EXPECT_GT(failing, 1) << name << " allocated nothing of the driver's";
        return;
      }
      ASSERT_EQ(rc, SQL_ERROR) << name << ", allocation " << failing;
      EXPECT_EQ(error().state, "S1001") << name << ", allocation " << failing;
      ASSERT_LT(failing, 10) << name << " never succeeds";
    }
  }
};

TEST_F(AllocationTest, EnvironmentWithoutMemoryIsANullHandle) {
  SQLHENV env = &env;  // anything but null, to see it cleared
  failAllocationForTest(1);
  EXPECT_EQ(SQLAllocEnv(&env), SQL_ERROR);
  EXPECT_EQ(env, nullptr);
  ASSERT_EQ(SQLAllocEnv(&env), SQL_SUCCESS);
  EXPECT_EQ(SQLFreeEnv(env), SQL_SUCCESS);
}

TEST_F(AllocationTest, HandlesWithoutMemoryReportS1001AndARetrySucceeds) {
  SQLHDBC connection = nullptr;
  failEachAllocationOf(
      "SQLAllocConnect", [&] { return SQLAllocConnect(henv_, &connection); },
      [&] { return readError(henv_, nullptr, nullptr); });
  ASSERT_NE(connection, nullptr);
  EXPECT_EQ(SQLFreeConnect(connection), SQL_SUCCESS);

  SQLHSTMT stmt = nullptr;
  failEachAllocationOf(
      "SQLAllocStmt", [&] { return SQLAllocStmt(hdbc_, &stmt); }, [&] { return dbcError(); });
  ASSERT_NE(stmt, nullptr);
  EXPECT_EQ(SQLFreeStmt(stmt, SQL_DROP), SQL_SUCCESS);
}

TEST_F(AllocationTest, StatementsWithoutMemoryReportS1001AndARetrySucceeds) {
  connect({{sendPacket("1\n")}});
  SQLHSTMT stmt = allocStmt();
  auto error = [&] { return stmtError(stmt); };
  failEachAllocationOf(
      "SQLPrepare", [&] { return SQLPrepare(stmt, sqlText("DELETE FROM t"), SQL_NTS); }, error);
  ASSERT_EQ(SQLFreeStmt(stmt, SQL_CLOSE), SQL_SUCCESS);
  // A failed SQLExecDirect sends nothing: the server reads the one query.
  failEachAllocationOf(
      "SQLExecDirect",
      [&] { return SQLExecDirect(stmt, sqlText("INSERT INTO t VALUES (1)"), SQL_NTS); }, error);
  ASSERT_EQ(SQLFreeStmt(stmt, SQL_CLOSE), SQL_SUCCESS);
  failEachAllocationOf(
      "SQLGetTypeInfo", [&] { return SQLGetTypeInfo(stmt, SQL_ALL_TYPES); }, error);
  EXPECT_EQ(queries(), (std::vector<std::string>{"3:INSERT INTO t VALUES (1)\n"}));
}

}  // namespace
