#include "ini_text.h"

#include <cstring>
#include <new>

namespace kelpo::manager {
namespace {

constexpr std::string_view kBlanks = " \t";

bool isTrailingSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// ASCII only, so that the result does not hang on the locale the dialogs set.
char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Copies at most kDrvTextSize - 1 characters and a NUL.
void copyText(char (&field)[kDrvTextSize], std::string_view text, bool lower = false) {
  std::size_t length = text.size() < kDrvTextSize - 1 ? text.size() : kDrvTextSize - 1;
  for (std::size_t i = 0; i < length; ++i) field[i] = lower ? lowerAscii(text[i]) : text[i];
  field[length] = '\0';
}

// `line` is a key line without its leading blanks.
void parseKeyLine(std::string_view line, DrvEntryKey *key) {
  // Trailing blanks and line ends go, but never the line's first character.
  std::size_t end = line.size();
  while (end > 1 && isTrailingSpace(line[end - 1])) --end;
  line = line.substr(0, end);

  std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) {
    copyText(key->name, line, true);
    return;
  }
  copyText(key->name, line.substr(0, line.find_first_of(" \t=")), true);
  std::string_view value = line.substr(equals + 1);
  std::size_t valueStart = value.find_first_not_of(kBlanks);
  copyText(key->value, valueStart == std::string_view::npos ? "" : value.substr(valueStart));
}

// Builds the list one line at a time.
class IniListBuilder {
 public:
  explicit IniListBuilder(const DrvRecordSource &records) : records_(records) {}

  // False when the reading ends with this line.
  bool take(const std::string &text) {
    // A line ends at a NUL, as C strings do.
    std::string_view line(text.c_str());
    std::size_t start = line.find_first_not_of(kBlanks);
    // Nothing but blanks (a last line without a line end): an empty line.
    if (start == std::string_view::npos) return true;
    line.remove_prefix(start);
    if (line[0] == '#' || line[0] == '\n' || line[0] == '\r') return true;
    if (line[0] == '[') return takeSection(line);
    if (entry_ == nullptr) return true;  // keys before the first section
    DrvEntryKey *key = records_.newKey();
    if (key == nullptr) return false;
    if (key_ == nullptr) {
      entry_->keys = key;
    } else {
      key_->next = key;
    }
    key_ = key;
    parseKeyLine(line, key);
    return true;
  }

  DrvEntry *release() { return list_.release(); }

 private:
  bool takeSection(std::string_view line) {
    std::size_t close = line.find(']');
    if (close == std::string_view::npos) return false;
    DrvEntry *entry = records_.newEntry();
    if (entry == nullptr) return false;
    copyText(entry->name, line.substr(1, close - 1));
    if (entry_ == nullptr) {
      list_.reset(entry);
    } else {
      entry_->next = entry;
    }
    entry_ = entry;
    key_ = nullptr;
    return true;
  }

  const DrvRecordSource &records_;
  DrvEntryList list_;
  DrvEntry *entry_ = nullptr;   // the current entry, the last of the list
  DrvEntryKey *key_ = nullptr;  // the current entry's last key
};

}  // namespace

bool nextTextModeLine(std::string_view bytes, std::size_t &position, std::string &line) {
  line.clear();
  while (position < bytes.size()) {
    char c = bytes[position++];
    if (c == '\r' && position < bytes.size() && bytes[position] == '\n') continue;
    line += c;
    if (c == '\n' || line.size() == kIniLinePiece) break;
  }
  return !line.empty();
}

std::vector<std::string> textModeLines(std::string_view bytes) {
  std::vector<std::string> lines;
  std::size_t position = 0;
  std::string line;
  while (nextTextModeLine(bytes, position, line)) lines.push_back(line);
  return lines;
}

DrvEntry *readIniLines(const std::vector<std::string> &lines, const DrvRecordSource &records) {
  IniListBuilder builder(records);
  for (const std::string &line : lines) {
    if (!builder.take(line)) break;
  }
  return builder.release();
}

DrvEntry *readIniText(std::string_view bytes, const DrvRecordSource &records) {
  IniListBuilder builder(records);
  std::size_t position = 0;
  std::string line;
  try {
    while (nextTextModeLine(bytes, position, line) && builder.take(line)) {
    }
  } catch (const std::bad_alloc &) {
    // Out of memory for a line: like a record, it ends the reading.
  }
  return builder.release();
}

std::string formatIniText(const DrvEntry *list) {
  std::string text;
  for (const DrvEntry *entry = list; entry != nullptr; entry = entry->next) {
    // strnlen: a record changed by a driver may have lost its NUL.
    text.append("[").append(entry->name, strnlen(entry->name, kDrvTextSize)).append("]\r\n");
    for (const DrvEntryKey *key = entry->keys; key != nullptr; key = key->next) {
      text.append("        ")
          .append(key->name, strnlen(key->name, kDrvTextSize))
          .append(" = ")
          .append(key->value, strnlen(key->value, kDrvTextSize))
          .append("\r\n");
    }
  }
  return text;
}

void freeDrvEntries(DrvEntry *list) {
  while (list != nullptr) {
    DrvEntry *next = list->next;
    freeDrvEntry(list);
    list = next;
  }
}

}  // namespace kelpo::manager
