#include "advanced_setup.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "dialog_ids.h"
#include "driver_child.h"
#include "driver_library.h"
#include "entry_fields.h"
#include "guarded_memory.h"

namespace kelpo::manager {

namespace {

constexpr char kTitle[] = "Kelpomgr Advanced Driver Setup";
// More keys than a setup could mean: the list runs in a circle.
constexpr std::size_t kMaxKeys = 4096;

void showError(HWND owner, const char *text) {
  WinMessageBox(HWND_DESKTOP, owner, text, kTitle, 0, kErrorStyle);
}

// A copy of the entry for the driver, in guarded memory with its last key
// right before the guard page: a driver that writes past a record stops
// there. A record freed by the driver is not the heap's, and the C library
// stops the child for it.
class GuardedEntry {
 public:
  explicit GuardedEntry(const DrvEntry &entry)
      : memory_(sizeof(DrvEntry) + keyCount(entry) * sizeof(DrvEntryKey)) {
    if (memory_.data() == nullptr) return;
    copy_ = new (memory_.data()) DrvEntry();
    std::memcpy(copy_->name, entry.name, sizeof copy_->name);
    DrvEntryKey **link = &copy_->keys;
    char *place = memory_.data() + sizeof(DrvEntry);
    for (const DrvEntryKey *key = entry.keys; key != nullptr; key = key->next) {
      DrvEntryKey *keyCopy = new (place) DrvEntryKey();
      std::memcpy(keyCopy->name, key->name, sizeof keyCopy->name);
      std::memcpy(keyCopy->value, key->value, sizeof keyCopy->value);
      *link = keyCopy;
      link = &keyCopy->next;
      place += sizeof(DrvEntryKey);
    }
  }
  DrvEntry *get() const { return copy_; }

 private:
  static std::size_t keyCount(const DrvEntry &entry) {
    std::size_t count = 0;
    for (const DrvEntryKey *key = entry.keys; key != nullptr; key = key->next) ++count;
    return count;
  }

  GuardedMemory memory_;
  DrvEntry *copy_ = nullptr;
};

// Hands the entry's keys, as the driver left them, to the parent; a field
// without its NUL or a list without an end is damage, and nothing is sent.
void sendKeys(const DrvEntry &entry, ChildChannel &channel) {
  std::vector<std::string> payloads;
  for (const DrvEntryKey *key = entry.keys; key != nullptr; key = key->next) {
    if (payloads.size() == kMaxKeys || strnlen(key->name, kDrvTextSize) == kDrvTextSize ||
        strnlen(key->value, kDrvTextSize) == kDrvTextSize) {
      channel.send(AnswerKind::kOverflow);
      return;
    }
    payloads.push_back(keyPayload(key->name, key->value));
  }
  for (const std::string &payload : payloads) channel.send(AnswerKind::kKey, payload);
  channel.send(AnswerKind::kKeysComplete);
}

// The advanced setup itself, in the child.
void setupInChild(const DrvEntry &entry, const char *path, HWND dialog, ChildChannel &channel) {
  MessageText text;
  DriverLibrary library;
  auto unload = [&] {
    channel.step("while it was unloaded");
    library.free();
  };
  channel.step("while it was loaded");
  if (!library.load(path, text)) return channel.send(AnswerKind::kText, text);
  const auto calls = library.findCalls<SqlDriverSetupFn>("SQLDriverSetup");
  if (!calls.complete()) {
    unload();
    formatMessage(text, "File '%s' has no driver setup routine of its own\n", path);
    return channel.send(AnswerKind::kText, text);
  }
  GuardedEntry copy(entry);
  if (copy.get() == nullptr) return channel.send(AnswerKind::kText, "Out of memory");

  // Handles obtained before a failure are not freed: a driver that failed
  // half-way is not trusted with more calls.
  void *env = nullptr;
  void *dbc = nullptr;
  channel.step("in SQLAllocEnv");
  DriverReturn rc = calls.allocEnv(&env);
  if (rc == 0) {
    channel.step("in SQLAllocConnect");
    rc = calls.allocConnect(env, &dbc);
  }
  if (rc == 0) {
    channel.step("in SQLDriverSetup");
    rc = calls.special(dbc, dialog, library.module(), copy.get());
    // What the driver changed stays, whatever it returned.
    sendKeys(*copy.get(), channel);
  }
  if (rc == 0) {
    channel.step("in SQLFreeConnect");
    rc = calls.freeConnect(dbc);
  }
  if (rc == 0) {
    channel.step("in SQLFreeEnv");
    rc = calls.freeEnv(env);
  }
  unload();
  if (rc != 0) {
    formatMessage(text, "Can't execute driver's setup on '%s' (rc=%d)\n", path, rc);
    channel.send(AnswerKind::kText, text);
  }
}

// The keys the child sent, as new records; false when the answer holds no
// complete key list, is malformed, or memory runs out.
bool takeKeys(const ChildOutcome &outcome, DrvEntryKey *&keys, bool &malformed) {
  keys = nullptr;
  DrvEntryKey **link = &keys;
  bool complete = false;
  for (const AnswerRecord &record : outcome.records()) {
    if (record.kind == AnswerKind::kKeysComplete) complete = true;
    if (record.kind != AnswerKind::kKey) continue;
    std::string_view name;
    std::string_view value;
    DrvEntryKey *key = nullptr;
    if (!splitKeyPayload(record.payload, name, value)) malformed = true;
    if (!malformed) key = newDrvEntryKey();
    if (key == nullptr) {
      freeDrvEntryKeys(keys);
      keys = nullptr;
      return false;
    }
    name.copy(key->name, sizeof key->name - 1);
    value.copy(key->value, sizeof key->value - 1);
    *link = key;
    link = &key->next;
  }
  if (!complete) {
    freeDrvEntryKeys(keys);
    keys = nullptr;
  }
  return complete;
}

}  // namespace

void runAdvancedSetup(HWND dialog, DrvEntry &entry) {
  // The path stored in the entry, not the one being typed: the driver's
  // setup works on the entry as it is.
  const char *storedPath = lastDriverPath(entry);
  if (storedPath == nullptr) {
    showError(dialog, "Need a reference to the path and file name");
    return;
  }
  char path[kDrvTextSize];
  std::snprintf(path, sizeof path, "%s", storedPath);
  // The driver runs on the child's copy of the entry; its keys come back.
  ChildOutcome outcome =
      runInChild([&](ChildChannel &channel) { setupInChild(entry, path, dialog, channel); });
  bool malformed = false;
  DrvEntryKey *keys = nullptr;
  const bool haveKeys =
      outcome.ending == ChildOutcome::Ending::kAnswered && takeKeys(outcome, keys, malformed);
  if (malformed) outcome.ending = ChildOutcome::Ending::kUnreadable;
  if (outcome.ending != ChildOutcome::Ending::kAnswered) {
    showError(dialog, describeFailure(outcome, "Advanced").c_str());
    return;
  }
  if (haveKeys) {
    freeDrvEntryKeys(entry.keys);
    entry.keys = keys;
  }
  for (const AnswerRecord &record : outcome.records()) {
    if (record.kind == AnswerKind::kText) showError(dialog, std::string(record.payload).c_str());
  }
}

}  // namespace kelpo::manager
