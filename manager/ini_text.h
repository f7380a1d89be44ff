// Kelpo.INI as text: the lines a text-mode reading of the file gives, the
// DrvEntry list those lines describe, and the file's bytes for a list. No
// I/O here; ini_file.cc reads and writes the bytes.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "drv_entry.h"

namespace kelpo::manager {

// Lines are read with a buffer of kDrvTextSize bytes: a longer line arrives
// in pieces of this many characters, each handled as a line of its own.
constexpr std::size_t kIniLinePiece = kDrvTextSize - 1;

// The lines of `bytes` as a text-mode reading with that buffer gives them:
// a CR before a LF is dropped, each line keeps its LF (the last one may have
// none), and a line longer than kIniLinePiece comes in pieces.
std::vector<std::string> textModeLines(std::string_view bytes);

// Where the reader's records come from; tests put failing ones in.
struct DrvRecordSource {
  DrvEntry *(*newEntry)() = newDrvEntry;
  DrvEntryKey *(*newKey)() = newDrvEntryKey;
};

// The entries the lines describe, in file order; null when there is no
// section line. Comments, empty lines and key lines before the first section
// are dropped. A section line without "]", or a record that cannot be
// allocated, ends the reading: the entries read so far are the result.
DrvEntry *readIniLines(const std::vector<std::string> &lines,
                       const DrvRecordSource &records = DrvRecordSource());

// The file's bytes for `list`: "[name]" per entry and "        key = value"
// per key, every line ending in CR LF; nothing for an empty list.
std::string formatIniText(const DrvEntry *list);

// Frees a whole list of entries with their keys.
void freeDrvEntries(DrvEntry *list);

struct DrvEntriesDeleter {
  void operator()(DrvEntry *list) const { freeDrvEntries(list); }
};
// Owns a list of entries until it is handed on with release().
using DrvEntryList = std::unique_ptr<DrvEntry, DrvEntriesDeleter>;

}  // namespace kelpo::manager
