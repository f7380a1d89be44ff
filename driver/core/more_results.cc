// SQLMoreResults: a query has one result at most, so there is never another.
#include "diag.h"
#include "entry_lock.h"
#include "export.h"
#include "records.h"
#include "trace.h"

namespace kelpo::driver {

extern "C" KELPO_EXPORT SQLRETURN SQL_API SQLMoreResults(SQLHSTMT hstmt) {
  const EntryGuard entryGuard;
  TracePrintf(kTraceArg, "[SQLMoreResults] lpstmt = $%08lX", tracePointer(hstmt));
  if (hstmt == nullptr) return invalidHandle("SQLMoreResults", "NULL == lpstmt");
  TracePrintf(kTraceReturn, "[SQLMoreResults] SQL_NO_DATA_FOUND");
  return SQL_NO_DATA_FOUND;
}

}  // namespace kelpo::driver
