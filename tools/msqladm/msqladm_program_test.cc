// msqladm against a real msqlsrv: every command, what it prints, how it exits,
// and the refusals (an unknown database, a login that is no administrator, a
// drop nobody confirmed).
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "msql.h"
#include "msqlsrv_process.h"
#include "program_run.h"
#include "temp_dir.h"

namespace {

using kelpo::testing::ProgramRun;

// The administrator the test servers know; no test depends on who runs it.
constexpr char kAdmin[] = "kelpo_admin";

// Each test gets a fresh data directory and scratch directory. adm and createTable use server_, so
// startServer must come first.
class MsqladmProgram : public ::testing::Test {
 protected:
  void startServer(const std::vector<std::string> &extraArgs) {
    server_ =
        std::make_unique<kelpo::testing::MsqlsrvProcess>(MSQLSRV_PROGRAM, data_.path(), extraArgs);
  }

  ProgramRun adm(std::vector<std::string> args, const std::string &answer = "") {
    std::vector<std::string> full = {"-h", "127.0.0.1:" + std::to_string(server_->port())};
    full.insert(full.end(), args.begin(), args.end());
    std::string input = answer.empty() ? "" : scratch_.write("answer", answer);
    return kelpo::testing::runProgram(MSQLADM_PROGRAM, full, scratch_.path(), input);
  }

  // A table made through the client library, for `fields` to describe.
  void createTable(const std::string &database, const char *statement) {
    std::string address = "127.0.0.1:" + std::to_string(server_->port());
    // The same "host:port" form that msqladm uses. A negative socket ends the helper through
    // ASSERT before the socket is used.
    int sock = msqlOpenServer(address.c_str(), nullptr);
    ASSERT_GE(sock, 0);
    EXPECT_EQ(msqlUseDB(sock, database.c_str()), 0);
    EXPECT_GE(msqlSendQuery(sock, statement), 0);
    msqlCloseServer(sock);
  }

  // The server keeps each database in data_ as NAME.db. scratch_ holds answer files and msql.conf,
  // and its path is passed to every runProgram call.
  const kelpo::testing::TempDir data_{"msqladm_data"};
  const kelpo::testing::TempDir scratch_{"msqladm_scratch"};
  std::unique_ptr<kelpo::testing::MsqlsrvProcess> server_;
};

// The steps build on one another. The database created here is refused a second create, listed,
// described, kept by three unconfirmed drops, then dropped, and finally the server is shut down.
// Reordering them changes what later checks see.
TEST_F(MsqladmProgram, EveryCommandAgainstMsqlsrv) {
  startServer({"--admin", kAdmin});
  const std::string u[] = {"-u", kAdmin};

  ProgramRun version = adm({"version"});
  EXPECT_EQ(version.exitCode, 0) << version.err;
  EXPECT_NE(version.out.find("Protocol level: 22\n"), std::string::npos) << version.out;

  ProgramRun created = adm({u[0], u[1], "create", "shop"});
  EXPECT_EQ(created.exitCode, 0) << created.err;
  EXPECT_EQ(created.out, "Database \"shop\" created\n");
  struct stat file {};
  ASSERT_EQ(::stat(data_.file("shop.db").c_str(), &file), 0);
  EXPECT_EQ(file.st_mode & 0777, 0600u);  // the data are nobody else's to read

  ProgramRun again = adm({u[0], u[1], "create", "shop"});
  EXPECT_EQ(again.exitCode, 1);
  EXPECT_NE(again.err.find("already exists"), std::string::npos) << again.err;

  // list with no operand prints one database per line. For a database without tables it prints
  // nothing and still succeeds.
  EXPECT_EQ(adm({"list"}).out, "shop\n");
  EXPECT_EQ(adm({"list", "shop"}).out, "");
  createTable("shop", "CREATE TABLE items (id INT NOT NULL, name CHAR(20), price REAL)");
  ProgramRun tables = adm({"list", "shop"});
  EXPECT_EQ(tables.exitCode, 0) << tables.err;
  EXPECT_EQ(tables.out, "items\n");
  ProgramRun fields = adm({"fields", "shop", "items"});
  EXPECT_EQ(fields.exitCode, 0) << fields.err;
  EXPECT_EQ(fields.out,
            "Column  Type  Length  Not null\n"
            "id      int   4       yes\n"
            "name    char  20      no\n"
            "price   real  8       no\n");
  // An unknown table is a refusal, status 1, not a lost connection.
  EXPECT_EQ(adm({"fields", "shop", "nosuch"}).exitCode, 1);

  ProgramRun stats = adm({"stats"});
  EXPECT_EQ(stats.exitCode, 0) << stats.err;
  EXPECT_NE(stats.out.find("Uptime: "), std::string::npos) << stats.out;

  ProgramRun reload = adm({u[0], u[1], "reload"});
  EXPECT_EQ(reload.exitCode, 0) << reload.err;

  // Asked and not confirmed: closed input, an empty line, "n".
  for (const char *answer : {"", "\n", "n\n"}) {
    // Closed input, a blank line and "n" each give status 3. The list that follows shows the
    // database still there.
    ProgramRun kept = adm({u[0], u[1], "drop", "shop"}, answer);
    EXPECT_EQ(kept.exitCode, 3) << answer;
    EXPECT_NE(kept.err.find("was not dropped"), std::string::npos) << kept.err;
  }
  EXPECT_EQ(adm({"list"}).out, "shop\n");
  ProgramRun dropped = adm({u[0], u[1], "drop", "shop"}, "y\n");
  EXPECT_EQ(dropped.exitCode, 0) << dropped.err;
  EXPECT_EQ(dropped.out, "Database \"shop\" dropped\n");
  EXPECT_EQ(adm({"list"}).out, "");

  ProgramRun shutdown = adm({u[0], u[1], "shutdown"});
  EXPECT_EQ(shutdown.exitCode, 0) << shutdown.err;
  // The server must have exited with status 0 before the next run checks the refused connection.
  EXPECT_EQ(server_->waitExit(30000), 0);
  // One line of msqladm's naming the server and why; the client library's
  // own "Connect:" line comes before it.
  ProgramRun gone = adm({"list"});
  // Status 2, and standard error holds exactly the library's line followed by msqladm's single
  // line naming the address.
  EXPECT_EQ(gone.exitCode, 2);
  EXPECT_EQ(gone.err, "Connect: Connection refused\nmsqladm: cannot connect to 127.0.0.1:" +
                          std::to_string(server_->port()) + ": Connection refused\n");
}

TEST_F(MsqladmProgram, PortWithTheHostWinsOverMsqlConf) {
  startServer({});
  // msql.conf names a port nobody listens on; -h names the server's.
  std::string conf = scratch_.write("msql.conf", "[general]\ntcp_port = 1\n");
  ::setenv("KELPO_MSQL_CONF", conf.c_str(), 1);
  std::string port = std::to_string(server_->port());
  for (const std::string &server : {"127.0.0.1:" + port, ":" + port}) {
    ProgramRun run =
        kelpo::testing::runProgram(MSQLADM_PROGRAM, {"-h", server, "version"}, scratch_.path());
    EXPECT_EQ(run.exitCode, 0) << server << ": " << run.err;
  }
  ProgramRun confPort =
      kelpo::testing::runProgram(MSQLADM_PROGRAM, {"-h", "127.0.0.1", "version"}, scratch_.path());
  ::unsetenv("KELPO_MSQL_CONF");
  // With a bare host the port comes from that msql.conf. The failure line therefore names port 1,
  // the value runCommand reads back through msqlConfigInt.
  EXPECT_EQ(confPort.exitCode, 2);
  EXPECT_EQ(
      confPort.err,
      "Connect: Connection refused\nmsqladm: cannot connect to 127.0.0.1:1: Connection refused\n");
}

// Each command that names a missing database gets status 1 and an error naming it. drop uses -f so
// that no answer is read.
TEST_F(MsqladmProgram, UnknownDatabaseIsRefused) {
  startServer({"--admin", kAdmin});
  for (std::vector<std::string> args : {std::vector<std::string>{"list", "nosuch"},
                                        {"fields", "nosuch", "t"},
                                        {"-u", kAdmin, "-f", "drop", "nosuch"}}) {
    ProgramRun run = adm(args);
    EXPECT_EQ(run.exitCode, 1) << args[0];
    EXPECT_NE(run.err.find("nosuch"), std::string::npos) << run.err;
  }
}

TEST_F(MsqladmProgram, AdministrationIsRefusedToOthers) {
  ProgramRun help = kelpo::testing::runProgram(MSQLSRV_PROGRAM, {"--help"}, scratch_.path());
  // The refusals depend on msqlsrv's --admin option, so the test is skipped when its --help does
  // not mention it.
  if (help.out.find("--admin") == std::string::npos) GTEST_SKIP() << "msqlsrv has no --admin";
  // The administrator is another login, so kAdmin gets "Permission denied" and status 1 for
  // create, drop, reload and shutdown.
  startServer({"--admin", "someone-else"});
  for (std::vector<std::string> args : {std::vector<std::string>{"-u", kAdmin, "create", "x"},
                                        {"-u", kAdmin, "-f", "drop", "x"},
                                        {"-u", kAdmin, "reload"},
                                        {"-u", kAdmin, "shutdown"}}) {
    ProgramRun run = adm(args);
    EXPECT_EQ(run.exitCode, 1) << args[2];
    EXPECT_NE(run.err.find("Permission denied"), std::string::npos) << run.err;
  }
  struct stat file {};
  // The refused create left no x.db in the data directory.
  EXPECT_NE(::stat(data_.file("x.db").c_str(), &file), 0);
  EXPECT_EQ(adm({"list"}).exitCode, 0);  // the catalog stays open to everyone
}

}  // namespace
