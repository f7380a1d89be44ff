// Entry points a driver manager looks for that have no function behind them:
// each returns SQL_SUCCESS at once, reads no argument, writes no output and
// leaves no trace line. Each still takes the driver's lock, as every entry
// point does.
#include <sql.h>
#include <sqlext.h>

#include "entry_lock.h"
#include "export.h"

#define KELPO_NO_FUNCTION extern "C" KELPO_EXPORT SQLRETURN SQL_API

KELPO_NO_FUNCTION SQLParamData(SQLHSTMT, SQLPOINTER *) {
  const kelpo::driver::EntryGuard entryGuard;
  return SQL_SUCCESS;
}

KELPO_NO_FUNCTION SQLPutData(SQLHSTMT, SQLPOINTER, SQLLEN) {
  const kelpo::driver::EntryGuard entryGuard;
  return SQL_SUCCESS;
}

KELPO_NO_FUNCTION SQLNativeSql(SQLHDBC, SQLCHAR *, SQLINTEGER, SQLCHAR *, SQLINTEGER,
                               SQLINTEGER *) {
  const kelpo::driver::EntryGuard entryGuard;
  return SQL_SUCCESS;
}

KELPO_NO_FUNCTION SQLParamOptions(SQLHSTMT, SQLULEN, SQLULEN *) {
  const kelpo::driver::EntryGuard entryGuard;
  return SQL_SUCCESS;
}

KELPO_NO_FUNCTION SQLSetPos(SQLHSTMT, SQLSETPOSIROW, SQLUSMALLINT, SQLUSMALLINT) {
  const kelpo::driver::EntryGuard entryGuard;
  return SQL_SUCCESS;
}

KELPO_NO_FUNCTION SQLSetScrollOptions(SQLHSTMT, SQLUSMALLINT, SQLLEN, SQLUSMALLINT) {
  const kelpo::driver::EntryGuard entryGuard;
  return SQL_SUCCESS;
}
