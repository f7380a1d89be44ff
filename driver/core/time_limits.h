// How long the driver waits for the server, and what a failed wait is
// called. The application sets the limits in seconds (SQL_LOGIN_TIMEOUT on
// the connection, SQL_QUERY_TIMEOUT on a statement); the client library
// keeps to them in milliseconds.
#pragma once

#include <sql.h>

#include <chrono>

#include "records.h"

namespace kelpo::driver {

// SQL_LOGIN_TIMEOUT while the application has set none: the client
// library's own connect limit.
SQLULEN defaultLoginTimeout();
// What SQLGetConnectOption(SQL_LOGIN_TIMEOUT) answers.
SQLULEN loginTimeoutOf(const DBC &dbc);

// Before SQLConnect talks to the server: the name lookup, connect, greeting
// and login keep to the login limit together; so does SQLDisconnect's
// closing request.
void useLoginLimit(const DBC &dbc);
// Before the database selection of SQLConnect, which began at `started`:
// it gets what is left of the login limit, so the whole connect keeps to it.
void useLoginLimitLeft(const DBC &dbc, std::chrono::steady_clock::time_point started);
// Before a statement's request: its reply keeps to SQL_QUERY_TIMEOUT, or,
// when that is 0, to the connection's SQL_ATTR_CONNECTION_TIMEOUT.
void useQueryLimit(const STMT &stmt);

// Why a call of the client library failed, from its error text.
enum class ClientFailure {
  Refused,      // the server said no; the connection stays
  Lost,         // the connection is gone (or its replies are out of step)
  TimedOut,     // the server did not answer in time; the connection is gone too
  TooLarge,     // the result outgrew its memory limit; the connection is gone
  OutOfMemory,  // the result could not be stored; the connection is gone
};
ClientFailure clientFailure(const char *errorText);

// The SQLSTATE of a failure: `refused` for a refusal, 08S01 for a lost
// connection, S1T00 for a time-out, S1001 for a result that could not be
// stored.
const char *failureState(ClientFailure failure, const char *refused);

}  // namespace kelpo::driver
