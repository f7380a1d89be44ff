/*
 * Builds and edits the 166-byte SYSLEVEL record in memory. parseVersionText turns a title like
 * "Kelpo 1.00.5 for OS/2" into numbers, and defaultSysLevelRecord gives the bytes a new file
 * starts with. stampSysLevelRecord writes the version byte, moves the current level to the
 * previous one, then writes the new level, the title and the version text at the header's fixed
 * offsets. main reads the file over the defaults before stamping.
 */
#include "syslevel_record.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace kelpo::lvlstamp {
namespace {

// Leading decimal digits of `piece`; stops before an int could overflow.
int decimalPrefix(std::string_view piece) {
  int value = 0;
  for (char c : piece) {
    // Checking before the multiply caps the value at 999999999: a run of twenty 9s stops after
    // nine digits.
    if (c < '0' || c > '9' || value > 99999999) break;
    value = value * 10 + (c - '0');
  }
  return value;
}

// Cuts `text` at the first `delimiter` and returns the part before it.
std::string_view takeUntil(std::string_view &text, char delimiter) {
  const std::size_t end = text.find(delimiter);
  const std::string_view piece = text.substr(0, end);
  // With no delimiter the rest becomes empty, so every later field parses as 0.
  text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  return piece;
}

void putBytes(SysLevelRecord &record, std::size_t offset, std::string_view bytes) {
  std::copy(bytes.begin(), bytes.end(), record.begin() + static_cast<std::ptrdiff_t>(offset));
}

}  // namespace

LevelVersion parseVersionText(std::string_view text) {
  LevelVersion version;
  // A 0 byte ends the text, as it does in the fixed-size title array.
  text = text.substr(0, text.find('\0'));
  const std::size_t blank = text.find(' ');
  if (blank == std::string_view::npos) return version;
  text.remove_prefix(blank + 1);
  version.major = decimalPrefix(takeUntil(text, '.'));
  version.minor = decimalPrefix(takeUntil(text, '.'));
  version.revision = decimalPrefix(takeUntil(text, ' '));
  return version;
}

SysLevelRecord defaultSysLevelRecord() {
  SysLevelRecord record{};
  record[0] = 0xFF;
  record[1] = 0xFF;
  putBytes(record, 2, std::string_view("SYSLEVEL\0", 9));
  record[15] = 1;
  record[33] = 0x25;
  putBytes(record, kPreviousLevelOffset, "-------_");
  putBytes(record, kCurrentLevelOffset, "-------_");
  return record;
}

void stampSysLevelRecord(SysLevelRecord &record, std::string_view title,
                         const LevelVersion &version) {
  // Major goes in the high nibble and minor in the low, so 2.10 gives 0x2A. For 17.18 only the low
  // nibbles 1 and 2 remain, giving 0x12.
  record[kVersionByteOffset] =
      static_cast<std::uint8_t>((version.major & 15) * 16 + (version.minor & 15));

  // Copied first, because the new level overwrites these bytes.
  std::copy_n(record.begin() + kCurrentLevelOffset, kLevelSize,
              record.begin() + kPreviousLevelOffset);
  char level[kLevelSize + 1] = {};
  // Six hex digits and the level character fill bytes 0 to 6; 17.18.300 gives "11122C", since 300
  // & 0xFF is 0x2C. Byte 7, where snprintf put its 0, then becomes '_'.
  std::snprintf(level, sizeof level, "%02X%02X%02X%c", version.major & 0xFF, version.minor & 0xFF,
                version.revision & 0xFF, version.level);
  level[kLevelSize - 1] = '_';
  putBytes(record, kCurrentLevelOffset, std::string_view(level, kLevelSize));

  title = title.substr(0, title.find('\0'));
  // An empty title, or one that starts with a 0 byte, is stored as "<unknown>". A longer title is
  // cut to 80 bytes with no 0 after it.
  if (title.empty()) title = "<unknown>";
  title = title.substr(0, kTitleSize);
  std::fill_n(record.begin() + kTitleOffset, kTitleSize, 0);
  putBytes(record, kTitleOffset, title);

  // Only the text and its 0 byte are written; the rest of the field stays.
  char field[kVersionFieldSize] = {};
  const int length = std::snprintf(field, sizeof field, " %d.%02d.%d %c", version.major,
                                   version.minor, version.revision, version.level);
  // The +1 keeps the 0 byte. A failed format writes nothing, and no write passes the 26-byte
  // field.
  const std::size_t written = std::min<std::size_t>(
      length < 0 ? 0 : static_cast<std::size_t>(length) + 1, kVersionFieldSize);
  putBytes(record, kVersionFieldOffset, std::string_view(field, written));
}

}  // namespace kelpo::lvlstamp
