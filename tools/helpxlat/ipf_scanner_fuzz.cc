// Any input converts without crashing or touching memory outside its buffers.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "ipf_scanner.h"
#include "ipf_sink.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  kelpo::helpxlat::IpfStringSink sink;
  kelpo::helpxlat::convertIpf(std::string_view(reinterpret_cast<const char *>(data), size), sink);
  return 0;
}
