// The bare loopback round trip: the small query's request and reply bytes
// exchanged with the replay server by plain socket calls, no driver at all.
#pragma once

#include <string>
#include <vector>

namespace kelpo_bench {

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
  bool send(const std::string &bytes);
  bool readPacket();
  bool readExact(char *buffer, std::size_t size);
  bool readQueryReply();

  int fd_ = -1;
  std::string payload_;
  std::string request_;
};

// `warmup` unmeasured exchanges, then `times` measured ones into `micros`.
bool measureRoundTrips(const std::string &host, int port, int warmup, int times,
                       std::vector<double> &micros);

}  // namespace kelpo_bench
