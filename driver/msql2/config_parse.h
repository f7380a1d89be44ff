// The msql.conf table and its line syntax, without any file: lines are fed
// in as read and change the table, or yield a configuration error.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace msql {

struct ConfigEntry {
  const char *name;
  bool isInteger;
  std::string text;  // text directives
  int number;        // integer directives
  int line = 0;      // the line of the file that set it; 0: the default
};

// The longest text a lookup gives, without its NUL.
constexpr size_t kConfigTextLimit = 199;

class ConfigTable {
 public:
  ConfigTable();  // the defaults
  ConfigEntry *find(std::string_view name);
  const ConfigEntry *find(std::string_view name) const;

  // The text of a text directive with every "%I" replaced by inst_dir,
  // cut to kConfigTextLimit characters; nullopt for unknown or integer directives.
  // inst_dir itself is taken as written, so a "%I" inside it stays.
  std::optional<std::string> expandedText(std::string_view name) const;

 private:
  std::array<ConfigEntry, 6> entries_;
};

// The configuration file beside a program: its directory and "msql.conf".
std::string configFileBeside(std::string_view programPath);

// Applies line `lineNumber` (with its line feed, if any) to the table.
// `inSection` tells whether a section header has been seen and is updated
// by it. Returns null, or the message of a configuration error.
const char *applyConfigLine(ConfigTable *table, bool *inSection, std::string_view line,
                            int lineNumber);

// Room for one line of msql.conf as the file has always been read, with its
// line feed and NUL: a longer line arrives in pieces, each taken as a line.
constexpr size_t kConfigLineSize = 160;

// Takes the next line off the front of `rest`, as a line-by-line read into
// kConfigLineSize bytes gives it: up to and with the line feed, or the
// longest piece that fits; a NUL ends the line's text (the rest of the piece
// is dropped). Empty once `rest` is.
std::string_view takeConfigLine(std::string_view *rest);

}  // namespace msql
