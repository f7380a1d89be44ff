#include "connection.h"

#include <memory>
#include <vector>

#include "database_files.h"
#include "msql_wire.h"
#include "reply.h"
#include "request.h"
#include "session.h"
#include "socket_io.h"
#include "wire_sink.h"

namespace msqlsrv {
namespace {

namespace wire = msql::wire;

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
  writer_.packet(wire::kEndOfDataPayload);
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
      fail(overLimit("Request too large"));
    } else {
      kelpo::StatusOr<Request> request = parseRequest(payload, context_.level);
      if (request.ok()) {
        goOn = handle(*request);
      } else {
        fail(request.message());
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
  writer_.packet(wire::kEndOfDataPayload);
}

void Connection::query(std::string_view text) {
  ++context_.queries;
  if (!needDatabase()) return;
  WireSink sink(writer_);
  database_->run(text, context_.level, sink);
}

bool Connection::handle(const Request &request) {
  switch (request.code) {
    case wire::REQ_QUIT: return false;
    case wire::REQ_USE_DB: {
      kelpo::StatusOr<std::unique_ptr<Database>> database =
          Database::open(context_.dataDir, request.argument);
      if (!database.ok()) {
        fail(database.message());
      } else {
        database_ = std::move(*database);
        writer_.packet(wire::kEndOfDataPayload);
      }
      return true;
    }
    case wire::REQ_QUERY: query(request.argument); return true;
    case wire::REQ_LIST_DBS: sendList(listDatabases(context_.dataDir)); return true;
    case wire::REQ_LIST_TABLES:
      if (needDatabase()) sendList(database_->tables());
      return true;
    case wire::REQ_LIST_FIELDS: {
      if (!needDatabase()) return true;
      kelpo::StatusOr<std::vector<ColumnDescription>> columns =
          database_->describeTable(request.argument, context_.level);
      if (!columns.ok()) {
        fail(columns.message());
        return true;
      }
      std::string row;
      for (const ColumnDescription &column : *columns) {
        row.clear();
        appendDescription(row, column);
        writer_.packet(row);
      }
      writer_.packet(wire::kEndOfDataPayload);
      return true;
    }
    case wire::REQ_LIST_INDEX: {
      if (!needDatabase()) return true;
      kelpo::StatusOr<std::vector<std::string>> columns =
          database_->indexColumns(request.argument, request.second);
      if (!columns.ok()) {
        fail(columns.message());
      } else {
        sendList(*columns);
      }
      return true;
    }
    case wire::REQ_CREATE_DB:
    case wire::REQ_DROP_DB: {
      bool create = request.code == wire::REQ_CREATE_DB;
      if (!needAdmin(create ? "create databases" : "drop databases")) return true;
      kelpo::Status done = create ? createDatabase(context_.dataDir, request.argument)
                                  : dropDatabase(context_.dataDir, request.argument);
      if (done.ok())
        writer_.packet(wire::kEndOfDataPayload);
      else
        fail(done.message());
      return true;
    }
    case wire::REQ_RELOAD_ACL:
      // There is no access list to reload; the request is accepted as such.
      if (needAdmin("reload the access control")) writer_.packet(wire::kEndOfDataPayload);
      return true;
    case wire::REQ_SHUTDOWN:
      if (!needAdmin("shut the server down")) return true;
      writer_.packet(wire::kEndOfDataPayload);
      writer_.flush();
      context_.requestStop();
      return false;
    case wire::REQ_SERVER_STATS: {
      auto uptime = std::chrono::duration_cast<std::chrono::seconds>(
                        std::chrono::steady_clock::now() - context_.started)
                        .count();
      writer_.packet("Server version: " + context_.version + "\n");
      writer_.packet("Uptime: " + std::to_string(uptime) + " seconds\n");
      writer_.packet("Connections: " + std::to_string(context_.connections.load()) +
                     " since start, " + std::to_string(context_.activeConnections.load()) +
                     " active\n");
      writer_.packet("Queries: " + std::to_string(context_.queries.load()) + "\n");
      writer_.packet(wire::kEndOfDataPayload);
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
