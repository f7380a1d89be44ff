// The keys Java fields hold: only a live entry of the asked kind gives a
// handle back, and a freed key is not handed out again soon.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "handle_table.h"

namespace kelpo {
namespace javabridge {
namespace {

// Distinct non-null stand-ins for driver-manager handles; never used as such.
SQLHANDLE fakeHandle(uintptr_t n) { return reinterpret_cast<SQLHANDLE>(n * 16); }

// add gives positive, distinct keys, and find returns null for 0, an unknown key, a negated live
// key, or a live key asked for as another kind.
TEST(HandleTableTest, OnlyALiveKeyOfTheAskedKindGivesItsHandle) {
  HandleTable table;
  int32_t env = table.add(HandleKind::env, fakeHandle(1), 0);
  int32_t dbc = table.add(HandleKind::dbc, fakeHandle(2), env);
  ASSERT_GT(env, 0);
  ASSERT_GT(dbc, 0);
  EXPECT_NE(env, dbc);
  EXPECT_EQ(table.find(env, HandleKind::env), fakeHandle(1));
  EXPECT_EQ(table.find(dbc, HandleKind::dbc), fakeHandle(2));

  struct Case {
    const char *what;
    int32_t key;
    HandleKind kind;
  };
  // Each case names itself through c.what, so a failing expectation reports which key went wrong.
  const Case nulls[] = {
      {"no handle", 0, HandleKind::env},
      {"unknown key", dbc + 100, HandleKind::dbc},
      {"negative key", -env, HandleKind::env},
      {"an environment's key as a connection", env, HandleKind::dbc},
      {"a connection's key as a statement", dbc, HandleKind::stmt},
  };
  for (const Case &c : nulls) EXPECT_EQ(table.find(c.key, c.kind), nullptr) << c.what;

  table.remove(dbc, HandleKind::env);  // the wrong kind removes nothing
  EXPECT_EQ(table.find(dbc, HandleKind::dbc), fakeHandle(2));
  table.remove(dbc, HandleKind::dbc);
  EXPECT_EQ(table.find(dbc, HandleKind::dbc), nullptr);
  EXPECT_EQ(table.add(HandleKind::env, nullptr, 0), 0) << "a null handle gets no key";
}

// After removing the only entry, the next add takes the following key rather than the freed one:
// 1, then 2 in a fresh table.
TEST(HandleTableTest, FreedKeysAreNotHandedOutAgain) {
  HandleTable table;
  int32_t first = table.add(HandleKind::env, fakeHandle(1), 0);
  table.remove(first, HandleKind::env);
  int32_t second = table.add(HandleKind::env, fakeHandle(1), 0);
  EXPECT_NE(second, first);
  EXPECT_EQ(table.find(first, HandleKind::env), nullptr) << "the old key stays stale";
}

TEST(HandleTableTest, AfterTheLargestKeyCountingStartsAgainAtOne) {
  // A lastKey of INT32_MAX - 1 puts the next key at the top of the range, so two adds cross the
  // wrap.
  HandleTable table(std::numeric_limits<int32_t>::max() - 1);
  EXPECT_EQ(table.add(HandleKind::env, fakeHandle(1), 0), std::numeric_limits<int32_t>::max());
  EXPECT_EQ(table.add(HandleKind::env, fakeHandle(2), 0), 1) << "0 is never a key";
  // The entry made before the wrap stays findable under its key.
  EXPECT_EQ(table.find(std::numeric_limits<int32_t>::max(), HandleKind::env), fakeHandle(1));
}

TEST(HandleTableTest, ADisconnectForgetsTheConnectionsStatementsOnly) {
  HandleTable table;
  // Two connections under one environment, each with one statement, show that removeChildren
  // erases only the named connection's direct children.
  int32_t env = table.add(HandleKind::env, fakeHandle(1), 0);
  int32_t dbc = table.add(HandleKind::dbc, fakeHandle(2), env);
  int32_t otherDbc = table.add(HandleKind::dbc, fakeHandle(3), env);
  int32_t stmt = table.add(HandleKind::stmt, fakeHandle(4), dbc);
  int32_t otherStmt = table.add(HandleKind::stmt, fakeHandle(5), otherDbc);
  table.removeChildren(dbc);
  EXPECT_EQ(table.find(stmt, HandleKind::stmt), nullptr);
  EXPECT_EQ(table.find(dbc, HandleKind::dbc), fakeHandle(2));
  EXPECT_EQ(table.find(otherStmt, HandleKind::stmt), fakeHandle(5));
  table.removeChildren(0);  // no connection: the environments stay
  EXPECT_EQ(table.find(env, HandleKind::env), fakeHandle(1));
}

TEST(HandleTableTest, TheParameterRowCounterLivesInTheStatementsEntry) {
  HandleTable table;
  int32_t env = table.add(HandleKind::env, fakeHandle(1), 0);
  // Made under key 0, the statement starts its own family; the counter needs no parent.
  int32_t stmt = table.add(HandleKind::stmt, fakeHandle(2), 0);
  // paramRow writes row only when it returns true, so the 99 is left alone on the first check.
  SQLULEN row = 99;
  EXPECT_FALSE(table.paramRow(stmt, &row)) << "no counter before paramOptions";
  EXPECT_EQ(table.resetParamRow(env), nullptr) << "an environment has no counter";

  SQLULEN *counter = table.resetParamRow(stmt);
  ASSERT_NE(counter, nullptr);
  EXPECT_EQ(*counter, 0u);
  // Many more entries must not move it: the driver manager keeps its address.
  for (uintptr_t n = 10; n < 2000; ++n) table.add(HandleKind::env, fakeHandle(n), 0);
  *counter = 7;
  ASSERT_TRUE(table.paramRow(stmt, &row));
  EXPECT_EQ(row, 7u);
  // A second reset hands back the same address and zeroes the count again.
  EXPECT_EQ(table.resetParamRow(stmt), counter);
  EXPECT_EQ(*counter, 0u);
}

}  // namespace
}  // namespace javabridge
}  // namespace kelpo
