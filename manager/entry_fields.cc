/*
 * Converts between driver entries and what the dialogs show. Entries form a singly linked list of
 * DrvEntry, each holding its own linked list of keys. readEntryFields walks the keys front to
 * back, so later keys overwrite earlier ones. storeSetupFields instead discards the keys and
 * rebuilds them by pushing onto the front. The list helpers walk through pointers to links, so the
 * head needs no special case.
 */
#include "entry_fields.h"

#include <algorithm>
#include <cstring>

namespace kelpo::manager {

namespace {

constexpr char kItemSeparator[] = " - ";

bool keyIs(const DrvEntryKey &key, const char *name) { return std::strcmp(key.name, name) == 0; }

// Puts a new key at the front of the list; the fields are made in reverse
// so that the list reads in the wanted order.
void pushKey(DrvEntry &entry, const char *name, const std::string &value) {
  DrvEntryKey *key = newDrvEntryKey();
  // An allocation failure drops the key silently.
  if (key == nullptr) return;
  copyDrvText(key->name, name);
  copyDrvText(key->value, value);
  key->next = entry.keys;
  entry.keys = key;
}

}  // namespace

void copyDrvText(char (&field)[kDrvTextSize], const std::string &text) {
  // A 300-character text keeps its first kDrvTextSize - 1 characters, and the field is always
  // terminated.
  const std::size_t length = std::min(text.size(), sizeof field - 1);
  std::memcpy(field, text.data(), length);
  field[length] = '\0';
}

std::string listItemText(const DrvEntry &entry) {
  std::string text = entry.name;
  for (const DrvEntryKey *key = entry.keys; key != nullptr; key = key->next) {
    if (keyIs(*key, "comment")) {
      text += kItemSeparator;
      text += key->value;
      break;
    }
  }
  // The cut comes after the join, so a long name crowds out the comment.
  if (text.size() > kMaxItemText) text.resize(kMaxItemText);
  return text;
}

std::string itemEntryName(const std::string &itemText) {
  // With no separator, find gives npos and substr keeps the whole text.
  return itemText.substr(0, itemText.find(kItemSeparator));
}

DrvEntry *findEntryByItemText(DrvEntry *head, const std::string &itemText) {
  const std::string name = itemEntryName(itemText);
  for (DrvEntry *entry = head; entry != nullptr; entry = entry->next) {
    if (name == entry->name) return entry;
  }
  return nullptr;
}

void appendEntry(DrvEntry **head, DrvEntry *entry) {
  DrvEntry **link = head;
  while (*link != nullptr) link = &(*link)->next;
  // Clearing next ends the list here, even if the entry came with a chain of its own.
  entry->next = nullptr;
  *link = entry;
}

void freeEntryList(DrvEntry **head) {
  while (*head != nullptr) {
    DrvEntry *next = (*head)->next;
    freeDrvEntry(*head);
    *head = next;
  }
}

bool unlinkEntry(DrvEntry **head, DrvEntry *entry) {
  for (DrvEntry **link = head; *link != nullptr; link = &(*link)->next) {
    if (*link == entry) {
      *link = entry->next;
      // The unlinked entry is now the caller's to free.
      entry->next = nullptr;
      return true;
    }
  }
  return false;
}

bool isTraceOn(const char *value) {
  for (const char *on : {"1", "on", "On", "ON"}) {
    if (std::strcmp(value, on) == 0) return true;
  }
  return false;
}

EntryFieldValues readEntryFields(const DrvEntry &entry) {
  EntryFieldValues fields;
  for (const DrvEntryKey *key = entry.keys; key != nullptr; key = key->next) {
    if (key->name[0] == '\0') continue;
    if (keyIs(*key, "comment")) {
      fields.comment = key->value;
    } else if (keyIs(*key, "trace")) {
      if (isTraceOn(key->value)) fields.tracingOn = true;
    } else if (keyIs(*key, "tracefile")) {
      // Any value but exactly stdout reads as stderr.
      fields.traceToStdout = std::strcmp(key->value, "stdout") == 0;
    } else if (keyIs(*key, "driver")) {
      fields.driverFile = key->value;
    } else if (keyIs(*key, "dsn")) {
      fields.dsn = key->value;
    }
  }
  return fields;
}

void storeSetupFields(DrvEntry &entry, const SetupFields &fields) {
  freeDrvEntryKeys(entry.keys);
  entry.keys = nullptr;
  copyDrvText(entry.name, fields.name);
  if (!fields.dsn.empty()) pushKey(entry, "dsn", fields.dsn);
  pushKey(entry, "driver", fields.driverFile);
  if (fields.tracing) {
    // Keys are pushed in reverse. With both buttons set, the list holds stderr and then stdout,
    // and readEntryFields, which keeps the last, reads back stdout.
    if (fields.toStdout) pushKey(entry, "tracefile", "stdout");
    if (fields.toStderr) pushKey(entry, "tracefile", "stderr");
    pushKey(entry, "trace", "on");
  } else {
    pushKey(entry, "trace", "off");
  }
  if (!fields.comment.empty()) pushKey(entry, "comment", fields.comment);
}

const char *lastDriverPath(const DrvEntry &entry) {
  const char *path = nullptr;
  for (const DrvEntryKey *key = entry.keys; key != nullptr; key = key->next) {
    // Each match overwrites, so the last wins. The pointer lives only as long as the key.
    if (keyIs(*key, "driver")) path = key->value;
  }
  return path;
}

}  // namespace kelpo::manager
