/*
 * Checks the dsn split and join on tables of texts, then reading and storing on entries built as
 * linked key lists. The store tests compare the whole key list afterwards. That way they catch a
 * key written in the wrong place, a reordered list or a neighbouring key that changed, not only a
 * wrong dsn value.
 */
#include "setup_fields.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "drv_entry.h"

namespace {

using kelpo::driver::joinSetupDsn;
using kelpo::driver::readSetupFields;
using kelpo::driver::SetupFields;
using kelpo::driver::splitSetupDsn;
using kelpo::driver::storeSetupFields;

using Keys = std::vector<std::pair<std::string, std::string>>;

struct EntryDeleter {
  // Each entry goes back to freeDrvEntry when its EntryPtr dies, also when an ASSERT leaves a test
  // early.
  void operator()(DrvEntry *entry) const { kelpo::freeDrvEntry(entry); }
};
using EntryPtr = std::unique_ptr<DrvEntry, EntryDeleter>;

// An entry with these keys, in this order, as the manager builds it.
EntryPtr makeEntry(const Keys &keys) {
  EntryPtr entry(kelpo::newDrvEntry());
  std::strcpy(entry->name, "Kelpo");
  // link always points at the slot the next key goes into, so keys come out in the listed order.
  // An empty list leaves entry->keys as newDrvEntry left it.
  DrvEntryKey **link = &entry->keys;
  for (const auto &[name, value] : keys) {
    DrvEntryKey *key = kelpo::newDrvEntryKey();
    // At most size-1 bytes are copied, so the last byte of each buffer is never written here.
    std::strncpy(key->name, name.c_str(), sizeof key->name - 1);
    std::strncpy(key->value, value.c_str(), sizeof key->value - 1);
    *link = key;
    link = &key->next;
  }
  return entry;
}

// Reads each name and value up to its NUL, giving a list that equality checks compare pair by pair
// in order.
Keys keysOf(const DrvEntry *entry) {
  Keys keys;
  for (const DrvEntryKey *key = entry->keys; key != nullptr; key = key->next)
    keys.emplace_back(key->name, key->value);
  return keys;
}

struct SplitCase {
  std::string value;
  std::string user, database, host;
};

TEST(SetupDsn, SplitsAtFirstDotAndLastAt) {
  const SplitCase cases[] = {
      {"test", "", "test", ""},
      {"joe.test", "joe", "test", ""},
      {"test@dbhost", "", "test", "dbhost"},
      {"joe.test@dbhost", "joe", "test", "dbhost"},
      {"", "", "", ""},
      {".@", "", "", ""},
      // Two "@" after the ".": the host starts after the second.
      {"joe.a@b@dbhost", "joe", "a@b", "dbhost"},
      // The first "." ends the user even when none was meant.
      {"test@db.example.org", "test@db", "example.org", ""},
      {"joe.test@db.example.org", "joe", "test", "db.example.org"},
      {"joe.", "joe", "", ""},
      {"@dbhost", "", "", "dbhost"},
  };
  for (const SplitCase &c : cases) {
    SCOPED_TRACE(c.value);
    SetupFields fields = splitSetupDsn(c.value);
    EXPECT_EQ(fields.user, c.user);
    EXPECT_EQ(fields.database, c.database);
    EXPECT_EQ(fields.host, c.host);
  }
}

TEST(SetupDsn, JoinWritesSeparatorsOnlyForFilledFields) {
  const SplitCase cases[] = {
      {"test", "", "test", ""},
      {"", "", "", ""},
      {"joe.test@dbhost", "joe", "test", "dbhost"},
      {"joe.", "joe", "", ""},
      {"@dbhost", "", "", "dbhost"},
      {"joe.@dbhost", "joe", "", "dbhost"},
  };
  for (const SplitCase &c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(joinSetupDsn({c.user, c.database, c.host}), c.value);
  }
}

// "DSN" is passed over because case counts, and of the two "dsn" keys only the first is read.
TEST(SetupEntry, ReadsTheFirstDsnKeyByExactName) {
  SetupFields fields;
  EntryPtr entry = makeEntry({{"DSN", "no.match@here"},
                              {"driver", "/lib/x.so"},
                              {"dsn", "joe.test@dbhost"},
                              {"dsn", "later.ignored"}});
  ASSERT_TRUE(readSetupFields(entry.get(), &fields));
  EXPECT_EQ(fields.user, "joe");
  EXPECT_EQ(fields.database, "test");
  EXPECT_EQ(fields.host, "dbhost");
}

TEST(SetupEntry, MissingEntryOrKeysIsReportedAndMissingDsnLeavesFieldsEmpty) {
  // The fields start stale so the checks show they are cleared on both the false and the true
  // answers.
  SetupFields fields{"stale", "stale", "stale"};
  EXPECT_FALSE(readSetupFields(nullptr, &fields));
  EXPECT_FALSE(readSetupFields(makeEntry({}).get(), &fields));
  EXPECT_EQ(fields.user + fields.database + fields.host, "");

  fields = {"stale", "stale", "stale"};
  EXPECT_TRUE(readSetupFields(makeEntry({{"driver", "/lib/x.so"}}).get(), &fields));
  EXPECT_EQ(fields.user + fields.database + fields.host, "");
}

TEST(SetupEntry, ValueWithoutNulIsReadToTheEndOfItsBuffer) {
  EntryPtr entry = makeEntry({{"dsn", ""}});
  // Fills every byte and leaves no NUL. With no "." or "@" in the value, all kDrvTextSize bytes
  // become the database.
  std::memset(entry->keys->value, 'd', sizeof entry->keys->value);
  SetupFields fields;
  ASSERT_TRUE(readSetupFields(entry.get(), &fields));
  EXPECT_EQ(fields.database, std::string(kDrvTextSize, 'd'));
}

struct StoreCase {
  const char *what;
  SetupFields fields;
  std::string value;
};

TEST(SetupEntry, StoresIntoTheDsnKeyInPlace) {
  const StoreCase cases[] = {
      {"only the database", {"", "test", ""}, "test"},
      {"all empty", {"", "", ""}, ""},
      {"all three", {"joe", "test", "dbhost"}, "joe.test@dbhost"},
  };
  for (const StoreCase &c : cases) {
    SCOPED_TRACE(c.what);
    // Every case starts from an old dsn value, which must be replaced whole, even by an empty
    // join.
    EntryPtr entry = makeEntry({{"driver", "/lib/x.so"}, {"dsn", "old.value@oldhost"}});
    ASSERT_TRUE(storeSetupFields(entry.get(), c.fields));
    EXPECT_EQ(keysOf(entry.get()), (Keys{{"driver", "/lib/x.so"}, {"dsn", c.value}}));
  }
}

TEST(SetupEntry, MissingDsnKeyIsAppendedAtTheEnd) {
  // Only "DSN" is present, which does not match, so a new "dsn" key lands after the last key.
  EntryPtr entry = makeEntry({{"comment", "c"}, {"DSN", "x"}, {"driver", "/lib/x.so"}});
  ASSERT_TRUE(storeSetupFields(entry.get(), {"joe", "test", ""}));
  EXPECT_EQ(keysOf(entry.get()),
            (Keys{{"comment", "c"}, {"DSN", "x"}, {"driver", "/lib/x.so"}, {"dsn", "joe.test"}}));
}

TEST(SetupEntry, NoEntryOrNoKeysStoresNothing) {
  EXPECT_FALSE(storeSetupFields(nullptr, {"joe", "test", "dbhost"}));
  EntryPtr entry = makeEntry({});
  EXPECT_FALSE(storeSetupFields(entry.get(), {"joe", "test", "dbhost"}));
  // No key was created, since there was no list to append it to.
  EXPECT_EQ(entry->keys, nullptr);
}

TEST(SetupEntry, LongValueIsCutAt255BytesAndKeepsItsNul) {
  const std::string user(255, 'u'), database(255, 'd'), host(255, 'h');
  EntryPtr entry = makeEntry({{"dsn", ""}, {"next", "kept"}});
  // The join is 255 + 1 + 255 + 1 + 255 = 767 bytes, and cutting at 255 keeps only the user,
  // without its dot.
  ASSERT_TRUE(storeSetupFields(entry.get(), {user, database, host}));
  EXPECT_EQ(keysOf(entry.get()), (Keys{{"dsn", user}, {"next", "kept"}}));

  // 100 + 1 + 150 + 1 = 252 bytes, which leaves room for three host bytes.
  ASSERT_TRUE(storeSetupFields(entry.get(), {std::string(100, 'u'), std::string(150, 'd'), host}));
  EXPECT_EQ(entry->keys->value,
            std::string(100, 'u') + "." + std::string(150, 'd') + "@" + std::string(3, 'h'));
  EXPECT_EQ(entry->keys->value[255], '\0');

  // "é" is two bytes; the one that would straddle the limit goes whole.
  std::string accented(252, 'd');
  accented += "\xC3\xA9\xC3\xA9";
  ASSERT_TRUE(storeSetupFields(entry.get(), {"", accented, ""}));
  EXPECT_EQ(entry->keys->value, std::string(252, 'd') + "\xC3\xA9");
}

}  // namespace
