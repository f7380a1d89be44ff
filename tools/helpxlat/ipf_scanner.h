// The IPF to HTML converter: a longest-match scanner over the rules in
// ipf_scanner.l. The text goes to the sink's writeText, one contents line per
// heading to its writeContents.
//
// A read error or exhausted memory cannot be recovered from in the middle of
// a token: both end the process with a message on standard error and exit
// code 1.
#pragma once

#include <cstdio>
#include <string_view>

#include "ipf_sink.h"

namespace kelpo::helpxlat {

void convertIpf(std::FILE *in, IpfSink &sink);
void convertIpf(std::string_view source, IpfSink &sink);

}  // namespace kelpo::helpxlat
