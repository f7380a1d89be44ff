// Which databases the connections have open, so that a database is never
// dropped, nor its files unlinked, under an open SQLite connection, and so
// that a shutdown can stop every running statement.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "session.h"
#include "status.h"
#include "temp_space.h"

namespace msqlsrv {

class DatabaseRegistry;

// A database a connection has open. The registry counts it as in use until
// its SQLite connection is closed.
class OpenDatabase {
 public:
  ~OpenDatabase();
  OpenDatabase(const OpenDatabase &) = delete;
  OpenDatabase &operator=(const OpenDatabase &) = delete;

  Database &operator*() const { return *database_; }
  Database *operator->() const { return database_.get(); }
  const std::string &name() const { return name_; }

 private:
  friend class DatabaseRegistry;
  OpenDatabase(DatabaseRegistry &registry, std::string name)
      : registry_(registry), name_(std::move(name)) {}
  DatabaseRegistry &registry_;
  std::string name_;
  std::unique_ptr<Database> database_;
};

class DatabaseRegistry {
 public:
  // The statements of all open databases share `tempSpace` bytes of
  // temporary files, each at most `statementTempSpace`.
  DatabaseRegistry(std::string dataDir, std::int64_t tempSpace, std::int64_t statementTempSpace)
      : dataDir_(std::move(dataDir)), tempSpace_(tempSpace, statementTempSpace) {}

  // Opens database `name` for one connection. Failures carry the message
  // the client gets.
  kelpo::StatusOr<std::unique_ptr<OpenDatabase>> open(std::string_view name);
  kelpo::Status create(std::string_view name);
  // Refuses while another connection has the database open. The caller's
  // own, `mine`, is closed first when it is the one dropped.
  kelpo::Status drop(std::string_view name, std::unique_ptr<OpenDatabase> &mine);

  // Stops the statements running now on every open database.
  void interruptAll();

 private:
  friend class OpenDatabase;
  void close(OpenDatabase &open);
  // Null when nobody else has `name` open; else the refusal.
  std::optional<kelpo::Status> inUse(std::string_view name, int mine);

  const std::string dataDir_;
  TempSpace tempSpace_;
  std::mutex mutex_;
  std::map<std::string, int, std::less<>> users_;  // open connections by database name
  std::set<Database *> running_;                   // databases that may be interrupted
};

}  // namespace msqlsrv
