// msqlsrv through real sockets: every request at both protocol levels,
// values that must round-trip, errors, bad packets, vanishing and
// concurrent clients, and a restart.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "server_fixture.h"

namespace msqlsrv_e2e {
namespace {

// Runs every request code at the default level 22, which the server reports both in its startup
// line and as the second field of the greeting. Tables are created and dropped with SQL, then
// walked through the numbered list requests. The server is finally shut down through a second,
// administrator connection.
TEST_F(MsqlsrvTest, EveryRequestAtLevel22) {
  start();
  EXPECT_NE(server_->listeningLine().find("(protocol level 22)"), std::string::npos);
  WireClient c;
  openWithDatabase(c);
  EXPECT_EQ(c.greeting().rfind("0:22:", 0), 0u) << c.greeting();

  exec(c, "CREATE TABLE people (id INT NOT NULL, name CHAR(20), bio TEXT(100), score REAL, n UINT)",
       "0\n");
  exec(c, "INSERT INTO people VALUES (1, 'Ann', 'x', 1.5, 7)");
  exec(c, "INSERT INTO people VALUES (2, 'Bob', NULL, 2.25, 8)");
  // The UPDATE has no WHERE, so it touches both rows and answers "2": n goes 7→8 for Ann and 8→9
  // for Bob, which the select below expects.
  exec(c, "UPDATE people SET n = n + 1", "2\n");
  exec(c, "CREATE INDEX people_id ON people (id, name)", "0\n");

  Reply r = c.query("SELECT id, name, bio, score, n FROM people ORDER BY id");
  ASSERT_FALSE(r.error) << r.message;
  // In the reply header, the number after "1:" matches the selected column count here (5) and for
  // the one-column select further down ("1:1").
  EXPECT_EQ(r.status, "1:5\n");
  ASSERT_EQ(r.rows.size(), 2u);
  EXPECT_EQ(r.rows[0], (Row{"1", "Ann", "x", "1.5", "8"}));
  EXPECT_EQ(r.rows[1], (Row{"2", "Bob", std::nullopt, "2.25", "9"}));
  // Each description row starts with the table and column names and carries the declared length in
  // the fourth field: 20 for CHAR(20), 100 for TEXT(100). Only id, declared NOT NULL, has "Y" in
  // the fifth field. The same rows must come back from the field list request for the table.
  const std::vector<Row> described = {
      {"people", "id", "1", "4", "Y", "N"},    {"people", "name", "2", "20", "N", "N"},
      {"people", "bio", "2", "100", "N", "N"}, {"people", "score", "4", "8", "N", "N"},
      {"people", "n", "1", "4", "N", "N"},
  };
  EXPECT_EQ(r.descriptions, described);

  // Expression columns get a type from their values.
  r = c.query("SELECT count(*), max(score) FROM people WHERE name LIKE 'A%'");
  ASSERT_FALSE(r.error) << r.message;
  ASSERT_EQ(r.rows.size(), 1u);
  EXPECT_EQ(r.rows[0], (Row{"1", "1.5"}));
  ASSERT_EQ(r.descriptions.size(), 2u);
  EXPECT_EQ(r.descriptions[0][1], "count(*)");
  // count(*) and max(score) have no source column, so their type codes come from their values: the
  // integer count gets the same code as the INT column id, and the real maximum gets the same code
  // as score.
  EXPECT_EQ(r.descriptions[0][2], "1");
  EXPECT_EQ(r.descriptions[1][2], "4");

  // LIKE is case-sensitive, as mSQL's is; CLIKE is not.
  r = c.query("SELECT id FROM people WHERE name LIKE 'a%'");
  EXPECT_TRUE(r.rows.empty());
  // Only Ann passes. Her name matches 'a%' once case is ignored, while Bob's "Bob" contains an o,
  // so NOT CLIKE '%O%' rules him out as well.
  r = c.query("SELECT id FROM people WHERE name CLIKE 'a%' OR name NOT CLIKE '%O%'");
  EXPECT_EQ(r.rows, (std::vector<Row>{{"1"}})) << r.message;

  // A join, and a select with no rows still describes its columns.
  exec(c, "CREATE TABLE pets (owner INT, pet CHAR(10))", "0\n");
  exec(c, "INSERT INTO pets VALUES (2, 'cat')");
  r = c.query("SELECT people.name, pets.pet FROM people, pets WHERE people.id = pets.owner");
  ASSERT_EQ(r.rows.size(), 1u);
  EXPECT_EQ(r.rows[0], (Row{"Bob", "cat"}));
  r = c.query("SELECT pet FROM pets WHERE owner = 99");
  EXPECT_EQ(r.status, "1:1\n");
  EXPECT_TRUE(r.rows.empty());
  EXPECT_EQ(r.descriptions.size(), 1u);

  EXPECT_EQ(c.list("4:\n").rows, (std::vector<Row>{{"test"}}));
  EXPECT_EQ(c.list("5:\n").rows, (std::vector<Row>{{"people"}, {"pets"}}));
  Reply fields = c.list("6:people\n");
  EXPECT_EQ(fields.rows, described);
  // The index list returns the indexed columns in the order given at CREATE INDEX time. Asking for
  // the index under a table that does not own it is an error.
  EXPECT_EQ(c.list("11:people:people_id\n").rows, (std::vector<Row>{{"id"}, {"name"}}));
  EXPECT_TRUE(c.list("11:pets:people_id\n").error);
  EXPECT_TRUE(c.list("6:nosuch\n").error);

  ASSERT_TRUE(c.send("12:\n"));
  std::string lines;
  // Each stats line arrives as its own packet until the "-100" end marker. A failed receive ends
  // the loop too, so a dropped connection cannot hang the test.
  for (std::optional<std::string> p = c.receive(); p && p->rfind("-100", 0) != 0; p = c.receive()) {
    lines += *p;
  }
  EXPECT_NE(lines.find("Uptime"), std::string::npos) << lines;
  EXPECT_NE(lines.find("Queries"), std::string::npos) << lines;

  // pets held one row, so the DELETE reports 1. The index and table drops report 0 like the other
  // schema statements.
  exec(c, "DELETE FROM pets", "1\n");
  exec(c, "DROP INDEX people_id FROM people", "0\n");
  exec(c, "DROP TABLE pets", "0\n");
  EXPECT_EQ(c.request("9:\n"), "-100:\n");
  EXPECT_EQ(c.request("8:test\n"), "-100:\n");
  // After the request with code 8 names "test", the database list is empty.
  EXPECT_TRUE(c.list("4:\n").rows.empty());

  ASSERT_TRUE(c.send("1:\n"));
  EXPECT_FALSE(c.receive());  // QUIT closes the connection

  WireClient admin;
  ASSERT_TRUE(admin.open(server_->port(), kAdminLogin));
  EXPECT_EQ(admin.request("10:\n"), "-100:\n");
  // waitExit(20000) returning 0 confirms the request with code 10 made the server exit with status
  // 0, rather than the fixture giving up waiting.
  EXPECT_EQ(server_->waitExit(20000), 0);
}

TEST_F(MsqlsrvTest, Level6) {
  // "--protocol 1" selects the older level 6, which the startup line and the greeting's second
  // field both report.
  start({"--protocol", "1"});
  EXPECT_NE(server_->listeningLine().find("(protocol level 6)"), std::string::npos);
  WireClient c;
  openWithDatabase(c);
  EXPECT_EQ(c.greeting().rfind("0:6:", 0), 0u) << c.greeting();
  exec(c, "CREATE TABLE m (r REAL, c CHAR(4) NOT NULL)", "0\n");
  exec(c, "INSERT INTO m VALUES (0.5, 'ab')");
  Reply r = c.query("SELECT r, c FROM m");
  ASSERT_EQ(r.descriptions.size(), 2u);
  // At this level a description still has six fields. A REAL column is reported with code "3",
  // where the level-22 test expects "4" for score.
  EXPECT_EQ(r.descriptions[0], (Row{"m", "r", "3", "8", "N", "N"}));
  EXPECT_EQ(r.descriptions[1], (Row{"m", "c", "2", "4", "Y", "N"}));
  // Requests 11 and 12 are answered at level 22 but refused here with "-1:".
  for (const char *missing : {"11:m:i\n", "12:\n"}) {
    EXPECT_EQ(c.request(missing).rfind("-1:", 0), 0u) << missing;
  }
  EXPECT_EQ(c.list("5:\n").rows, (std::vector<Row>{{"m"}}));
}

TEST_F(MsqlsrvTest, ValuesRoundTripAndInjectedQuotesStayData) {
  start();
  WireClient c;
  openWithDatabase(c);
  exec(c, "CREATE TABLE v (id INT, s TEXT(200))", "0\n");
  // The values hold quotes, backslashes, SQL fragments, separators like ":" and "\n", and an empty
  // string. Each must come back byte for byte and must not change the statement it sits in.
  const std::vector<std::string> values = {
      "O'Neil",
      "back\\slash",
      "\\'",
      "'; DROP TABLE v; --",
      "' OR 1=1 OR s='",
      "",
      "multi\nline",
      "colon:5:x",
      "trailing\\",
      "-2:",
      std::string("nul\0byte", 8),
  };
  for (std::size_t i = 0; i < values.size(); ++i) {
    exec(c, "INSERT INTO v VALUES (" + std::to_string(i) + ", " + quoteLiteral(values[i]) + ")");
  }
  exec(c, "INSERT INTO v VALUES (99, NULL)");
  for (std::size_t i = 0; i < values.size(); ++i) {
    // The lookup quotes the value the same way as the insert, so one matching row proves the
    // stored bytes equal the original. A value that escaped its quotes would match zero rows or
    // several.
    Reply r = c.query("SELECT id, s FROM v WHERE s = " + quoteLiteral(values[i]));
    ASSERT_FALSE(r.error) << r.message;
    ASSERT_EQ(r.rows.size(), 1u) << i;
    EXPECT_EQ(r.rows[0], (Row{std::to_string(i), values[i]})) << i;
  }
  Reply r = c.query("SELECT s FROM v WHERE id = 99");
  ASSERT_EQ(r.rows.size(), 1u);
  EXPECT_EQ(r.rows[0], (Row{std::nullopt}));
  r = c.query("SELECT count(*) FROM v");
  ASSERT_EQ(r.rows.size(), 1u);
  // 11 quoted values plus the NULL row give 12. A stray DROP or extra row from the injection
  // strings would change the count.
  EXPECT_EQ(r.rows[0], (Row{std::to_string(values.size() + 1)}));
}

// Numbers answer as written, whatever the server makes of them inside:
// compared with texts, with columns of either type and with each other, in
// arithmetic, limits and column positions, repeated with other values.
TEST_F(MsqlsrvTest, NumbersAnswerAsWritten) {
  start();
  WireClient c;
  openWithDatabase(c);
  exec(c, "CREATE TABLE n (id INT, c CHAR(8), r REAL)", "0\n");
  // Each row i stores id i, the text 'i' in c and i.5 in r, for i = 1..12.
  for (int i = 1; i <= 12; ++i) {
    exec(c, "INSERT INTO n VALUES (" + std::to_string(i) + ", '" + std::to_string(i) + "', " +
                std::to_string(i) + ".5)");
  }
  struct Case {
    const char *query;
    std::vector<Row> rows;
  };
  // Worked results: 7 / 2 is integer division, giving 3. 2 * 3 - -1 is 7. Only r = 11.5 lies
  // between 11 and 12. 9223372036854775807 - 9223372036854775800 is 7. id % 2 splits the 12 rows
  // into two groups of 6, and both pass HAVING > 5. CAST(5 + 1) gives '6'. The subquery yields 3 +
  // 1 = 4.
  const Case cases[] = {
      {"SELECT id FROM n WHERE id = 5", {{"5"}}},
      {"SELECT id FROM n WHERE id = '5'", {{"5"}}},
      {"SELECT id FROM n WHERE id = 6", {{"6"}}},
      {"SELECT id FROM n WHERE c = 5", {{"5"}}},
      {"SELECT id FROM n WHERE c = '5'", {{"5"}}},
      // Text order for the text column: '10' < '2'.
      {"SELECT id FROM n WHERE c < 2 ORDER BY id", {{"1"}, {"10"}, {"11"}, {"12"}}},
      {"SELECT id FROM n WHERE 2 > 10", {}},
      {"SELECT id FROM n WHERE 10 > 2 AND id = 1", {{"1"}}},
      {"SELECT id FROM n WHERE '2' > 10 AND id = 1", {{"1"}}},
      {"SELECT id FROM n WHERE id = 7 / 2", {{"3"}}},
      {"SELECT id FROM n WHERE id = 2 * 3 - -1", {{"7"}}},
      {"SELECT id FROM n WHERE r > 11 AND r < 12", {{"11"}}},
      {"SELECT id FROM n WHERE id = 9223372036854775807 - 9223372036854775800", {{"7"}}},
      {"SELECT id FROM n WHERE id > 9223372036854775808", {}},
      {"SELECT id FROM n WHERE -9223372036854775808 < id AND id < 2", {{"1"}}},
      {"SELECT id FROM n WHERE id IN (2, 4, 99) ORDER BY id", {{"2"}, {"4"}}},
      {"SELECT id FROM n ORDER BY id LIMIT 2", {{"1"}, {"2"}}},
      {"SELECT id FROM n ORDER BY id LIMIT 2 OFFSET 3", {{"4"}, {"5"}}},
      {"SELECT id FROM n ORDER BY id DESC LIMIT 1", {{"12"}}},
      {"SELECT id, c FROM n WHERE id < 3 ORDER BY 2 DESC", {{"2", "2"}, {"1", "1"}}},
      {"SELECT id + 1, 5 FROM n WHERE id = 1", {{"2", "5"}}},
      {"SELECT count(*) FROM n GROUP BY id % 2 HAVING count(*) > 5", {{"6"}, {"6"}}},
      {"SELECT id FROM n WHERE CAST(id + 1 AS CHAR(3)) = '6'", {{"5"}}},
      {"SELECT id FROM n WHERE id IN (SELECT id + 1 FROM n WHERE id = 3)", {{"4"}}},
  };
  for (const Case &k : cases) {
    Reply r = c.query(k.query);
    ASSERT_FALSE(r.error) << k.query << ": " << r.message;
    EXPECT_EQ(r.rows, k.rows) << k.query;
  }
  // A result column is named as written.
  Reply r = c.query("SELECT id+1, 5 FROM n WHERE id = 2");
  ASSERT_EQ(r.descriptions.size(), 2u);
  // The expression was written "id+1" with no spaces, yet its description is expected as "id + 1".
  // The literal 5 is described as "5".
  EXPECT_EQ(r.descriptions[0][1], "id + 1");
  EXPECT_EQ(r.descriptions[1][1], "5");
  EXPECT_EQ(r.rows, (std::vector<Row>{{"3", "5"}}));
}

TEST_F(MsqlsrvTest, ColumnsHoldOnlyValuesOfTheirType) {
  start();
  WireClient c;
  openWithDatabase(c);
  exec(c, "CREATE TABLE typed (i INT, u UINT, r REAL, c CHAR(5), t TEXT(3))", "0\n");
  struct Case {
    std::string statement;
    std::string message;  // empty: accepted
  };
  // An empty message means the statement must succeed. Otherwise the error text must match
  // exactly, naming the column and its declared type.
  const Case cases[] = {
      {"INSERT INTO typed (r) VALUES ('abc')", "Invalid value for column \"r\" (REAL)"},
      {"INSERT INTO typed (r) VALUES ('')", "Invalid value for column \"r\" (REAL)"},
      {"INSERT INTO typed (r) VALUES ('2.5')", ""},  // a number in text is a number
      {"INSERT INTO typed (r) VALUES (7)", ""},
      {"INSERT INTO typed (i) VALUES ('abc')", "Invalid value for column \"i\" (INT)"},
      {"INSERT INTO typed (i) VALUES (1.5)", "Invalid value for column \"i\" (INT)"},
      {"INSERT INTO typed (i) VALUES ('12')", ""},
      {"INSERT INTO typed (i) VALUES (2147483647)", ""},
      {"INSERT INTO typed (i) VALUES (-2147483648)", ""},
      {"INSERT INTO typed (i) VALUES (2147483648)", "Value out of range for column \"i\" (INT)"},
      {"INSERT INTO typed (i) VALUES (-2147483649)", "Value out of range for column \"i\" (INT)"},
      {"INSERT INTO typed (i) VALUES (99999999999999999999)",
       "Invalid value for column \"i\" (INT)"},
      {"INSERT INTO typed (u) VALUES (4294967295)", ""},
      {"INSERT INTO typed (u) VALUES (-1)", "Value out of range for column \"u\" (UINT)"},
      {"INSERT INTO typed (c) VALUES ('abcde')", ""},
      {"INSERT INTO typed (c) VALUES ('123456')", "Value too long for column \"c\" (CHAR(5))"},
      {"INSERT INTO typed (c) VALUES ('\xc3\xa9\xc3\xa9\xc3\xa9')",  // 3 letters, 6 bytes
       "Value too long for column \"c\" (CHAR(5))"},
      {"INSERT INTO typed (t) VALUES ('longer than its usual length')", ""},
      {"INSERT INTO typed VALUES (NULL, NULL, NULL, NULL, NULL)", ""},
      // Every way of writing a row is held to the rules.
      {"UPDATE typed SET c = 'abcdef'", "Value too long for column \"c\" (CHAR(5))"},
      {"UPDATE typed SET c = t WHERE t IS NOT NULL", "Value too long for column \"c\" (CHAR(5))"},
      {"UPDATE typed SET r = c WHERE c = 'abcde'", "Invalid value for column \"r\" (REAL)"},
      {"UPDATE typed SET i = i * 1000 WHERE i = 2147483647",
       "Value out of range for column \"i\" (INT)"},
      {"INSERT INTO typed (r) SELECT c FROM typed WHERE c = 'abcde'",
       "Invalid value for column \"r\" (REAL)"},
      {"INSERT INTO typed (c) SELECT t FROM typed WHERE t IS NOT NULL",
       "Value too long for column \"c\" (CHAR(5))"},
  };
  for (const Case &k : cases) {
    Reply r = c.query(k.statement);
    if (k.message.empty()) {
      EXPECT_FALSE(r.error) << k.statement << ": " << r.message;
    } else {
      EXPECT_TRUE(r.error) << k.statement;
      EXPECT_EQ(r.message, k.message) << k.statement;
    }
  }
  // Nothing refused got in, nothing accepted was cut.
  Reply r = c.query("SELECT count(*), max(length(c)), max(r), min(i), max(i), max(u) FROM typed");
  EXPECT_EQ(r.rows,
            (std::vector<Row>{{"9", "5", "7.0", "-2147483648", "2147483647", "4294967295"}}));
}

TEST_F(MsqlsrvTest, RealsReadBackExactly) {
  start();
  WireClient c;
  openWithDatabase(c);
  exec(c, "CREATE TABLE reals (id INT, r REAL)", "0\n");
  // Each pair is a literal as written in the INSERT and the text the select must return. Exponents
  // come back as "1e+300" and "-2.5e-07". Whole values gain ".0", as with 1000000 and 0.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"3.141592653589793", "3.141592653589793"},
      {"0.1", "0.1"},
      {"0.30000000000000004", "0.30000000000000004"},
      {"1e300", "1e+300"},
      {"-2.5e-7", "-2.5e-07"},
      {"1000000", "1000000.0"},
      {"1.5", "1.5"},
      {"0", "0.0"},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    exec(c, "INSERT INTO reals VALUES (" + std::to_string(i) + ", " + cases[i].first + ")");
  }
  Reply r = c.query("SELECT r FROM reals ORDER BY id");
  ASSERT_FALSE(r.error) << r.message;
  ASSERT_EQ(r.rows.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(r.rows[i][0], cases[i].second) << i;
}

TEST_F(MsqlsrvTest, RowsAffectedCountOnlyChangedRows) {
  start();
  WireClient c;
  openWithDatabase(c);
  // Schema statements answer "0". DML answers the number of rows it matched, including 0 when its
  // WHERE matches nothing. UPDATE without WHERE reports both rows.
  const std::pair<std::string, std::string> steps[] = {
      {"CREATE TABLE a (n INT)", "0\n"},          {"CREATE INDEX a_n ON a (n)", "0\n"},
      {"INSERT INTO a VALUES (1)", "1\n"},        {"INSERT INTO a VALUES (2)", "1\n"},
      {"UPDATE a SET n = 3 WHERE n = 99", "0\n"}, {"UPDATE a SET n = n + 10", "2\n"},
      {"DELETE FROM a WHERE n = 99", "0\n"},      {"DELETE FROM a", "2\n"},
      {"DROP INDEX a_n FROM a", "0\n"},           {"DROP TABLE a", "0\n"},
  };
  for (const auto &[statement, status] : steps) exec(c, statement, status);
}

TEST_F(MsqlsrvTest, ErrorsLeaveTheConnectionUsable) {
  start();
  WireClient guest;
  ASSERT_TRUE(guest.open(server_->port(), "x_guest\n"));
  struct Case {
    std::string payload;
    std::string messagePart;
  };
  // These requests come before any database is selected, from a non-administrator. Each must
  // answer "-1:" with the named reason, even with no payload at all. The connection must survive
  // every one of them.
  const Case before[] = {
      {"2:nosuch\n", "Unknown database"}, {"2:../etc\n", "Bad database name"},
      {"3:SELECT 1\n", "No database"},    {"5:\n", "No database"},
      {"7:newdb\n", "Permission denied"}, {"8:newdb\n", "Permission denied"},
      {"9:\n", "Permission denied"},      {"10:\n", "Permission denied"},
      {"0:\n", "Unknown command"},        {"42:\n", "Unknown command"},
      {"garbage\n", "Bad request"},       {"", "Bad request"},
  };
  for (const Case &c : before) {
    std::string reply = guest.request(c.payload);
    EXPECT_EQ(reply.rfind("-1:", 0), 0u) << c.payload << " -> " << reply;
    EXPECT_NE(reply.find(c.messagePart), std::string::npos) << c.payload << " -> " << reply;
  }

  WireClient admin;
  openWithDatabase(admin);
  // Names with a slash, "..", an empty name, dropping a missing database and creating the existing
  // "test" are refused, even for the administrator.
  for (const char *bad : {"7:a/b\n", "7:..\n", "7:\n", "8:nosuch\n", "7:test\n"}) {
    EXPECT_EQ(admin.request(bad).rfind("-1:", 0), 0u) << bad;
  }
  ASSERT_EQ(guest.request("2:test\n"), "-100:\n");  // the name without x_ is the user
  const Case sql[] = {
      {"SELECT * FROM nosuch", "no such table"},
      {"SELEC 1", "Unsupported statement"},
      {"SELECT 'open", "Unterminated string"},
      {"SELECT 1; SELECT 2", "one statement"},
      {"PRAGMA journal_mode=DELETE", "Unsupported"},
      {"SELECT * FROM pragma_table_info('x')", "not authorized"},
      {"CREATE TABLE t (a INT", "incomplete input"},
      {"SELECT length(randomblob(100000000))", "too big"},
  };
  for (const Case &c : sql) {
    Reply r = guest.query(c.payload);
    EXPECT_TRUE(r.error) << c.payload;
    EXPECT_NE(r.message.find(c.messagePart), std::string::npos) << c.payload << " -> " << r.message;
  }
  // After every SQL error above, the same guest connection still runs a query and gets 2.
  Reply r = guest.query("SELECT 1 + 1");
  ASSERT_FALSE(r.error) << r.message;
  EXPECT_EQ(r.rows, (std::vector<Row>{{"2"}}));
}

TEST_F(MsqlsrvTest, OversizeAndMalformedPackets) {
  start();
  WireClient c;
  openWithDatabase(c);
  exec(c, "CREATE TABLE big (a TEXT(20000), b TEXT(20000))", "0\n");

  // A request one byte over the limit is refused, the next one served.
  std::string tooLong = "3:SELECT '" + std::string(32769 - 12, 'x') + "'\n";
  ASSERT_EQ(tooLong.size(), 32769u);
  EXPECT_EQ(c.request(tooLong).rfind("-1:", 0), 0u);
  std::string longest = "3:SELECT '" + std::string(32768 - 12, 'x') + "'\n";
  // substr(2, size - 3) strips the "3:" prefix and the trailing newline, since query() supplies
  // its own framing. The returned string holds the 32756 x's.
  Reply r = c.query(longest.substr(2, longest.size() - 3));
  ASSERT_FALSE(r.error) << r.message;
  ASSERT_EQ(r.rows.size(), 1u);
  EXPECT_EQ(r.rows[0][0]->size(), 32768u - 12);

  // A row that does not fit in a packet: the error comes inside the rows.
  std::string half(20000, 'y');
  exec(c, "INSERT INTO big VALUES ('" + half + "', 'small')");
  exec(c, "INSERT INTO big VALUES ('" + half + "', 'small')");
  // Row 2's b becomes a copy of its 20000-byte a, so that row needs about 40000 bytes. Row 1 needs
  // about 20005 and is still delivered.
  exec(c, "UPDATE big SET b = a WHERE rowid = 2");
  r = c.query("SELECT a, b FROM big");
  EXPECT_EQ(r.status, "1:2\n");
  EXPECT_EQ(r.rows.size(), 1u);
  EXPECT_TRUE(r.error);
  EXPECT_NE(r.message.find("too large"), std::string::npos) << r.message;
  r = c.query("SELECT count(*) FROM big");
  // The failed select lost nothing: both rows are still there.
  EXPECT_EQ(r.rows, (std::vector<Row>{{"2"}}));

  // No newline after the request is tolerated.
  EXPECT_EQ(c.request("2:test"), "-100:\n");

  // A length that cannot be skipped: an error, then the server hangs up.
  WireClient garbage;
  ASSERT_TRUE(garbage.open(server_->port(), kAdminLogin));
  // Four 0xff bytes stand where the length header goes. The server answers one error and then
  // closes, so the second receive fails.
  ASSERT_TRUE(garbage.sendRaw(std::string("\xff\xff\xff\xff", 4)));
  std::optional<std::string> reply = garbage.receive();
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->rfind("-1:", 0), 0u);
  EXPECT_FALSE(garbage.receive());

  // A header cut short, then silence on hang-up: nothing breaks.
  WireClient cut;
  ASSERT_TRUE(cut.open(server_->port(), kAdminLogin));
  // Only two header bytes are sent before the close. The listing on the first connection
  // afterwards shows the server still answering.
  ASSERT_TRUE(cut.sendRaw(std::string("\x10\x00", 2)));
  cut.close();

  EXPECT_EQ(c.list("5:\n").rows, (std::vector<Row>{{"big"}}));
}

TEST_F(MsqlsrvTest, ClientVanishingMidResult) {
  start();
  WireClient c;
  openWithDatabase(c);
  exec(c, "CREATE TABLE n (i INT, pad CHAR(100))", "0\n");
  exec(c, "INSERT INTO n VALUES (1, 'padding padding padding padding padding')");
  // Each INSERT ... SELECT copies every row, offsetting i by the current count, so the table
  // doubles 15 times: from 1 to 32768 rows.
  for (int i = 0; i < 15; ++i) {
    Reply r = c.query("INSERT INTO n SELECT i + (SELECT count(*) FROM n), pad FROM n");
    ASSERT_FALSE(r.error) << r.message;
  }
  for (int round = 0; round < 3; ++round) {
    WireClient leaver;
    openWithDatabase(leaver);
    // Each leaver reads just the first packet of a 32768-row result and hangs up. The count that
    // follows shows the server still serves other clients and lost no rows.
    ASSERT_TRUE(leaver.send("3:SELECT * FROM n\n"));
    ASSERT_TRUE(leaver.receive());
    leaver.close();
  }
  Reply r = c.query("SELECT count(*) FROM n");
  EXPECT_EQ(r.rows, (std::vector<Row>{{"32768"}}));
}

TEST_F(MsqlsrvTest, ConcurrentClientsAccountForEveryRow) {
  start();
  {
    WireClient setup;
    openWithDatabase(setup);
    exec(setup, "CREATE TABLE log (client INT, seq INT, note CHAR(20))", "0\n");
  }
  constexpr int kClients = 32;
  constexpr int kRows = 40;
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int id = 0; id < kClients; ++id) {
    // Each thread logs in as a non-administrator, selects "test" and inserts 40 rows tagged with
    // its id. All problems are counted in the shared atomic, because a failed gtest assertion
    // inside a thread would not stop the test.
    threads.emplace_back([&, id] {
      WireClient c;
      if (!c.open(server_->port(), "x_worker\n") || c.request("2:test\n") != "-100:\n") {
        ++failures;
        return;
      }
      for (int seq = 0; seq < kRows; ++seq) {
        Reply r = c.query("INSERT INTO log VALUES (" + std::to_string(id) + ", " +
                          std::to_string(seq) + ", 'c" + std::to_string(id) + "')");
        if (r.error || r.status != "1\n") ++failures;
        // At seq 9, 19, 29 and 39 the client reads back its own rows and expects seq + 1 of them.
        // Rows from other clients must not appear under its id.
        if (seq % 10 == 9) {
          Reply mine = c.query("SELECT seq FROM log WHERE client = " + std::to_string(id));
          if (mine.error || mine.rows.size() != static_cast<std::size_t>(seq + 1)) ++failures;
        }
      }
    });
  }
  for (std::thread &t : threads) t.join();
  EXPECT_EQ(failures.load(), 0);

  WireClient check;
  openWithDatabase(check);
  Reply r = check.query("SELECT client, count(*), min(seq), max(seq) FROM log GROUP BY client");
  ASSERT_EQ(r.rows.size(), static_cast<std::size_t>(kClients));
  for (int id = 0; id < kClients; ++id) {
    // Each of the 32 clients must show all 40 rows with seq from 0 to 39: none lost and none
    // duplicated.
    EXPECT_EQ(r.rows[id],
              (Row{std::to_string(id), std::to_string(kRows), "0", std::to_string(kRows - 1)}));
  }
}

TEST_F(MsqlsrvTest, DataSurvivesRestart) {
  start();
  {
    WireClient c;
    openWithDatabase(c, "keep");
    exec(c, "CREATE TABLE k (a INT, s CHAR(10))", "0\n");
    for (int i = 0; i < 100; ++i) {
      exec(c, "INSERT INTO k VALUES (" + std::to_string(i) + ", 'v')");
    }
    // Stop while this client is still connected.
    EXPECT_EQ(server_->stop(), 0);
  }
  start();
  WireClient c;
  ASSERT_TRUE(c.open(server_->port(), kAdminLogin));
  EXPECT_EQ(c.list("4:\n").rows, (std::vector<Row>{{"keep"}}));
  ASSERT_EQ(c.request("2:keep\n"), "-100:\n");
  Reply r = c.query("SELECT count(*), sum(a) FROM k");
  // The sum of 0..99 is 4950.
  EXPECT_EQ(r.rows, (std::vector<Row>{{"100", "4950"}}));

  // A statement that was answered is kept even when the server is killed.
  exec(c, "DELETE FROM k WHERE a >= 50", "50\n");
  exec(c, "INSERT INTO k VALUES (1000, 'last')");
  server_->kill();
  start();
  WireClient after;
  ASSERT_TRUE(after.open(server_->port(), kAdminLogin));
  ASSERT_EQ(after.request("2:keep\n"), "-100:\n");
  r = after.query("SELECT count(*), sum(a) FROM k");
  EXPECT_EQ(r.rows, (std::vector<Row>{{"51", "2225"}}));
}

}  // namespace
}  // namespace msqlsrv_e2e
