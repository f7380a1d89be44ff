// Entry points a driver manager looks for that have no function behind them:
// each returns SQL_SUCCESS at once, reads no argument, writes no output and
// leaves no trace line.
#include <sql.h>
#include <sqlext.h>

#include "export.h"

#define KELPO_NO_FUNCTION extern "C" KELPO_EXPORT SQLRETURN SQL_API

KELPO_NO_FUNCTION SQLParamData(SQLHSTMT, SQLPOINTER *) { return SQL_SUCCESS; }

KELPO_NO_FUNCTION SQLPutData(SQLHSTMT, SQLPOINTER, SQLLEN) { return SQL_SUCCESS; }

KELPO_NO_FUNCTION SQLNativeSql(SQLHDBC, SQLCHAR *, SQLINTEGER, SQLCHAR *, SQLINTEGER,
                               SQLINTEGER *) {
  return SQL_SUCCESS;
}

KELPO_NO_FUNCTION SQLParamOptions(SQLHSTMT, SQLULEN, SQLULEN *) { return SQL_SUCCESS; }

KELPO_NO_FUNCTION SQLSetPos(SQLHSTMT, SQLSETPOSIROW, SQLUSMALLINT, SQLUSMALLINT) {
  return SQL_SUCCESS;
}

KELPO_NO_FUNCTION SQLSetScrollOptions(SQLHSTMT, SQLUSMALLINT, SQLLEN, SQLUSMALLINT) {
  return SQL_SUCCESS;
}
