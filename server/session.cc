#include "session.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <iterator>
#include <utility>

#include "column_checks.h"
#include "column_type.h"
#include "db_names.h"
#include "row_reader.h"
#include "statement_cache.h"
#include "temp_file_vfs.h"

namespace msqlsrv {
namespace {

// Long enough for many writers in turn; a client waits rather than fails.
constexpr int kBusyTimeoutMs = 30000;
constexpr int kLargestValue = 1024 * 1024;
// Clients reach only their own database file.
constexpr int kMostAttachedDatabases = 0;

struct StatementCloser {
  void operator()(sqlite3_stmt *stmt) const { sqlite3_finalize(stmt); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementCloser>;

// Runs only when a statement is not kept already, so a Status costs nothing
// per row or per kept statement.
kelpo::StatusOr<Statement> prepare(sqlite3 *db, std::string_view sql) {
  sqlite3_stmt *stmt = nullptr;
  const char *tail = nullptr;
  int rc = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt, &tail);
  if (rc != SQLITE_OK) {
    sqlite3_finalize(stmt);
    return kelpo::Status::failure(sqlite3_errmsg(db));
  }
  if (!stmt) return kelpo::Status::failure("Empty query");
  return Statement(stmt);
}

std::string text(sqlite3_stmt *stmt, int column) {
  const unsigned char *p = sqlite3_column_text(stmt, column);
  return p ? std::string(reinterpret_cast<const char *>(p),
                         static_cast<std::size_t>(sqlite3_column_bytes(stmt, column)))
           : std::string();
}

bool bindText(sqlite3_stmt *stmt, int index, std::string_view value) {
  return sqlite3_bind_text(stmt, index, value.data(), static_cast<int>(value.size()),
                           SQLITE_TRANSIENT) == SQLITE_OK;
}

bool exists(const std::string &path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Our own catalog statements run with the authorizer's checks off; pragma
// table functions consult it while stepping, so this spans the whole lookup.
class TrustedScope {
 public:
  explicit TrustedScope(bool &flag) : flag_(flag) { flag_ = true; }
  ~TrustedScope() { flag_ = false; }
  TrustedScope(const TrustedScope &) = delete;
  TrustedScope &operator=(const TrustedScope &) = delete;

 private:
  bool &flag_;
};

// A result column's description as far as its source tells it: its table,
// name and rules when it is taken straight from a table column, and its
// type when that was declared. False when the type must come from the
// values.
bool describeColumn(sqlite3 *db, sqlite3_stmt *stmt, int column, int level, ColumnDescription &d) {
  d = ColumnDescription{};
  const char *name = sqlite3_column_name(stmt, column);
  d.name = name ? name : "";
  const char *table = sqlite3_column_table_name(stmt, column);
  const char *origin = sqlite3_column_origin_name(stmt, column);
  const char *decl = sqlite3_column_decltype(stmt, column);
  std::optional<MsqlType> declared;
  if (decl) declared = typeFromDeclared(decl, level);
  if (declared) {
    d.type = declared->code;
    d.length = declared->length;
  }
  if (table && origin) {
    d.table = table;
    int notNull = 0, primaryKey = 0;
    if (sqlite3_table_column_metadata(db, sqlite3_column_database_name(stmt, column), table, origin,
                                      nullptr, nullptr, &notNull, &primaryKey,
                                      nullptr) == SQLITE_OK) {
      d.notNull = notNull != 0;
      d.unique = primaryKey != 0;
    }
  }
  return declared.has_value();
}

// The SQL functions a client may call: what queries need (aggregates, text,
// numbers, dates, the operators LIKE, GLOB and CLIKE call) and nothing that
// touches files, loads code or returns an address (fts3_tokenizer).
constexpr std::string_view kAllowedFunctions[] = {
    // aggregates
    "avg", "count", "group_concat", "max", "min", "sum", "total",
    // text
    "char", "glob", "hex", "instr", "length", "like", "lower", "ltrim", "match", "quote", "replace",
    "rtrim", "substr", "substring", "trim", "unicode", "upper",
    // numbers and values
    "abs", "ceil", "ceiling", "coalesce", "floor", "ifnull", "iif", "nullif", "random",
    "randomblob", "round", "sign", "typeof", "zeroblob",
    // dates and times
    "date", "datetime", "julianday", "strftime", "time"};

bool isAllowedFunction(const char *name) {
  if (!name) return false;
  std::string_view wanted = name;
  return std::any_of(std::begin(kAllowedFunctions), std::end(kAllowedFunctions),
                     [wanted](std::string_view allowed) {
                       return allowed.size() == wanted.size() &&
                              sqlite3_strnicmp(allowed.data(), wanted.data(),
                                               static_cast<int>(wanted.size())) == 0;
                     });
}

// Virtual machine steps between two looks at the time and the flags: often
// enough to stop within a millisecond or so, rarely enough to cost nothing.
constexpr int kStepsPerProgressCall = 1000;
// A look at the client's socket costs a system call: once per this many.
constexpr unsigned kProgressCallsPerClientCheck = 64;

// Each connection keeps this much of a database in its own cache; what it
// reads through the memory map is the system's page cache, shared by all.
// The map covers the file up to SQLite's ceiling (2 GiB as Debian builds
// it, which caps a larger request): pages past the map come through the
// private cache, and a table there was read at half the speed. The map is
// address space only; the pages are the page cache's.
constexpr int kConnectionCacheKiB = 8 * 1024;
constexpr long long kMemoryMapBytes = 2048LL * 1024 * 1024;

// match(pattern, value): the MATCH operator, which CLIKE is translated to.
void caseBlindLike(sqlite3_context *context, int, sqlite3_value **args) {
  const unsigned char *pattern = sqlite3_value_text(args[0]);
  const unsigned char *value = sqlite3_value_text(args[1]);
  if (!pattern || !value) {
    sqlite3_result_null(context);
    return;
  }
  sqlite3_result_int(context, sqlite3_strlike(reinterpret_cast<const char *>(pattern),
                                              reinterpret_cast<const char *>(value), 0) == 0);
}

}  // namespace

kelpo::StatusOr<std::unique_ptr<Database>> Database::open(const std::string &dataDir,
                                                          std::string_view name,
                                                          TempSpace &tempSpace) {
  if (kelpo::Status valid = checkDatabaseName(name); !valid.ok()) return valid;
  std::string path = databasePath(dataDir, name);
  if (!exists(path))
    return kelpo::Status::failure("Unknown database \"" + std::string(name) + "\"");
  // The connection's files point into it: it goes only after the
  // connection is closed, on every path below.
  kelpo::StatusOr<std::unique_ptr<TempFileVfs>> files = TempFileVfs::make(dataDir, tempSpace);
  if (!files.ok()) return files.status();
  sqlite3 *db = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                           (*files)->name());
  if (rc != SQLITE_OK) {
    kelpo::Status failed =
        kelpo::Status::failure("Can't open database \"" + std::string(name) +
                               "\": " + (db ? sqlite3_errmsg(db) : "out of memory"));
    sqlite3_close(db);
    return failed;
  }
  sqlite3_busy_timeout(db, kBusyTimeoutMs);
  sqlite3_extended_result_codes(db, 0);
  // Clients reach only their own database file and only through the
  // statements mSQL has.
  sqlite3_limit(db, SQLITE_LIMIT_ATTACHED, kMostAttachedDatabases);
  // No value larger than this can be sent back; a bigger one would only
  // cost memory (randomblob(1e9), repeated a || a).
  sqlite3_limit(db, SQLITE_LIMIT_LENGTH, kLargestValue);
  // A statement's temporary files are written on its own thread only.
  sqlite3_limit(db, SQLITE_LIMIT_WORKER_THREADS, 0);
  // No virtual tables: mSQL has none, and the built-in ones (json_each,
  // dbstat, sqlite_stmt, ...) reach past the client's tables or make rows
  // without end. Our catalog lookups use pragma functions, which are not
  // modules and stay.
  sqlite3_drop_modules(db, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
  // WAL lets readers run beside a writer; NORMAL sync keeps every committed
  // statement across a crash of the server process. Reads go through a
  // memory map, so a table read by many connections sits in memory once;
  // the small private cache holds what the map cannot (pages in the WAL).
  std::string pragmas =
      "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA case_sensitive_like=ON;"
      " PRAGMA cache_size=-" +
      std::to_string(kConnectionCacheKiB) +
      "; PRAGMA mmap_size=" + std::to_string(kMemoryMapBytes) + ";";
  rc = sqlite3_exec(db, pragmas.c_str(), nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    kelpo::Status failed = kelpo::Status::failure("Can't open database \"" + std::string(name) +
                                                  "\": " + sqlite3_errmsg(db));
    sqlite3_close(db);
    return failed;
  }
  sqlite3_create_function(db, "match", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                          caseBlindLike, nullptr, nullptr);
  std::unique_ptr<Database> database(new Database(db, std::move(*files)));
  sqlite3_set_authorizer(db, &Database::authorize, database.get());
  sqlite3_progress_handler(db, kStepsPerProgressCall, &Database::onProgress, database.get());
  return database;
}

// Enough for the few statements an application runs again and again.
constexpr std::size_t kKeptStatements = 16;

Database::Database(sqlite3 *db, std::unique_ptr<TempFileVfs> files)
    : files_(std::move(files)),
      db_(db),
      statements_(std::make_unique<StatementCache>(kKeptStatements)) {}

Database::~Database() {
  statements_->clear();  // a connection with statements left would not close
  sqlite3_close(db_);
}

int Database::authorize(void *self, int action, const char *, const char *second,
                        const char *schema, const char *) {
  if (static_cast<Database *>(self)->trusted_) return SQLITE_OK;
  // The temp schema lives in a file of its own beside the client's
  // database; mSQL has no such thing.
  if (schema && sqlite3_stricmp(schema, "temp") == 0) return SQLITE_DENY;
  switch (action) {
    case SQLITE_FUNCTION: return isAllowedFunction(second) ? SQLITE_OK : SQLITE_DENY;
    case SQLITE_ATTACH:
    case SQLITE_DETACH:
    case SQLITE_PRAGMA:
    case SQLITE_CREATE_TRIGGER:
    case SQLITE_CREATE_TEMP_TABLE:
    case SQLITE_CREATE_TEMP_INDEX:
    case SQLITE_CREATE_TEMP_TRIGGER:
    case SQLITE_CREATE_VIEW:
    case SQLITE_CREATE_TEMP_VIEW:
    case SQLITE_CREATE_VTABLE:
    case SQLITE_DROP_VTABLE: return SQLITE_DENY;
    default: return SQLITE_OK;
  }
}

void Database::interrupt() { sqlite3_interrupt(db_); }

int Database::onProgress(void *self) {
  Database &d = *static_cast<Database *>(self);
  if (d.guard_.stopping && d.guard_.stopping->load(std::memory_order_relaxed)) {
    d.stopped_ = StopReason::ShuttingDown;
    return 1;
  }
  if (std::chrono::steady_clock::now() > d.deadline_) {
    d.stopped_ = StopReason::TimedOut;
    return 1;
  }
  if (++d.progressCalls_ % kProgressCallsPerClientCheck == 0 && d.guard_.clientGone &&
      d.guard_.clientGone()) {
    d.stopped_ = StopReason::ClientGone;
    return 1;
  }
  return 0;
}

// A failed step: a statement we stopped says why, a broken column rule gets
// its own message, anything else SQLite's.
void Database::stepFailed(ResultSink &sink) {
  int code = sqlite3_errcode(db_);
  if (code == SQLITE_INTERRUPT && stopped_ == StopReason::TimedOut) {
    sink.error("Query stopped: it ran longer than the statement time limit (" +
               std::to_string(guard_.timeout.count()) + " ms)");
    return;
  }
  if (code == SQLITE_INTERRUPT &&
      (stopped_ == StopReason::ShuttingDown ||
       (guard_.stopping && guard_.stopping->load(std::memory_order_relaxed)))) {
    sink.error("Query stopped: the server is shutting down");
    return;
  }
  if (code == SQLITE_FULL) {
    const TempSpaceAccount &space = files_->account();
    auto megabytes = [](std::int64_t bytes) { return std::to_string(bytes / (1024 * 1024)); };
    switch (space.refusal()) {
      case TempSpaceRefusal::StatementLimit:
        sink.error("Query stopped: it needed more temporary space than one statement may use (" +
                   megabytes(space.pool().perStatement()) + " MB; msqlsrv --temp-space)");
        return;
      case TempSpaceRefusal::ServerLimit:
        sink.error("Query stopped: the server's temporary space is used up (" +
                   megabytes(space.pool().total()) + " MB; msqlsrv --temp-space)");
        return;
      case TempSpaceRefusal::None: break;
    }
  }
  std::string_view message = sqlite3_errmsg(db_);
  sink.error(checkFailure(message).value_or(message));
}

std::vector<std::string> Database::tables() {
  std::vector<std::string> names;
  TrustedScope trusted(trusted_);
  kelpo::StatusOr<Statement> stmt =
      prepare(db_,
              "SELECT name FROM sqlite_schema WHERE type = 'table'"
              " AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY name");
  while (stmt.ok() && sqlite3_step(stmt->get()) == SQLITE_ROW)
    names.push_back(text(stmt->get(), 0));
  return names;
}

kelpo::StatusOr<std::vector<ColumnDescription>> Database::describeTable(std::string_view table,
                                                                        int level) {
  TrustedScope trusted(trusted_);
  kelpo::StatusOr<Statement> prepared =
      prepare(db_,
              "SELECT name, type, \"notnull\", pk FROM pragma_table_info(?)"
              " ORDER BY cid");
  if (!prepared.ok()) return prepared.status();
  Statement &stmt = *prepared;
  std::vector<ColumnDescription> columns;
  bindText(stmt.get(), 1, table);
  int rc;
  while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
    ColumnDescription column;
    column.table = std::string(table);
    column.name = text(stmt.get(), 0);
    MsqlType type = typeFromDeclared(text(stmt.get(), 1), level).value_or(MsqlType{});
    column.type = type.code;
    column.length = type.length;
    column.notNull = sqlite3_column_int(stmt.get(), 2) != 0;
    column.unique = sqlite3_column_int(stmt.get(), 3) != 0;
    columns.push_back(std::move(column));
  }
  if (rc != SQLITE_DONE) return kelpo::Status::failure(sqlite3_errmsg(db_));
  if (columns.empty()) {
    return kelpo::Status::failure("Unknown table \"" +
                                  std::string(table.substr(0, kLongestQuotedName)) + "\"");
  }
  return columns;
}

kelpo::StatusOr<std::vector<std::string>> Database::indexColumns(std::string_view table,
                                                                 std::string_view index) {
  TrustedScope trusted(trusted_);
  kelpo::StatusOr<Statement> owner = prepare(db_,
                                             "SELECT 1 FROM sqlite_schema WHERE type = 'index'"
                                             " AND name = ? AND tbl_name = ?");
  kelpo::StatusOr<Statement> stmt =
      prepare(db_, "SELECT name FROM pragma_index_info(?) ORDER BY seqno");
  if (!stmt.ok()) return stmt.status();
  if (!owner.ok()) return owner.status();
  bindText(owner->get(), 1, index);
  bindText(owner->get(), 2, table);
  if (sqlite3_step(owner->get()) != SQLITE_ROW) {
    return kelpo::Status::failure(
        "Unknown index \"" + std::string(index.substr(0, kLongestQuotedName)) + "\" on table \"" +
        std::string(table.substr(0, kLongestQuotedName)) + "\"");
  }
  std::vector<std::string> columns;
  bindText(stmt->get(), 1, index);
  while (sqlite3_step(stmt->get()) == SQLITE_ROW) columns.push_back(text(stmt->get(), 0));
  return columns;
}

void Database::run(std::string_view query, int level, ResultSink &sink) {
  KeptStatement *kept = statements_->find(query);
  if (!kept) {
    if (kelpo::Status translated = translator_.translate(query, translated_); !translated.ok()) {
      sink.error(translated.message());
      return;
    }
    // The same statement with other literals: SQLite's work is done already.
    // Swapping keeps both translations' buffers for the next query.
    kept = statements_->findTranslated(translated_.sql);
    if (kept) {
      kept->query.assign(query.data(), query.size());
      std::swap(kept->translation, translated_);
    } else {
      kelpo::StatusOr<Statement> prepared = prepare(db_, translated_.sql);
      ++prepared_;
      if (!prepared.ok() && translated_.boundIntegers) {
        // What SQLite refuses with parameters it is asked again as written,
        // so that its message quotes the client's numbers (near "5"), and
        // a statement that needs a number as written still runs.
        if (translator_.translate(query, translated_, Translator::Integers::AsWritten).ok()) {
          prepared = prepare(db_, translated_.sql);
          ++prepared_;
        }
      }
      if (!prepared.ok()) {
        sink.error(prepared.message());
        return;
      }
      auto made = std::make_unique<KeptStatement>();
      made->query = std::string(query);
      made->translation = std::move(translated_);
      made->stmt = prepared->release();
      kept = statements_->add(std::move(made));
    }
  }
  execute(*kept, level, sink);
}

void Database::execute(KeptStatement &kept, int level, ResultSink &sink) {
  stopped_ = StopReason::None;
  files_->account().clearRefusal();
  progressCalls_ = 0;
  deadline_ = guard_.timeout.count() > 0 ? std::chrono::steady_clock::now() + guard_.timeout
                                         : std::chrono::steady_clock::time_point::max();
  // Our catalog lookups after the statement run without a deadline.
  struct EndDeadline {
    std::chrono::steady_clock::time_point &deadline;
    ~EndDeadline() { deadline = std::chrono::steady_clock::time_point::max(); }
  } endDeadline{deadline_};
  // However the statement ends, it is reset for the next time.
  struct ResetOnExit {
    KeptStatement &kept;
    ~ResetOnExit() { StatementCache::reset(kept); }
  } resetOnExit{kept};
  sqlite3_stmt *s = kept.stmt;
  const Translation &statement = kept.translation;
  for (std::size_t i = 0; i < statement.parameters.size(); ++i) {
    const Parameter &parameter = statement.parameters[i];
    const int index = static_cast<int>(i + 1);
    int bound;
    if (parameter.type == Parameter::Type::Integer) {
      bound = sqlite3_bind_int64(s, index, parameter.integer);
    } else {
      // The kept translation outlives the run, so SQLite need not copy.
      std::string_view value = statement.text(parameter);
      bound =
          sqlite3_bind_text(s, index, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
    }
    if (bound != SQLITE_OK) {
      sink.error(sqlite3_errmsg(db_));
      return;
    }
  }
  int rc = sqlite3_step(s);
  // After the first step: a kept statement that SQLite prepared again for
  // a changed schema may have other columns now.
  int columns = sqlite3_column_count(s);
  if (columns == 0) {
    if (rc != SQLITE_DONE) {
      stepFailed(sink);
    } else if (statement.kind == StatementKind::Definition) {
      sink.done(0);  // a definition changes no rows
    } else {
      sink.done(sqlite3_changes64(db_));
    }
    return;
  }
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
    stepFailed(sink);
    return;
  }

  const int reprepares = sqlite3_stmt_status(s, SQLITE_STMTSTATUS_REPREPARE, 0);
  const auto count = static_cast<std::size_t>(columns);
  if (!kept.described || kept.describedLevel != level || kept.describedAtReprepare != reprepares ||
      kept.descriptions.size() != count) {
    kept.descriptions.resize(count);
    kept.typedByValues.resize(count);
    for (int c = 0; c < columns; ++c) {
      const auto i = static_cast<std::size_t>(c);
      kept.typedByValues[i] = !describeColumn(db_, s, c, level, kept.descriptions[i]);
    }
    kept.described = true;
    kept.describedLevel = level;
    kept.describedAtReprepare = reprepares;
  }
  RowReader &reader = kept.reader;
  reader.start(columns);

  sink.begin(columns);
  for (; rc == SQLITE_ROW; rc = sqlite3_step(s)) {
    if (!sink.row(ResultRow(reader, s))) return;
  }
  if (rc != SQLITE_DONE) {
    stepFailed(sink);
    return;
  }
  for (std::size_t i = 0; i < count; ++i) {
    if (!kept.typedByValues[i]) continue;
    MsqlType type = typeFromValues(reader.shape(static_cast<int>(i)), level);
    kept.descriptions[i].type = type.code;
    kept.descriptions[i].length = type.length;
  }
  sink.end(kept.descriptions);
}

}  // namespace msqlsrv
