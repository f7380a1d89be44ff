// A statement's outcome encoded straight into the connection's packet writer.
// Rows go out in the writer's large sends only: sending the first packet of
// a small result at once, or every few kilobytes, measured no faster for
// 1,000 rows and slower for 5,000 (more sends, more wake-ups of the client).
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "session.h"
#include "socket_io.h"

namespace msqlsrv {

class WireSink : public ResultSink {
 public:
  explicit WireSink(PacketWriter &out) : out_(out) {}

  void error(std::string_view message) override;
  void done(long long count) override;
  void begin(int columns) override;
  bool row(const ResultRow &row) override;
  void end(const std::vector<ColumnDescription> &columns) override;

 private:
  PacketWriter &out_;
};

}  // namespace msqlsrv
