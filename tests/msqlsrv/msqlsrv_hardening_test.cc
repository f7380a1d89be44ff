// msqlsrv against clients that misbehave or want too much, and against its
// own failures: dropping a database in use, a client whose work runs out of
// memory, a second server on the same files, too many clients, too few
// descriptors, half packets, clients that hang up or never read, long
// statements, administration by anyone and SQL functions nobody needs.
// Every limit is made tiny through the server's options, so the waits are
// short. The tests wait on the server's state (its stats request, its threads
// and descriptors), polling with a generous cap, never on a time.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "server_fixture.h"

namespace msqlsrv_e2e {
namespace {

using Clock = std::chrono::steady_clock;

// True when no thread of the process is running or waiting for a CPU: a
// server that waits for something sleeps, one that spins never does.
bool allThreadsAsleep(pid_t pid) {
  std::error_code error;
  std::filesystem::directory_iterator tasks("/proc/" + std::to_string(pid) + "/task", error);
  if (error) return false;
  for (const auto &task : tasks) {
    std::ifstream in(task.path() / "stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The state follows the command, which is in brackets and may hold spaces.
    std::size_t end = text.rfind(')');
    if (end == std::string::npos || end + 2 >= text.size()) continue;  // already gone
    if (text[end + 2] == 'R') return false;
  }
  return true;
}

// The number of descriptors the process has open.
int openDescriptors(pid_t pid) {
  std::error_code error;
  std::filesystem::directory_iterator fds("/proc/" + std::to_string(pid) + "/fd", error);
  int count = 0;
  for (auto it = fds; !error && it != std::filesystem::directory_iterator(); it.increment(error))
    ++count;
  return count;
}

// Polls `condition` until it holds, with a generous cap for a loaded machine.
bool eventually(const std::function<bool()> &condition) {
  auto deadline = Clock::now() + std::chrono::seconds(20);
  while (Clock::now() < deadline) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// True when the server has ended the connection, without waiting.
bool hungUp(const WireClient &client) {
  pollfd p{client.fd(), POLLIN | POLLRDHUP, 0};
  return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLIN));
}

// Seen asleep on many looks in a row: a spinning server is caught running
// on nearly every look.
bool staysAsleep(pid_t pid) {
  int inARow = 0;
  return eventually([&] {
    inARow = allThreadsAsleep(pid) ? inARow + 1 : 0;
    return inARow >= 10;
  });
}

bool serverHangsUp(WireClient &client) {
  for (int packets = 0; packets < 1000000; ++packets) {
    if (!client.receive()) return true;
  }
  return false;
}

// A statement that runs for minutes: a triple cross join of `rows` rows.
const std::string kEndlessJoin = "3:SELECT count(*) FROM j a, j b, j c\n";

class HardeningTest : public MsqlsrvTest {
 protected:
  void makeJoinTable(WireClient &client) {
    exec(client, "CREATE TABLE j (i INT)", "0\n");
    exec(client, "INSERT INTO j VALUES (1)");
    for (int i = 0; i < 11; ++i) {  // 2048 rows
      Reply r = client.query("INSERT INTO j SELECT i + 1 FROM j");
      ASSERT_FALSE(r.error) << r.message;
    }
  }
  // A figure of the stats request: the number after `label` in its reply
  // (e.g. "Queries: "), or -1.
  int statsFigure(const std::string &label) {
    WireClient stats;
    if (!stats.open(server_->port(), "x_guest\n") || !stats.send("12:\n")) return -1;
    int figure = -1;
    for (std::optional<std::string> p = stats.receive(); p && p->rfind("-100", 0) != 0;
         p = stats.receive()) {
      std::size_t at = p->find(label);
      if (at != std::string::npos) figure = std::stoi(p->substr(at + label.size()));
    }
    return figure;
  }
  // The clients being served, not counting the one that asks.
  int activeConnections() {
    int withThisOne = statsFigure(" since start, ");
    return withThisOne < 0 ? -1 : withThisOne - 1;
  }
  // Query requests received since the server started.
  int queriesReceived() { return statsFigure("Queries: "); }
};

TEST_F(HardeningTest, DropWaitsForNoSessionAndRecreateStartsEmpty) {
  start();
  WireClient admin, user;
  openWithDatabase(admin, "x");
  exec(admin, "CREATE TABLE t (a INT)", "0\n");
  ASSERT_TRUE(user.open(server_->port(), "x_guest\n"));
  ASSERT_EQ(user.request("2:x\n"), "-100:\n");

  // The admin's own use does not count; the guest's does.
  std::string refused = admin.request("8:x\n");
  EXPECT_EQ(refused, "-1:Database \"x\" is in use by 1 other session\n");
  EXPECT_FALSE(user.query("SELECT a FROM t").error);

  user.close();
  ASSERT_TRUE(eventually([&] { return admin.request("8:x\n") == "-100:\n"; }));
  EXPECT_TRUE(admin.query("SELECT 1").error);  // its own selection went with it
  ASSERT_EQ(admin.request("7:x\n"), "-100:\n");
  ASSERT_EQ(admin.request("2:x\n"), "-100:\n");
  EXPECT_TRUE(admin.list("5:\n").rows.empty());
}

TEST_F(HardeningTest, DropAndCreateRacingClientsNeverCrashTheServer) {
  start();
  {
    WireClient setup;
    openWithDatabase(setup, "race");
  }
  std::atomic<bool> done{false};
  std::atomic<int> broken{0};
  std::vector<std::thread> users;
  for (int id = 0; id < 4; ++id) {
    users.emplace_back([&] {
      while (!done) {
        WireClient c;
        if (!c.open(server_->port(), "x_guest\n")) {
          ++broken;
          return;
        }
        if (c.request("2:race\n") != "-100:\n") continue;  // dropped just now
        Reply r = c.query("CREATE TABLE IF NOT EXISTS t (a INT)");
        if (!r.error) r = c.query("INSERT INTO t VALUES (1)");
        if (!r.error) r = c.query("SELECT count(*) FROM t");
        if (r.status.empty()) ++broken;  // the connection died under the client
      }
    });
  }
  WireClient admin;
  ASSERT_TRUE(admin.open(server_->port(), kAdminLogin));
  int drops = 0;
  for (int round = 0; round < 200; ++round) {
    std::string reply = admin.request("8:race\n");
    if (reply == "-100:\n") {
      ++drops;
      // A guest opening the name at this instant holds the create off briefly.
      EXPECT_TRUE(eventually([&] { return admin.request("7:race\n") == "-100:\n"; }));
    } else {
      EXPECT_NE(reply.find("in use by"), std::string::npos) << reply;
    }
  }
  done = true;
  for (std::thread &t : users) t.join();
  EXPECT_EQ(broken.load(), 0);
  EXPECT_EQ(server_->waitExit(0), -1);  // still running
  WireClient after;
  EXPECT_TRUE(after.open(server_->port(), kAdminLogin));
  EXPECT_EQ(after.request("2:race\n"), "-100:\n");
}

TEST_F(HardeningTest, SecondServerOnTheSameDataDirectoryIsRefused) {
  start();
  EXPECT_THROW(MsqlsrvProcess(MSQLSRV_PATH, dir_.path()), std::runtime_error);
  WireClient c;
  EXPECT_TRUE(c.open(server_->port(), kAdminLogin));
  // Its lock goes with it, however it ends.
  server_->kill();
  start();
  EXPECT_TRUE(c.open(server_->port(), kAdminLogin));
}

TEST_F(HardeningTest, PastTheLimitOnlyTheAdministratorGetsIn) {
  start({"--max-connections", "2"});
  WireClient first, second;
  ASSERT_TRUE(first.open(server_->port(), "x_guest\n"));
  ASSERT_TRUE(second.open(server_->port(), "x_guest\n"));
  // Past the limit a client is told no once it has said who it is.
  WireClient guest;
  ASSERT_TRUE(guest.connect(server_->port()));
  EXPECT_EQ(guest.request("x_guest\n"),
            "-1:Too many connections (limit 2; one more is kept for an administrator)\n");
  EXPECT_FALSE(guest.receive());
  // The administrator gets in (once the guest's try has let go of the
  // slot) and may administer.
  WireClient admin;
  ASSERT_TRUE(eventually([&] { return admin.open(server_->port(), kAdminLogin); }));
  // While it is in, anyone else is refused at once.
  WireClient another;
  ASSERT_TRUE(another.connect(server_->port()));
  EXPECT_EQ(another.greeting(), "-1:Too many connections (limit 2)\n");
  EXPECT_FALSE(another.receive());
  EXPECT_EQ(admin.request("7:made\n"), "-100:\n");
  // A regular slot that comes free is a guest's again.
  first.close();
  EXPECT_TRUE(eventually([&] {
    WireClient again;
    return again.open(server_->port(), "x_guest\n");
  }));
  EXPECT_EQ(second.list("4:\n").rows, (std::vector<Row>{{"made"}}));
  EXPECT_EQ(admin.request("10:\n"), "-100:\n");
  EXPECT_EQ(server_->waitExit(20000), 0);
}

TEST_F(HardeningTest, RunningOutOfDescriptorsDoesNotSpin) {
  start({"--max-connections", "1000"});
  // Enough descriptors to run, too few for the clients below.
  rlimit usual{};
  ASSERT_EQ(::prlimit(server_->pid(), RLIMIT_NOFILE, nullptr, &usual), 0);
  rlimit few{24, usual.rlim_max};
  ASSERT_EQ(::prlimit(server_->pid(), RLIMIT_NOFILE, &few, nullptr), 0);
  std::vector<WireClient> clients(40);
  std::vector<std::thread> waiting;
  for (WireClient &c : clients) {
    waiting.emplace_back([&c, this] { c.open(server_->port(), kAdminLogin); });
  }
  // Every descriptor taken and clients still waiting: the server sleeps
  // between its tries to accept them.
  EXPECT_TRUE(eventually([&] { return openDescriptors(server_->pid()) >= 24; }));
  EXPECT_TRUE(staysAsleep(server_->pid()));
  // With descriptors again, the clients that waited are served.
  EXPECT_EQ(::prlimit(server_->pid(), RLIMIT_NOFILE, &usual, nullptr), 0);
  for (std::thread &t : waiting) t.join();
  for (WireClient &c : clients) EXPECT_EQ(c.request("4:\n"), "-100:\n");
}

TEST_F(HardeningTest, OutOfMemoryInOneClientsWorkEndsOnlyThatClient) {
  // The third request the server receives runs out of memory.
  start({}, {"MSQLSRV_FAIL_REQUEST_FOR_TEST=3"});
  WireClient failing, bystander;
  ASSERT_TRUE(failing.open(server_->port(), kAdminLogin));
  ASSERT_TRUE(bystander.open(server_->port(), kAdminLogin));
  EXPECT_EQ(failing.request("4:\n"), "-100:\n");
  EXPECT_EQ(bystander.request("4:\n"), "-100:\n");
  EXPECT_EQ(failing.request("4:\n"), "-1:Server error (out of memory); the connection is closed\n");
  EXPECT_FALSE(failing.receive());
  // The other client, a new one and the stats request are still served, and
  // the failed connection's slot is free again.
  EXPECT_EQ(bystander.request("4:\n"), "-100:\n");
  WireClient later;
  ASSERT_TRUE(later.open(server_->port(), kAdminLogin));
  EXPECT_EQ(later.request("4:\n"), "-100:\n");
  later.close();
  EXPECT_TRUE(eventually([&] { return activeConnections() == 1; }));
  bystander.close();
  EXPECT_EQ(server_->stop(), 0);
}

TEST_F(HardeningTest, HalfPacketsAndIdleClientsAreDropped) {
  start({"--login-timeout", "200ms", "--send-timeout", "200ms", "--idle-timeout", "1s"});
  WireClient atLogin, midRequest, idle;
  ASSERT_TRUE(atLogin.connect(server_->port()));
  ASSERT_TRUE(atLogin.sendRaw(std::string("\x10\x00", 2)));
  ASSERT_TRUE(midRequest.open(server_->port(), kAdminLogin));
  ASSERT_TRUE(
      midRequest.sendRaw(std::string("\x10\x00\x00\x00"
                                     "3:SEL",
                                     9)));
  ASSERT_TRUE(idle.open(server_->port(), kAdminLogin));
  EXPECT_TRUE(serverHangsUp(atLogin));
  EXPECT_TRUE(serverHangsUp(midRequest));
  EXPECT_TRUE(serverHangsUp(idle));
  EXPECT_TRUE(eventually([&] { return activeConnections() == 0; }));

  // A byte now and then does not stretch a login: its limit is for the whole.
  WireClient trickler;
  ASSERT_TRUE(trickler.connect(server_->port()));
  ASSERT_TRUE(trickler.sendRaw(std::string("\xc8\x00\x00\x00", 4)));  // 200 bytes to come
  bool cutOff = false;
  for (int sent = 0; sent < 200 && !cutOff; ++sent) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    cutOff = !trickler.sendRaw("x") || hungUp(trickler);
  }
  EXPECT_TRUE(cutOff);

  // A client that keeps talking is not idle.
  WireClient busy;
  ASSERT_TRUE(busy.open(server_->port(), kAdminLogin));
  for (int i = 0; i < 4; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(busy.request("4:\n"), "-100:\n");
  }
}

TEST_F(HardeningTest, ClientThatNeverReadsIsDropped) {
  start({"--send-timeout", "200ms"});
  WireClient c;
  openWithDatabase(c);
  exec(c, "CREATE TABLE wide (pad TEXT(1000))", "0\n");
  exec(c, "INSERT INTO wide VALUES ('" + std::string(1000, 'w') + "')");
  for (int i = 0; i < 15; ++i) {  // 32768 rows, some 32 MB: more than any socket holds
    Reply r = c.query("INSERT INTO wide SELECT pad FROM wide");
    ASSERT_FALSE(r.error) << r.message;
  }
  WireClient stuck;
  openWithDatabase(stuck);
  ASSERT_TRUE(stuck.send("3:SELECT pad FROM wide\n"));
  c.close();
  EXPECT_TRUE(eventually([&] { return activeConnections() == 0; }));
  // What it gets when it reads at last is cut short: no end of the result.
  int packets = 0;
  while (stuck.receive()) ++packets;
  EXPECT_LT(packets, 32768 + 3);
  // The writer it held back goes on.
  WireClient writer;
  openWithDatabase(writer);
  exec(writer, "DELETE FROM wide", "32768\n");
}

TEST_F(HardeningTest, StatementsStopAtTheirTimeLimitAndWhenTheClientHangsUp) {
  start({"--statement-timeout", "300ms"});
  WireClient c;
  openWithDatabase(c);
  makeJoinTable(c);
  Reply r = c.query(kEndlessJoin.substr(2, kEndlessJoin.size() - 3));
  EXPECT_TRUE(r.error);
  EXPECT_EQ(r.message, "Query stopped: it ran longer than the statement time limit (300 ms)");
  EXPECT_EQ(c.query("SELECT count(*) FROM j").rows, (std::vector<Row>{{"2048"}}));

  // Without a limit, a statement whose client has gone stops too.
  server_->stop();
  start();
  WireClient leaver;
  openWithDatabase(leaver);
  int before = queriesReceived();
  ASSERT_TRUE(leaver.send(kEndlessJoin));
  ASSERT_TRUE(eventually([&] { return queriesReceived() > before; }));
  leaver.close();
  // Its connection ends only once the statement has stopped.
  EXPECT_TRUE(eventually([&] { return activeConnections() == 0; }));
}

TEST_F(HardeningTest, SigtermStopsARunningStatementAndKeepsTheData) {
  start();
  WireClient c;
  openWithDatabase(c);
  makeJoinTable(c);
  int before = queriesReceived();
  ASSERT_TRUE(c.send(kEndlessJoin));
  ASSERT_TRUE(eventually([&] { return queriesReceived() > before; }));
  // stop() gives up with SIGKILL, and a status other than 0, when SIGTERM
  // does not end the server.
  EXPECT_EQ(server_->stop(), 0);
  start();
  WireClient after;
  openWithDatabase(after);
  EXPECT_EQ(after.query("SELECT count(*) FROM j").rows, (std::vector<Row>{{"2048"}}));
}

TEST_F(HardeningTest, AdministrationOnlyByTheNamedAdmin) {
  MsqlsrvProcess noAdmin(MSQLSRV_PATH, dir_.path());
  for (const char *login : {"x_root\n", "x_tester\n"}) {
    WireClient c;
    ASSERT_TRUE(c.open(noAdmin.port(), login));
    for (const char *request : {"7:db\n", "8:db\n", "9:\n", "10:\n"}) {
      std::string reply = c.request(request);
      EXPECT_EQ(reply.rfind("-1:Permission denied", 0), 0u) << login << request << reply;
    }
  }
  EXPECT_EQ(noAdmin.waitExit(0), -1);  // the shutdown was refused
}

// An IPv4 address of this host other than loopback, or "" when it has none.
std::string otherAddressOfThisHost() {
  ifaddrs *all = nullptr;
  if (::getifaddrs(&all) != 0) return "";
  std::string found;
  for (ifaddrs *a = all; a && found.empty(); a = a->ifa_next) {
    if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET || (a->ifa_flags & IFF_LOOPBACK) ||
        !(a->ifa_flags & IFF_UP)) {
      continue;
    }
    char text[INET_ADDRSTRLEN];
    const auto *v4 = reinterpret_cast<const sockaddr_in *>(a->ifa_addr);
    if (::inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text)) found = text;
  }
  ::freeifaddrs(all);
  return found;
}

TEST_F(HardeningTest, AdministrationFromElsewhereOnlyWhenAllowed) {
  std::string address = otherAddressOfThisHost();
  if (address.empty()) GTEST_SKIP() << "this host has no address but loopback";
  for (bool anywhere : {false, true}) {
    std::vector<std::string> args = {"--bind", "0.0.0.0"};
    if (anywhere) args.push_back("--admin-anywhere");
    start(args);
    WireClient c;
    ASSERT_TRUE(c.connect(server_->port(), address));
    ASSERT_EQ(c.request(kAdminLogin), "-100:\n");
    std::string reply = c.request("7:remote\n");
    if (anywhere) {
      EXPECT_EQ(reply, "-100:\n");
    } else {
      EXPECT_EQ(reply,
                "-1:Permission denied: only a client on the server's own host may create "
                "databases (msqlsrv --admin-anywhere)\n");
    }
    server_->stop();
  }
}

TEST_F(HardeningTest, OnlyTheFunctionsQueriesNeed) {
  start();
  WireClient c;
  openWithDatabase(c);
  exec(c, "CREATE TABLE f (n INT, s CHAR(10), r REAL)", "0\n");
  exec(c, "INSERT INTO f VALUES (-3, 'Abc', 2.5)");
  const std::pair<std::string, Row> allowed[] = {
      {"count(*), sum(n), avg(n), min(s), max(r)", {"1", "-3", "-3.0", "Abc", "2.5"}},
      {"abs(n), length(s), lower(s), upper(s), substr(s, 2)", {"3", "3", "abc", "ABC", "bc"}},
      {"coalesce(NULL, s), ifnull(NULL, n), round(r), typeof(r)", {"Abc", "-3", "3.0", "real"}},
      {"trim(' x '), replace(s, 'b', 'B'), instr(s, 'c')", {"x", "ABc", "3"}},
      {"s LIKE 'A%', s CLIKE 'a%', s GLOB 'A*'", {"1", "1", "1"}},
      {"date('2000-01-02'), nullif(n, 1)", {"2000-01-02", "-3"}},
  };
  for (const auto &[columns, row] : allowed) {
    Reply r = c.query("SELECT " + columns + " FROM f");
    ASSERT_FALSE(r.error) << columns << ": " << r.message;
    EXPECT_EQ(r.rows, (std::vector<Row>{row})) << columns;
  }
  for (const char *refused :
       {"SELECT hex(fts3_tokenizer('simple'))", "SELECT load_extension('/tmp/x.so')",
        "SELECT sqlite_version()", "SELECT printf('%d', n) FROM f",
        "SELECT sqlite_compileoption_get(0)"}) {
    Reply r = c.query(refused);
    EXPECT_TRUE(r.error) << refused;
    EXPECT_NE(r.message.find("not authorized"), std::string::npos) << refused << ": " << r.message;
  }
}

}  // namespace
}  // namespace msqlsrv_e2e
