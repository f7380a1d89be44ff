// Where the converter writes: the HTML text and the table of contents.
#pragma once

#include <string>
#include <string_view>

namespace kelpo::helpxlat {

class IpfSink {
 public:
  virtual ~IpfSink() = default;
  virtual void writeText(std::string_view bytes) = 0;      // the converted text
  virtual void writeContents(std::string_view bytes) = 0;  // one link per heading
};

// Collects both streams in memory (tests, fuzzing).
class IpfStringSink final : public IpfSink {
 public:
  void writeText(std::string_view bytes) override { text.append(bytes); }
  void writeContents(std::string_view bytes) override { contents.append(bytes); }

  std::string text;
  std::string contents;
};

}  // namespace kelpo::helpxlat
