#include "config_parse.h"

#include <algorithm>
#include <cctype>
#include <climits>

#include "msql_wire.h"

namespace msql {

namespace {

std::string lowerCase(std::string_view text) {
  std::string lower(text);
  for (char &c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Digits only (the empty text included), within the range of int.
std::optional<int> digitsValue(std::string_view text) {
  // Summing in long long and stopping once past INT_MAX keeps the check from overflowing:
  // "99999999999" fails at its tenth digit (9999999999 > 2147483647). Empty text gives 0, so
  // "tcp_port =" sets the port to 0.
  long long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    if (value > INT_MAX) return std::nullopt;
  }
  return static_cast<int>(value);
}

}  // namespace

ConfigTable::ConfigTable()
    : entries_{{
          {"msql_user", false, "msql", 0},
          {"admin_user", false, "root", 0},
          {"pid_file", false, "%I/bin/msql2.pid", 0},
          {"inst_dir", false, "/public/msql2", 0},
          {"tcp_port", true, "", wire::kDefaultPortLevel2},
          {"unix_port", false, "%I/bin/msql2.sock", 0},
      }} {}

ConfigEntry *ConfigTable::find(std::string_view name) {
  std::string lower = lowerCase(name);
  for (ConfigEntry &entry : entries_)
    if (lower == entry.name) return &entry;
  return nullptr;
}

const ConfigEntry *ConfigTable::find(std::string_view name) const {
  // Reuses the non-const search; the result is returned as pointer to const.
  return const_cast<ConfigTable *>(this)->find(name);
}

std::optional<std::string> ConfigTable::expandedText(std::string_view name) const {
  const ConfigEntry *entry = find(name);
  if (entry == nullptr || entry->isInteger) return std::nullopt;
  const std::string &raw = entry->text;
  if (std::string_view(entry->name) == "inst_dir") return raw.substr(0, kConfigTextLimit);
  const std::string &instDir = find("inst_dir")->text;
  std::string out;
  for (size_t i = 0; i < raw.size() && out.size() < kConfigTextLimit; ++i) {
    // A % in last position fails this test and is copied alone. Any pair other than %I, such as
    // %%, is copied whole and skipped together, so the second % of "%%q" does not start a pair.
    if (raw[i] == '%' && i + 1 < raw.size()) {
      if (raw[i + 1] == 'I')
        out += instDir;
      else
        out += raw.substr(i, 2);
      ++i;
    } else {
      out += raw[i];
    }
  }
  // The loop checks the limit only between characters, so one inst_dir insertion can overshoot: a
  // 150-character inst_dir inserted twice gives 300 characters, cut here to 199.
  if (out.size() > kConfigTextLimit) out.resize(kConfigTextLimit);
  return out;
}

std::string configFileBeside(std::string_view programPath) {
  size_t slash = programPath.rfind('/');
  // With no slash the directory is empty, so "prog" gives "msql.conf", relative to the current
  // directory.
  std::string directory(slash == std::string_view::npos ? std::string_view()
                                                        : programPath.substr(0, slash + 1));
  return directory + "msql.conf";
}

std::string_view takeConfigLine(std::string_view *rest) {
  // At most 159 bytes are taken, leaving room for the NUL of a 160-byte buffer. A line feed within
  // them ends the piece sooner and stays in it.
  size_t piece = std::min(rest->size(), kConfigLineSize - 1);
  size_t lineFeed = rest->substr(0, piece).find('\n');
  if (lineFeed != std::string_view::npos) piece = lineFeed + 1;
  std::string_view line = rest->substr(0, piece);
  rest->remove_prefix(piece);
  // Text from the first NUL on is dropped, but the whole piece has already left rest, so input of
  // NULs alone still advances by up to 159 bytes per call.
  return line.substr(0, line.find('\0'));
}

const char *applyConfigLine(ConfigTable *table, bool *inSection, std::string_view line,
                            int lineNumber) {
  size_t at = 0;
  while (at < line.size() && isBlank(line[at])) ++at;
  line.remove_prefix(at);
  if (line.empty() || line[0] == '#' || line[0] == '\n' || line[0] == '\r') return nullptr;

  if (line[0] == '[') {
    std::string_view rest = line.substr(1);
    size_t start = 0;
    while (start < rest.size() && isBlank(rest[start])) ++start;
    // The name ends at a blank or ']'. "[general\n" has neither, so its name keeps the line feed
    // and fails the comparison.
    size_t end = rest.find_first_of(" \t]", start);
    std::string_view name = rest.substr(start, end == std::string_view::npos ? end : end - start);
    if (lowerCase(name) != "general") return "Bad section name";
    *inSection = true;
    return nullptr;
  }

  if (!*inSection) return "Directive prior to section header";
  // With no separator the name keeps its line feed, so "tcp_port\n" is an unknown directive, while
  // "tcp_port" at the file's very end sets the port to 0. The value is the next word after any run
  // of blanks, '=' and line feeds, so "msql_user=bob extra" sets "bob".
  size_t nameEnd = line.find_first_of(" \t=");
  std::string_view name = line.substr(0, nameEnd);
  std::string_view value;
  if (nameEnd != std::string_view::npos) {
    std::string_view rest = line.substr(nameEnd);
    size_t start = rest.find_first_not_of(" \t=\n");
    if (start != std::string_view::npos) {
      rest.remove_prefix(start);
      value = rest.substr(0, rest.find_first_of(" \t=\n"));
    }
  }
  ConfigEntry *entry = table->find(name);
  if (entry == nullptr) return "Unknown directive";
  if (!entry->isInteger) {
    entry->text = std::string(value);
    entry->line = lineNumber;
  } else if (std::optional<int> number = digitsValue(value)) {
    entry->number = *number;
    entry->line = lineNumber;
  }
  return nullptr;
}

}  // namespace msql
