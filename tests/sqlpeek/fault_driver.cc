// An ODBC 2.x driver that misbehaves on request, to show that sqlpeek stays
// inside its buffers and reports what happened whatever a driver hands back.
// The statement text names the misbehaviour (see kScenarios). One row of one
// column per result; handles come from static pools, so nothing can leak.
#include <sql.h>
#include <sqlext.h>

#include <cstring>
#include <string>

// Exports each entry point unmangled and visible, so the driver manager can look it up by name in
// the shared library.
#define FAULT_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// One error waiting for SQLError on an environment, connection or statement handle; fail sets it,
// and deliver hands it out once and then clears it.
struct Pending {
  const char *state = nullptr;  // null: nothing pending
  std::string message;
  bool unterminated = false;  // fill the caller's buffers to the brim
};

struct Env {
  bool inUse = false;
  Pending error;
};
struct Dbc {
  bool inUse = false;
  Pending error;
};
// Per-statement state: scenario is the prepared text, fetches counts SQLFetch calls, bound and
// boundMax are the caller's buffer from SQLBindCol, and dropRefused records that the first drop
// has already been refused.
struct Stmt {
  bool inUse = false;
  Pending error;
  std::string scenario;
  bool executed = false;
  int fetches = 0;
  char *bound = nullptr;
  SQLLEN boundMax = 0;
  bool dropRefused = false;
};

// Two environments, two connections and eight statements at most; a ninth live statement makes
// SQLAllocStmt return SQL_ERROR.
Env envs[2];
Dbc dbcs[2];
Stmt stmts[8];

template <typename T, size_t N>
T *take(T (&pool)[N]) {
  for (T &slot : pool)
    if (!slot.inUse) {
      // Resetting the slot wipes the scenario, counters and pending error left by the slot's
      // previous user.
      slot = T{};
      slot.inUse = true;
      return &slot;
    }
  return nullptr;
}

Stmt *S(SQLHSTMT h) { return static_cast<Stmt *>(h); }

bool is(const Stmt *s, const char *name) { return s->scenario == name; }

SQLRETURN fail(Pending &error, const char *state, const char *message) {
  error.state = state;
  error.message = message;
  return SQL_ERROR;
}

SQLRETURN deliver(Pending &error, SQLCHAR *state, SQLINTEGER *native, SQLCHAR *message,
                  SQLSMALLINT messageMax, SQLSMALLINT *length) {
  // SQL_NO_DATA_FOUND tells the caller that nothing is pending.
  if (!error.state) return SQL_NO_DATA_FOUND;
  if (error.unterminated) {
    if (state) std::memset(state, 'Z', 6);
    if (message && messageMax > 0) std::memset(message, 'E', messageMax);
  } else {
    // Copies the five-character state together with its terminator.
    if (state) std::memcpy(state, error.state, 6);
    if (message && messageMax > 0) {
      std::strncpy(reinterpret_cast<char *>(message), error.message.c_str(), messageMax - 1);
      message[messageMax - 1] = '\0';
    }
  }
  if (native) *native = 42;
  // The length is that of the full message, so for long_error it reports 600 while the buffer
  // holds at most messageMax - 1 characters.
  if (length) *length = static_cast<SQLSMALLINT>(error.message.size());
  error = Pending{};
  return SQL_SUCCESS;
}

int columnsOf(const Stmt *s) {
  if (!s->executed) return 0;
  // Statements that have not run, and these three scenarios, have no result columns; every other
  // executed scenario has one.
  if (is(s, "plain") || is(s, "drop_fails") || is(s, "long_error")) return 0;
  return 1;
}

// precision_zero reports 0 although its value, "hello", has five characters, and huge_precision
// reports 2^40 for a three-character value.
SQLULEN precisionOf(const Stmt *s) {
  if (is(s, "precision_zero")) return 0;
  if (is(s, "huge_precision")) return SQLULEN{1} << 40;
  return 5;
}

const char *valueOf(const Stmt *s) {
  if (is(s, "precision_zero")) return "hello";
  if (is(s, "huge_precision")) return "big";
  return "v1";
}

}  // namespace

FAULT_EXPORT SQLRETURN SQLAllocEnv(SQLHENV *env) {
  *env = take(envs);
  return *env ? SQL_SUCCESS : SQL_ERROR;
}

FAULT_EXPORT SQLRETURN SQLFreeEnv(SQLHENV env) {
  static_cast<Env *>(env)->inUse = false;
  return SQL_SUCCESS;
}

FAULT_EXPORT SQLRETURN SQLAllocConnect(SQLHENV, SQLHDBC *dbc) {
  *dbc = take(dbcs);
  return *dbc ? SQL_SUCCESS : SQL_ERROR;
}

FAULT_EXPORT SQLRETURN SQLFreeConnect(SQLHDBC dbc) {
  static_cast<Dbc *>(dbc)->inUse = false;
  return SQL_SUCCESS;
}

FAULT_EXPORT SQLRETURN SQLConnect(SQLHDBC, SQLCHAR *, SQLSMALLINT, SQLCHAR *, SQLSMALLINT,
                                  SQLCHAR *, SQLSMALLINT) {
  return SQL_SUCCESS;
}

FAULT_EXPORT SQLRETURN SQLDisconnect(SQLHDBC) { return SQL_SUCCESS; }

FAULT_EXPORT SQLRETURN SQLSetConnectOption(SQLHDBC, SQLUSMALLINT, SQLULEN) { return SQL_SUCCESS; }

FAULT_EXPORT SQLRETURN SQLTransact(SQLHENV, SQLHDBC, SQLUSMALLINT) { return SQL_SUCCESS; }

FAULT_EXPORT SQLRETURN SQLAllocStmt(SQLHDBC, SQLHSTMT *stmt) {
  *stmt = take(stmts);
  return *stmt ? SQL_SUCCESS : SQL_ERROR;
}

FAULT_EXPORT SQLRETURN SQLFreeStmt(SQLHSTMT h, SQLUSMALLINT option) {
  Stmt *s = S(h);
  if (option != SQL_DROP) return SQL_SUCCESS;
  if (is(s, "drop_fails") && !s->dropRefused) {
    s->dropRefused = true;  // once; the driver manager drops it again later
    return fail(s->error, "S1000", "[fault] drop refused");
  }
  s->inUse = false;
  return SQL_SUCCESS;
}

FAULT_EXPORT SQLRETURN SQLPrepare(SQLHSTMT h, SQLCHAR *text, SQLINTEGER length) {
  Stmt *s = S(h);
  const char *t = reinterpret_cast<const char *>(text);
  // The statement text itself selects the scenario; SQL_NTS means the text is null-terminated.
  s->scenario = length == SQL_NTS ? std::string(t) : std::string(t, length);
  return SQL_SUCCESS;
}

FAULT_EXPORT SQLRETURN SQLExecute(SQLHSTMT h) {
  Stmt *s = S(h);
  // fail copies the message into the Pending string, so the 600-character text outlives this
  // temporary.
  if (is(s, "long_error")) return fail(s->error, "S1000", std::string(600, 'E').c_str());
  s->executed = true;
  return SQL_SUCCESS;
}

FAULT_EXPORT SQLRETURN SQLRowCount(SQLHSTMT, SQLLEN *count) {
  *count = 7;
  return SQL_SUCCESS;
}

FAULT_EXPORT SQLRETURN SQLNumResultCols(SQLHSTMT h, SQLSMALLINT *count) {
  *count = static_cast<SQLSMALLINT>(columnsOf(S(h)));
  return SQL_SUCCESS;
}

FAULT_EXPORT SQLRETURN SQLDescribeCol(SQLHSTMT h, SQLUSMALLINT, SQLCHAR *name, SQLSMALLINT nameMax,
                                      SQLSMALLINT *nameLength, SQLSMALLINT *type,
                                      SQLULEN *precision, SQLSMALLINT *scale,
                                      SQLSMALLINT *nullable) {
  Stmt *s = S(h);
  if (is(s, "describe_fails")) {
    // Garbage in every output, as a careless driver might leave it.
    if (name && nameMax > 0) std::memset(name, '#', nameMax);
    if (type) *type = 99;
    if (precision) *precision = 123456789;
    if (scale) *scale = -5;
    if (nullable) *nullable = 0;
    return fail(s->error, "S1002", "[fault] describe refused");
  }
  // For the unterminated scenario the name fills the whole buffer with no terminator, while
  // nameLength still says 2.
  if (name && nameMax > 0) {
    if (is(s, "unterminated")) {
      std::memset(name, 'N', nameMax);
    } else {
      // strncpy pads the rest of the buffer with zeros when nameMax exceeds 2.
      std::strncpy(reinterpret_cast<char *>(name), "c1", nameMax);
    }
  }
  if (nameLength) *nameLength = 2;
  if (type) *type = SQL_VARCHAR;
  if (precision) *precision = precisionOf(s);
  if (scale) *scale = 0;
  if (nullable) *nullable = SQL_NULLABLE;
  return SQL_SUCCESS;
}

FAULT_EXPORT SQLRETURN SQLBindCol(SQLHSTMT h, SQLUSMALLINT, SQLSMALLINT, SQLPOINTER value,
                                  SQLLEN valueMax, SQLLEN *) {
  Stmt *s = S(h);
  // With bind_fails nothing is bound, so a later fetch writes no value.
  if (is(s, "bind_fails")) return fail(s->error, "S1090", "[fault] bind refused");
  s->bound = static_cast<char *>(value);
  s->boundMax = valueMax;
  return SQL_SUCCESS;
}

FAULT_EXPORT SQLRETURN SQLColAttributes(SQLHSTMT h, SQLUSMALLINT, SQLUSMALLINT attribute,
                                        SQLPOINTER text, SQLSMALLINT textMax,
                                        SQLSMALLINT *textLength, SQLLEN *number) {
  Stmt *s = S(h);
  if (is(s, "unterminated") && attribute == SQL_COLUMN_NAME && text && textMax > 0) {
    // A textLength equal to textMax claims that the name exactly fills the buffer, leaving no room
    // for a terminator.
    std::memset(text, 'A', textMax);
    if (textLength) *textLength = textMax;
    return SQL_SUCCESS;
  }
  // Numeric attributes are answered with the attribute code itself.
  if (number) *number = attribute;
  return SQL_SUCCESS;
}

FAULT_EXPORT SQLRETURN SQLFetch(SQLHSTMT h) {
  Stmt *s = S(h);
  int fetch = ++s->fetches;
  // The first fetch produces the row; after that the result ends, or for fetch_odd the call
  // returns an undefined code.
  if (fetch > 1) return is(s, "fetch_odd") ? 5 : SQL_NO_DATA_FOUND;  // 5: no such code
  if (s->bound && s->boundMax > 0) {
    if (is(s, "unterminated")) {
      std::memset(s->bound, 'x', s->boundMax);
    } else {
      std::strncpy(s->bound, valueOf(s), s->boundMax);
      // Forces a terminator even when the value is longer than the bound buffer.
      s->bound[s->boundMax - 1] = '\0';
    }
  }
  // fetch_odd sets no pending error, so a SQLError call after this warning gets SQL_NO_DATA_FOUND.
  return is(s, "fetch_odd") ? SQL_SUCCESS_WITH_INFO : SQL_SUCCESS;
}

FAULT_EXPORT SQLRETURN SQLError(SQLHENV env, SQLHDBC dbc, SQLHSTMT stmt, SQLCHAR *state,
                                SQLINTEGER *native, SQLCHAR *message, SQLSMALLINT messageMax,
                                SQLSMALLINT *length) {
  // When more than one handle is passed, the statement handle wins over the connection, and the
  // connection over the environment.
  if (stmt) return deliver(S(stmt)->error, state, native, message, messageMax, length);
  if (dbc)
    return deliver(static_cast<Dbc *>(dbc)->error, state, native, message, messageMax, length);
  if (env)
    return deliver(static_cast<Env *>(env)->error, state, native, message, messageMax, length);
  return SQL_INVALID_HANDLE;
}
