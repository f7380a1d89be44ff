// Finding a result column's description by its number.
#pragma once

#include "records.h"

namespace kelpo::driver {

enum class ColumnLookup { Found, BadNumber, NotAvailable };

// Column icol (from 1) of the result: BadNumber when icol is 0, above
// `limit` or above the result's column count; NotAvailable when the
// description list ends first. Leaves the field cursor at the first
// description.
ColumnLookup findColumn(ResultHandle *result, unsigned icol, unsigned limit,
                        FieldListEntry **field);

}  // namespace kelpo::driver
