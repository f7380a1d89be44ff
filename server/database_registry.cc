#include "database_registry.h"

#include <unistd.h>

#include "database_files.h"
#include "db_names.h"

namespace msqlsrv {

OpenDatabase::~OpenDatabase() { registry_.close(*this); }

kelpo::StatusOr<std::unique_ptr<OpenDatabase>> DatabaseRegistry::open(std::string_view name) {
  if (kelpo::Status valid = checkDatabaseName(name); !valid.ok()) return valid;
  // Counted before the file is looked at, so no drop can come between the
  // look and the open.
  std::unique_ptr<OpenDatabase> open(new OpenDatabase(*this, std::string(name)));
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ++users_[open->name_];
  }
  kelpo::StatusOr<std::unique_ptr<Database>> database = Database::open(dataDir_, name, tempSpace_);
  if (!database.ok()) return database.status();  // ~OpenDatabase uncounts it
  open->database_ = std::move(*database);
  std::lock_guard<std::mutex> lock(mutex_);
  running_.insert(open->database_.get());
  return open;
}

void DatabaseRegistry::close(OpenDatabase &open) {
  if (open.database_) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      running_.erase(open.database_.get());
    }
    // Closing may checkpoint the WAL: outside the lock, but still counted.
    open.database_.reset();
  }
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = users_.find(open.name_);
  if (it != users_.end() && --it->second == 0) users_.erase(it);
}

kelpo::Status DatabaseRegistry::create(std::string_view name) {
  std::lock_guard<std::mutex> lock(mutex_);
  // A session opening a name not yet made could have the new file open
  // before a failed creation unlinks it again: refused for that moment. An
  // existing file is never unlinked by a creation, which just fails.
  std::optional<kelpo::Status> refused = inUse(name, 0);
  if (refused && isValidDatabaseName(name) &&
      ::access(databasePath(dataDir_, name).c_str(), F_OK) != 0) {
    return *refused;
  }
  return createDatabase(dataDir_, name);
}

std::optional<kelpo::Status> DatabaseRegistry::inUse(std::string_view name, int mine) {
  auto it = users_.find(name);
  int others = it == users_.end() ? 0 : it->second - mine;
  if (others <= 0) return std::nullopt;
  return kelpo::Status::failure("Database \"" + std::string(name) + "\" is in use by " +
                                std::to_string(others) +
                                (others == 1 ? " other session" : " other sessions"));
}

kelpo::Status DatabaseRegistry::drop(std::string_view name, std::unique_ptr<OpenDatabase> &mine) {
  int own = mine && mine->name_ == name ? 1 : 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (std::optional<kelpo::Status> refused = inUse(name, own)) return *refused;
  }
  if (own) mine.reset();
  // Looked at again: someone may have opened it while ours was closing.
  std::lock_guard<std::mutex> lock(mutex_);
  if (std::optional<kelpo::Status> refused = inUse(name, 0)) return *refused;
  return dropDatabase(dataDir_, name);
}

void DatabaseRegistry::interruptAll() {
  std::lock_guard<std::mutex> lock(mutex_);
  for (Database *database : running_) database->interrupt();
}

}  // namespace msqlsrv
