/*
 * Unit tests of the record functions, with no files involved. Version parsing is checked with
 * missing parts, overflow and an embedded 0 byte. Stamping is checked by writing numbers, titles
 * and level characters into a default record and comparing each field by offset.
 */
#include "syslevel_record.h"

#include <gtest/gtest.h>

#include <string>

namespace kelpo::lvlstamp {
namespace {

// Copies a field out with its 0 bytes, so fields compare as strings.
std::string bytes(const SysLevelRecord &record, std::size_t offset, std::size_t size) {
  return std::string(reinterpret_cast<const char *>(record.data()) + offset, size);
}

TEST(SysLevelRecord, ParsesVersionText) {
  struct Case {
    std::string text;
    int major, minor, revision;
  };
  // The last case stops the twenty-digit major at nine digits, so the int cannot overflow.
  const Case cases[] = {
      {"Kelpo 1.00.5 for OS/2", 1, 0, 5},
      {"Other 2.10.3", 2, 10, 3},
      {"Other 3", 3, 0, 0},
      {"Other 1.2", 1, 2, 0},
      {"Other x.7.9z more", 0, 7, 9},
      {"Other", 0, 0, 0},
      {"", 0, 0, 0},
      {std::string("Kelpo 4.01.2\0 ignored", 21), 4, 1, 2},
      {"Other 99999999999999999999.1.1", 999999999, 1, 1},
  };
  for (const Case &c : cases) {
    const LevelVersion version = parseVersionText(c.text);
    EXPECT_EQ(version.major, c.major) << c.text;
    EXPECT_EQ(version.minor, c.minor) << c.text;
    EXPECT_EQ(version.revision, c.revision) << c.text;
    EXPECT_EQ(version.level, ' ') << c.text;
  }
}

TEST(SysLevelRecord, StampsNumbersIntoTheirFields) {
  struct Case {
    LevelVersion version;
    std::string title;
    std::uint8_t versionByte;
    std::string currentLevel;
    std::string versionField;  // with its 0 byte
    std::string storedTitle;
  };
  // 300 is cut to 0x2C in the level but printed in full in the version field. A 0 level character
  // ends the version text early and becomes a 0 byte in the level. The 90-byte title is cut to 80.
  const Case cases[] = {
      {{1, 0, 5, ' '},
       "Kelpo 1.00.5 for OS/2",
       0x10,
       "010005 _",
       std::string(" 1.00.5  \0", 10),
       "Kelpo 1.00.5 for OS/2"},
      {{2, 10, 3, 'A'}, "X", 0x2A, "020A03A_", std::string(" 2.10.3 A\0", 10), "X"},
      {{17, 18, 300, ' '}, "", 0x12, "11122C _", std::string(" 17.18.300  \0", 13), "<unknown>"},
      {{1, 0, 5, '\0'},
       std::string(90, 't'),
       0x10,
       std::string("010005\0_", 8),
       std::string(" 1.00.5 \0\0", 10),
       std::string(80, 't')},
  };
  for (const Case &c : cases) {
    SysLevelRecord record = defaultSysLevelRecord();
    // The marker shows that the old current level moves, so the previous field reads "Q------_".
    record[kCurrentLevelOffset] = 'Q';
    stampSysLevelRecord(record, c.title, c.version);
    EXPECT_EQ(record[kVersionByteOffset], c.versionByte) << c.title;
    EXPECT_EQ(bytes(record, kPreviousLevelOffset, 8), "Q------_") << c.title;
    EXPECT_EQ(bytes(record, kCurrentLevelOffset, 8), c.currentLevel) << c.title;
    EXPECT_EQ(bytes(record, kTitleOffset, c.storedTitle.size()), c.storedTitle);
    // After the stored title, the rest of the 80-byte field must be 0 bytes.
    EXPECT_EQ(bytes(record, kTitleOffset + c.storedTitle.size(), kTitleSize - c.storedTitle.size()),
              std::string(kTitleSize - c.storedTitle.size(), '\0'));
    EXPECT_EQ(bytes(record, kVersionFieldOffset, c.versionField.size()), c.versionField);
  }
}

}  // namespace
}  // namespace kelpo::lvlstamp
