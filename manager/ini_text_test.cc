#include "ini_text.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace kelpo::manager {
namespace {

// A list as lines "[name]" and "key|value", to compare whole lists.
std::vector<std::string> describe(const DrvEntry *list) {
  std::vector<std::string> lines;
  for (const DrvEntry *entry = list; entry != nullptr; entry = entry->next) {
    lines.push_back(std::string("[") + entry->name + "]");
    for (const DrvEntryKey *key = entry->keys; key != nullptr; key = key->next) {
      lines.push_back(std::string(key->name) + "|" + key->value);
    }
  }
  return lines;
}

DrvEntryList readText(const std::string &bytes) {
  return DrvEntryList(readIniLines(textModeLines(bytes)));
}

using Lines = std::vector<std::string>;

TEST(TextModeLines, DropCrBeforeLfAndKeepTheLineEnd) {
  EXPECT_EQ(textModeLines("a\r\nb\r\n"), (Lines{"a\n", "b\n"}));
  EXPECT_EQ(textModeLines("a\nb\n"), (Lines{"a\n", "b\n"}));
  EXPECT_EQ(textModeLines("a\nlast"), (Lines{"a\n", "last"}));
  // Only a CR right before a LF is a line end's.
  EXPECT_EQ(textModeLines("a\rb\r\r\n\r"), (Lines{"a\rb\r\n", "\r"}));
  EXPECT_EQ(textModeLines(""), Lines{});
}

TEST(TextModeLines, LongLinesComeInPiecesOf255) {
  const std::string x255(255, 'x');
  EXPECT_EQ(textModeLines(x255 + "yy\n"), (Lines{x255, "yy\n"}));
  // 255 characters and the line end: the end is a piece of its own.
  EXPECT_EQ(textModeLines(x255 + "\n"), (Lines{x255, "\n"}));
  // 254 and the line end fit; the CR counts not, it is gone before.
  const std::string x254(254, 'x');
  EXPECT_EQ(textModeLines(x254 + "\r\nz"), (Lines{x254 + "\n", "z"}));
  EXPECT_EQ(textModeLines(x255 + x255 + "z"), (Lines{x255, x255, "z"}));
}

struct ReadCase {
  const char *what;
  std::string text;
  Lines expected;
};

TEST(ReadIniLines, EdgeCases) {
  const std::string x(300, 'x');
  const ReadCase cases[] = {
      {"comments and empty lines only", "# one\n  \t# two\n\n   \n\r\n", {}},
      {"empty file", "", {}},
      {"keys before the first section",
       "driver = /lib/a.so\n[Kelpo]\ntrace = on\n",
       {"[Kelpo]", "trace|on"}},
      {"upper-case key, three-word value",
       "[Kelpo]\nDRIVER=Kelpo mSQL driver\n",
       {"[Kelpo]", "driver|Kelpo mSQL driver"}},
      {"blanks and tabs around =",
       "[Kelpo]\n  TraceFile \t=\t  stderr\n",
       {"[Kelpo]", "tracefile|stderr"}},
      {"key line without =",
       "[Kelpo]\nDriver /usr/lib/Kelpo.so\n",
       {"[Kelpo]", "driver /usr/lib/kelpo.so|"}},
      {"key name ends at the first blank", "[Kelpo]\nmy key = v\n", {"[Kelpo]", "my|v"}},
      {"= signs and blanks inside the value",
       "[Kelpo]\ndsn = user.db@host = x y\n",
       {"[Kelpo]", "dsn|user.db@host = x y"}},
      {"empty value", "[Kelpo]\ncomment =\ntrace=\n", {"[Kelpo]", "comment|", "trace|"}},
      {"trailing blanks", "[Kelpo]\ncomment = a b \t \n", {"[Kelpo]", "comment|a b"}},
      {"text after ]", "[Kelpo] old entry]\nk=v\n", {"[Kelpo]", "k|v"}},
      {"section without ] ends the reading", "[A]\nk=1\n[B\nk=2\n[C]\nk=3\n", {"[A]", "k|1"}},
      {"section without ] first", "[B\n[C]\n", {}},
      {"indented section", "  \t [Kelpo]\n\tk = v\n", {"[Kelpo]", "k|v"}},
      {"empty section name", "[]\nk=v\n", {"[]", "k|v"}},
      {"section with no keys", "[A]\n[B]\nk=v\n", {"[A]", "[B]", "k|v"}},
      {"duplicate sections kept in order",
       "[Kelpo]\nk=1\n[Kelpo]\nk=2\n",
       {"[Kelpo]", "k|1", "[Kelpo]", "k|2"}},
      {"duplicate keys kept", "[A]\nk=1\nK=2\n", {"[A]", "k|1", "k|2"}},
      {"blank-only last line without line end", "[A]\nk=v\n   ", {"[A]", "k|v"}},
      {"last line without line end", "[A]\nk=v", {"[A]", "k|v"}},
      {"a line ends at a NUL", std::string("[A]\nk=v\0w\n", 10), {"[A]", "k|v"}},
      {"long key line: its rest is a key line of its own",
       "[A]\nk = " + x + "\n",
       {"[A]", "k|" + x.substr(0, 251), x.substr(0, 49) + "|"}},
      {"long section line: its ] lies in the second piece", "[A]\n[" + x + "]\nk=v\n", {"[A]"}},
  };
  for (const ReadCase &c : cases) {
    EXPECT_EQ(describe(readText(c.text).get()), c.expected) << c.what;
  }
}

TEST(ReadIniLines, CrLfAndLfGiveTheSameList) {
  const std::string lf = "# Kelpo\n[Kelpo 2]\ndriver = /lib/a.so\ntrace = on \n\n[B]\nx\n";
  std::string crlf;
  for (char c : lf) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  EXPECT_EQ(describe(readText(crlf).get()), describe(readText(lf).get()));
  EXPECT_EQ(describe(readText(lf).get()),
            (Lines{"[Kelpo 2]", "driver|/lib/a.so", "trace|on", "[B]", "x|"}));
}

// Records that run out after `left` allocations.
int recordsLeft = 0;
DrvEntry *scarceEntry() { return recordsLeft-- > 0 ? newDrvEntry() : nullptr; }
DrvEntryKey *scarceKey() { return recordsLeft-- > 0 ? newDrvEntryKey() : nullptr; }

TEST(ReadIniLines, RunningOutOfMemoryKeepsWhatWasRead) {
  const std::string text = "[A]\na=1\nb=2\n[B]\nc=3\n";
  struct Case {
    int records;
    Lines expected;
  };
  const Case cases[] = {
      {0, {}},
      {1, {"[A]"}},
      {2, {"[A]", "a|1"}},
      {3, {"[A]", "a|1", "b|2"}},
      {4, {"[A]", "a|1", "b|2", "[B]"}},
      {5, {"[A]", "a|1", "b|2", "[B]", "c|3"}},
  };
  DrvRecordSource scarce;
  scarce.newEntry = scarceEntry;
  scarce.newKey = scarceKey;
  for (const Case &c : cases) {
    recordsLeft = c.records;
    DrvEntryList list(readIniLines(textModeLines(text), scarce));
    EXPECT_EQ(describe(list.get()), c.expected) << c.records << " records";
  }
  // A key that cannot be had ends the reading: later sections are not read.
  recordsLeft = 1;
  DrvEntryList list(readIniLines(textModeLines("[A]\na=1\n[B]\n"), scarce));
  EXPECT_EQ(describe(list.get()), (Lines{"[A]"}));
}

TEST(FormatIniText, LinesEndInCrLfKeysAreIndented) {
  EXPECT_EQ(formatIniText(nullptr), "");
  DrvEntryList list(readIniLines(
      textModeLines("[Kelpo mSQL 2]\ndriver=/lib/k.so\ncomment\n[Empty]\n[B]\nx = 1\n")));
  EXPECT_EQ(formatIniText(list.get()),
            "[Kelpo mSQL 2]\r\n"
            "        driver = /lib/k.so\r\n"
            "        comment = \r\n"
            "[Empty]\r\n"
            "[B]\r\n"
            "        x = 1\r\n");
}

TEST(FormatIniText, FieldsWithoutTheirNulAreCutAtTheirSize) {
  DrvEntryList list(newDrvEntry());
  ASSERT_NE(list, nullptr);
  std::string(kDrvTextSize, 'n').copy(list->name, kDrvTextSize);
  EXPECT_EQ(formatIniText(list.get()), "[" + std::string(kDrvTextSize, 'n') + "]\r\n");
}

TEST(IniRoundTrip, AWrittenFileReadsAndWritesBackByteForByte) {
  const std::string file =
      "[Kelpo mSQL 2.x]\r\n"
      "        driver = /usr/lib/libkelpodr2.so\r\n"
      "        dsn = user.db@host\r\n"
      "        trace = off\r\n"
      "        tracefile = stderr\r\n"
      "        comment = a = b  c\r\n"
      "        empty = \r\n"
      "[Kelpo mSQL 2.x]\r\n"
      "[]\r\n";
  DrvEntryList list = readText(file);
  EXPECT_EQ(formatIniText(list.get()), file);
}

// Deliberate: a key line without "=" is written with " = " after the whole
// line, and the next reading takes only its first word as the key's name.
TEST(IniRoundTrip, AKeyLineWithoutEqualsKeepsOnlyItsFirstWordOnTheSecondRound) {
  DrvEntryList first = readText("[A]\nDriver /usr/lib/x.so\n");
  const std::string written = formatIniText(first.get());
  EXPECT_EQ(written, "[A]\r\n        driver /usr/lib/x.so = \r\n");
  DrvEntryList second = readText(written);
  EXPECT_EQ(formatIniText(second.get()), "[A]\r\n        driver = \r\n");
}

TEST(IniRoundTrip, AnEditedFileComesBackInItsStandardForm) {
  DrvEntryList list = readText(
      "# Kelpo's drivers\n"
      "stray = key\n"
      "\n"
      "   [Kelpo] the first one\n"
      "\tDRIVER=/usr/lib/libkelpodr2.so   \n"
      "Comment\t = \t two  words \n"
      "TraceFile /dev/null\n");
  EXPECT_EQ(formatIniText(list.get()),
            "[Kelpo]\r\n"
            "        driver = /usr/lib/libkelpodr2.so\r\n"
            "        comment = two  words\r\n"
            "        tracefile /dev/null = \r\n");
}

}  // namespace
}  // namespace kelpo::manager
