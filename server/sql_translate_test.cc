/*
 * Tests Translator and translateQuery by comparing the rebuilt SQLite text and the parameter list
 * against expected values. shown flattens the parameters so that one vector of strings compares
 * texts and integers together, and expectTranslations runs a table of cases through
 * translateQuery. The cases cover literal binding, spacing between tokens, where integers stay as
 * written, reuse of one Translator and Translation, statement kinds, and queries that must fail.
 */
#include "sql_translate.h"

#include <gtest/gtest.h>

namespace msqlsrv {
namespace {

// The parameters as the tests write them: a text as it is, an integer as
// "#" and its value.
std::vector<std::string> shown(const Translation &t) {
  std::vector<std::string> out;
  for (const Parameter &p : t.parameters) {
    // The "#" prefix keeps the integer 42 apart from the text '42', which shows as plain 42.
    out.push_back(p.type == Parameter::Type::Integer ? "#" + std::to_string(p.integer)
                                                     : std::string(t.text(p)));
  }
  return out;
}

struct TranslationCase {
  std::string query;
  std::string sql;
  std::vector<std::string> parameters;  // as shown() writes them
};

// The array reference lets each test pass a plain braced array of any length without naming its
// size.
template <std::size_t N>
void expectTranslations(const TranslationCase (&cases)[N]) {
  for (const TranslationCase &c : cases) {
    kelpo::StatusOr<Translation> t = translateQuery(c.query);
    // ASSERT ends the test at the first failing query, since the checks after it dereference t.
    ASSERT_TRUE(t.ok()) << c.query << ": " << t.message();
    EXPECT_EQ(t->sql, c.sql) << c.query;
    EXPECT_EQ(shown(*t), c.parameters) << c.query;
  }
}

TEST(TranslateQuery, LiteralsBecomeParameters) {
  // Escapes come out resolved in the parameter, and quote tricks end up wholly inside one
  // parameter, never in the SQL. In "n - -1" the minus stays a symbol and only 1 is bound, and "a
  // < > 1" keeps < and > apart. DROP INDEX i1 FROM p loses its FROM part, _rowid becomes rowid,
  // CLIKE becomes MATCH, and the reals 1.5e3 and .5 stay as written.
  const TranslationCase cases[] = {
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
       "update t set n = n - - ?, s = ? where id <> ?",
       {"#1", "", "#3"}},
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
       "select count(*), max(a) from t where a < > ? or b <= - ?",
       {"#1", "#2"}},
      {"select a from t where a clike 'x%' and b not CLIKE 'y'",
       "select a from t where a MATCH ? and b not MATCH ?",
       {"x%", "y"}},
      {"delete from t where a/2*3 >= 4", "delete from t where a / ? * ? >= ?", {"#2", "#3", "#4"}},
  };
  expectTranslations(cases);
}

// A plain integer becomes a parameter only where SQLite takes a parameter
// for the number it stands for; anywhere else it stays as written.
TEST(TranslateQuery, IntegersBecomeParametersWhereTheyMeanTheSame) {
  // In "select id+1, 2, count(*) from t where id > 3", SELECT opens a select list that FROM
  // closes, so only 3 is bound. In the ORDER BY case LIMIT closes the region, so 4 is bound while
  // 2 and 3 stay. A bracket opened inside a select list stays within it, so in "select (select b
  // ... c = 5)" the 5 stays as written too.
  const TranslationCase cases[] = {
      {"SELECT id FROM t WHERE id = 17", "SELECT id FROM t WHERE id = ?", {"#17"}},
      {"select a from t where a in (1, 2, 3) and b = 'x'",
       "select a from t where a in(?, ?, ?) and b = ?",
       {"#1", "#2", "#3", "x"}},
      {"insert into t values (1, -2, 'x', 3.5)",
       "insert into t values(?, - ?, ?, 3.5)",
       {"#1", "#2", "x"}},
      {"select a from t limit 10 offset 5", "select a from t limit ? offset ?", {"#10", "#5"}},
      {"select a from t limit 5, 10", "select a from t limit ?, ?", {"#5", "#10"}},
      {"select a from t where 2 > 10", "select a from t where ? > ?", {"#2", "#10"}},
      // Leading zeros are still decimal.
      {"select a from t where a = 007", "select a from t where a = ?", {"#7"}},
      // The largest int64 fits; one more is a REAL to SQLite, and behind a
      // minus the smallest int64, so SQLite must read it.
      {"select a from t where a = 9223372036854775807",
       "select a from t where a = ?",
       {"#9223372036854775807"}},
      {"select a from t where a = 9223372036854775808",
       "select a from t where a = 9223372036854775808",
       {}},
      {"select a from t where a = -9223372036854775808",
       "select a from t where a = - 9223372036854775808",
       {}},
      {"select a from t where a = 99999999999999999999",
       "select a from t where a = 99999999999999999999",
       {}},
      // Reals stay for SQLite's own reading.
      {"select a from t where a = 1.5 or a = 1e3 or a = 2. or a = .5",
       "select a from t where a = 1.5 or a = 1e3 or a = 2. or a = .5",
       {}},
      // Digits in strings and names are no numbers.
      {"select a1 from t2 where b = '42'", "select a1 from t2 where b = ?", {"42"}},
      // A result column is named by its text.
      {"select id+1, 2, count(*) from t where id > 3",
       "select id + 1, 2, count(*) from t where id > ?",
       {"#3"}},
      {"SELECT 1", "SELECT 1", {}},
      {"select 1 where 2 > 1", "select 1 where ? > ?", {"#2", "#1"}},
      {"select (select b from u where c = 5) from t where d = 6",
       "select(select b from u where c = 5) from t where d = ?",
       {"#6"}},
      {"select a from t where b in (select c + 1 from u where d = 2)",
       "select a from t where b in(select c + 1 from u where d = ?)",
       {"#2"}},
      {"select a from t union select 5 from u where c = 6",
       "select a from t union select 5 from u where c = ?",
       {"#6"}},
      {"delete from t where a = 1 returning a + 2",
       "delete from t where a = ? returning a + 2",
       {"#1"}},
      // A number in ORDER BY or GROUP BY may be a column's position.
      {"select a, b from t where c = 1 order by 2 desc, a + 3 limit 4",
       "select a, b from t where c = ? order by 2 desc, a + 3 limit ?",
       {"#1", "#4"}},
      {"select a, count(*) from t group by 1 having count(*) > 2 order by 1",
       "select a, count(*) from t group by 1 having count(*) > ? order by 1",
       {"#2"}},
      {"select a from t where b = (select max(c) from u order by 1 limit 1) and d = 2",
       "select a from t where b = (select max(c) from u order by 1 limit ?) and d = ?",
       {"#1", "#2"}},
      // The size of a type takes a number only.
      {"select a from t where cast(b as char(10)) = 'x' and cast(c + 1 as int) = 2",
       "select a from t where cast(b as char(10)) = ? and cast(c + ? as int) = ?",
       {"x", "#1", "#2"}},
      {"select a as x from t where b in (5) and abs(c) = 1",
       "select a as x from t where b in(?) and abs(c) = ?",
       {"#5", "#1"}},
      {"update t set a = 1, b = 'y' where c = 2",
       "update t set a = ?, b = ? where c = ?",
       {"#1", "y", "#2"}},
  };
  expectTranslations(cases);
  // Definitions keep their numbers (sizes, defaults).
  kelpo::StatusOr<Translation> definition = translateQuery("create table t (a char(32), b int)");
  ASSERT_TRUE(definition.ok());
  // rfind from position 0 only checks that the SQL begins with this text; what follows the comma
  // after b int comes from the table's checks and is not compared here.
  EXPECT_EQ(definition->sql.rfind("create table t(a char(32), b int,", 0), 0u) << definition->sql;
  EXPECT_TRUE(definition->parameters.empty());
}

// A translation made into the buffers of an earlier one holds only its own
// parameters.
TEST(TranslateQuery, ReusedTranslationStartsAfresh) {
  Translator translator;
  Translation t;
  // The first translation leaves a long text and an integer in the buffers that the second one
  // reuses.
  ASSERT_TRUE(
      translator.translate("insert into t values ('long text here, past the small size', 1)", t)
          .ok());
  ASSERT_TRUE(translator.translate("select a from t where b = 'x' and c = 2", t).ok());
  EXPECT_EQ(t.sql, "select a from t where b = ? and c = ?");
  EXPECT_EQ(shown(t), (std::vector<std::string>{"x", "#2"}));
  EXPECT_EQ(t.kind, StatementKind::Select);
  // boundIntegers is set because 2 was bound; with AsWritten below, the same query keeps 2 in the
  // text and the flag is cleared.
  EXPECT_TRUE(t.boundIntegers);
  ASSERT_TRUE(
      translator
          .translate("select a from t where b = 'x' and c = 2", t, Translator::Integers::AsWritten)
          .ok());
  EXPECT_EQ(t.sql, "select a from t where b = ? and c = 2");
  EXPECT_EQ(shown(t), (std::vector<std::string>{"x"}));
  EXPECT_FALSE(t.boundIntegers);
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
  // The kind follows the leading word, whatever its letter case.
  for (const Case &c : cases) {
    kelpo::StatusOr<Translation> t = translateQuery(c.query);
    ASSERT_TRUE(t.ok()) << c.query;
    EXPECT_EQ(t->kind, c.kind) << c.query;
  }
}

TEST(TranslateQuery, RefusesWhatMsqlDoesNotHave) {
  // Each query must fail with a message: an empty query, and one of only semicolons since trailing
  // semicolons are removed first; two statements; statements other than SELECT, INSERT, UPDATE,
  // DELETE and table or index definitions; an unterminated string or one ending in a backslash;
  // double quotes, backquotes and a client's own ?, none of which the tokenizer accepts; a number
  // running into a word; and WITH in any case and at any depth.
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
      "with c(x) as (select 1) select x from c",
      "select x from (with recursive c(x) as (select 1 union all select x + 1 from c)"
      " select x from c) order by x",
      "select a from t where a in (With c(x) as (select 1) select x from c)",
  };
  for (const char *query : cases) {
    kelpo::StatusOr<Translation> t = translateQuery(query);
    EXPECT_FALSE(t.ok()) << query;
    EXPECT_FALSE(t.message().empty()) << query;
  }
}

}  // namespace
}  // namespace msqlsrv
