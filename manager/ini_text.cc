#include "ini_text.h"

#include <cstring>

namespace kelpo::manager {
namespace {

constexpr std::string_view kBlanks = " \t";

bool isTrailingSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// ASCII only, so that the result does not hang on the locale the dialogs set.
char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Copies at most kDrvTextSize - 1 characters and a NUL (the records arrive
// zero-filled, a piece of a line is never longer).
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

}  // namespace

std::vector<std::string> textModeLines(std::string_view bytes) {
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
    line += bytes[i];
    if (bytes[i] == '\n' || line.size() == kIniLinePiece) {
      lines.push_back(line);
      line.clear();
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

DrvEntry *readIniLines(const std::vector<std::string> &lines, const DrvRecordSource &records) {
  DrvEntryList list;
  DrvEntry *entry = nullptr;   // the current entry, the last of the list
  DrvEntryKey *key = nullptr;  // the current entry's last key
  for (const std::string &text : lines) {
    // A line ends at a NUL, as C strings do.
    std::string_view line(text.c_str());
    std::size_t start = line.find_first_not_of(kBlanks);
    // Nothing but blanks (a last line without a line end): an empty line.
    if (start == std::string_view::npos) continue;
    line.remove_prefix(start);
    if (line[0] == '#' || line[0] == '\n' || line[0] == '\r') continue;

    if (line[0] == '[') {
      std::size_t close = line.find(']');
      if (close == std::string_view::npos) break;
      DrvEntry *next = records.newEntry();
      if (next == nullptr) break;
      copyText(next->name, line.substr(1, close - 1));
      if (entry == nullptr) {
        list.reset(next);
      } else {
        entry->next = next;
      }
      entry = next;
      key = nullptr;
      continue;
    }

    if (entry == nullptr) continue;  // keys before the first section
    DrvEntryKey *next = records.newKey();
    if (next == nullptr) break;
    if (key == nullptr) {
      entry->keys = next;
    } else {
      key->next = next;
    }
    key = next;
    parseKeyLine(line, key);
  }
  return list.release();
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
