/*
 * Checks the entry helpers on lists built by hand. Entries owns one list per test and frees it
 * when it leaves scope. Its add links keys in the order given and appends through appendEntry, so
 * every test also relies on that function. keysOf reads an entry's keys front to back, so a whole
 * key list is compared at once. Table tests print the failing case's text.
 */
#include "entry_fields.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace kelpo::manager {
namespace {

using KeyList = std::vector<std::pair<std::string, std::string>>;

// A list of entries owned by the test.
class Entries {
 public:
  // Entries a test unlinks are no longer reached here, so the test frees them itself.
  ~Entries() { freeEntryList(&head_); }
  DrvEntry *add(const std::string &name, const KeyList &keys = {}) {
    DrvEntry *entry = newDrvEntry();
    copyDrvText(entry->name, name);
    // link points at the next pointer to fill, which keeps the keys in the given order, unlike
    // storeSetupFields' pushes.
    DrvEntryKey **link = &entry->keys;
    for (const auto &[keyName, value] : keys) {
      *link = newDrvEntryKey();
      copyDrvText((*link)->name, keyName);
      copyDrvText((*link)->value, value);
      link = &(*link)->next;
    }
    appendEntry(&head_, entry);
    return entry;
  }
  DrvEntry **head() { return &head_; }

 private:
  DrvEntry *head_ = nullptr;
};

KeyList keysOf(const DrvEntry &entry) {
  KeyList keys;
  for (const DrvEntryKey *key = entry.keys; key != nullptr; key = key->next) {
    keys.emplace_back(key->name, key->value);
  }
  return keys;
}

TEST(ListItemText, NameAndFirstComment) {
  Entries entries;
  EXPECT_EQ(listItemText(*entries.add("plain", {{"driver", "/x.so"}})), "plain");
  // Of two comment keys, the item uses the first, while readEntryFields keeps the last.
  EXPECT_EQ(listItemText(*entries.add("msql", {{"comment", "first"}, {"comment", "second"}})),
            "msql - first");
  // The separator stays even for an empty comment.
  EXPECT_EQ(listItemText(*entries.add("bare", {{"comment", ""}})), "bare - ");
}

TEST(ListItemText, CutToTheLongestItem) {
  Entries entries;
  const std::string name(250, 'n');
  // 250 name characters, 3 separator characters and 200 comment characters are cut to
  // kMaxItemText, which leaves two comment characters: 250 + 3 + 2 = 255.
  const std::string text = listItemText(*entries.add(name, {{"comment", std::string(200, 'c')}}));
  EXPECT_EQ(text.size(), kMaxItemText);
  EXPECT_EQ(text, name + " - cc");
}

TEST(FindEntryByItemText, ByTheNameBeforeTheFirstSeparator) {
  Entries entries;
  DrvEntry *first = entries.add("msql", {{"comment", "a - b"}});
  // twin is never the answer. It is there to show that the first of two equal names wins.
  DrvEntry *twin = entries.add("msql");
  (void)twin;
  DrvEntry *plain = entries.add("other");
  entries.add("odd - name");

  struct Case {
    const char *itemText;
    DrvEntry *expected;
  } cases[] = {
      {"msql - a - b", first},  // the first of two with the same name
      {"msql", first},         {"other", plain},
      {"odd - name", nullptr},  // the name holds the separator itself
      {"odd", nullptr},        {"", nullptr},
      {"msq", nullptr},
  };
  // The item's comment part never matters, even when it holds the separator. A prefix of a name,
  // or the empty text, finds nothing.
  for (const Case &c : cases) {
    EXPECT_EQ(findEntryByItemText(*entries.head(), c.itemText), c.expected) << c.itemText;
  }
  // An empty list finds nothing.
  EXPECT_EQ(findEntryByItemText(nullptr, "msql"), nullptr);
}

TEST(EntryList, AppendAndUnlink) {
  Entries entries;
  DrvEntry *a = entries.add("a");
  DrvEntry *b = entries.add("b");
  DrvEntry *c = entries.add("c");
  // Unlinking the middle entry joins its neighbours, and a second try reports it absent.
  EXPECT_TRUE(unlinkEntry(entries.head(), b));
  EXPECT_EQ(a->next, c);
  EXPECT_FALSE(unlinkEntry(entries.head(), b));
  // b is out of the list, so the destructor would no longer free it.
  freeDrvEntry(b);
  // Unlinking the head moves the head to c, since b is already gone.
  EXPECT_TRUE(unlinkEntry(entries.head(), a));
  EXPECT_EQ(*entries.head(), c);
  freeDrvEntry(a);
}

TEST(ReadEntryFields, KeysSetOnlyTheirFields) {
  Entries entries;
  // An unknown key leaves every field unset and tracing off.
  const EntryFieldValues none = readEntryFields(*entries.add("empty", {{"other", "x"}}));
  EXPECT_FALSE(none.comment || none.driverFile || none.dsn || none.traceToStdout);
  EXPECT_FALSE(none.tracingOn);

  // For each repeated key the last value wins, and the nameless key is skipped.
  const EntryFieldValues later = readEntryFields(*entries.add("twice", {{"comment", "one"},
                                                                        {"comment", "two"},
                                                                        {"driver", "/a.so"},
                                                                        {"driver", "/b.so"},
                                                                        {"dsn", "u.db@h"},
                                                                        {"", "nameless"},
                                                                        {"tracefile", "stdout"},
                                                                        {"tracefile", "stderr"}}));
  EXPECT_EQ(later.comment, "two");
  EXPECT_EQ(later.driverFile, "/b.so");
  EXPECT_EQ(later.dsn, "u.db@h");
  // The later tracefile key says stderr, so the field holds false rather than staying unset.
  EXPECT_EQ(later.traceToStdout, false);
}

TEST(ReadEntryFields, TraceAndTraceFileValues) {
  struct Case {
    const char *key;
    const char *value;
    bool tracingOn;
    std::optional<bool> toStdout;
  } cases[] = {
      {"trace", "1", true, {}},
      {"trace", "on", true, {}},
      {"trace", "On", true, {}},
      {"trace", "ON", true, {}},
      {"trace", "oN", false, {}},
      {"trace", "yes", false, {}},
      {"trace", "", false, {}},
      {"tracefile", "stdout", false, true},
      {"tracefile", "stderr", false, false},
      {"tracefile", "", false, false},
      {"tracefile", "STDOUT", false, false},
  };
  // Trace keys never touch traceToStdout, tracefile keys never turn tracing on, and only the exact
  // spellings match.
  for (const Case &c : cases) {
    Entries entries;
    const EntryFieldValues values = readEntryFields(*entries.add("e", {{c.key, c.value}}));
    EXPECT_EQ(values.tracingOn, c.tracingOn) << c.key << "=" << c.value;
    EXPECT_EQ(values.traceToStdout, c.toStdout) << c.key << "=" << c.value;
  }
  // A later "off" does not take back an earlier "on": fields are only set.
  Entries entries;
  EXPECT_TRUE(readEntryFields(*entries.add("e", {{"trace", "on"}, {"trace", "off"}})).tracingOn);
}

// Fields follow SetupFields' order: name, comment, driverFile, dsn, tracing, toStdout, toStderr.
TEST(StoreSetupFields, KeysInTheirOrder) {
  struct Case {
    const char *what;
    SetupFields fields;
    KeyList expected;
  } cases[] = {
      {"everything to stderr",
       {"n", "note", "/d.so", "u.db@h", true, false, true},
       {{"comment", "note"},
        {"trace", "on"},
        {"tracefile", "stderr"},
        {"driver", "/d.so"},
        {"dsn", "u.db@h"}}},
      {"to stdout",
       {"n", "", "/d.so", "", true, true, false},
       {{"trace", "on"}, {"tracefile", "stdout"}, {"driver", "/d.so"}}},
      {"tracing without a radio button",
       {"n", "", "", "", true, false, false},
       {{"trace", "on"}, {"driver", ""}}},
      {"no tracing, whatever the radio buttons",
       {"n", "c", "", "", false, true, false},
       {{"comment", "c"}, {"trace", "off"}, {"driver", ""}}},
  };
  // An empty comment or dsn writes no key, while an empty driver still does. Tracing with neither
  // button set writes no tracefile key.
  for (const Case &c : cases) {
    Entries entries;
    // The hand-made key and the old comment must both be gone afterwards.
    DrvEntry *entry = entries.add("old", {{"handmade", "kept?"}, {"comment", "old"}});
    storeSetupFields(*entry, c.fields);
    EXPECT_STREQ(entry->name, "n") << c.what;
    EXPECT_EQ(keysOf(*entry), c.expected) << c.what;
  }
}

TEST(StoreSetupFields, NameCutToTheRecord) {
  Entries entries;
  DrvEntry *entry = entries.add("old");
  SetupFields fields;
  fields.name = std::string(300, 'x');
  storeSetupFields(*entry, fields);
  // A 300-character name keeps kDrvTextSize - 1 characters.
  EXPECT_EQ(std::strlen(entry->name), static_cast<std::size_t>(kDrvTextSize - 1));
}

TEST(LastDriverPath, TheLastDriverKey) {
  Entries entries;
  // An entry with no driver key gives null; of two driver keys, the later one is returned.
  EXPECT_EQ(lastDriverPath(*entries.add("none", {{"dsn", "x"}})), nullptr);
  EXPECT_STREQ(lastDriverPath(*entries.add("two", {{"driver", "/a.so"}, {"driver", "/b.so"}})),
               "/b.so");
}

}  // namespace
}  // namespace kelpo::manager
