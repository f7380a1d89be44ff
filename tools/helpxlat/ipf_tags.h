// Output of the IPF tags that need more than a fixed text. Each takes the
// exact piece of input its scanner rule matched.
#pragma once

#include <string_view>

#include "ipf_sink.h"

namespace kelpo::helpxlat {

// ":hN attrs.title" at line start, without its line end.
void writeHeading(std::string_view line, IpfSink &sink);
// ":artwork ..." up to and including the last "." of its line.
void writeImage(std::string_view tag, IpfSink &sink);
// ":link reftype=... refid=...."
void writeLink(std::string_view tag, IpfSink &sink);
// ":hpN." and ":ehpN."; N is '1' to '9'.
void writeHighlight(char digit, bool closing, IpfSink &sink);
// ".*rest" at line start, without its line end.
void writeComment(std::string_view line, IpfSink &sink);
// ":title.rest", without its line end.
void writeTitle(std::string_view line, IpfSink &sink);
// "&Xe." for the umlaut letters.
void writeUmlaut(char letter, IpfSink &sink);

}  // namespace kelpo::helpxlat
