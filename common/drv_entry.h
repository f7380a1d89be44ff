// One section of Kelpo.INI (an entry) and its key lines, in memory. kelpomgr
// keeps a list of them and hands one to a driver's SQLDriverSetup, which
// reads and changes its keys in place: the layout is shared by separately
// built libraries, so the records stay plain.
//
// Every record comes from calloc and goes back with free: the C library's
// allocator is one for the whole process, so a key that a driver appends
// outlives the driver's unloading and the manager frees it with the rest.
#pragma once

#include <cstdlib>

constexpr int kDrvTextSize = 256;  // 255 characters and a NUL

struct DrvEntryKey {
  char name[kDrvTextSize];   // lower case after reading
  char value[kDrvTextSize];  // empty when the line had none
  DrvEntryKey *next;
};

struct DrvEntry {
  char name[kDrvTextSize];
  DrvEntryKey *keys;  // null when the entry has none
  DrvEntry *next;
};

namespace kelpo {

// Zero-filled records; null when memory runs out.
inline DrvEntryKey *newDrvEntryKey() {
  return static_cast<DrvEntryKey *>(std::calloc(1, sizeof(DrvEntryKey)));
}
inline DrvEntry *newDrvEntry() { return static_cast<DrvEntry *>(std::calloc(1, sizeof(DrvEntry))); }

// Frees a chain of keys.
inline void freeDrvEntryKeys(DrvEntryKey *key) {
  while (key != nullptr) {
    DrvEntryKey *next = key->next;
    std::free(key);
    key = next;
  }
}
// Frees one entry with its keys (not the entries after it).
inline void freeDrvEntry(DrvEntry *entry) {
  if (entry == nullptr) return;
  freeDrvEntryKeys(entry->keys);
  std::free(entry);
}

}  // namespace kelpo
