/*
 * Sets up one ODBC session in four steps, each of which must succeed before the next runs:
 * allocate the environment, allocate the connection on it, turn autocommit off, then connect. The
 * first failing step prints its error block with its call site and returns at once, leaving the
 * handles as far as they got. Only the connect step also accepts success with info.
 */
#include <sqlext.h>

#include <cstdio>

#include "db_session.h"
#include "show_sql_error.h"

namespace kelpo::sqlpeek {
namespace {

// Shown in place of any password, so neither it nor its length leaks.
constexpr const char *kPasswordMask = "********";

// Casts away const to get the character pointer type the ODBC calls take.
SQLCHAR *odbcText(const char *text) {
  return reinterpret_cast<SQLCHAR *>(const_cast<char *>(text));
}

}  // namespace

Status dbLogin(const char *dataSource, const char *user, const char *password, SQLHENV *env,
               SQLHDBC *dbc) {
  if (dataSource == nullptr || user == nullptr || env == nullptr || dbc == nullptr)
    return Status::failure("no data source, user or handle address");

  SQLRETURN rc = SQLAllocEnv(env);
  if (rc != SQL_SUCCESS) {
    showSqlError(*env, SQL_NULL_HDBC, SQL_NULL_HSTMT, rc, kSiteAllocEnv);
    return Status::failure("cannot allocate the environment");
  }
  rc = SQLAllocConnect(*env, dbc);
  if (rc != SQL_SUCCESS) {
    showSqlError(*env, *dbc, SQL_NULL_HSTMT, rc, kSiteAllocConnect);
    return Status::failure("cannot allocate the connection");
  }
  // Every statement up to the logout is one transaction, committed there.
  rc = SQLSetConnectOption(*dbc, SQL_AUTOCOMMIT, SQL_AUTOCOMMIT_OFF);
  if (rc != SQL_SUCCESS) {
    showSqlError(*env, *dbc, SQL_NULL_HSTMT, rc, kSiteSetConnectOption);
    return Status::failure("cannot turn autocommit off");
  }

  // A null password prints a placeholder instead of the mask and reaches SQLConnect as a null
  // pointer.
  std::fprintf(stderr, "....connecting to server '%s' as user '%s' (%s)\n", dataSource, user,
               password ? kPasswordMask : "<no password set>");
  rc = SQLConnect(*dbc, odbcText(dataSource), SQL_NTS, odbcText(user), SQL_NTS,
                  password ? odbcText(password) : nullptr, SQL_NTS);
  if (rc != SQL_SUCCESS && rc != SQL_SUCCESS_WITH_INFO) {
    showSqlError(*env, *dbc, SQL_NULL_HSTMT, rc, kSiteConnect);
    return Status::failure("cannot connect");
  }
  return Status::success();
}

}  // namespace kelpo::sqlpeek
