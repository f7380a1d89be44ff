// One client's SQLite database: opening, catalog lookups and statements.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "reply.h"
#include "sql_translate.h"
#include "status.h"
#include "temp_space.h"

struct sqlite3;

namespace msqlsrv {

class ResultRow;
class StatementCache;
class TempFileVfs;
struct KeptStatement;

// Where a statement's outcome goes. The connection layer encodes it as it
// arrives, so rows are never gathered in memory.
class ResultSink {
 public:
  virtual ~ResultSink() = default;
  virtual void error(std::string_view message) = 0;
  // A statement without a result set: the number of rows it changed.
  virtual void done(long long count) = 0;
  virtual void begin(int columns) = 0;
  // False stops the statement (the sink has already answered the client).
  virtual bool row(const ResultRow &row) = 0;
  virtual void end(const std::vector<ColumnDescription> &columns) = 0;
};

// What may stop a running statement before its end.
struct StatementGuard {
  std::chrono::milliseconds timeout{0};  // zero: no limit
  // Asked every few thousand steps of a running statement: true when nobody
  // is left to take its result.
  std::function<bool()> clientGone;
  const std::atomic<bool> *stopping = nullptr;  // the server is shutting down
};

class Database {
 public:
  // Opens an existing database; fails when it does not exist. Its
  // statements' temporary files go in the data directory, charged to
  // `tempSpace`. Failures here and below carry the message the client gets.
  static kelpo::StatusOr<std::unique_ptr<Database>> open(const std::string &dataDir,
                                                         std::string_view name,
                                                         TempSpace &tempSpace);
  ~Database();
  Database(const Database &) = delete;
  Database &operator=(const Database &) = delete;

  std::vector<std::string> tables();
  kelpo::StatusOr<std::vector<ColumnDescription>> describeTable(std::string_view table, int level);
  kelpo::StatusOr<std::vector<std::string>> indexColumns(std::string_view table,
                                                         std::string_view index);
  // Runs a client's query: translated and prepared the first time its text
  // comes, taken from the statements kept for this connection after that.
  // Every outcome, a failed translation too, goes to the sink.
  void run(std::string_view query, int level, ResultSink &sink);
  // How many client statements SQLite has prepared from scratch; what the
  // kept statements spare shows here.
  std::uint64_t prepared() const { return prepared_; }

  void setGuard(StatementGuard guard) { guard_ = std::move(guard); }
  // Stops the statement running now, if any; safe from any thread while the
  // database is open.
  void interrupt();

 private:
  enum class StopReason { None, TimedOut, ClientGone, ShuttingDown };
  Database(sqlite3 *db, std::unique_ptr<TempFileVfs> files);
  void execute(KeptStatement &statement, int level, ResultSink &sink);
  static int authorize(void *self, int action, const char *, const char *, const char *,
                       const char *);
  static int onProgress(void *self);
  void stepFailed(ResultSink &sink);
  // Outlives db_, which opened its files through it.
  std::unique_ptr<TempFileVfs> files_;
  sqlite3 *db_;
  StatementGuard guard_;
  std::chrono::steady_clock::time_point deadline_ = std::chrono::steady_clock::time_point::max();
  unsigned progressCalls_ = 0;
  StopReason stopped_ = StopReason::None;
  std::unique_ptr<StatementCache> statements_;  // the client's, not our catalog lookups
  // The translation of the query now running, made in buffers kept from
  // earlier queries.
  Translator translator_;
  Translation translated_;
  std::uint64_t prepared_ = 0;
  bool trusted_ = false;  // our own catalog statements, not a client's
};

}  // namespace msqlsrv
