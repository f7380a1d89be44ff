// helpxlat: IPF help source on standard input, HTML on standard output, the
// table of contents on standard error. Arguments other than --help and
// --version are ignored.
#include <cstdio>
#include <string_view>

#include "ipf_scanner.h"
#include "ipf_sink.h"
#include "standard_options.h"

namespace kelpo::helpxlat {
namespace {

class StdioSink final : public IpfSink {
 public:
  void writeText(std::string_view bytes) override { put(bytes, stdout); }
  void writeContents(std::string_view bytes) override { put(bytes, stderr); }

 private:
  static void put(std::string_view bytes, std::FILE *to) {
    // An empty piece may have no data pointer at all, which fwrite must not get.
    if (bytes.empty()) return;
    if (bytes.size() == 1) {
      std::putc(static_cast<unsigned char>(bytes[0]), to);
    } else {
      std::fwrite(bytes.data(), 1, bytes.size(), to);
    }
  }
};

constexpr char kUsage[] =
    "usage: helpxlat < GUIDE.ipf > GUIDE.html 2> CONTENTS.html\n"
    "Turns IPF help source on standard input into HTML on standard output; the\n"
    "table of contents goes to standard error. Other arguments are ignored.\n"
    "\n"
    "Exit status: 0 converted; 1 the input could not be read or the output\n"
    "could not be written.\n";

int run() {
  StdioSink sink;
  convertIpf(stdin, sink);
  // A lost page must not look like a converted one.
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fputs("helpxlat: cannot write the output\n", stderr);
    return 1;
  }
  return 0;
}

}  // namespace
}  // namespace kelpo::helpxlat

int main(int argc, char **argv) {
  if (std::optional<int> answered =
          kelpo::answerStandardOption(argc, argv, "helpxlat", kelpo::helpxlat::kUsage))
    return *answered;
  return kelpo::helpxlat::run();
}
