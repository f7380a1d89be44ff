/*
 * Maps the dialog's user, database and host onto an entry's dsn key. Reading walks the entry's
 * linked key list and splits the key's value. Storing joins the fields, appends a key when none
 * matches, and copies the text into the key's fixed buffer with a NUL after it.
 */
#include "setup_fields.h"

#include <algorithm>
#include <cstring>

namespace kelpo::driver {

namespace {

constexpr char kDsnKeyName[] = "dsn";
// One byte of the buffer is kept for the NUL written after the value.
constexpr size_t kValueLimit = kDrvTextSize - 1;

// The record's text up to its NUL, or its whole buffer when a caller left the
// NUL out.
std::string_view recordText(const char (&text)[kDrvTextSize]) {
  return std::string_view(text, strnlen(text, kDrvTextSize));
}

}  // namespace

SetupFields splitSetupDsn(std::string_view value) {
  SetupFields fields;
  std::string_view rest = value;
  if (size_t dot = rest.find('.'); dot != std::string_view::npos) {
    fields.user = std::string(rest.substr(0, dot));
    rest.remove_prefix(dot + 1);
  }
  // Example: after user "joe" the rest "a@b@dbhost" gives host "dbhost" and database "a@b".
  if (size_t at = rest.rfind('@'); at != std::string_view::npos) {
    fields.host = std::string(rest.substr(at + 1));
    rest = rest.substr(0, at);
  }
  fields.database = std::string(rest);
  return fields;
}

std::string joinSetupDsn(const SetupFields &fields) {
  std::string value;
  if (!fields.user.empty()) value += fields.user + ".";
  value += fields.database;
  if (!fields.host.empty()) value += "@" + fields.host;
  return value;
}

DrvEntryKey *findDsnKey(const DrvEntry *entry) {
  if (entry == nullptr) return nullptr;
  for (DrvEntryKey *key = entry->keys; key != nullptr; key = key->next)
    if (recordText(key->name) == kDsnKeyName) return key;
  return nullptr;
}

bool readSetupFields(const DrvEntry *entry, SetupFields *fields) {
  *fields = SetupFields();
  if (entry == nullptr || entry->keys == nullptr) return false;
  if (const DrvEntryKey *key = findDsnKey(entry)) *fields = splitSetupDsn(recordText(key->value));
  return true;
}

bool storeSetupFields(DrvEntry *entry, const SetupFields &fields) {
  if (entry == nullptr || entry->keys == nullptr) return false;
  DrvEntryKey *key = findDsnKey(entry);
  if (key == nullptr) {
    key = newDrvEntryKey();
    if (key == nullptr) return false;
    std::memcpy(key->name, kDsnKeyName, sizeof kDsnKeyName);
    DrvEntryKey *last = entry->keys;
    while (last->next != nullptr) last = last->next;
    last->next = key;
  }
  const std::string value = joinSetupDsn(fields);
  // Example: 252 "d" bytes and then two 2-byte characters make 256 bytes. The cut at 255 lands on
  // a continuation byte, so it backs up to 254 and drops that character's lead byte too.
  size_t length = std::min(value.size(), kValueLimit);
  // A cut inside a UTF-8 sequence drops the whole character.
  if (length < value.size())
    while (length > 0 && (static_cast<unsigned char>(value[length]) & 0xC0) == 0x80) --length;
  std::memcpy(key->value, value.data(), length);
  key->value[length] = '\0';
  return true;
}

}  // namespace kelpo::driver
