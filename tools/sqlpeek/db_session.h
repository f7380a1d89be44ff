// Logging in to a data source and out again.
#pragma once

#include <sql.h>

#include "status.h"

namespace kelpo::sqlpeek {

// Allocates the handles, turns autocommit off and connects. The password may
// be null. A failing ODBC call has printed its error block already; the
// failure's message names the step (arguments, environment, connection,
// autocommit, connect).
Status dbLogin(const char *dataSource, const char *user, const char *password, SQLHENV *env,
               SQLHDBC *dbc);

// Commits, disconnects and frees both handles, each step whatever the one
// before gave; a handle freed is set to null. Returns -1 for a null address,
// else the result of freeing the environment.
int dbLogout(SQLHENV *env, SQLHDBC *dbc);

}  // namespace kelpo::sqlpeek
