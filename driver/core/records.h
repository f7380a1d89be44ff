// The driver's handle records. An HENV, HDBC or HSTMT handed to the driver
// manager is the address of one of these. Fields widen where the 64-bit ODBC
// interface widens the value they hold (SQLLEN/SQLULEN lengths and cells).
//
// The records are plain: they are allocated zero-filled with calloc and
// released with free, so every field (fields appended later included) must be
// trivially copyable. The same holds for queryTemplate: SQLFreeStmt releases
// it with free.
#pragma once

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "msql.h"
#include "msql_wire.h"

namespace kelpo::driver {

constexpr int kQueryBufferSize = 65536;
// A query travels as "3:<text>\n" in one packet, so its text must leave
// room for those three characters.
constexpr size_t kMaxQueryText =
    std::min<size_t>(kQueryBufferSize - 1, msql::wire::kMaxPayload - 3);
constexpr int kMaxParams = 16;
constexpr int kMaxColumns = 64;
constexpr int kSqlStateSize = 6;      // five characters and a NUL
constexpr int kCursorNameSize = 32;   // 31 characters and a NUL
constexpr int kDetailTextSize = 256;  // copy of the client library's error text
constexpr int kServerVersionSize = 80;
constexpr int kServerNameSize = 256;  // a host name of 253 characters and a NUL

struct STMT;

struct ENV {
  char sqlState[kSqlStateSize];  // the one SQLSTATE buffer of the environment
  const char *errorMsg;          // pending message, null when none
  int32_t connectionCount;
  char queryBuffer[kQueryBufferSize];  // SQLExecute expands templates here
};

struct DBC {
  int32_t connected;
  int32_t statementCount;  // may fall below 0: see closeStatement in handles.cc
  char *sqlState;          // the owning environment's buffer
  const char *errorMsg;
  ENV *env;
  int32_t msqlSocket;  // -1 while no server connection is open
  char msqlErrorText[kDetailTextSize];
  char serverVersion[kServerVersionSize];  // greeting of this connection's server
  char serverName[kServerNameSize];        // the host this connection went to
  // Statements allocated on this connection and not yet dropped. Applications
  // (through the driver manager) may disconnect with statements still
  // allocated; SQLFreeConnect releases them.
  STMT *statements;

  // Options kept by SQLSetConnectOption (option_rules.h has the rest).
  int32_t accessMode;  // SQL_MODE_READ_WRITE (0) or SQL_MODE_READ_ONLY
  SQLULEN quietMode;
  SQLULEN defaultMaxRows;  // SQL_MAX_ROWS for statements allocated later
  // SQL_LOGIN_TIMEOUT in seconds (0: none), once the application set it.
  int32_t loginTimeoutSet;
  SQLULEN loginTimeout;
  SQLULEN defaultQueryTimeout;  // SQL_QUERY_TIMEOUT for statements allocated later
  // SQL_ATTR_CONNECTION_TIMEOUT in seconds: the limit of every statement
  // request whose own SQL_QUERY_TIMEOUT is 0 (0: none).
  SQLULEN connectionTimeout;
  uint64_t maxResultBytes;      // what one result may take (result_limit.h); set on connect
};

struct STMT {
  char cursorName[kCursorNameSize];
  char *queryTemplate;  // owned; null when nothing is prepared
  DBC *dbc;
  char *sqlState;  // the environment's buffer
  const char *errorMsg;
  char *msqlErrorText;   // the owning connection's detail text
  ResultHandle *result;  // owned; null when none
  char **currentRow;     // values of the row last fetched
  int32_t rowCount;      // what the query call returned; stays 0 where it returns no count

  int32_t colSqlType[kMaxColumns];
  int32_t colCType[kMaxColumns];
  SQLPOINTER colValue[kMaxColumns];
  SQLLEN *colLengthPtr[kMaxColumns];
  SQLLEN colValueMax[kMaxColumns];

  SQLPOINTER paramValue[kMaxParams];
  SQLLEN paramLength[kMaxParams];
  SQLLEN *paramLengthPtr[kMaxParams];

  // Appended for SQLBindParameter. A slot set by SQLSetParam has paramCType 0
  // and keeps its character limit (cbColDef, or SQL_NTS) in paramLimit; a slot
  // set by SQLBindParameter has its C type, its buffer length in paramLimit and
  // its length/indicator cell, which is read at each execution.
  int32_t paramCType[kMaxParams];
  SQLLEN paramLimit[kMaxParams];
  SQLLEN *paramIndicatorPtr[kMaxParams];

  // Number of values in currentRow: a row may hold fewer values than the
  // result has column descriptions.
  int32_t currentRowWidth;

  // Links in the owning connection's list of statements.
  STMT *prevInConnection;
  STMT *nextInConnection;

  // SQL_MAX_ROWS (0: no limit) and the rows SQLFetch has handed out of the
  // current result; both in SQLGetStmtOption's width.
  SQLULEN maxRows;
  SQLULEN rowsFetched;
  // SQL_QUERY_TIMEOUT in seconds: how long a request waits for its reply (0: no limit).
  SQLULEN queryTimeout;
};

static_assert(std::is_trivially_copyable_v<ENV> && std::is_trivially_copyable_v<DBC> &&
                  std::is_trivially_copyable_v<STMT>,
              "handle records are calloc'd and freed with free");

}  // namespace kelpo::driver
