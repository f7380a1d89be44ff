/*
 * Speaks the mSQL packet protocol over TCP for the tests: each packet is a four-byte little-endian
 * length followed by its payload. connect reads the greeting, open adds a login, and query, list
 * and request each send one packet and read its whole reply, so on one client each request must be
 * followed by reading its reply. Error replies are recognised by a leading "-1:", and result
 * sequences end at a packet starting "-100".
 */
#include "wire_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdlib>

namespace msqlsrv_e2e {

WireClient::~WireClient() { close(); }

void WireClient::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool WireClient::connect(int port, const std::string &host) {
  close();
  fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd_ < 0) return false;
  // A hung server fails the test instead of stalling it.
  timeval timeout{60, 0};
  ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  // Only a numeric IPv4 address is accepted; host names fail here.
  if (::inet_pton(AF_INET, host.c_str(), &addr.sin_addr) != 1) return false;
  if (::connect(fd_, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0) return false;
  std::optional<std::string> greeting = receive();
  if (!greeting) return false;
  greeting_ = *greeting;
  return true;
}

bool WireClient::open(int port, const std::string &loginLine) {
  if (!connect(port) || !send(loginLine)) return false;
  std::optional<std::string> reply = receive();
  return reply && reply->rfind("-1:", 0) != 0;
}

bool WireClient::sendRaw(const std::string &bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    // MSG_NOSIGNAL makes a peer that has closed the socket produce an error return instead of a
    // SIGPIPE that would end the test process.
    ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

bool WireClient::send(const std::string &payload) {
  uint32_t n = static_cast<uint32_t>(payload.size());
  // A 300-byte payload gets the header 0x2c 0x01 0x00 0x00, least significant byte first.
  std::string header = {char(n & 0xff), char((n >> 8) & 0xff), char((n >> 16) & 0xff),
                        char((n >> 24) & 0xff)};
  return sendRaw(header + payload);
}

std::optional<std::string> WireClient::receive() {
  auto readExact = [this](char *into, std::size_t size) {
    while (size > 0) {
      ssize_t n = ::recv(fd_, into, size, 0);
      if (n <= 0) return false;
      into += n;
      size -= static_cast<std::size_t>(n);
    }
    return true;
  };
  unsigned char header[4];
  if (fd_ < 0 || !readExact(reinterpret_cast<char *>(header), 4)) return std::nullopt;
  uint32_t n = header[0] | header[1] << 8 | header[2] << 16 | uint32_t(header[3]) << 24;
  // Payloads over 32768 bytes are reported as a lost connection without being read, so the stream
  // is left positioned just past the header.
  if (n > 32768) return std::nullopt;
  std::string payload(n, '\0');
  if (n > 0 && !readExact(payload.data(), n)) return std::nullopt;
  return payload;
}

namespace {
bool isError(const std::string &payload) { return payload.rfind("-1:", 0) == 0; }
std::string messageOf(const std::string &payload) {
  std::string m = payload.substr(3);
  if (!m.empty() && m.back() == '\n') m.pop_back();
  return m;
}
}  // namespace

Reply WireClient::readRows(Reply reply, std::size_t sequences) {
  for (std::size_t s = 0; s < sequences; ++s) {
    // The first sequence fills rows and the second fills descriptions; query asks for 2 sequences
    // and list for 1.
    std::vector<Row> &into = s == 0 ? reply.rows : reply.descriptions;
    for (;;) {
      std::optional<std::string> packet = receive();
      if (!packet) {
        reply.error = true;
        reply.message = "connection lost";
        return reply;
      }
      // A packet starting "-100" ends this sequence, and the outer loop moves on to the next one.
      if (packet->rfind("-100", 0) == 0) break;
      if (isError(*packet)) {
        reply.error = true;
        reply.message = messageOf(*packet);
        return reply;
      }
      std::optional<Row> row = decodeRow(*packet);
      if (!row) {
        reply.error = true;
        reply.message = "undecodable row";
        return reply;
      }
      into.push_back(*row);
    }
  }
  return reply;
}

Reply WireClient::query(const std::string &sql) {
  Reply reply;
  if (!send("3:" + sql + "\n")) {
    reply.error = true;
    return reply;
  }
  std::optional<std::string> status = receive();
  if (!status) {
    reply.error = true;
    reply.message = "connection lost";
    return reply;
  }
  reply.status = *status;
  if (isError(*status)) {
    reply.error = true;
    reply.message = messageOf(*status);
    return reply;
  }
  std::size_t colon = status->find(':');
  // Only a status whose number after the colon is positive announces columns; "1\n" has no colon
  // and "1:0\n" gives 0, so both return the status alone.
  if (colon == std::string::npos || std::atoi(status->c_str() + colon + 1) <= 0) return reply;
  return readRows(reply, 2);
}

Reply WireClient::list(const std::string &payload) {
  Reply reply;
  if (!send(payload)) {
    reply.error = true;
    return reply;
  }
  return readRows(reply, 1);
}

std::string WireClient::request(const std::string &payload) {
  if (!send(payload)) return "send failed";
  // A failure comes back as the text "send failed" or "connection lost" in place of a reply, so
  // callers compare the whole string.
  return receive().value_or("connection lost");
}

std::optional<Row> decodeRow(const std::string &payload) {
  Row row;
  std::size_t i = 0;
  // "2:ab-2:" decodes as the value "ab" and then NULL: each length is read up to its colon, -2
  // consumes no bytes, and a length running past the end rejects the whole row.
  while (i < payload.size()) {
    std::size_t colon = payload.find(':', i);
    if (colon == std::string::npos) return std::nullopt;
    long length = std::strtol(payload.substr(i, colon - i).c_str(), nullptr, 10);
    i = colon + 1;
    if (length == -2) {
      row.push_back(std::nullopt);
      continue;
    }
    if (length < 0 || i + static_cast<std::size_t>(length) > payload.size()) return std::nullopt;
    row.push_back(payload.substr(i, static_cast<std::size_t>(length)));
    i += static_cast<std::size_t>(length);
  }
  return row;
}

std::string quoteLiteral(const std::string &value) {
  std::string out = "'";
  for (char c : value) {
    // it's becomes 'it\'s', and each backslash becomes two.
    if (c == '\'' || c == '\\') out += '\\';
    out += c;
  }
  return out + "'";
}

}  // namespace msqlsrv_e2e
