// Recording errors on handles and writing the standard return lines.
//
// A handle's error record is the SQLSTATE in its environment's shared buffer
// plus the handle's own constant message. Messages begin with the entry
// point's name in brackets: "[SQLFreeEnv] connection open (close first)".
#pragma once

#include "records.h"

namespace kelpo::driver {

void recordError(ENV *env, const char *sqlState, const char *message);
void recordError(DBC *dbc, const char *sqlState, const char *message);
void recordError(STMT *stmt, const char *sqlState, const char *message);

// "!" line naming the null handle, "<" "[fn] SQL_INVALID_HANDLE";
// returns SQL_INVALID_HANDLE. `what` is e.g. "NULL == lpenv".
SQLRETURN invalidHandle(const char *function, const char *what);

// Records the error, writes it with "!" and "[fn] SQL_ERROR (state)" with
// "<", returns SQL_ERROR.
template <typename Handle>
SQLRETURN failWith(Handle *handle, const char *function, const char *sqlState, const char *message);

// As failWith, but the "!" line carries the client library's detail text:
// "<message> (<detail>)". The recorded message stays the plain one.
template <typename Handle>
SQLRETURN failWithDetail(Handle *handle, const char *function, const char *sqlState,
                         const char *message, const char *detail);

// Records the warning, writes it with ">" and
// "[fn] SQL_SUCCESS_WITH_INFO (state)" with "<".
template <typename Handle>
SQLRETURN warnWith(Handle *handle, const char *function, const char *sqlState, const char *message);

// "<" "[fn] SQL_SUCCESS"; returns SQL_SUCCESS.
SQLRETURN succeed(const char *function);

}  // namespace kelpo::driver
