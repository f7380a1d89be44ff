#include "sql_translate.h"

#include <gtest/gtest.h>

namespace msqlsrv {
namespace {

TEST(TranslateQuery, LiteralsBecomeParameters) {
  struct Case {
    std::string query;
    std::string sql;
    std::vector<std::string> parameters;
  };
  const Case cases[] = {
      {"insert into t values ('O\\'Neil', 'back\\\\slash')",
       "insert into t values(?, ?)",
       {"O'Neil", "back\\slash"}},
      {"select * from t where a = 'x'' or 1=1 --'",
       "select * from t where a = ?",
       {"x' or 1=1 --"}},
      {"select * from t where a = '\\'; drop table t; --'",
       "select * from t where a = ?",
       {"'; drop table t; --"}},
      {"select a from t where b like 'J%' order by a desc",
       "select a from t where b like ? order by a desc",
       {"J%"}},
      {"update t set n = n - -1, s = '' where id <> 3",
       "update t set n = n - - 1, s = ? where id <> 3",
       {""}},
      {"select t.a, u.b from t, u where t.id=u.id;",
       "select t.a, u.b from t, u where t.id = u.id",
       {}},
      {"CREATE TABLE p(d DATE NOT NULL, t TIME, m MONEY)",
       "CREATE TABLE p(d DATE NOT NULL, t TIME, m MONEY)",
       {}},
      // Typed columns: their checks go in before the closing bracket.
      {"CREATE TABLE p(r REAL NOT NULL)",
       "CREATE TABLE p(r REAL NOT NULL, CONSTRAINT \"Invalid value for column \"\"r\"\" (REAL)\""
       " CHECK (typeof(\"r\") IN ('real', 'null')))",
       {}},
      {"drop index i1 from p", "drop index i1", {}},
      {"create unique index i1 on p (id)", "create unique index i1 on p(id)", {}},
      {"select _rowid, 1.5e3, .5 from t", "select rowid, 1.5e3, .5 from t", {}},
      // Symbols never fuse, so no comment can hide the rest of a statement.
      {"select a from t /* x */ --y", "select a from t / * x * / - - y", {}},
      {"select count(*), max(a) from t where a < > 1 or b<=-2",
       "select count(*), max(a) from t where a < > 1 or b <= - 2",
       {}},
      {"select a from t where a clike 'x%' and b not CLIKE 'y'",
       "select a from t where a MATCH ? and b not MATCH ?",
       {"x%", "y"}},
      {"delete from t where a/2*3 >= 4", "delete from t where a / 2 * 3 >= 4", {}},
  };
  for (const Case &c : cases) {
    kelpo::StatusOr<Translation> t = translateQuery(c.query);
    ASSERT_TRUE(t.ok()) << c.query << ": " << t.message();
    EXPECT_EQ(t->sql, c.sql) << c.query;
    EXPECT_EQ(t->parameters, c.parameters) << c.query;
  }
}

TEST(TranslateQuery, StatementKinds) {
  struct Case {
    std::string query;
    StatementKind kind;
  };
  const Case cases[] = {
      {"SELECT 1", StatementKind::Select},
      {"insert into t values (1)", StatementKind::Insert},
      {"Update t set a=1", StatementKind::Update},
      {"delete from t", StatementKind::Delete},
      {"drop table t", StatementKind::Definition},
  };
  for (const Case &c : cases) {
    kelpo::StatusOr<Translation> t = translateQuery(c.query);
    ASSERT_TRUE(t.ok()) << c.query;
    EXPECT_EQ(t->kind, c.kind) << c.query;
  }
}

TEST(TranslateQuery, RefusesWhatMsqlDoesNotHave) {
  const char *cases[] = {
      "",
      " ; ",
      "select 1; select 2",
      "attach database 'x.db' as x",
      "pragma writable_schema=1",
      "create trigger tr after insert on t begin delete from t; end",
      "create view v as select 1",
      "vacuum into '/tmp/x'",
      "select 'unterminated",
      "select 'ends in backslash\\",
      "select \"quoted\" from t",
      "select a from t where a = ?",
      "select 12abc from t",
      "select `a` from t",
  };
  for (const char *query : cases) {
    kelpo::StatusOr<Translation> t = translateQuery(query);
    EXPECT_FALSE(t.ok()) << query;
    EXPECT_FALSE(t.message().empty()) << query;
  }
}

}  // namespace
}  // namespace msqlsrv
