// What the dialogs make of an entry and back, without any window: the list
// box's item text, finding an entry from it, the setup dialog's fields read
// from an entry's keys and the keys rebuilt from the fields.
#pragma once

#include <optional>
#include <string>

#include "drv_entry.h"

namespace kelpo::manager {

// The longest text of a list item, and of a field read back.
constexpr std::size_t kMaxItemText = kDrvTextSize - 1;

// "name", or "name - comment" with the value of the entry's first comment
// key; cut to kMaxItemText characters.
std::string listItemText(const DrvEntry &entry);
// The entry name an item text stands for: the text cut at its first " - ".
std::string itemEntryName(const std::string &itemText);
// The first entry whose name equals `itemText` cut at its first " - "; null
// when there is none. An entry whose name holds " - " is never found.
DrvEntry *findEntryByItemText(DrvEntry *head, const std::string &itemText);

// Appends `entry` at the end of the list (or makes it the head).
void appendEntry(DrvEntry **head, DrvEntry *entry);
// Frees every entry of the list and sets the head to null.
void freeEntryList(DrvEntry **head);
// Takes `entry` out of the list; false when it is not in it.
bool unlinkEntry(DrvEntry **head, DrvEntry *entry);

// The setup dialog's fields as an entry's keys set them; a field no key
// speaks of stays unset, so filling does not clear it.
struct EntryFieldValues {
  std::optional<std::string> comment;
  std::optional<std::string> driverFile;
  std::optional<std::string> dsn;
  bool tracingOn = false;             // some trace key said on
  std::optional<bool> traceToStdout;  // the last tracefile key: stdout, or else stderr
};
EntryFieldValues readEntryFields(const DrvEntry &entry);

// True for the values of a trace key that mean on.
bool isTraceOn(const char *value);

// The setup dialog's fields when Okay is pressed.
struct SetupFields {
  std::string name;
  std::string comment;
  std::string driverFile;
  std::string dsn;
  bool tracing = false;
  bool toStdout = false;
  bool toStderr = false;
};
// Frees the entry's keys, names it and makes its keys from the fields, in
// the order comment, trace, tracefile, driver, dsn. Keys made by hand or by
// another program are lost; a key that cannot be allocated is left out.
void storeSetupFields(DrvEntry &entry, const SetupFields &fields);

// The value of the entry's last driver key; null when it has none.
const char *lastDriverPath(const DrvEntry &entry);

// Copies `text` into a record's field, cut to kDrvTextSize - 1 characters.
void copyDrvText(char (&field)[kDrvTextSize], const std::string &text);

}  // namespace kelpo::manager
