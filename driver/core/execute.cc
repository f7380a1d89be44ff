// SQLExecute and SQLExecDirect: the template is expanded with the current
// parameter values into the environment's query buffer and sent.
#include <algorithm>
#include <cstring>
#include <new>

#include "constant_text.h"
#include "diag.h"
#include "driver_profile.h"
#include "entry_lock.h"
#include "export.h"
#include "msql_wire.h"
#include "param_values.h"
#include "result_limit.h"
#include "statement_calls.h"
#include "template.h"
#include "time_limits.h"
#include "trace.h"

namespace kelpo::driver {

namespace {

// Followed by the limit, " (N MB)", from the detail text.
constexpr auto kResultTooLarge = joinedText("[SQLExecute] result larger than ", kResultLimitKey);

constexpr auto kQueryTooLong =
    textWithNumber<kMaxQueryText>("[SQLExecute] query too long (more than ", " characters)");

bool querySucceeded(STMT *stmt, int reply) {
  if (profile::kQueryReturnsCount) stmt->rowCount = reply;  // a failure's answer included
  return profile::querySucceeded(reply);
}

}  // namespace

SQLRETURN executeStatement(SQLHSTMT hstmt) {
  TracePrintf(kTraceArg, "[SQLExecute] lpstmt = $%08lX", tracePointer(hstmt));
  auto *stmt = static_cast<STMT *>(hstmt);
  if (stmt == nullptr || stmt->dbc == nullptr || stmt->dbc->env == nullptr)
    return invalidHandle("SQLExecute", "NULL == lpstmt");
  DBC *dbc = stmt->dbc;
  if (dbc->msqlSocket < 0)
    return failWith(stmt, "SQLExecute", "40003", "[SQLExecute] no connection to database");
  if (stmt->queryTemplate == nullptr)
    return failWith(stmt, "SQLExecute", "S1010", "[SQLExecute] no prepared statement");

  char *query = dbc->env->queryBuffer;
  QueryWriter out(query, kMaxQueryText + 1);
  ParamFailure failure;
  bool expanded = false;
  try {
    expanded = expandTemplate(
        stmt->queryTemplate,
        [&](int n, char conversion, char open, QueryWriter &writer) {
          return writeParamValue(*stmt, n, conversion, open, writer, failure);
        },
        out);
  } catch (const std::bad_alloc &) {
    return failWith(stmt, "SQLExecute", "S1001", "[SQLExecute] memory allocation error");
  }
  if (!expanded) return failWith(stmt, "SQLExecute", failure.sqlState, failure.message);
  if (out.overflow()) return failWith(stmt, "SQLExecute", "S1000", kQueryTooLong.c_str());

  useQueryLimit(*stmt);
  useResultLimit(*dbc);
  int reply = msqlSendQuery(dbc->msqlSocket, query);
  if (!querySucceeded(stmt, reply)) {
    msqlCopyError(stmt->msqlErrorText);
    // A refusal leaves the connection usable; a lost connection is another
    // class of error, the one generic code reads as "reconnect".
    ClientFailure failure = clientFailure(stmt->msqlErrorText);
    const char *state = failureState(failure, "S1000");
    const char *message = "[SQLExecute] cannot execute";
    if (failure == ClientFailure::TooLarge) {
      message = kResultTooLarge.c_str();
      describeResultLimit(*dbc, dbc->msqlErrorText);  // "(N MB)" after the message
    } else if (failure == ClientFailure::OutOfMemory) {
      message = "[SQLExecute] memory allocation error";
    }
    return failWithDetail(stmt, "SQLExecute", state, message, stmt->msqlErrorText);
  }

  if (stmt->result != nullptr) msqlReleaseResult(stmt->result);
  stmt->result = msqlTakeResult();
  stmt->currentRow = nullptr;
  stmt->currentRowWidth = 0;
  stmt->rowsFetched = 0;

  for (int i = 0; i < kMaxParams; ++i)
    if (stmt->paramLengthPtr[i] != nullptr) *stmt->paramLengthPtr[i] = stmt->paramLength[i];

  // Column bindings stay for the next execution: clients bind once and
  // execute again (SQLFreeStmt with SQL_UNBIND forgets them).
  return succeed("SQLExecute");
}

extern "C" KELPO_EXPORT SQLRETURN SQL_API SQLExecute(SQLHSTMT hstmt) {
  const EntryGuard entryGuard;
  return executeStatement(hstmt);
}

extern "C" KELPO_EXPORT SQLRETURN SQL_API SQLExecDirect(SQLHSTMT hstmt, SQLCHAR *szSqlStr,
                                                        SQLINTEGER cbSqlStr) {
  const EntryGuard entryGuard;
  TracePrintf(kTraceArg, "[SQLExecDirect] lpstmt   = $%08lX", tracePointer(hstmt));
  TracePrintf(kTraceArg, "                szSqlStr = $%08lX", tracePointer(szSqlStr));
  TracePrintf(kTraceArg, "                cbSqlStr =  %5d", static_cast<int>(cbSqlStr));
  SQLRETURN rc = prepareStatement(hstmt, szSqlStr, cbSqlStr);
  if (rc == SQL_SUCCESS) rc = executeStatement(hstmt);
  if (rc != SQL_SUCCESS) {
    TracePrintf(kTraceReturn, "[SQLExecDirect] SQL_??? (%d)", rc);
    return rc;
  }
  // Deliberately named SQLExecute: a successful SQLExecDirect ends with the
  // same return line as the SQLExecute it ran.
  TracePrintf(kTraceReturn, "[SQLExecute] SQL_SUCCESS");
  return SQL_SUCCESS;
}

}  // namespace kelpo::driver
