// The bare loopback round trip: the small query's request and reply bytes
// exchanged with the replay server by plain socket calls, no driver at all.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "msql_wire.h"

namespace kelpo::bench {

class RoundTripClient {
 public:
  RoundTripClient() = default;
  ~RoundTripClient();
  RoundTripClient(const RoundTripClient &) = delete;
  RoundTripClient &operator=(const RoundTripClient &) = delete;

  // Connects and logs in; false (with a message on standard error) on failure.
  bool open(const std::string &host, int port);
  // Sends the small query and reads its whole reply; returns the
  // microseconds it took, or a negative number when it failed.
  double exchange();

 private:
  // Room for a whole packet even when the previous one ends near the end.
  static constexpr std::size_t kBufferSize =
      2 * (msql::wire::kHeaderSize + msql::wire::kMaxPayload);

  bool send(const std::string &bytes);
  bool fill(std::size_t wanted);
  bool readPacket();
  bool readQueryReply();

  int fd_ = -1;
  std::vector<char> buffer_ = std::vector<char>(kBufferSize);
  std::size_t start_ = 0;  // unread bytes are [start_, end_)
  std::size_t end_ = 0;
  std::string_view payload_;  // the last packet read, inside buffer_
  std::string request_;
};

// `warmup` unmeasured exchanges, then `times` measured ones into `micros`.
bool measureRoundTrips(const std::string &host, int port, int warmup, int times,
                       std::vector<double> &micros);

}  // namespace kelpo::bench
