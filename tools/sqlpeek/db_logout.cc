/*
 * Ends a session opened by dbLogin: it commits the open transaction, disconnects, and frees the
 * connection and then the environment.
 */
#include <sqlext.h>

#include "db_session.h"
#include "show_sql_error.h"

namespace kelpo::sqlpeek {

int dbLogout(SQLHENV *env, SQLHDBC *dbc) {
  if (env == nullptr || dbc == nullptr) return -1;

  SQLRETURN rc = SQLTransact(*env, *dbc, SQL_COMMIT);
  if (rc != SQL_SUCCESS) showSqlError(*env, *dbc, SQL_NULL_HSTMT, rc, kSiteTransact);

  rc = SQLDisconnect(*dbc);
  if (rc != SQL_SUCCESS) showSqlError(*env, *dbc, SQL_NULL_HSTMT, rc, kSiteDisconnect);

  rc = SQLFreeConnect(*dbc);
  if (rc != SQL_SUCCESS)
    showSqlError(*env, *dbc, SQL_NULL_HSTMT, rc, kSiteFreeConnect);
  else
    *dbc = SQL_NULL_HDBC;

  rc = SQLFreeEnv(*env);
  if (rc != SQL_SUCCESS)
    showSqlError(*env, SQL_NULL_HDBC, SQL_NULL_HSTMT, rc, kSiteFreeEnv);
  else
    *env = SQL_NULL_HENV;
  // SQL_SUCCESS is zero, so any non-zero return, including success with info from freeing the
  // environment, makes main treat the logout as failed.
  return rc;
}

}  // namespace kelpo::sqlpeek
