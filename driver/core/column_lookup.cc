/*
 * Finds a result column's field description by walking the field cursor from the first
 * description, and puts the cursor back at the first description on every return path, so the next
 * walk starts from there.
 */
#include "column_lookup.h"

namespace kelpo::driver {

ColumnLookup findColumn(ResultHandle *result, unsigned icol, unsigned limit,
                        FieldListEntry **field) {
  msqlFieldSeek(result, 0);
  if (icol == 0 || icol > limit || result->numFields < 0 ||
      icol > static_cast<unsigned>(result->numFields))
    return ColumnLookup::BadNumber;
  FieldListEntry *entry = nullptr;
  for (unsigned i = 0; i < icol; ++i) {
    entry = msqlNextField(result);
    if (entry == nullptr) break;
  }
  msqlFieldSeek(result, 0);
  if (entry == nullptr) return ColumnLookup::NotAvailable;
  *field = entry;
  return ColumnLookup::Found;
}

}  // namespace kelpo::driver
