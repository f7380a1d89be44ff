// The setup dialog's view of a configuration entry: the entry's `dsn` value,
// user "." database "@" host, split into the dialog's three fields and joined
// back. Unlike SQLConnect's split (dsn.h), the host starts after the last "@"
// of the rest, not the first.
#pragma once

#include <string>
#include <string_view>

#include "drv_entry.h"

namespace kelpo::driver {

struct SetupFields {
  std::string user;
  std::string database;
  std::string host;
};

// The first "." ends the user part (when there is one); in what follows, the
// last "@" starts the host (when there is one); the database is between.
SetupFields splitSetupDsn(std::string_view value);

// user "." (only with a user), database, "@" host (only with a host); empty
// fields leave out their separator. Not cut: storing cuts.
std::string joinSetupDsn(const SetupFields &fields);

// The first key named exactly "dsn" (case counts), or null.
DrvEntryKey *findDsnKey(const DrvEntry *entry);

// The fields for `entry`: empty when it has no dsn key. False when the entry
// is null or has no keys at all, which closes the dialog at once.
bool readSetupFields(const DrvEntry *entry, SetupFields *fields);

// Writes the joined fields into the entry's dsn key, appending a new key at
// the end when there is none. The value keeps at most 255 bytes: a longer
// text is cut there (before a UTF-8 character that would not fit whole), so
// the end of the host or database is lost rather than the whole edit. Null entry, an entry without
// keys, or no memory for the new key: nothing changes, and the answer is false.
bool storeSetupFields(DrvEntry *entry, const SetupFields &fields);

}  // namespace kelpo::driver
