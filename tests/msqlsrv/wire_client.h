// A raw mSQL protocol client for the tests: packets in, packets out, and the
// decoding of result sets, written apart from the server's own code.
//
// It keeps its own packet codec and request codes on purpose, instead of
// using wire/msql_wire.h: it is the oracle these tests judge the server by,
// and an oracle sharing the code under test would agree with a fault in it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace msqlsrv_e2e {

using Value = std::optional<std::string>;  // nothing for NULL
using Row = std::vector<Value>;

struct Reply {
  std::string status;   // the first packet
  bool error = false;   // an error reply, at the start or inside the rows
  std::string message;  // the text after "-1:" without its newline
  std::vector<Row> rows;
  std::vector<Row> descriptions;
};

class WireClient {
 public:
  WireClient() = default;
  ~WireClient();
  WireClient(const WireClient &) = delete;
  WireClient &operator=(const WireClient &) = delete;

  // Connects to `host` (an IPv4 address) and reads the greeting (kept in
  // greeting()).
  bool connect(int port, const std::string &host = "127.0.0.1");
  // Connects, reads the greeting, logs in as `loginLine` (e.g. "x_bob\n").
  bool open(int port, const std::string &loginLine);

  bool send(const std::string &payload);
  bool sendRaw(const std::string &bytes);
  // The next packet's payload, or nothing when the connection ended.
  std::optional<std::string> receive();
  void close();

  // One request with its whole reply: a status packet, or rows and
  // descriptions when the status announces columns.
  Reply query(const std::string &sql);
  // A request answered by one-value rows up to -100 (or an error).
  Reply list(const std::string &payload);
  // A request answered by one status packet.
  std::string request(const std::string &payload);

  const std::string &greeting() const { return greeting_; }
  int fd() const { return fd_; }

 private:
  Reply readRows(Reply reply, std::size_t sequences);
  int fd_ = -1;
  std::string greeting_;
};

// Decodes a row packet: "<length>:<bytes>" values, -2 for NULL.
std::optional<Row> decodeRow(const std::string &payload);

// A literal as the drivers write it: quoted, with \' and \\.
std::string quoteLiteral(const std::string &value);

}  // namespace msqlsrv_e2e
