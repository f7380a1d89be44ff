#include <sqlext.h>

#include <cstdio>

#include "db_session.h"
#include "show_sql_error.h"

namespace {

// Shown in place of any password, so neither it nor its length leaks.
constexpr const char *kPasswordMask = "********";

SQLCHAR *OdbcText(const char *text) {
  return reinterpret_cast<SQLCHAR *>(const_cast<char *>(text));
}

}  // namespace

int DbLogin(const char *dataSource, const char *user, const char *password, SQLHENV *env,
            SQLHDBC *dbc) {
  if (dataSource == nullptr || user == nullptr || env == nullptr || dbc == nullptr) return -1;

  SQLRETURN rc = SQLAllocEnv(env);
  if (rc != SQL_SUCCESS) {
    ShowSqlError(*env, SQL_NULL_HDBC, SQL_NULL_HSTMT, rc, kSiteAllocEnv);
    return -2;
  }
  rc = SQLAllocConnect(*env, dbc);
  if (rc != SQL_SUCCESS) {
    ShowSqlError(*env, *dbc, SQL_NULL_HSTMT, rc, kSiteAllocConnect);
    return -3;
  }
  // Every statement up to the logout is one transaction, committed there.
  rc = SQLSetConnectOption(*dbc, SQL_AUTOCOMMIT, SQL_AUTOCOMMIT_OFF);
  if (rc != SQL_SUCCESS) {
    ShowSqlError(*env, *dbc, SQL_NULL_HSTMT, rc, kSiteSetConnectOption);
    return -4;
  }

  std::fprintf(stderr, "....connecting to server '%s' as user '%s' (%s)\n", dataSource, user,
               password ? kPasswordMask : "<no password set>");
  rc = SQLConnect(*dbc, OdbcText(dataSource), SQL_NTS, OdbcText(user), SQL_NTS,
                  password ? OdbcText(password) : nullptr, SQL_NTS);
  if (rc != SQL_SUCCESS && rc != SQL_SUCCESS_WITH_INFO) {
    ShowSqlError(*env, *dbc, SQL_NULL_HSTMT, rc, kSiteConnect);
    return -5;
  }
  return 0;
}
