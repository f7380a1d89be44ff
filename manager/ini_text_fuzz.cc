// Fuzzes the reading of Kelpo.INI and the writing of what was read.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "ini_text.h"

namespace {

void checkText(const char (&field)[kDrvTextSize], bool lowerCase) {
  if (strnlen(field, kDrvTextSize) == kDrvTextSize) __builtin_trap();
  for (const char *c = field; lowerCase && *c != '\0'; ++c) {
    if (*c >= 'A' && *c <= 'Z') __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  // A copy of exactly the input, so that a read past it is caught.
  std::string bytes(reinterpret_cast<const char *>(data), size);
  kelpo::manager::DrvEntryList list(kelpo::manager::readIniText(bytes));
  for (const DrvEntry *entry = list.get(); entry != nullptr; entry = entry->next) {
    checkText(entry->name, false);
    for (const DrvEntryKey *key = entry->keys; key != nullptr; key = key->next) {
      checkText(key->name, true);
      checkText(key->value, false);
    }
  }
  // What was written reads again.
  kelpo::manager::DrvEntryList again(
      kelpo::manager::readIniText(kelpo::manager::formatIniText(list.get())));
  if ((list == nullptr) != (again == nullptr)) __builtin_trap();
  return 0;
}
