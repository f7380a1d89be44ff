/*
 * Stores an error's SQLSTATE and message on an environment, connection or statement, writes the
 * matching trace lines and returns the code an entry point passes on. The reporting templates
 * record first and then trace, so the handle already holds the error when the trace shows it. They
 * are instantiated below for the three handle types.
 */
#include "diag.h"

#include <cstring>

#include "trace.h"

namespace kelpo::driver {

namespace {

// Copies exactly kSqlStateSize - 1 bytes, so sqlState must hold at least that many characters; the
// last byte is set to NUL whatever the source holds there.
void storeState(char *buffer, const char *sqlState) {
  std::memcpy(buffer, sqlState, kSqlStateSize - 1);
  buffer[kSqlStateSize - 1] = '\0';
}

}  // namespace

void recordError(ENV *env, const char *sqlState, const char *message) {
  storeState(env->sqlState, sqlState);
  // Only the pointer is kept, so message must stay valid until the error is read or replaced; a
  // later error on the same handle overwrites both state and message.
  env->errorMsg = message;
}

void recordError(DBC *dbc, const char *sqlState, const char *message) {
  storeState(dbc->sqlState, sqlState);
  dbc->errorMsg = message;
}

void recordError(STMT *stmt, const char *sqlState, const char *message) {
  storeState(stmt->sqlState, sqlState);
  stmt->errorMsg = message;
}

SQLRETURN invalidHandle(const char *function, const char *what) {
  TracePrintf(kTraceError, "[%s] %s", function, what);
  TracePrintf(kTraceReturn, "[%s] SQL_INVALID_HANDLE", function);
  return SQL_INVALID_HANDLE;
}

template <typename Handle>
SQLRETURN failWith(Handle *handle, const char *function, const char *sqlState,
                   const char *message) {
  recordError(handle, sqlState, message);
  TracePrintf(kTraceError, "%s", message);
  TracePrintf(kTraceReturn, "[%s] SQL_ERROR (%s)", function, sqlState);
  return SQL_ERROR;
}

template <typename Handle>
SQLRETURN failWithDetail(Handle *handle, const char *function, const char *sqlState,
                         const char *message, const char *detail) {
  recordError(handle, sqlState, message);
  TracePrintf(kTraceError, "%s (%s)", message, detail);
  TracePrintf(kTraceReturn, "[%s] SQL_ERROR (%s)", function, sqlState);
  return SQL_ERROR;
}

template <typename Handle>
SQLRETURN warnWith(Handle *handle, const char *function, const char *sqlState,
                   const char *message) {
  recordError(handle, sqlState, message);
  TracePrintf(kTraceWarning, "%s", message);
  TracePrintf(kTraceReturn, "[%s] SQL_SUCCESS_WITH_INFO (%s)", function, sqlState);
  return SQL_SUCCESS_WITH_INFO;
}

SQLRETURN succeed(const char *function) {
  TracePrintf(kTraceReturn, "[%s] SQL_SUCCESS", function);
  return SQL_SUCCESS;
}

// The templates are defined only in this file, so callers elsewhere link against these explicit
// instantiations; a new handle type needs its own KELPO_DIAG_FOR line.
#define KELPO_DIAG_FOR(Handle)                                                          \
  template SQLRETURN failWith(Handle *, const char *, const char *, const char *);      \
  template SQLRETURN failWithDetail(Handle *, const char *, const char *, const char *, \
                                    const char *);                                      \
  template SQLRETURN warnWith(Handle *, const char *, const char *, const char *);
KELPO_DIAG_FOR(ENV)
KELPO_DIAG_FOR(DBC)
KELPO_DIAG_FOR(STMT)
#undef KELPO_DIAG_FOR

}  // namespace kelpo::driver
