// Logging in to a data source and out again.
#pragma once

#include <sql.h>

// Allocates the handles, turns autocommit off and connects. 0 on success;
// -1 bad arguments, -2 to -5 the step that failed (environment, connection,
// autocommit, connect). The password may be null.
int DbLogin(const char *dataSource, const char *user, const char *password, SQLHENV *env,
            SQLHDBC *dbc);

// Commits, disconnects and frees both handles, each step whatever the one
// before gave; a handle freed is set to null. Returns -1 for a null address,
// else the result of freeing the environment.
int DbLogout(SQLHENV *env, SQLHDBC *dbc);
