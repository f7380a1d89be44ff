/*
 * Checks the text side of Kelpo.INI without any files: how bytes split into lines, which entries
 * and keys those lines give, and which bytes are written back for a list. Most tests compare whole
 * lists through describe, which flattens a list to one string per section and per key, so each
 * expected result is a short vector of strings. Reading is checked two ways, from the bytes and
 * from the lines textModeLines gives. A record source that runs out shows what a failed allocation
 * leaves behind. Round-trip tests feed formatIniText's output back in, with and without a
 * LongTexts store.
 */
#include "ini_text.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace kelpo::manager {
namespace {

// A list as lines "[name]" and "key|value", to compare whole lists.
std::vector<std::string> describe(const DrvEntry *list) {
  // Follows each entry's next and each key's next, so the lines come in list order; a null list
  // gives no lines at all.
  std::vector<std::string> lines;
  for (const DrvEntry *entry = list; entry != nullptr; entry = entry->next) {
    lines.push_back(std::string("[") + entry->name + "]");
    for (const DrvEntryKey *key = entry->keys; key != nullptr; key = key->next) {
      lines.push_back(std::string(key->name) + "|" + key->value);
    }
  }
  return lines;
}

// The result is owned at once, so the list is freed when the temporary or variable goes out of
// scope, also when an expectation fails.
DrvEntryList readText(const std::string &bytes) { return DrvEntryList(readIniText(bytes)); }

using Lines = std::vector<std::string>;

// A CR directly before a LF ends one line together with it, and a CR followed by anything else
// ends a line of its own: "\r\r\n" gives two lines, the lone CR's and then the CR LF's, and each
// of them keeps a LF.
TEST(TextModeLines, LfCrLfAndALoneCrEachEndALine) {
  const struct {
    std::string bytes;
    Lines expected;
  } cases[] = {
      {"a\r\nb\r\n", {"a\n", "b\n"}},
      {"a\nb\n", {"a\n", "b\n"}},
      {"a\rb\r", {"a\n", "b\n"}},
      {"a\nlast", {"a\n", "last"}},
      {"a\rb\r\r\n\r", {"a\n", "b\n", "\n", "\n"}},
      {"a\n\rb\r\n\nc\r", {"a\n", "\n", "b\n", "\n", "c\n"}},
      {"\r\r\n\n", {"\n", "\n", "\n"}},
      {"", {}},
  };
  for (const auto &c : cases) EXPECT_EQ(textModeLines(c.bytes), c.expected) << c.bytes;
}

TEST(TextModeLines, LongLinesComeWhole) {
  const std::string x(100000, 'x');
  // A 100000-character line comes back as one string, not split at some buffer size; the second
  // call shows that a last line without an end gets no LF.
  EXPECT_EQ(textModeLines(x + "\r\nz"), (Lines{x + "\n", "z"}));
  EXPECT_EQ(textModeLines(x), (Lines{x}));
}

// One reading case: its name for the failure message, the file's bytes, and the expected list as
// describe writes it.
struct ReadCase {
  const char *what;
  std::string text;
  Lines expected;
};

TEST(ReadIniLines, EdgeCases) {
  // Longer than a field: the long-value and long-section cases expect only the first 255
  // characters, which is what the field keeps.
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
      {"long value: the field holds its beginning",
       "[A]\nk = " + x + "\nj=v\n",
       {"[A]", "k|" + x.substr(0, 255), "j|v"}},
      {"long section name",
       "[A]\n[" + x + "]\nk=v\n",
       {"[A]", "[" + x.substr(0, 255) + "]", "k|v"}},
      {"lone CR line ends", "[a]\rk=v\r[b]\rk=w\r", {"[a]", "k|v", "[b]", "k|w"}},
  };
  // Each case is read twice, from the bytes with readIniText and from textModeLines' lines with
  // readIniLines, and both readings must give the same list.
  for (const ReadCase &c : cases) {
    EXPECT_EQ(describe(readText(c.text).get()), c.expected) << c.what;
    DrvEntryList fromLines(readIniLines(textModeLines(c.text)));
    EXPECT_EQ(describe(fromLines.get()), c.expected) << c.what << ", line by line";
  }
}

TEST(ReadIniLines, CrLfAndLfGiveTheSameList) {
  const std::string lf = "# Kelpo\n[Kelpo 2]\ndriver = /lib/a.so\ntrace = on \n\n[B]\nx\n";
  std::string crlf;
  // Each LF becomes CR LF, so the two texts differ only in their line ends; the comment, the empty
  // line and the blank after on must be dropped the same way in both.
  for (char c : lf) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  EXPECT_EQ(describe(readText(crlf).get()), describe(readText(lf).get()));
  // The key line "x" without = becomes key x with an empty value, and the blank after "on" is cut.
  EXPECT_EQ(describe(readText(lf).get()),
            (Lines{"[Kelpo 2]", "driver|/lib/a.so", "trace|on", "[B]", "x|"}));
}

// Records that run out after `left` allocations.
int recordsLeft = 0;
// The test uses the count before it is lowered: with recordsLeft at 2, the first two calls
// allocate and every later call gets null. Entries and keys share this one count.
DrvEntry *scarceEntry() { return recordsLeft-- > 0 ? newDrvEntry() : nullptr; }
DrvEntryKey *scarceKey() { return recordsLeft-- > 0 ? newDrvEntryKey() : nullptr; }

TEST(ReadIniLines, RunningOutOfMemoryKeepsWhatWasRead) {
  const std::string text = "[A]\na=1\nb=2\n[B]\nc=3\n";
  struct Case {
    int records;
    Lines expected;
  };
  // Records are asked for in file order, one per section line and one per key line. With 3
  // records, [A], a and b are read, and the entry for [B] gets null, which ends the reading.
  const Case cases[] = {
      {0, {}},
      {1, {"[A]"}},
      {2, {"[A]", "a|1"}},
      {3, {"[A]", "a|1", "b|2"}},
      {4, {"[A]", "a|1", "b|2", "[B]"}},
      {5, {"[A]", "a|1", "b|2", "[B]", "c|3"}},
  };
  // A source whose allocators are the counting ones above; the default source uses newDrvEntry and
  // newDrvEntryKey directly.
  DrvRecordSource scarce;
  scarce.newEntry = scarceEntry;
  scarce.newKey = scarceKey;
  for (const Case &c : cases) {
    // Set again before each reading, since the previous reading used the count up.
    recordsLeft = c.records;
    DrvEntryList list(readIniLines(textModeLines(text), scarce));
    EXPECT_EQ(describe(list.get()), c.expected) << c.records << " records";
  }
  // A key that cannot be had ends the reading: later sections are not read.
  recordsLeft = 1;
  // With one record, [A] is allocated and the call for key a returns null, so the result is [A]
  // alone, without its key.
  DrvEntryList list(readIniLines(textModeLines("[A]\na=1\n[B]\n"), scarce));
  EXPECT_EQ(describe(list.get()), (Lines{"[A]"}));
}

TEST(FormatIniText, LinesEndInCrLfKeysAreIndented) {
  // A null list formats to the empty string, not to an empty line.
  EXPECT_EQ(formatIniText(nullptr), "");
  DrvEntryList list(readIniLines(
      textModeLines("[Kelpo mSQL 2]\ndriver=/lib/k.so\ncomment\n[Empty]\n[B]\nx = 1\n")));
  // The key line "comment" without = is written as "comment = " with nothing after the blank; an
  // entry with no keys is written as its section line alone.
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
  // copy writes kDrvTextSize 'n' characters and no NUL, so the name field is full to its end; the
  // expected bytes show that formatIniText stops at the field's size.
  std::string(kDrvTextSize, 'n').copy(list->name, kDrvTextSize);
  EXPECT_EQ(formatIniText(list.get()), "[" + std::string(kDrvTextSize, 'n') + "]\r\n");
}

// Every mix of line ends reads to the same list and is written back whole.
TEST(IniRoundTrip, EveryLineEndKeepsEverySectionAndKey) {
  // The comment and the empty line are dropped and Driver is lower-cased, so every mix of line
  // ends must give the same expected bytes.
  const Lines lines = {"[a]", "k=v", "", "# note", "[b]", "k=w", "Driver = /lib/b.so"};
  const char *const ends[][2] = {{"\r", "\r"}, {"\n", "\n"},   {"\r\n", "\r\n"},
                                 {"\r", "\n"}, {"\r\n", "\r"}, {"\n", "\r\n"}};
  for (const auto &end : ends) {
    for (const bool lastEnded : {true, false}) {
      std::string text;
      for (std::size_t i = 0; i < lines.size(); ++i) {
        text += lines[i];
        // end[i % 2] alternates between the pair's two ends by line index; the last line gets one
        // only when lastEnded is true, so each of the six pairs is tried both with and without a
        // final end.
        if (i + 1 < lines.size() || lastEnded) text += end[i % 2];
      }
      EXPECT_EQ(formatIniText(readText(text).get()),
                "[a]\r\n        k = v\r\n[b]\r\n        k = w\r\n        driver = /lib/b.so\r\n")
          << testing::PrintToString(text);
    }
  }
}

// Lines longer than a record's field come back whole from a round trip, in
// their order, also where two long texts begin alike.
TEST(IniRoundTrip, LongLinesAreWrittenBackWhole) {
  // Both texts are longer than a field holds: the path is 300 characters, five for "/opt/" and 295
  // more.
  const std::string path = "/opt/" + std::string(295, 'p');
  const std::string longName = std::string(300, 'n');
  // Already in the written form, so the round trip must give it back byte for byte. The two keys
  // named with 400 'k' begin alike, and so do the driver values of the two entries named A, so
  // only the order of the kept texts decides which one comes back where.
  const std::string file = "[A]\r\n        driver = " + path + "\r\n        comment = short\r\n" +
                           "[" + longName + "]\r\n        " + std::string(400, 'k') + " = " + path +
                           "1\r\n        " + std::string(400, 'k') + " = " + path +
                           "2\r\n[A]\r\n        driver = " + path + "x\r\n";
  LongTexts longTexts;
  // Given to the reader, longTexts collects each name and value that was cut to its field;
  // formatIniText then looks each one up by its place.
  DrvEntryList list(readIniText(file, DrvRecordSource(), &longTexts));
  EXPECT_EQ(formatIniText(list.get(), &longTexts), file);
  // Written twice (a failed save is followed by another), the same bytes.
  EXPECT_EQ(formatIniText(list.get(), &longTexts), file);

  // Renamed, the entry with the path and the one with the path and "x"
  // cannot be told apart: the field as it is.
  std::strcpy(list->next->next->name, "renamed");
  // The third entry is the second [A]; after its rename, its driver line is expected with only the
  // field's 255 characters of the path.
  EXPECT_NE(formatIniText(list.get(), &longTexts)
                .find("[renamed]\r\n        driver = " + path.substr(0, 255) + "\r\n"),
            std::string::npos);
  // Where no other value of its key begins alike, the value is found.
  const std::string single = "[A]\r\n        driver = " + path + "\r\n[B]\r\n        k = v\r\n";
  // A fresh store for the second file, so the texts kept for the first file cannot answer here.
  LongTexts singleTexts;
  DrvEntryList singleList(readIniText(single, DrvRecordSource(), &singleTexts));
  std::strcpy(singleList->name, "renamed");
  // substr(3) drops "[A]", so the expected bytes are the same file with only the section name
  // changed.
  EXPECT_EQ(formatIniText(singleList.get(), &singleTexts), "[renamed]" + single.substr(3));

  // A field changed since is written as it is now.
  std::strcpy(list->keys->value, "/opt/other.so");
  // The first 45 bytes are the 5 of "[A]" with its CR LF, the 32 of the driver line, and the 8
  // blanks that start the next key line; the rest is not compared.
  EXPECT_EQ(formatIniText(list.get(), &longTexts).substr(0, 45),
            "[A]\r\n        driver = /opt/other.so\r\n        ");
}

TEST(IniRoundTrip, AWrittenFileReadsAndWritesBackByteForByte) {
  // Values holding = and double blanks, an empty value, a duplicate section and an empty section
  // name all survive unchanged.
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
  // The whole line, lower-cased, became the key's name, and the value is empty.
  EXPECT_EQ(written, "[A]\r\n        driver /usr/lib/x.so = \r\n");
  DrvEntryList second = readText(written);
  // Read again, the key's name ends at its first blank and the value is what follows the =, here
  // nothing, so the path is lost.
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
  // The comment and the stray key before the first section are dropped, the text after ] is cut,
  // and names are lower-cased. Blanks and tabs around = and at the end of a line go, while the
  // double blank inside the value stays.
  EXPECT_EQ(formatIniText(list.get()),
            "[Kelpo]\r\n"
            "        driver = /usr/lib/libkelpodr2.so\r\n"
            "        comment = two  words\r\n"
            "        tracefile /dev/null = \r\n");
}

}  // namespace
}  // namespace kelpo::manager
