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
void copyText(char (&field)[kDrvTextSize], std::string_view text) {
  std::size_t length = text.copy(field, kDrvTextSize - 1);
  field[length] = '\0';
}

constexpr std::size_t kFieldChars = kDrvTextSize - 1;

TextPlace entryNamePlace() { return {TextPlace::Kind::kEntryName, "", ""}; }

struct KeyLine {
  std::string name;  // lower case
  std::string_view value;
};

// `line` is a key line without its leading blanks.
KeyLine splitKeyLine(std::string_view line) {
  // Trailing blanks and line ends go, but never the line's first character.
  std::size_t end = line.size();
  while (end > 1 && isTrailingSpace(line[end - 1])) --end;
  line = line.substr(0, end);

  KeyLine key;
  std::size_t equals = line.find('=');
  std::string_view name =
      equals == std::string_view::npos ? line : line.substr(0, line.find_first_of(" \t="));
  for (char c : name) key.name += lowerAscii(c);
  if (equals != std::string_view::npos) {
    std::string_view value = line.substr(equals + 1);
    std::size_t valueStart = value.find_first_not_of(kBlanks);
    if (valueStart != std::string_view::npos) key.value = value.substr(valueStart);
  }
  return key;
}

// Builds the list one line at a time.
class IniListBuilder {
 public:
  IniListBuilder(const DrvRecordSource &records, LongTexts *longTexts)
      : records_(records), longTexts_(longTexts) {}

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
    const KeyLine parts = splitKeyLine(line);
    store(key->name, parts.name, [&] {
      return TextPlace{TextPlace::Kind::kKeyName, entry_->name, ""};
    });
    store(key->value, parts.value, [&] {
      return TextPlace{TextPlace::Kind::kValue, entry_->name, key->name};
    });
    return true;
  }

  DrvEntry *release() { return list_.release(); }

 private:
  bool takeSection(std::string_view line) {
    std::size_t close = line.find(']');
    if (close == std::string_view::npos) return false;
    DrvEntry *entry = records_.newEntry();
    if (entry == nullptr) return false;
    store(entry->name, line.substr(1, close - 1), entryNamePlace);
    if (entry_ == nullptr) {
      list_.reset(entry);
    } else {
      entry_->next = entry;
    }
    entry_ = entry;
    key_ = nullptr;
    return true;
  }

  // The field gets what fits; a longer text is kept whole beside the list.
  template <typename MakePlace>
  void store(char (&field)[kDrvTextSize], std::string_view text, MakePlace makePlace) {
    copyText(field, text);
    if (text.size() > kFieldChars && longTexts_ != nullptr) {
      longTexts_->add(makePlace(), std::string(text));
    }
  }

  const DrvRecordSource &records_;
  LongTexts *longTexts_;
  DrvEntryList list_;
  DrvEntry *entry_ = nullptr;   // the current entry, the last of the list
  DrvEntryKey *key_ = nullptr;  // the current entry's last key
};

}  // namespace

void LongTexts::add(TextPlace place, std::string whole) {
  byBeginning_[whole.substr(0, kFieldChars)].push_back(texts_.size());
  texts_.push_back({std::move(place), std::move(whole)});
}

std::string_view LongTexts::whole(const TextPlace &place, std::string_view field,
                                  std::vector<bool> &used) const {
  if (field.size() != kFieldChars || used.size() != texts_.size()) return field;
  const auto alike = byBeginning_.find(field);
  if (alike == byBeginning_.end()) return field;
  for (std::size_t i : alike->second) {
    if (used[i] || !(texts_[i].place == place)) continue;
    used[i] = true;
    return texts_[i].whole;
  }
  // Its entry renamed: the one text of this kind and key that begins so.
  std::size_t found = texts_.size();
  for (std::size_t i : alike->second) {
    const TextPlace &other = texts_[i].place;
    if (other.kind != place.kind || other.key != place.key) continue;
    if (found != texts_.size()) return field;
    found = i;
  }
  if (found == texts_.size() || used[found]) return field;
  used[found] = true;
  return texts_[found].whole;
}

bool nextTextModeLine(std::string_view bytes, std::size_t &position, std::string &line) {
  line.clear();
  if (position >= bytes.size()) return false;
  const std::size_t end = bytes.find_first_of("\r\n", position);
  if (end == std::string_view::npos) {
    line.assign(bytes.substr(position));
    position = bytes.size();
    return true;
  }
  line.assign(bytes.substr(position, end - position)).push_back('\n');
  position = end + 1;
  if (bytes[end] == '\r' && position < bytes.size() && bytes[position] == '\n') ++position;
  return true;
}

std::vector<std::string> textModeLines(std::string_view bytes) {
  std::vector<std::string> lines;
  std::size_t position = 0;
  std::string line;
  while (nextTextModeLine(bytes, position, line)) lines.push_back(line);
  return lines;
}

DrvEntry *readIniLines(const std::vector<std::string> &lines, const DrvRecordSource &records,
                       LongTexts *longTexts) {
  IniListBuilder builder(records, longTexts);
  for (const std::string &line : lines) {
    if (!builder.take(line)) break;
  }
  return builder.release();
}

DrvEntry *readIniText(std::string_view bytes, const DrvRecordSource &records,
                      LongTexts *longTexts) {
  IniListBuilder builder(records, longTexts);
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

std::string formatIniText(const DrvEntry *list, const LongTexts *longTexts) {
  std::vector<bool> used(longTexts != nullptr ? longTexts->size() : 0);
  // strnlen: a record changed by a driver may have lost its NUL.
  auto fieldText = [](const char(&field)[kDrvTextSize]) {
    return std::string_view(field, strnlen(field, kDrvTextSize));
  };
  auto written = [&](const char(&field)[kDrvTextSize], auto makePlace) {
    std::string_view text = fieldText(field);
    if (longTexts == nullptr || text.size() != kFieldChars) return text;
    return longTexts->whole(makePlace(), text, used);
  };
  std::string text;
  for (const DrvEntry *entry = list; entry != nullptr; entry = entry->next) {
    const std::string_view name = fieldText(entry->name);
    text.append("[").append(written(entry->name, entryNamePlace)).append("]\r\n");
    for (const DrvEntryKey *key = entry->keys; key != nullptr; key = key->next) {
      const std::string_view keyName = fieldText(key->name);
      text.append("        ")
          .append(written(key->name,
                          [&] {
                            return TextPlace{TextPlace::Kind::kKeyName, std::string(name), ""};
                          }))
          .append(" = ")
          .append(written(
              key->value,
              [&] {
                return TextPlace{TextPlace::Kind::kValue, std::string(name), std::string(keyName)};
              }))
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
