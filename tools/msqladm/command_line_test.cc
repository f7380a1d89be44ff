/*
 * Unit tests for the parts of msqladm that need no server: command-line parsing, the drop
 * confirmation, the connect-failure line and the field table. Each test calls the function
 * directly and compares the result with literal text, so the expected strings are exactly what a
 * user sees.
 */
#include "command_line.h"

#include <gtest/gtest.h>

#include <vector>

#include "confirmation.h"
#include "connect_failure.h"
#include "field_table.h"

namespace kelpo::msqladm {
namespace {

// parseCommandLine reads argv from index 1, so a program name is put in front. The vector's data
// then serves as argv, and argc is the size after the insert.
StatusOr<Invocation> parse(std::vector<const char *> args) {
  args.insert(args.begin(), "msqladm");
  return parseCommandLine(static_cast<int>(args.size()), args.data());
}

TEST(MsqladmCommandLine, TakesTheOptionsAndTheCommand) {
  // "-h db.example:4000" splits at the colon into host and port, and "-f" placed before the
  // command sets force.
  StatusOr<Invocation> got = parse({"-h", "db.example:4000", "-u", "joe", "-f", "drop", "test"});
  ASSERT_TRUE(got.ok()) << got.message();
  EXPECT_EQ(got->host, "db.example");
  EXPECT_EQ(got->port, 4000);
  EXPECT_EQ(got->user, "joe");
  EXPECT_TRUE(got->force);
  EXPECT_EQ(got->command, Command::kDrop);
  EXPECT_EQ(got->operands, std::vector<std::string>{"test"});
}

TEST(MsqladmCommandLine, HostWithoutPortAndPortWithoutHost) {
  StatusOr<Invocation> host = parse({"-h", "dbhost", "list"});
  ASSERT_TRUE(host.ok());
  EXPECT_EQ(host->host, "dbhost");
  EXPECT_FALSE(host->port.has_value());
  // A colon with nothing before it leaves the host empty, which runCommand later replaces with
  // localhost. The port given still takes the place of msql.conf's.
  StatusOr<Invocation> port = parse({"-h", ":1114", "stats"});
  ASSERT_TRUE(port.ok());
  EXPECT_EQ(port->host, "");
  EXPECT_EQ(port->port, 1114);
}

// Only success or failure is checked here. create takes exactly one operand, list zero or one,
// fields exactly two, and stats takes none. An empty operand is refused, and "--" lets an operand
// start with a dash.
TEST(MsqladmCommandLine, OperandCountsPerCommand) {
  struct Case {
    std::vector<const char *> args;
    bool ok;
  } cases[] = {
      {{"create", "a"}, true},
      {{"create"}, false},
      {{"create", "a", "b"}, false},
      {{"drop", "a"}, true},
      {{"list"}, true},
      {{"list", "a"}, true},
      {{"list", "a", "b"}, false},
      {{"fields", "a", "t"}, true},
      {{"fields", "a"}, false},
      {{"stats"}, true},
      {{"stats", "x"}, false},
      {{"shutdown"}, true},
      {{"reload"}, true},
      {{"version"}, true},
      {{"create", ""}, false},
      {{"-f", "--", "create", "-odd"}, true},
  };
  for (const Case &c : cases) {
    std::string shown;
    // The joined arguments are printed with a failure, so it is clear which case failed.
    for (const char *arg : c.args) shown += std::string(arg) + " ";
    EXPECT_EQ(parse(c.args).ok(), c.ok) << shown;
  }
}

// Messages are compared whole, so rewording any refusal breaks this test. A port of 0, 65536, one
// with non-digits and an empty one all give the same message with the allowed range.
TEST(MsqladmCommandLine, RefusesWithAReason) {
  struct Case {
    std::vector<const char *> args;
    const char *reason;
  } cases[] = {
      {{}, "no command given"},
      {{"frobnicate"}, "unknown command frobnicate"},
      {{"-x", "list"}, "unknown option -x"},
      {{"list", "-h"}, "option -h needs a value"},
      {{"-u", "", "list"}, "empty user name after -u"},
      {{"-h", "host:0", "list"}, "bad port in -h host:0 (1 to 65535)"},
      {{"-h", "host:65536", "list"}, "bad port in -h host:65536 (1 to 65535)"},
      {{"-h", "host:12a", "list"}, "bad port in -h host:12a (1 to 65535)"},
      {{"-h", "host:", "list"}, "bad port in -h host: (1 to 65535)"},
      {{"fields", "db"}, "usage: msqladm fields DB TABLE"},
  };
  for (const Case &c : cases) {
    StatusOr<Invocation> got = parse(c.args);
    ASSERT_FALSE(got.ok()) << c.reason;
    EXPECT_EQ(got.message(), c.reason);
  }
}

// Case is ignored and blanks around the word, "\r\n" included, are trimmed. Inner blanks ("y es")
// and longer words ("yess") do not confirm.
TEST(MsqladmConfirmation, OnlyYesDrops) {
  for (const char *yes : {"y\n", "Y", "yes\n", " YES \r\n"})
    EXPECT_TRUE(isConfirmation(yes)) << yes;
  for (const char *no : {"", "\n", "n\n", "no", "yess", "y es", "maybe"})
    EXPECT_FALSE(isConfirmation(no)) << no;
}

// The server is named once, by msqladm; the library's reason follows it.
TEST(MsqladmConnectFailure, NamesTheServerOnceAndTheReason) {
  struct Case {
    const char *host;
    int port;
    const char *libraryText;
    const char *line;
  } cases[] = {
      {"127.0.0.1", 1, "Can't connect to MSQL server on 127.0.0.1:1 (Connection refused)",
       "cannot connect to 127.0.0.1:1: Connection refused"},
      {"db", 1114, "Can't connect to MSQL server on db:1114 (No route to host)",
       "cannot connect to db:1114: No route to host"},
      {"db", 1114,
       "Can't connect to MSQL server on db:1114 (Connection refused); port from msql.conf line 3 "
       "of /etc/kelpo/msql.conf",
       "cannot connect to db:1114: Connection refused"},
      {"nohost.invalid", 1114, "Unknown MSQL Server Host (nohost.invalid)",
       "cannot connect to nohost.invalid:1114: Unknown MSQL Server Host"},
      // Texts that do not name this server stay whole.
      {"db", 1114, "MSQL server did not answer in time",
       "cannot connect to db:1114: MSQL server did not answer in time"},
      {"db", 1114, "Too many connections", "cannot connect to db:1114: Too many connections"},
      {"db", 1114, "Can't connect to MSQL server on other:1114 (Connection refused)",
       "cannot connect to db:1114: Can't connect to MSQL server on other:1114 (Connection "
       "refused)"},
      {"db", 1114, "Can't connect to MSQL server on db:1114 (",
       "cannot connect to db:1114: Can't connect to MSQL server on db:1114 ("},
      {"db", 1114, "Unknown MSQL Server Host (other)",
       "cannot connect to db:1114: Unknown MSQL Server Host (other)"},
  };
  // The library text is shortened only when it names exactly this host and port. A different host,
  // or a text cut off before its closing parenthesis, is kept whole after msqladm's prefix. A
  // trailing port-source note is dropped before that choice is made.
  for (const Case &c : cases)
    EXPECT_EQ(connectFailureText(c.host, c.port, c.libraryText), c.line) << c.libraryText;
}

// Each column is as wide as its longest entry plus two spaces. "a_long_name" has 11 characters, so
// the name column is 13 wide. Code 9 is unknown at level 22 and prints as "type 9", which widens
// the type column to 8.
TEST(MsqladmFieldTable, AlignsColumnsAndNamesTypes) {
  std::vector<FieldInfo> fields = {
      {"id", 1, 4, true}, {"a_long_name", 2, 120, false}, {"x", 4, 8, false}, {"odd", 9, 1, false}};
  EXPECT_EQ(formatFieldTable(fields, 22),
            "Column       Type    Length  Not null\n"
            "id           int     4       yes\n"
            "a_long_name  char    120     no\n"
            "x            real    8       no\n"
            "odd          type 9  1       no\n");
  // With no fields, the widths are those of the header words alone.
  EXPECT_EQ(formatFieldTable({}, 22), "Column  Type  Length  Not null\n");
}

}  // namespace
}  // namespace kelpo::msqladm
