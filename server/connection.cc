#include "connection.h"

#include <memory>
#include <vector>

#include "database_files.h"
#include "reply.h"
#include "request.h"
#include "session.h"
#include "socket_io.h"
#include "sql_translate.h"

namespace msqlsrv {
namespace {

constexpr std::string_view kOk = "-100:\n";

// Encodes a statement's outcome straight into the connection's writer.
class WireSink : public ResultSink {
 public:
  explicit WireSink(PacketWriter &out) : out_(out) {}

  void error(std::string_view message) override { out_.packet(errorReply(message)); }
  void done(long long count) override { out_.packet(countReply(count)); }
  void begin(int columns) override { out_.packet(resultHeader(columns)); }

  bool row(const std::vector<ValueView> &values) override {
    std::size_t mark = out_.begin();
    std::string &buffer = out_.buffer();
    for (const ValueView &value : values) {
      if (value.null) {
        appendNull(buffer);
      } else {
        appendValue(buffer, std::string_view(value.data, value.size));
      }
    }
    if (!out_.finish(mark)) {
      out_.packet(errorReply("Row too large to send (limit 32768 bytes)"));
      return false;
    }
    return !out_.failed();
  }

  void end(const std::vector<ColumnDescription> &columns) override {
    out_.packet(kEndOfData);
    std::string row;
    for (const ColumnDescription &column : columns) {
      row.clear();
      appendDescription(row, column);
      out_.packet(row);
    }
    out_.packet(kEndOfData);
  }

 private:
  PacketWriter &out_;
};

class Connection {
 public:
  Connection(int fd, ServerContext &context) : reader_(fd), writer_(fd), context_(context) {}

  void run();

 private:
  // Returns false when the connection is to end.
  bool handle(const Request &request);
  void query(std::string_view text);
  void sendList(const std::vector<std::string> &names);
  bool needDatabase();
  bool needAdmin(const char *what);
  void fail(std::string_view message) { writer_.packet(errorReply(message)); }

  PacketReader reader_;
  PacketWriter writer_;
  ServerContext &context_;
  std::string user_;
  std::unique_ptr<Database> database_;
};

void Connection::run() {
  writer_.packet("0:" + std::to_string(context_.level) + ":" + context_.version + "\n");
  if (!writer_.flush()) return;
  std::string payload;
  if (reader_.read(payload) != ReadStatus::Ok) return;
  user_ = parseLoginUser(payload);
  writer_.packet(kOk);
  if (!writer_.flush()) return;

  for (;;) {
    ReadStatus status = reader_.read(payload);
    if (status == ReadStatus::Closed) return;
    if (status == ReadStatus::BadLength) {
      fail("Bad packet length");
      writer_.flush();
      return;
    }
    bool goOn = true;
    if (status == ReadStatus::TooLarge) {
      fail("Request too large (limit 32768 bytes)");
    } else {
      std::string error;
      std::optional<Request> request = parseRequest(payload, context_.level, error);
      if (request) {
        goOn = handle(*request);
      } else {
        fail(error);
      }
    }
    if (!writer_.flush() || !goOn) return;
  }
}

bool Connection::needDatabase() {
  if (database_) return true;
  fail("No database has been selected");
  return false;
}

bool Connection::needAdmin(const char *what) {
  if (context_.admins.count(user_)) return true;
  fail(std::string("Permission denied: only an administrator may ") + what);
  return false;
}

void Connection::sendList(const std::vector<std::string> &names) {
  std::string row;
  for (const std::string &name : names) {
    row.clear();
    appendValue(row, name);
    writer_.packet(row);
  }
  writer_.packet(kEndOfData);
}

void Connection::query(std::string_view text) {
  ++context_.queries;
  if (!needDatabase()) return;
  std::string error;
  std::optional<Translation> statement = translateQuery(text, error);
  if (!statement) {
    fail(error);
    return;
  }
  WireSink sink(writer_);
  database_->execute(*statement, context_.level, sink);
}

bool Connection::handle(const Request &request) {
  std::string error;
  switch (request.code) {
    case REQ_QUIT: return false;
    case REQ_USE_DB: {
      std::unique_ptr<Database> database =
          Database::open(context_.dataDir, request.argument, error);
      if (!database) {
        fail(error);
      } else {
        database_ = std::move(database);
        writer_.packet(kOk);
      }
      return true;
    }
    case REQ_QUERY: query(request.argument); return true;
    case REQ_LIST_DBS: sendList(listDatabases(context_.dataDir)); return true;
    case REQ_LIST_TABLES:
      if (needDatabase()) sendList(database_->tables());
      return true;
    case REQ_LIST_FIELDS: {
      if (!needDatabase()) return true;
      std::vector<ColumnDescription> columns;
      if (!database_->describeTable(request.argument, context_.level, columns, error)) {
        fail(error);
        return true;
      }
      std::string row;
      for (const ColumnDescription &column : columns) {
        row.clear();
        appendDescription(row, column);
        writer_.packet(row);
      }
      writer_.packet(kEndOfData);
      return true;
    }
    case REQ_LIST_INDEX: {
      if (!needDatabase()) return true;
      std::vector<std::string> columns;
      if (!database_->indexColumns(request.argument, request.second, columns, error)) {
        fail(error);
      } else {
        sendList(columns);
      }
      return true;
    }
    case REQ_CREATE_DB:
    case REQ_DROP_DB: {
      bool create = request.code == REQ_CREATE_DB;
      if (!needAdmin(create ? "create databases" : "drop databases")) return true;
      bool ok = create ? createDatabase(context_.dataDir, request.argument, error)
                       : dropDatabase(context_.dataDir, request.argument, error);
      if (ok)
        writer_.packet(kOk);
      else
        fail(error);
      return true;
    }
    case REQ_RELOAD_ACL:
      // There is no access list to reload; the request is accepted as such.
      if (needAdmin("reload the access control")) writer_.packet(kOk);
      return true;
    case REQ_SHUTDOWN:
      if (!needAdmin("shut the server down")) return true;
      writer_.packet(kOk);
      writer_.flush();
      context_.requestStop();
      return false;
    case REQ_SERVER_STATS: {
      auto uptime = std::chrono::duration_cast<std::chrono::seconds>(
                        std::chrono::steady_clock::now() - context_.started)
                        .count();
      writer_.packet("Server version: " + context_.version + "\n");
      writer_.packet("Uptime: " + std::to_string(uptime) + " seconds\n");
      writer_.packet("Connections: " + std::to_string(context_.connections.load()) +
                     " since start, " + std::to_string(context_.activeConnections.load()) +
                     " active\n");
      writer_.packet("Queries: " + std::to_string(context_.queries.load()) + "\n");
      writer_.packet(kEndOfData);
      return true;
    }
    default: fail("Unknown command"); return true;
  }
}

}  // namespace

void serveConnection(int fd, ServerContext &context) {
  Connection connection(fd, context);
  connection.run();
}

}  // namespace msqlsrv
