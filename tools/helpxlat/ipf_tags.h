// Output of the IPF tags that need more than a fixed text. Each takes the
// exact piece of input its scanner rule matched.
#pragma once

#include <string_view>

#include "ipf_sink.h"

// ":hN attrs.title" at line start, without its line end.
void WriteHeading(std::string_view line, IpfSink &sink);
// ":artwork ..." up to and including the last "." of its line.
void WriteImage(std::string_view tag, IpfSink &sink);
// ":link reftype=... refid=...."
void WriteLink(std::string_view tag, IpfSink &sink);
// ":hpN." and ":ehpN."; N is '1' to '9'.
void WriteHighlight(char digit, bool closing, IpfSink &sink);
// ".*rest" at line start, without its line end.
void WriteComment(std::string_view line, IpfSink &sink);
// ":title.rest", without its line end.
void WriteTitle(std::string_view line, IpfSink &sink);
// "&Xe." for the umlaut letters.
void WriteUmlaut(char letter, IpfSink &sink);
