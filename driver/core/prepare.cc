// SQLPrepare: the SQL text becomes the statement's template.
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "allocation.h"
#include "diag.h"
#include "entry_lock.h"
#include "export.h"
#include "statement_calls.h"
#include "template.h"
#include "trace.h"

namespace kelpo::driver {

// Checks the handle, the text pointer and the length, refuses a statement whose template still has
// an open result set, then builds a new template from the text and puts it in place of the old
// one; every failure returns before the old template is touched.
SQLRETURN prepareStatement(SQLHSTMT hstmt, SQLCHAR *szSqlStr, SQLINTEGER cbSqlStr) {
  TracePrintf(kTraceArg, "[SQLPrepare] lpstmt   = $%08lX", tracePointer(hstmt));
  TracePrintf(kTraceArg, "             szSqlStr = $%08lX", tracePointer(szSqlStr));
  TracePrintf(kTraceArg, "             cbSqlStr =  %5d", static_cast<int>(cbSqlStr));
  auto *stmt = static_cast<STMT *>(hstmt);
  if (stmt == nullptr) return invalidHandle("SQLPrepare", "NULL == lpstmt");
  if (szSqlStr == nullptr)
    return failWith(stmt, "SQLPrepare", "S1009", "[SQLPrepare] NULL == szSqlStr");
  // SQL_NTS is negative, so this test lets through SQL_NTS and every length from 0 up; a length of
  // -5 gets S1090.
  if (cbSqlStr < 0 && cbSqlStr != SQL_NTS)
    return failWith(stmt, "SQLPrepare", "S1090", "[SQLPrepare] invalid string or buffer length");
  // A statement with an open result set is in use; one without (never
  // executed, executed without rows, or closed) takes the new text.
  if (stmt->queryTemplate != nullptr && stmt->result != nullptr)
    return failWith(stmt, "SQLPrepare", "24000", "[SQLPrepare] statement already in use");

  const char *text = reinterpret_cast<const char *>(szSqlStr);
  size_t length = 0;
  // With an explicit length the text ends at cbSqlStr bytes or at an earlier NUL: cbSqlStr 10 over
  // "abc" and its NUL gives a length of 3.
  if (cbSqlStr == SQL_NTS)
    length = std::strlen(text);
  else
    length = strnlen(text, static_cast<size_t>(cbSqlStr));
  std::string_view sql(text, length);

  auto *tmpl = static_cast<char *>(allocateZeroed(templateSize(sql)));
  if (tmpl == nullptr)
    return failWith(stmt, "SQLPrepare", "S1001", "[SQLPrepare] memory allocation error");
  writeTemplate(sql, tmpl);
  // The old template is freed only after the new one is written, so a failed allocation leaves the
  // earlier prepare in force; free of null does nothing when nothing was prepared.
  std::free(stmt->queryTemplate);
  stmt->queryTemplate = tmpl;
  return succeed("SQLPrepare");
}

extern "C" KELPO_EXPORT SQLRETURN SQL_API SQLPrepare(SQLHSTMT hstmt, SQLCHAR *szSqlStr,
                                                     SQLINTEGER cbSqlStr) {
  // The guard lives until prepareStatement returns, so it spans the whole call.
  const EntryGuard entryGuard;
  return prepareStatement(hstmt, szSqlStr, cbSqlStr);
}

}  // namespace kelpo::driver
