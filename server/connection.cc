/*
 * Serves one mSQL client on a connected socket. It sends a greeting with the protocol level and
 * version, then reads a login packet and applies admission. After that it loops: read a request
 * packet, parse it, answer it, and flush the replies after each request. Connection holds the
 * socket's reader and writer, the login user and the open database. It keeps references to the
 * shared ServerContext (timeouts, administrators, counters, stop flag) and to a ReadDeadline that
 * it sets around each read. serveConnection confines any thrown exception to this connection and
 * tries to tell the client. refuseConnection sends an error and closes a socket without any
 * session.
 */
#include "connection.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <exception>
#include <memory>
#include <new>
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

// A limit of 0 is none (a zero timeval).
void setSocketTimeout(int fd, int option, std::chrono::milliseconds limit) {
  // Zero-initialized so a limit of 0 stays a zero timeval; 1500 ms becomes 1 second and 500000
  // microseconds.
  timeval tv{};
  tv.tv_sec = static_cast<time_t>(limit.count() / 1000);
  tv.tv_usec = static_cast<suseconds_t>((limit.count() % 1000) * 1000);
  ::setsockopt(fd, SOL_SOCKET, option, &tv, sizeof tv);
}

bool peerHungUp(int fd) {
  // A zero timeout makes this a check that never blocks; POLLHUP and POLLERR are reported even
  // though only POLLRDHUP is asked for.
  pollfd p{fd, POLLRDHUP, 0};
  return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}

bool peerIsLoopback(int fd) {
  sockaddr_storage peer{};
  socklen_t size = sizeof peer;
  // If getpeername fails, the peer counts as remote, so the commands limited to the local host are
  // refused.
  return ::getpeername(fd, reinterpret_cast<sockaddr *>(&peer), &size) == 0 && isLoopbackPeer(peer);
}

class Connection {
 public:
  // Whether the peer is loopback is decided once, here, and kept for the life of the connection.
  Connection(int fd, ServerContext &context, ReadDeadline &deadline, Admission admission)
      : fd_(fd),
        reader_(fd),
        writer_(fd),
        context_(context),
        deadline_(deadline),
        admission_(admission),
        fromLoopback_(peerIsLoopback(fd)) {}

  void run();

 private:
  // Returns false when the connection is to end.
  bool handle(const Request &request);
  void query(std::string_view text);
  void sendList(const std::vector<std::string> &names);
  bool needDatabase();
  void failIfInjectedForTest();
  // Requires the login user to be an administrator and, unless adminAnywhere is set, a loopback
  // peer; each failed condition queues its own error.
  bool needAdmin(const char *what);
  // Only queues the error packet; it reaches the client at the next flush.
  void fail(std::string_view message) { writer_.packet(errorReply(message)); }

  void useDatabase(std::string_view name);
  void createOrDrop(const Request &request);
  // Sets the deadline `limit` from now (none for a zero limit).
  void readWithin(std::chrono::milliseconds limit) {
    // The deadline is an absolute steadyMilliseconds value, with 0 meaning none: a 5000 ms limit
    // at time 1000000 gives 1005000.
    deadline_ = limit.count() > 0 ? steadyMilliseconds() + limit.count() : 0;
  }

  int fd_;
  PacketReader reader_;
  PacketWriter writer_;
  ServerContext &context_;
  // A reference, so the caller holds the deadline that this connection sets and clears.
  ReadDeadline &deadline_;
  Admission admission_;
  bool fromLoopback_;
  // Taken from the login packet and checked against context_.admins for privileged requests.
  std::string user_;
  // Null until a USE succeeds, and replaced by each later successful USE.
  std::unique_ptr<OpenDatabase> database_;
};

void Connection::run() {
  // A client that stops reading is dropped after the send limit, which ends
  // its statement and lets go of its snapshot of the database.
  setSocketTimeout(fd_, SO_SNDTIMEO, context_.sendTimeout);
  // Until the login packet arrives, the login timeout limits each receive.
  setSocketTimeout(fd_, SO_RCVTIMEO, context_.loginTimeout);
  // The greeting is "0:", the protocol level, ":", the version and a newline.
  writer_.packet("0:" + std::to_string(context_.level) + ":" + context_.version + "\n");
  if (!writer_.flush()) return;
  std::string payload;
  readWithin(context_.loginTimeout);
  if (reader_.read(payload) != ReadStatus::Ok) return;
  // Cleared right after the read, so no deadline is in force between reads.
  deadline_ = 0;
  user_ = parseLoginUser(payload);
  // Under AdministratorOnly admission, any other user gets the error and the connection ends at
  // once.
  if (admission_ == Admission::AdministratorOnly && !context_.admins.count(user_)) {
    fail("Too many connections (limit " + std::to_string(context_.maxConnections) +
         "; one more is kept for an administrator)");
    writer_.flush();
    return;
  }
  // The end-of-data packet is what accepts the login.
  writer_.packet(wire::kEndOfDataPayload);
  if (!writer_.flush()) return;

  // Between requests the idle limit applies; once a request has begun, the
  // rest of it must come within the send limit. The idle limit is the
  // socket's receive limit while no request has begun, so that a request
  // that comes whole costs one receive call and nothing more; the limit
  // changes only for a request that comes in pieces.
  std::chrono::milliseconds receiveLimit = context_.idleTimeout;
  // Calls setsockopt only when the limit actually changes, so a run of whole requests costs no
  // extra system calls.
  auto limitReceiving = [&](std::chrono::milliseconds limit) {
    if (limit == receiveLimit) return;
    setSocketTimeout(fd_, SO_RCVTIMEO, limit);
    receiveLimit = limit;
  };
  setSocketTimeout(fd_, SO_RCVTIMEO, receiveLimit);
  for (;;) {
    // With nothing buffered, this waits for the next request under the idle limit; a failed
    // receive ends the connection.
    if (!reader_.buffered()) {
      limitReceiving(context_.idleTimeout);
      if (!reader_.receive()) return;
    }
    // A partly received packet must be completed within the send limit.
    if (!reader_.holdsPacket()) limitReceiving(context_.sendTimeout);
    readWithin(context_.sendTimeout);
    ReadStatus status = reader_.read(payload);
    deadline_ = 0;
    if (status == ReadStatus::Closed) return;
    // A bad length ends the connection after its error reply, while an oversized request below
    // fails only that request and the loop goes on.
    if (status == ReadStatus::BadLength) {
      fail("Bad packet length");
      writer_.flush();
      return;
    }
    bool goOn = true;
    if (status == ReadStatus::TooLarge) {
      fail(overLimit("Request too large"));
    } else {
      // A request that does not parse gets its error message and the connection stays open.
      kelpo::StatusOr<Request> request = parseRequest(payload, context_.level);
      if (request.ok()) {
        // Runs only for a parsed request, so the injected throw happens while a real request is in
        // hand.
        failIfInjectedForTest();
        goOn = handle(*request);
      } else {
        fail(request.message());
      }
    }
    // Replies are flushed once per request; a failed flush, QUIT or SHUTDOWN ends the loop.
    if (!writer_.flush() || !goOn) return;
  }
}

void Connection::failIfInjectedForTest() {
  // The counter only counts down while positive, and the request that takes it from 1 to 0 throws:
  // a value of 3 fails the third request, and 0 disables injection.
  if (context_.requestsUntilFailureForTest.load() > 0 &&
      context_.requestsUntilFailureForTest.fetch_sub(1) == 1)
    throw std::bad_alloc();
}

bool Connection::needDatabase() {
  if (database_) return true;
  fail("No database has been selected");
  return false;
}

bool Connection::needAdmin(const char *what) {
  if (!context_.admins.count(user_)) {
    fail(std::string("Permission denied: only an administrator (msqlsrv --admin) may ") + what);
    return false;
  }
  if (!fromLoopback_ && !context_.adminAnywhere) {
    fail(std::string("Permission denied: only a client on the server's own host may ") + what +
         " (msqlsrv --admin-anywhere)");
    return false;
  }
  return true;
}

void Connection::useDatabase(std::string_view name) {
  // On failure the previously open database, if any, stays in use.
  kelpo::StatusOr<std::unique_ptr<OpenDatabase>> database = context_.databases->open(name);
  if (!database.ok()) {
    fail(database.message());
    return;
  }
  database_ = std::move(*database);
  // The hang-up probe captures the descriptor by value, not the Connection.
  int fd = fd_;
  (**database_)
      .setGuard(StatementGuard{context_.statementTimeout, [fd] { return peerHungUp(fd); },
                               &context_.stopping});
  writer_.packet(wire::kEndOfDataPayload);
}

void Connection::createOrDrop(const Request &request) {
  bool create = request.code == wire::REQ_CREATE_DB;
  if (!needAdmin(create ? "create databases" : "drop databases")) return;
  // create is decided by the request code alone, so any code other than REQ_CREATE_DB that reaches
  // here is treated as a drop.
  kelpo::Status done = create ? context_.databases->create(request.argument)
                              : context_.databases->drop(request.argument, database_);
  if (done.ok())
    writer_.packet(wire::kEndOfDataPayload);
  else
    fail(done.message());
}

// Each name becomes a one-value row packet, followed by end-of-data; an empty list sends only the
// end-of-data packet.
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
  // Counted before the database check, so a query with no database selected still counts.
  ++context_.queries;
  if (!needDatabase()) return;
  // The sink turns the statement's results into packets on this connection's writer.
  WireSink sink(writer_);
  (**database_).run(text, context_.level, sink);
}

bool Connection::handle(const Request &request) {
  switch (request.code) {
    // Nothing is queued; run flushes and then ends the connection.
    case wire::REQ_QUIT: return false;
    case wire::REQ_USE_DB: useDatabase(request.argument); return true;
    case wire::REQ_QUERY: query(request.argument); return true;
    // Listing databases reads the data directory and needs no selected database.
    case wire::REQ_LIST_DBS: sendList(listDatabases(context_.dataDir)); return true;
    case wire::REQ_LIST_TABLES:
      if (needDatabase()) sendList((**database_).tables());
      return true;
    case wire::REQ_LIST_FIELDS: {
      if (!needDatabase()) return true;
      kelpo::StatusOr<std::vector<ColumnDescription>> columns =
          (**database_).describeTable(request.argument, context_.level);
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
          (**database_).indexColumns(request.argument, request.second);
      if (!columns.ok()) {
        fail(columns.message());
      } else {
        sendList(*columns);
      }
      return true;
    }
    case wire::REQ_CREATE_DB:
    case wire::REQ_DROP_DB: createOrDrop(request); return true;
    case wire::REQ_RELOAD_ACL:
      // There is no access list to reload; the request is accepted as such.
      if (needAdmin("reload the access control")) writer_.packet(wire::kEndOfDataPayload);
      return true;
    case wire::REQ_SHUTDOWN:
      if (!needAdmin("shut the server down")) return true;
      // The reply is flushed before the stop is requested, so the client gets its answer before
      // shutdown starts.
      writer_.packet(wire::kEndOfDataPayload);
      writer_.flush();
      context_.requestStop();
      return false;
    case wire::REQ_SERVER_STATS: {
      // Whole seconds on the steady clock since context_.started.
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
    // An unknown code is answered with an error and the connection stays open.
    default: fail("Unknown command"); return true;
  }
}

}  // namespace

// Monotonic time, unaffected by changes to the wall clock; readWithin sets deadlines on this
// clock.
long long steadyMilliseconds() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

namespace {

// Best effort: a client too slow to take a few bytes gets the hang-up only.
void sendErrorWithoutWaiting(int fd, std::string_view message) {
  std::string packet;
  wire::appendPacket(packet, errorReply(message));
  // MSG_DONTWAIT never blocks, MSG_NOSIGNAL avoids SIGPIPE on a closed peer, and a short send is
  // not retried.
  ssize_t ignored = ::send(fd, packet.data(), packet.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
  (void)ignored;
}

// Tells the client and the log why its connection ends; itself best effort,
// as memory may still be short.
void reportFailedConnection(int fd, const char *reason) noexcept {
  // Logs before building the client's message, since building it may throw when memory is short.
  std::fprintf(stderr, "msqlsrv: a connection ended: %s\n", reason);
  try {
    sendErrorWithoutWaiting(fd,
                            std::string("Server error (") + reason + "); the connection is closed");
  } catch (...) {
    // The hang-up alone tells the client.
  }
}

}  // namespace

void serveConnection(int fd, ServerContext &context, ReadDeadline &deadline, Admission admission) {
  // The connection's own state (its database session, its unsent replies)
  // is gone once its work throws; what is left is to tell the client and
  // let the listener reap the thread as for any other ending.
  try {
    Connection connection(fd, context, deadline, admission);
    connection.run();
  } catch (const std::bad_alloc &) {
    reportFailedConnection(fd, "out of memory");
  } catch (const std::exception &error) {
    reportFailedConnection(fd, error.what());
  }
}

// The socket is consumed: shutting down the write side sends the end of stream after any queued
// error, then the descriptor is closed.
void refuseConnection(int fd, std::string_view message) {
  sendErrorWithoutWaiting(fd, message);
  ::shutdown(fd, SHUT_WR);
  ::close(fd);
}

bool isLoopbackPeer(const sockaddr_storage &peer) {
  if (peer.ss_family == AF_INET) {
    const auto &v4 = reinterpret_cast<const sockaddr_in &>(peer);
    return (ntohl(v4.sin_addr.s_addr) >> 24) == 127;
  }
  if (peer.ss_family == AF_INET6) {
    const in6_addr &v6 = reinterpret_cast<const sockaddr_in6 &>(peer).sin6_addr;
    if (IN6_IS_ADDR_LOOPBACK(&v6)) return true;
    // Besides ::1, an IPv4-mapped address counts when its embedded IPv4 address starts with 127;
    // byte 12 is that first octet. Other address families give false.
    return IN6_IS_ADDR_V4MAPPED(&v6) && v6.s6_addr[12] == 127;
  }
  return false;
}

}  // namespace msqlsrv
