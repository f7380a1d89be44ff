// Connection and environment: allocEnv ... error.
#include <cstdio>
#include <cstring>

#include "worker_support.h"
#include "workers.h"

namespace kelpo {
namespace javabridge {

namespace {

constexpr size_t kDsnBuffer = 33;  // a data source name of 32 characters
constexpr size_t kLoginBuffer = 19;
constexpr size_t kConnectBuffer = 33;  // connIn and the connection string out
constexpr size_t kStateBuffer = 6;
constexpr SQLSMALLINT kMessageMax = 511;
constexpr const char *kStateOpen = " [";
constexpr const char *kStateClose = "]";

// Stores a new handle's key in field; false when the table has no room.
bool storeKey(JavaCall &call, Field field, HandleKind kind, SQLHANDLE handle, int32_t parent) {
  int32_t key = HandleTable::instance().add(kind, handle, parent);
  if (key == 0) return false;
  call.setIntField(field, key);
  return true;
}

}  // namespace

void allocEnv(JavaCall &call) {
  SQLHENV env = SQL_NULL_HENV;
  if (SQLAllocEnv(&env) != SQL_SUCCESS) {
    fail(call, "allocEnv: Allocation of environment failed");
  } else if (!storeKey(call, Field::henv, HandleKind::env, env, 0)) {
    SQLFreeEnv(env);  // a handle no key can name would be lost
    fail(call, "allocEnv: Allocation of environment failed");
  }
}

void allocConnect(JavaCall &call) {
  SQLHDBC dbc = SQL_NULL_HDBC;
  if (SQLAllocConnect(envHandle(call), &dbc) != SQL_SUCCESS) {
    fail(call, "allocConnect: Allocation of database context failed");
  } else if (!storeKey(call, Field::hdbc, HandleKind::dbc, dbc, call.intField(Field::henv))) {
    SQLFreeConnect(dbc);  // a handle no key can name would be lost
    fail(call, "allocConnect: Allocation of database context failed");
  }
}

void connect(JavaCall &call, JavaString dsn, JavaString uid, JavaString pwd) {
  FixedText<kDsnBuffer> dsnText(call, dsn);
  FixedText<kLoginBuffer> uidText(call, uid);
  FixedText<kLoginBuffer> pwdText(call, pwd);
  if (SQLConnect(dbcHandle(call), dsnText.get(), SQL_NTS, uidText.get(), SQL_NTS, pwdText.get(),
                 SQL_NTS) != SQL_SUCCESS) {
    fail(call, "connect: cannot initiate database connection");
  }
}

JavaString driverConnect(JavaCall &call, JavaString connIn, int32_t completion) {
  FixedText<kConnectBuffer> in(call, connIn);
  char out[kConnectBuffer] = {};
  SQLSMALLINT outLength = 0;
  if (SQLDriverConnect(dbcHandle(call), nullptr, in.get(), SQL_NTS,
                       reinterpret_cast<SQLCHAR *>(out), sizeof out, &outLength,
                       static_cast<SQLUSMALLINT>(completion)) != SQL_SUCCESS) {
    fail(call, "driverConnect: cannot initiate database connection");
    return nullptr;
  }
  return reportedString(call, out, sizeof out, outLength);
}

JavaString browseConnect(JavaCall &call, JavaString connIn) {
  FixedText<kConnectBuffer> in(call, connIn);
  char out[kConnectBuffer] = {};
  SQLSMALLINT outLength = 0;
  if (SQLBrowseConnect(dbcHandle(call), in.get(), SQL_NTS, reinterpret_cast<SQLCHAR *>(out),
                       sizeof out, &outLength) != SQL_SUCCESS) {
    fail(call, "browseConnect: error during browsing");
    return nullptr;
  }
  return reportedString(call, out, sizeof out, outLength);
}

void disconnect(JavaCall &call) {
  if (SQLDisconnect(dbcHandle(call)) != SQL_SUCCESS) {
    fail(call, "disconnect: cannot perform database disconnection");
    return;
  }
  // The driver manager freed the connection's statements with it.
  HandleTable::instance().removeChildren(call.intField(Field::hdbc));
}

void freeConnect(JavaCall &call) {
  SQLRETURN rc = SQLFreeConnect(dbcHandle(call));
  forgetHandle(call, Field::hdbc, HandleKind::dbc);
  if (rc != SQL_SUCCESS) fail(call, "freeConnect: Freeing of database context failed");
}

void freeEnv(JavaCall &call) {
  SQLRETURN rc = SQLFreeEnv(envHandle(call));
  forgetHandle(call, Field::henv, HandleKind::env);
  if (rc != SQL_SUCCESS) fail(call, "freeEnv: Freeing of environment failed");
}

void transact(JavaCall &call, int32_t type) {
  if (SQLTransact(envHandle(call), dbcHandle(call), static_cast<SQLUSMALLINT>(type)) !=
      SQL_SUCCESS) {
    fail(call, "transact: cannot set transaction");
  }
}

JavaString error(JavaCall &call) {
  char state[kStateBuffer] = {};
  SQLINTEGER native = 0;
  // Room for the message and " [SSSSS]" after it.
  char message[kMessageMax + 1 + 8] = {};
  SQLSMALLINT messageLength = 0;
  if (SQLError(envHandle(call), dbcHandle(call), stmtHandle(call),
               reinterpret_cast<SQLCHAR *>(state), &native, reinterpret_cast<SQLCHAR *>(message),
               kMessageMax, &messageLength) != SQL_SUCCESS) {
    fail(call, "error: can't get error message");
    return nullptr;
  }
  message[kMessageMax] = '\0';
  state[kStateBuffer - 1] = '\0';
  size_t length = strlen(message);
  snprintf(message + length, sizeof message - length, "%s%s%s", kStateOpen, state, kStateClose);
  return call.makeString(message, strlen(message));
}

}  // namespace javabridge
}  // namespace kelpo
