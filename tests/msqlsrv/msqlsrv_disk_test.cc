// msqlsrv against clients that would fill the disk: statements whose sorts
// and intermediate results grow without end, and the ways SQLite has to
// write beside the client's database (the temp schema, virtual tables). The
// server runs with TMPDIR pointing at a directory of the test's, which must
// stay unused; what the statements write in the data directory must stay
// within the temporary space one statement may use.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "server_fixture.h"

namespace msqlsrv_e2e {
namespace {

// --temp-space 64: a statement may use a quarter of it. What the files take
// on disk may pass what was written by a few blocks.
constexpr long long kStatementTempBytes = 16LL << 20;
constexpr long long kSlackBytes = 1LL << 20;
const std::string kStatementTempLimit =
    "Query stopped: it needed more temporary space than one statement may use (16 MB; msqlsrv "
    "--temp-space)";

// The names in `dir`, "." and ".." left out.
std::vector<std::string> namesIn(const std::string &dir) {
  std::vector<std::string> names;
  if (DIR *d = ::opendir(dir.c_str())) {
    while (const dirent *entry = ::readdir(d)) {
      std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(d);
  }
  return names;
}

// What the server's open files under a directory take on disk, deleted
// files included (SQLite unlinks its temporary files once they are open).
struct DiskUse {
  long long dataDirTemp = 0;  // files other than the databases and their WAL
  int outsideFiles = 0;       // files open under the watched TMPDIR
};

DiskUse diskUse(pid_t pid, const std::string &dataDir, const std::string &tmpDir) {
  DiskUse use;
  std::string fds = "/proc/" + std::to_string(pid) + "/fd";
  for (const std::string &fd : namesIn(fds)) {
    char target[4096];
    ssize_t n = ::readlink((fds + "/" + fd).c_str(), target, sizeof target - 1);
    if (n <= 0) continue;
    std::string path(target, static_cast<std::size_t>(n));
    if (path.rfind(tmpDir + "/", 0) == 0) ++use.outsideFiles;
    if (path.rfind(dataDir + "/", 0) != 0) continue;
    std::string name = path.substr(dataDir.size() + 1);
    bool database = name.find(".db") != std::string::npos || name == "msqlsrv.lock";
    struct stat st;
    if (!database && ::stat((fds + "/" + fd).c_str(), &st) == 0) {
      use.dataDirTemp += static_cast<long long>(st.st_blocks) * 512;
    }
  }
  return use;
}

// Watches the server's open files on a thread of its own until destroyed,
// keeping the largest use seen.
class DiskWatch {
 public:
  DiskWatch(pid_t pid, std::string dataDir, std::string tmpDir)
      : thread_([this, pid, dataDir, tmpDir] {
          while (!done_) {
            DiskUse now = diskUse(pid, dataDir, tmpDir);
            peakTemp_ = std::max(peakTemp_.load(), now.dataDirTemp);
            outsideFiles_ = std::max(outsideFiles_.load(), now.outsideFiles);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
          }
        }) {}
  ~DiskWatch() { stop(); }
  void stop() {
    done_ = true;
    if (thread_.joinable()) thread_.join();
  }
  long long peakTemp() const { return peakTemp_; }
  int outsideFiles() const { return outsideFiles_; }

 private:
  std::atomic<bool> done_{false};
  std::atomic<long long> peakTemp_{0};
  std::atomic<int> outsideFiles_{0};
  std::thread thread_;
};

class DiskTest : public MsqlsrvTest {
 protected:
  // A generous statement limit only stops a server that is not bounded
  // otherwise, so that a fault fails the test rather than hanging it.
  void startWatched() {
    server_ = std::make_unique<MsqlsrvProcess>(
        MSQLSRV_PATH, dir_.path(),
        std::vector<std::string>{"--admin", "tester", "--temp-space", "64", "--statement-timeout",
                                 "20s"},
        std::vector<std::string>{"TMPDIR=" + tmp_.path(), "SQLITE_TMPDIR=" + tmp_.path()});
  }
  std::unique_ptr<DiskWatch> watch() {
    return std::make_unique<DiskWatch>(server_->pid(), dir_.path(), tmp_.path());
  }
  // Table `name` of 2 ^ `doublings` rows: i from 1 up, and `width` bytes.
  void makeTable(WireClient &c, const std::string &name, int width, int doublings) {
    exec(c, "CREATE TABLE " + name + " (i INT, pad CHAR(" + std::to_string(width) + "))", "0\n");
    exec(c, "INSERT INTO " + name + " VALUES (1, '" + std::string(width, 'p') + "')");
    for (int i = 0; i < doublings; ++i) {
      Reply r = c.query("INSERT INTO " + name + " SELECT i + (SELECT count(*) FROM " + name +
                        "), pad FROM " + name);
      ASSERT_FALSE(r.error) << r.message;
    }
  }
  // 2048 rows of some 200 bytes: their cross join is some 800 MB.
  void makeJoinTable(WireClient &c) { makeTable(c, "j", 200, 11); }

  TempDir tmp_{"msqlsrv-tmpdir"};
};

TEST_F(DiskTest, StatementsThatWouldFillTheDiskStopAndTheSessionGoesOn) {
  startWatched();
  WireClient c, other;
  openWithDatabase(c);
  makeJoinTable(c);
  openWithDatabase(other);
  const struct {
    std::string query;
    std::string error;
  } cases[] = {
      // Endless: recursion has no end, WITH is refused wherever it stands.
      {"SELECT x FROM (WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c)"
       " SELECT x FROM c) ORDER BY x",
       "WITH is not supported (mSQL has no common table expressions)"},
      {"SELECT i FROM j WHERE i IN (WITH RECURSIVE c(x) AS (SELECT 1 UNION SELECT x + 1 FROM c)"
       " SELECT x FROM c ORDER BY x DESC)",
       "WITH is not supported (mSQL has no common table expressions)"},
      // A sort, and a set of distinct rows, far larger than the limit.
      {"SELECT a.i, b.i, b.pad FROM j a, j b ORDER BY b.pad, b.i, a.i", kStatementTempLimit},
      {"SELECT count(*) FROM (SELECT DISTINCT a.i, b.i, b.pad FROM j a, j b)", kStatementTempLimit},
  };
  for (const auto &[query, error] : cases) {
    std::unique_ptr<DiskWatch> watching = watch();
    ASSERT_TRUE(c.send("3:" + query + "\n"));
    // Another client is served meanwhile.
    EXPECT_EQ(other.query("SELECT count(*) FROM j").rows, (std::vector<Row>{{"2048"}}));
    std::optional<std::string> reply = c.receive();
    ASSERT_TRUE(reply) << query;
    EXPECT_EQ(*reply, "-1:" + error + "\n") << query;
    watching->stop();
    EXPECT_EQ(watching->outsideFiles(), 0) << query;
    EXPECT_LE(watching->peakTemp(), kStatementTempBytes + kSlackBytes) << query;
    // The same connection goes on, with its space given back.
    EXPECT_EQ(c.query("SELECT count(*) FROM j").rows, (std::vector<Row>{{"2048"}})) << query;
    EXPECT_EQ(diskUse(server_->pid(), dir_.path(), tmp_.path()).dataDirTemp, 0) << query;
  }
  EXPECT_EQ(namesIn(tmp_.path()), std::vector<std::string>{});
}

TEST_F(DiskTest, ALargeSortWithinTheLimitStillWorks) {
  startWatched();
  WireClient c;
  openWithDatabase(c);
  // 16384 rows of some 700 bytes: more than a sort keeps in memory (8 MB),
  // less than a statement's temporary space.
  makeTable(c, "wide", 700, 14);
  std::unique_ptr<DiskWatch> watching = watch();
  Reply sorted = c.query("SELECT i FROM wide ORDER BY pad DESC, i DESC");
  watching->stop();
  ASSERT_FALSE(sorted.error) << sorted.message;
  ASSERT_EQ(sorted.rows.size(), 16384u);
  EXPECT_EQ(sorted.rows.front(), (Row{"16384"}));
  EXPECT_EQ(sorted.rows.back(), (Row{"1"}));
  EXPECT_GT(watching->peakTemp(), 0);  // it did go to disk
  EXPECT_EQ(watching->outsideFiles(), 0);
}

TEST_F(DiskTest, NoTempSchemaNoVirtualTablesNoAttach) {
  startWatched();
  WireClient c;
  openWithDatabase(c);
  exec(c, "CREATE TABLE t (a INT)", "0\n");
  exec(c, "INSERT INTO t VALUES (1)");
  const struct {
    const char *query;
    const char *error;
  } cases[] = {
      {"CREATE TABLE temp.x (a INT)", "not authorized"},
      {"CREATE TABLE TEMP.x (a INT)", "not authorized"},
      {"CREATE TEMP TABLE x (a INT)", "Unsupported statement \"CREATE\""},
      {"CREATE TEMPORARY TABLE x (a INT)", "Unsupported statement \"CREATE\""},
      {"CREATE INDEX temp.i ON t (a)", "cannot create a TEMP index"},
      {"SELECT name FROM temp.sqlite_master", "prohibited"},
      {"SELECT name FROM sqlite_temp_master", "prohibited"},
      {"ATTACH 'other.db' AS other", "Unsupported statement \"ATTACH\""},
      {"SELECT a FROM t WHERE a IN (SELECT value FROM json_each('[1, 2]'))",
       "no such table: json_each"},
      {"SELECT key FROM json_tree('{\"k\": 1}')", "no such table: json_tree"},
      {"SELECT name FROM dbstat", "no such table: dbstat"},
      {"SELECT sql FROM sqlite_stmt", "no such table: sqlite_stmt"},
      {"SELECT name FROM pragma_table_info('t')", "not authorized"},
  };
  for (const auto &[query, error] : cases) {
    Reply r = c.query(query);
    EXPECT_TRUE(r.error) << query;
    EXPECT_NE(r.message.find(error), std::string::npos) << query << ": " << r.message;
  }
  // Nothing was made in either place; the catalog requests still work.
  EXPECT_EQ(namesIn(tmp_.path()), std::vector<std::string>{});
  std::vector<std::string> files = namesIn(dir_.path());
  for (const std::string &name : files) {
    EXPECT_TRUE(name.rfind("test.db", 0) == 0 || name == "msqlsrv.lock") << name;
  }
  EXPECT_EQ(c.list("5:\n").rows, (std::vector<Row>{{"t"}}));
  EXPECT_FALSE(c.list("6:t\n").error);
}

}  // namespace
}  // namespace msqlsrv_e2e
