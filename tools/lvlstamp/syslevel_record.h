// The SYSLEVEL record: the 166-byte file in which an installed product keeps
// its version and service level. Pure functions on the bytes; file access is
// in syslevel_file.h.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kelpo::lvlstamp {

constexpr std::size_t kSysLevelSize = 166;
using SysLevelRecord = std::array<std::uint8_t, kSysLevelSize>;

// Where the fields that a stamp writes lie; every other byte is kept.
constexpr std::size_t kVersionByteOffset = 40;
constexpr std::size_t kPreviousLevelOffset = 44;
constexpr std::size_t kCurrentLevelOffset = 52;
constexpr std::size_t kLevelSize = 8;
constexpr std::size_t kTitleOffset = 60;
constexpr std::size_t kTitleSize = 80;
constexpr std::size_t kVersionFieldOffset = 140;
constexpr std::size_t kVersionFieldSize = 26;

struct LevelVersion {
  int major = 0;
  int minor = 0;
  int revision = 0;
  char level = ' ';
};

// "Product 1.00.5 ...": the word before the first blank is skipped, then
// major, minor (up to ".") and revision (up to a blank). Missing numbers are 0.
LevelVersion parseVersionText(std::string_view text);

// The record a new file starts with.
SysLevelRecord defaultSysLevelRecord();

// Writes the version byte, moves the current level to the previous one,
// writes the new current level, the product title and the version field.
void stampSysLevelRecord(SysLevelRecord &record, std::string_view title,
                         const LevelVersion &version);

}  // namespace kelpo::lvlstamp
