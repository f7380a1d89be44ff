// Allocating and releasing the environment, connection and statement records.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "allocation.h"
#include "diag.h"
#include "entry_lock.h"
#include "export.h"
#include "records.h"
#include "trace.h"

namespace kelpo::driver {

namespace {

const char *freeOptionName(SQLUSMALLINT option) {
  switch (option) {
    case SQL_CLOSE: return "SQL_CLOSE";
    case SQL_DROP: return "SQL_DROP";
    case SQL_UNBIND: return "SQL_UNBIND";
    case SQL_RESET_PARAMS: return "SQL_RESET_PARAMS";
    default: return "???";
  }
}

// Releases what an execution left on the statement: the result set (with
// the row that pointed into it). The template goes only with the statement:
// clients close the cursor and then execute the prepared statement again.
void closeStatement(STMT *stmt, bool dropping) {
  // Only a drop frees the prepared text, so a statement that is closed can be executed again
  // without another prepare.
  if (dropping) {
    std::free(stmt->queryTemplate);
    stmt->queryTemplate = nullptr;
  }
  if (stmt->result != nullptr) {
    msqlReleaseResult(stmt->result);
    stmt->result = nullptr;
  }
  // The row pointed into the released result; clearing it makes a later SQLGetData fail with S1010
  // "no current row" rather than read freed memory.
  stmt->currentRow = nullptr;
  stmt->currentRowWidth = 0;
  // Deliberately counted down at every close, open cursor or not, so the
  // count may fall below 0; SQLDisconnect refuses only while it is above 0,
  // and a connect sets it back to 0.
  stmt->dbc->statementCount -= 1;
}

// Pushes the statement on the head of the connection's doubly linked list; it relies on the new
// record's prevInConnection already being null.
void linkToConnection(STMT *stmt, DBC *dbc) {
  stmt->nextInConnection = dbc->statements;
  if (dbc->statements != nullptr) dbc->statements->prevInConnection = stmt;
  dbc->statements = stmt;
}

// The head case moves dbc->statements on instead of a neighbour's link; a dropped statement must
// leave the list, or SQLFreeConnect would release it a second time.
void unlinkFromConnection(STMT *stmt) {
  if (stmt->prevInConnection != nullptr)
    stmt->prevInConnection->nextInConnection = stmt->nextInConnection;
  else
    stmt->dbc->statements = stmt->nextInConnection;
  if (stmt->nextInConnection != nullptr)
    stmt->nextInConnection->prevInConnection = stmt->prevInConnection;
}

// Releases a statement record and everything it owns, without touching the
// connection's counters.
void releaseStatement(STMT *stmt) {
  // Used only by SQLFreeConnect, which walks the whole list away, so there is nothing to unlink
  // here and no count to keep, since the connection goes too.
  std::free(stmt->queryTemplate);
  msqlReleaseResult(stmt->result);
  std::free(stmt);
}

// Forgets the column bindings, so that no later fetch writes into buffers
// the application may have released.
void unbindColumns(STMT *stmt) {
  // Zeroes all five per-column arrays, so each column reads as unbound.
  std::memset(stmt->colSqlType, 0, sizeof stmt->colSqlType);
  std::memset(stmt->colCType, 0, sizeof stmt->colCType);
  std::memset(stmt->colValue, 0, sizeof stmt->colValue);
  std::memset(stmt->colLengthPtr, 0, sizeof stmt->colLengthPtr);
  std::memset(stmt->colValueMax, 0, sizeof stmt->colValueMax);
}

}  // namespace

extern "C" KELPO_EXPORT SQLRETURN SQL_API SQLAllocEnv(SQLHENV *phenv) {
  const EntryGuard entryGuard;
  TracePrintf(kTraceArg, "[SQLAllocEnv] phenv = $%08lX", tracePointer(phenv));
  if (phenv == nullptr) return invalidHandle("SQLAllocEnv", "NULL == phenv");

  // *phenv is written before the failure check, so on a failed allocation the caller gets null;
  // with no environment to record an error on, only the trace reports it.
  auto *env = static_cast<ENV *>(allocateZeroed(sizeof(ENV)));
  *phenv = env;
  if (env == nullptr) {
    TracePrintf(kTraceError, "[SQLAllocEnv] malloc error");
    TracePrintf(kTraceReturn, "[SQLAllocEnv] SQL_ERROR");
    return SQL_ERROR;
  }
  TracePrintf(kTraceArg, "[SQLAllocEnv] *phenv = $%08lX", tracePointer(env));
  return succeed("SQLAllocEnv");
}

extern "C" KELPO_EXPORT SQLRETURN SQL_API SQLAllocConnect(SQLHENV henv, SQLHDBC *phdbc) {
  const EntryGuard entryGuard;
  TracePrintf(kTraceArg, "[SQLAllocConnect] lpenv = $%08lX", tracePointer(henv));
  TracePrintf(kTraceArg, "                  phdbc = $%08lX", tracePointer(phdbc));
  auto *env = static_cast<ENV *>(henv);
  if (env == nullptr) return invalidHandle("SQLAllocConnect", "NULL == lpenv");
  if (phdbc == nullptr)
    return failWith(env, "SQLAllocConnect", "S1009", "[SQLAllocConnect] NULL == phdbc");

  auto *dbc = static_cast<DBC *>(allocateZeroed(sizeof(DBC)));
  *phdbc = dbc;
  if (dbc == nullptr)
    return failWith(env, "SQLAllocConnect", "S1001", "[SQLAllocConnect] malloc error");

  TracePrintf(kTraceReturn, "[SQLAllocConnect] *phdbc = $%08lX", tracePointer(dbc));
  // -1 means no socket yet; it also feeds the default cursor name, where it prints as 4294967295
  // once cast to unsigned.
  dbc->msqlSocket = -1;
  dbc->env = env;
  // Counted here and taken back in SQLFreeConnect; SQLFreeEnv refuses while this count is not 0.
  env->connectionCount += 1;
  // The connection shares the environment's sqlState rather than holding its own, and each
  // statement then takes the connection's.
  dbc->sqlState = env->sqlState;
  return succeed("SQLAllocConnect");
}

extern "C" KELPO_EXPORT SQLRETURN SQL_API SQLAllocStmt(SQLHDBC hdbc, SQLHSTMT *phstmt) {
  const EntryGuard entryGuard;
  TracePrintf(kTraceArg, "[SQLAllocStmt] lpdbc = $%08lX", tracePointer(hdbc));
  auto *dbc = static_cast<DBC *>(hdbc);
  if (dbc == nullptr) return invalidHandle("SQLAllocStmt", "NULL == lpdbc");
  if (phstmt == nullptr)
    return failWith(dbc, "SQLAllocStmt", "S1009", "[SQLAllocStmt] NULL == phstmt");

  auto *stmt = static_cast<STMT *>(allocateZeroed(sizeof(STMT)));
  *phstmt = stmt;
  if (stmt == nullptr)
    return failWith(dbc, "SQLAllocStmt", "S1001", "[SQLAllocStmt] memory allocation failure");

  TracePrintf(kTraceReturn, "[SQLAllocStmt] *phstmt = $%08lX", tracePointer(stmt));
  stmt->dbc = dbc;
  // A new statement starts from the connection's state, error text, row limit and timeout.
  stmt->sqlState = dbc->sqlState;
  stmt->msqlErrorText = dbc->msqlErrorText;
  stmt->maxRows = dbc->defaultMaxRows;
  stmt->queryTimeout = dbc->defaultQueryTimeout;
  linkToConnection(stmt, dbc);
  // Counted before naming, so the first statement gets suffix 001: socket 5 and a count of 2 give
  // "SQLCUR_00005_002"; the widths are minimums, so -1 prints all ten digits.
  dbc->statementCount += 1;
  std::snprintf(stmt->cursorName, sizeof stmt->cursorName, "SQLCUR_%05u_%03u",
                static_cast<unsigned>(dbc->msqlSocket), static_cast<unsigned>(dbc->statementCount));
  return succeed("SQLAllocStmt");
}

// Options 0 to 3 (close, drop, unbind, reset params) are accepted; each clears the pending state
// and message first, and reset params does nothing else here.
extern "C" KELPO_EXPORT SQLRETURN SQL_API SQLFreeStmt(SQLHSTMT hstmt, SQLUSMALLINT fOption) {
  const EntryGuard entryGuard;
  TracePrintf(kTraceArg, "[SQLFreeStmt] lpstmt  = $%08lX", tracePointer(hstmt));
  TracePrintf(kTraceArg, "              fOption = %s (%d)", freeOptionName(fOption), fOption);
  auto *stmt = static_cast<STMT *>(hstmt);
  if (stmt == nullptr) return invalidHandle("SQLFreeStmt", "NULL == lpstmt");
  if (fOption > SQL_RESET_PARAMS)
    return failWith(stmt, "SQLFreeStmt", "S1092", "[SQLFreeStmt] invalid fOption specified");

  // Writes into the state shared with the connection, so this also resets what the connection
  // reports.
  std::memcpy(stmt->sqlState, "00000", kSqlStateSize);
  stmt->errorMsg = nullptr;
  if (fOption == SQL_CLOSE || fOption == SQL_DROP) closeStatement(stmt, fOption == SQL_DROP);
  if (fOption == SQL_UNBIND) unbindColumns(stmt);
  // Unlinked before the free so the connection's list never holds a released record.
  if (fOption == SQL_DROP) {
    unlinkFromConnection(stmt);
    std::free(stmt);
  }
  return succeed("SQLFreeStmt");
}

// A connection whose env is null is rejected as an invalid handle, and one still connected is
// refused, so the statements are released only for a connection that is no longer connected.
extern "C" KELPO_EXPORT SQLRETURN SQL_API SQLFreeConnect(SQLHDBC hdbc) {
  const EntryGuard entryGuard;
  TracePrintf(kTraceArg, "[SQLFreeConnect] lpdbc = $%08lX", tracePointer(hdbc));
  auto *dbc = static_cast<DBC *>(hdbc);
  if (dbc == nullptr || dbc->env == nullptr)
    return invalidHandle("SQLFreeConnect", "NULL == lpdbc / *lpdbc");
  if (dbc->connected == 1)
    return failWith(dbc, "SQLFreeConnect", "S1010", "[SQLFreeConnect] connected");

  // Statements the application never dropped go with their connection: the
  // driver manager forgets its own handles for them at disconnect.
  while (dbc->statements != nullptr) {
    // The head moves on before the release, because releaseStatement frees the record holding the
    // next link.
    STMT *stmt = dbc->statements;
    dbc->statements = stmt->nextInConnection;
    releaseStatement(stmt);
  }
  dbc->env->connectionCount -= 1;
  std::free(dbc);
  return succeed("SQLFreeConnect");
}

extern "C" KELPO_EXPORT SQLRETURN SQL_API SQLFreeEnv(SQLHENV henv) {
  const EntryGuard entryGuard;
  TracePrintf(kTraceArg, "[SQLFreeEnv] lpenv = $%08lX", tracePointer(henv));
  auto *env = static_cast<ENV *>(henv);
  if (env == nullptr) return invalidHandle("SQLFreeEnv", "NULL == lpenv");
  // Only connections still counted block the release; an environment with none is freed at once.
  if (env->connectionCount != 0)
    return failWith(env, "SQLFreeEnv", "S1010", "[SQLFreeEnv] connection open (close first)");

  std::free(env);
  return succeed("SQLFreeEnv");
}

}  // namespace kelpo::driver
