// Connection and environment: allocEnv ... error.
#include <cstdio>
#include <cstring>

#include "worker_support.h"
#include "workers.h"

namespace kelpo {
namespace javabridge {

namespace {

constexpr size_t kDsnBuffer = 33;  // a data source name of 32 characters
// Room for 18 characters of user name or password and a terminator.
constexpr size_t kLoginBuffer = 19;
constexpr size_t kConnectBuffer = 33;  // connIn and the connection string out
// Five characters of SQLSTATE and a terminator.
constexpr size_t kStateBuffer = 6;
// The largest message length requested from SQLError; the array that receives the message is
// larger, to leave room for the state appended after it.
constexpr SQLSMALLINT kMessageMax = 511;
constexpr const char *kStateOpen = " [";
constexpr const char *kStateClose = "]";

// Stores a new handle's key in field; false when the table has no room.
bool storeKey(JavaCall &call, Field field, HandleKind kind, SQLHANDLE handle, int32_t parent) {
  // The table returns key 0 when it has no room. parent records the key of the handle the new one
  // belongs to, with 0 for an environment.
  int32_t key = HandleTable::instance().add(kind, handle, parent);
  if (key == 0) return false;
  call.setIntField(field, key);
  return true;
}

}  // namespace

void allocEnv(JavaCall &call) {
  CallLock callLock(call);
  SQLHENV env = SQL_NULL_HENV;
  if (SQLAllocEnv(&env) != SQL_SUCCESS) {
    fail(call, "allocEnv: Allocation of environment failed");
  } else if (!storeKey(call, Field::henv, HandleKind::env, env, 0)) {
    SQLFreeEnv(env);  // a handle no key can name would be lost
    fail(call, "allocEnv: Allocation of environment failed");
  }
}

void allocConnect(JavaCall &call) {
  CallLock callLock(call);
  // The environment's key is read first because it is stored below as the new connection's parent.
  int32_t envKey = call.intField(Field::henv);
  SQLHDBC dbc = SQL_NULL_HDBC;
  if (SQLAllocConnect(handleOf(envKey, HandleKind::env), &dbc) != SQL_SUCCESS) {
    fail(call, "allocConnect: Allocation of database context failed");
  } else if (!storeKey(call, Field::hdbc, HandleKind::dbc, dbc, envKey)) {
    SQLFreeConnect(dbc);  // a handle no key can name would be lost
    fail(call, "allocConnect: Allocation of database context failed");
  }
}

void connect(JavaCall &call, JavaString dsn, JavaString uid, JavaString pwd) {
  CallLock callLock(call);
  FixedText<kDsnBuffer> dsnText(call, dsn);
  FixedText<kLoginBuffer> uidText(call, uid);
  FixedText<kLoginBuffer> pwdText(call, pwd);
  if (SQLConnect(dbcHandle(call), dsnText.get(), SQL_NTS, uidText.get(), SQL_NTS, pwdText.get(),
                 SQL_NTS) != SQL_SUCCESS) {
    fail(call, "connect: cannot initiate database connection");
  }
}

JavaString driverConnect(JavaCall &call, JavaString connIn, int32_t completion) {
  CallLock callLock(call);
  FixedText<kConnectBuffer> in(call, connIn);
  // Zero-filled so the buffer holds a terminated string even if the driver writes nothing. Both
  // its size and the length the driver reports go to reportedString, since a cut string can report
  // more than the buffer holds.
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
  CallLock callLock(call);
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
  CallLock callLock(call);
  int32_t key = call.intField(Field::hdbc);
  SQLHDBC dbc = handleOf(key, HandleKind::dbc);
  // On failure the function returns before the table is touched, so the connection's statement
  // keys stay as they were.
  if (SQLDisconnect(dbc) != SQL_SUCCESS) {
    fail(call, "disconnect: cannot perform database disconnection");
    return;
  }
  // The driver manager freed the connection's statements with it.
  if (dbc != nullptr) HandleTable::instance().removeChildren(key);
}

void freeConnect(JavaCall &call) {
  CallLock callLock(call);
  int32_t key = call.intField(Field::hdbc);
  SQLHDBC dbc = handleOf(key, HandleKind::dbc);
  // settleFree is given the return code whether or not the free succeeded, so the table and the
  // Java field are dealt with before any failure is reported.
  SQLRETURN rc = SQLFreeConnect(dbc);
  settleFree(call, Field::hdbc, HandleKind::dbc, key, dbc, rc);
  if (rc != SQL_SUCCESS) fail(call, "freeConnect: Freeing of database context failed");
}

void freeEnv(JavaCall &call) {
  CallLock callLock(call);
  int32_t key = call.intField(Field::henv);
  SQLHENV env = handleOf(key, HandleKind::env);
  SQLRETURN rc = SQLFreeEnv(env);
  settleFree(call, Field::henv, HandleKind::env, key, env, rc);
  if (rc != SQL_SUCCESS) fail(call, "freeEnv: Freeing of environment failed");
}

void transact(JavaCall &call, int32_t type) {
  CallLock callLock(call);
  // SQLTransact gets both the environment handle and the connection handle named by the object's
  // keys.
  if (SQLTransact(envHandle(call), dbcHandle(call), static_cast<SQLUSMALLINT>(type)) !=
      SQL_SUCCESS) {
    fail(call, "transact: cannot set transaction");
  }
}

JavaString error(JavaCall &call) {
  CallLock callLock(call);
  SQLHENV env = envHandle(call);
  SQLHDBC dbc = dbcHandle(call);
  SQLHSTMT stmt = stmtHandle(call);
  // The diagnostic waits on the handle whose call failed: a refused
  // disconnect leaves it on the connection, though a statement is set.
  switch (callLock.lastFailure().value_or(HandleKind::stmt)) {
    // An environment failure clears dbc and falls through to clear stmt as well, so SQLError looks
    // only at the environment; a connection failure clears only stmt. With no recorded failure the
    // statement is asked.
    case HandleKind::env: dbc = SQL_NULL_HDBC; [[fallthrough]];
    case HandleKind::dbc: stmt = SQL_NULL_HSTMT; break;
    case HandleKind::stmt: break;
  }
  char state[kStateBuffer] = {};
  SQLINTEGER native = 0;
  // Room for the message and " [SSSSS]" after it.
  char message[kMessageMax + 1 + 8] = {};
  // SQLError reports the message's length here, but the text is measured with strlen after it is
  // terminated.
  SQLSMALLINT messageLength = 0;
  // kMessageMax is passed as the buffer size although the array is larger, which keeps the room
  // for the state suffix free.
  if (SQLError(env, dbc, stmt, reinterpret_cast<SQLCHAR *>(state), &native,
               reinterpret_cast<SQLCHAR *>(message), kMessageMax, &messageLength) != SQL_SUCCESS) {
    // Not through fail(): error() failing leaves the failed handle as it was.
    call.signalError(kBridgeException, "error: can't get error message");
    return nullptr;
  }
  // Terminators are forced at both array limits, so strlen and the state text cannot run past them
  // whatever the driver left there.
  message[kMessageMax] = '\0';
  state[kStateBuffer - 1] = '\0';
  size_t length = strlen(message);
  // The suffix takes 8 bytes, 2 for " [", 5 for the state and 1 for "]". A 511-character message
  // plus the suffix and a terminator fills the 520-byte array exactly. For example, the message
  // "Bad name" with state 42S02 becomes "Bad name [42S02]".
  snprintf(message + length, sizeof message - length, "%s%s%s", kStateOpen, state, kStateClose);
  return call.makeString(message, strlen(message));
}

}  // namespace javabridge
}  // namespace kelpo
