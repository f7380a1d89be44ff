// Kelpo.INI as text: the lines a text-mode reading of the file gives, the
// DrvEntry list those lines describe, and the file's bytes for a list. No
// I/O here; ini_file.cc reads and writes the bytes.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "drv_entry.h"

namespace kelpo::manager {

// The lines of `bytes`: LF, CR LF and a lone CR each end a line, which keeps
// a LF for its end (the last one may have none). Lines come whole, whatever
// their length. nextTextModeLine gives the line at `position` and moves past
// it; false at the end. textModeLines gives them all.
bool nextTextModeLine(std::string_view bytes, std::size_t &position, std::string &line);
std::vector<std::string> textModeLines(std::string_view bytes);

// Names and values longer than a record's field holds (kDrvTextSize - 1
// characters): the record keeps their beginning and this keeps them whole,
// so that a file read and written back loses nothing. A text is known by its
// place: what it is (an entry's name, a key's name, a value), the entry's
// name and the key's name, as the records hold them.
struct TextPlace {
  enum class Kind { kEntryName, kKeyName, kValue };
  Kind kind;
  std::string entry;  // for key names and values
  std::string key;    // for values
  bool operator==(const TextPlace &other) const {
    return kind == other.kind && entry == other.entry && key == other.key;
  }
};

class LongTexts {
 public:
  void add(TextPlace place, std::string whole);
  // The text for the field at `place`: the whole text kept there when the
  // field holds just its beginning, else the field. After a rename of its
  // entry, a text is still found when no other text of its kind and key
  // begins alike. The `used` flags, one per text kept, make each text
  // answer once, so duplicates keep their order.
  std::string_view whole(const TextPlace &place, std::string_view field,
                         std::vector<bool> &used) const;
  std::size_t size() const { return texts_.size(); }

 private:
  struct Text {
    TextPlace place;
    std::string whole;
  };
  std::vector<Text> texts_;
  // The texts by their beginning, as a field holds it, in file order.
  std::map<std::string, std::vector<std::size_t>, std::less<>> byBeginning_;
};

// Where the reader's records come from; tests put failing ones in.
struct DrvRecordSource {
  DrvEntry *(*newEntry)() = newDrvEntry;
  DrvEntryKey *(*newKey)() = newDrvEntryKey;
};

// The entries the lines describe, in file order; null when there is no
// section line. Comments, empty lines and key lines before the first section
// are dropped. A section line without "]", or a record that cannot be
// allocated, ends the reading: the entries read so far are the result.
// Texts too long for their field go into `longTexts` when it is given.
DrvEntry *readIniLines(const std::vector<std::string> &lines,
                       const DrvRecordSource &records = DrvRecordSource(),
                       LongTexts *longTexts = nullptr);
// The same for the lines of `bytes`, taken one at a time.
DrvEntry *readIniText(std::string_view bytes, const DrvRecordSource &records = DrvRecordSource(),
                      LongTexts *longTexts = nullptr);

// The file's bytes for `list`: "[name]" per entry and "        key = value"
// per key, every line ending in CR LF; nothing for an empty list. A field
// that still holds the beginning of a text in `longTexts` is written whole.
std::string formatIniText(const DrvEntry *list, const LongTexts *longTexts = nullptr);

// Frees a whole list of entries with their keys.
void freeDrvEntries(DrvEntry *list);

struct DrvEntriesDeleter {
  void operator()(DrvEntry *list) const { freeDrvEntries(list); }
};
// Owns a list of entries until it is handed on with release().
using DrvEntryList = std::unique_ptr<DrvEntry, DrvEntriesDeleter>;

}  // namespace kelpo::manager
