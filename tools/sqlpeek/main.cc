// sqlpeek: log in to an ODBC data source, run the statements typed one per
// line, and print what the driver reports about each.
#include <sql.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "db_session.h"
#include "kelpo_version.h"
#include "line_input.h"
#include "run_statement.h"
#include "standard_options.h"
#include "statement_input.h"

namespace kelpo::sqlpeek {
namespace {

// Joined at compile time, so KELPO_VERSION_TEXT must be a string literal.
constexpr const char *kBanner = "SqlPeek V " KELPO_VERSION_TEXT;

void printUsage() {
  std::fprintf(stderr, "\nsyntax error!\a\n");
  std::fprintf(stderr, "syntax: sqlpeek <database> <user> [<password>]\n");
  std::fprintf(stderr, "  <database> - name of database to connect to\n");
  std::fprintf(stderr, "  <user>     - user name for login\n");
  std::fprintf(stderr, "  <password> - optional password for login\n");
}

// Runs statements until an empty line or the end of the input.
void statementLoop(SQLHENV env, SQLHDBC dbc, const char *program) {
  char line[kLineBufferSize] = {};
  std::printf("In order to terminate the program, enter an empty line\n");
  StatementInput input(program, stdin);
  for (;;) {
    LineStatus status = input.next(line);
    if (status == LineStatus::kEnd) break;
    // A refused line is reported and skipped; only kEnd or an empty line ends the loop. The status
    // is tested before line[0], so a refused line, whose buffer is left empty, is not taken for an
    // empty line.
    if (status == LineStatus::kTooLong) {
      std::fprintf(stderr, "line longer than %zu characters, not executed\n", kMaxLineLength);
      continue;
    }
    if (status == LineStatus::kHasNul) {
      std::fprintf(stderr, "line holds a NUL byte, not executed\n");
      continue;
    }
    if (line[0] == '\0') break;
    // Standard output is flushed first so the failure message follows the statement's printed
    // results.
    if (runStatement(env, dbc, line) != 0) {
      std::fflush(stdout);
      std::fprintf(stderr, "execution error on '%s'\n", line);
    }
  }
}

constexpr char kUsage[] =
    "usage: sqlpeek <database> <user> [<password>]\n"
    "Logs in to the ODBC data source <database> as <user> and runs the SQL\n"
    "statements typed one per line; an empty line or the end of the input ends it.\n"
    "\n"
    "Exit status: 0 done; 255 (-1) a command line it does not take; 254 (-2) the\n"
    "login failed; 253 (-3) the logout failed.\n";

// Returns the exit status: 0, or -1, -2 or -3 for the stage that failed, which kUsage lists as
// 255, 254 and 253. Each later stage runs only while rc is still non-negative, and the final
// status line is printed in every case.
int run(int argc, char **argv) {
  // When answerStandardOption answers, its value becomes the exit status and nothing else runs.
  if (std::optional<int> answered = answerStandardOption(argc, argv, "sqlpeek", kUsage))
    return *answered;
  std::fprintf(stderr, "%s\n\n", kBanner);
  int rc = 0;
  if (argc < 3) {
    printUsage();
    rc = -1;
  }

  SQLHENV env = SQL_NULL_HENV;
  SQLHDBC dbc = SQL_NULL_HDBC;
  if (rc >= 0) {
    std::string password;
    bool havePassword = argc > 3;
    if (havePassword) {
      // Keep the password out of the process list from here on.
      password = argv[3];
      // The copy is taken before the overwrite, and the same number of 'x' characters replaces the
      // text in argv.
      std::memset(argv[3], 'x', std::strlen(argv[3]));
    }
    std::fprintf(stderr, "..DB login\n");
    if (!dbLogin(argv[1], argv[2], havePassword ? password.c_str() : nullptr, &env, &dbc).ok())
      rc = -2;
  }
  if (rc >= 0) statementLoop(env, dbc, argv[0]);
  if (rc >= 0) {
    std::fprintf(stderr, "..DB logout\n");
    if (dbLogout(&env, &dbc) != 0) rc = -3;
  }
  std::fflush(stdout);
  std::fprintf(stderr, "\niRC = %d\n", rc);
  return rc;
}

}  // namespace
}  // namespace kelpo::sqlpeek

int main(int argc, char **argv) { return kelpo::sqlpeek::run(argc, argv); }
