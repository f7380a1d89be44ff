/*
 * Defines the ODBC functions with C linkage so that code under test calls these instead of a
 * driver manager. Each appends one Received record holding the function name, its handles, and its
 * input texts and numbers in argument order. It sets outputsCleared to false when an output it
 * checks was not zero or empty on entry, fills the outputs from the shared Script, and returns
 * script.rc. A test calls reset, sets script, makes its calls, then reads received.
 * SQLParamOptions keeps the caller's row counter, which later SQLExecute and SQLExecDirect calls
 * overwrite with script.executeRow.
 */
#include "fake_manager_test_support.h"

#include <cstring>

namespace kelpo {
namespace javabridge {
namespace fake {

// Every entry point appends one record per call, in call order, and reset clears it.
std::vector<Received> received;
Script script;

void reset() {
  received.clear();
  script = Script();
}

SQLHANDLE newHandle() {
  // This function-local static is not touched by reset, so handles stay distinct across tests in
  // one process: the first call returns 0x1010, the next 0x1020.
  static uintptr_t next = 0x1000;
  next += 0x10;
  return reinterpret_cast<SQLHANDLE>(next);
}

namespace {

// Returns a reference into received, which the next push_back may invalidate. Each entry point
// calls this once and is done with the reference before it returns.
Received &begin(const char *function, std::initializer_list<SQLHANDLE> handles) {
  received.push_back(Received{function, handles, {}, {}, true, nullptr});
  return received.back();
}

std::string textOf(const SQLCHAR *text) {
  // A null pointer is recorded as the text (null) so a test can tell it from an empty string.
  // Otherwise the text runs to its first NUL, whatever length the caller gave.
  return text == nullptr ? std::string("(null)") : reinterpret_cast<const char *>(text);
}

// A text input with its length.
void input(Received &r, const SQLCHAR *text, int64_t length) {
  r.texts.push_back(textOf(text));
  r.numbers.push_back(length);
}

int64_t reportedLength() {
  // With the default -1000 the length is the scripted text's byte count. Text "abc" reports 3,
  // while a scripted length of 10 reports 10 whatever the text.
  return script.length == -1000 ? static_cast<int64_t>(script.text.size()) : script.length;
}

// A text output of size bytes: checks it arrived cleared, writes the script.
void textOutput(Received &r, void *buffer, int64_t size) {
  // The size is recorded even when nothing gets written, so a test always sees the size the caller
  // claimed.
  r.numbers.push_back(size);
  // A null buffer or a non-positive size gets no write and leaves outputsCleared as it was.
  if (buffer == nullptr || size <= 0) return;
  auto *bytes = static_cast<char *>(buffer);
  if (bytes[0] != '\0') r.outputsCleared = false;
  // At most size-1 bytes are copied, to leave room for the terminator: "hello" into size 4 writes
  // "hel" and NUL, while the reported length stays 5 by default.
  size_t count = script.text.size() < static_cast<size_t>(size) - 1 ? script.text.size()
                                                                    : static_cast<size_t>(size) - 1;
  memcpy(bytes, script.text.data(), count);
  bytes[count] = '\0';
}

// Checks that the target holds only zero bytes on entry, then writes script.number converted to T
// by static_cast, so one number fills outputs of different widths.
template <typename T>
void numberOutput(Received &r, T *value) {
  if (value == nullptr) return;
  T zero{};
  if (memcmp(value, &zero, sizeof(T)) != 0) r.outputsCleared = false;
  *value = static_cast<T>(script.number);
}

// A number written through an untyped pointer: numberBytes of it, else 4.
void openNumberOutput(Received &r, void *value) {
  if (value == nullptr) return;
  // numberBytes 0 means four bytes. The copy takes the first bytes of script.number's
  // representation, so a test scripts 8 to fill a 64-bit output.
  size_t bytes = script.numberBytes == 0 ? 4 : script.numberBytes;
  uint64_t zero = 0;
  if (memcmp(value, &zero, bytes) != 0) r.outputsCleared = false;
  memcpy(value, &script.number, bytes);
}

template <typename T>
void lengthOutput(Received &r, T *length) {
  // A null length pointer records nothing, unlike textOutput, which records its size even when it
  // writes nothing.
  if (length == nullptr) return;
  if (*length != 0) r.outputsCleared = false;
  *length = static_cast<T>(reportedLength());
}

// The four name arguments of a catalog call.
void names(Received &r, std::initializer_list<std::pair<SQLCHAR *, SQLSMALLINT>> args) {
  // Each name adds its text and its length, so SQLTables records four texts and four lengths in
  // argument order, with nulls showing as (null).
  for (const auto &arg : args) input(r, arg.first, arg.second);
}

// The option calls of both handle kinds record alike: a value above 32 bits
// is the address of a text.
SQLRETURN setOption(const char *function, void *handle, SQLUSMALLINT option, SQLULEN value) {
  auto &r = begin(function, {handle});
  r.numbers.push_back(option);
  r.numbers.push_back(static_cast<int64_t>(value));
  if (value > 0xffffffffu) r.texts.push_back(reinterpret_cast<const char *>(value));
  return script.rc;
}

SQLRETURN getOption(const char *function, void *handle, SQLUSMALLINT option, SQLPOINTER value) {
  auto &r = begin(function, {handle});
  r.numbers.push_back(option);
  // The script decides the output, not the option asked for: an empty text writes a number, and
  // any text writes the text.
  if (script.text.empty()) {
    openNumberOutput(r, value);
  } else if (value != nullptr) {
    // As unixODBC copies the trace file's path: all of it, whatever the
    // buffer (these calls have no buffer size).
    if (static_cast<char *>(value)[0] != '\0') r.outputsCleared = false;
    // Copying size plus one includes the terminator, so the caller reads exactly the scripted
    // text.
    memcpy(value, script.text.c_str(), script.text.size() + 1);
  }
  return script.rc;
}

}  // namespace

}  // namespace fake
}  // namespace javabridge
}  // namespace kelpo

namespace fake = kelpo::javabridge::fake;

extern "C" {

// Only an SQL_ERROR script yields the null handle. Any other rc, SQL_SUCCESS_WITH_INFO included,
// hands out a fresh handle while returning that rc.
SQLRETURN SQL_API SQLAllocEnv(SQLHENV *env) {
  fake::begin("SQLAllocEnv", {});
  *env = fake::script.rc == SQL_ERROR ? SQL_NULL_HENV : fake::newHandle();
  return fake::script.rc;
}

// Follows the same rule as SQLAllocEnv, with the environment passed recorded as the only handle.
SQLRETURN SQL_API SQLAllocConnect(SQLHENV env, SQLHDBC *dbc) {
  fake::begin("SQLAllocConnect", {env});
  *dbc = fake::script.rc == SQL_ERROR ? SQL_NULL_HDBC : fake::newHandle();
  return fake::script.rc;
}

SQLRETURN SQL_API SQLAllocStmt(SQLHDBC dbc, SQLHSTMT *stmt) {
  fake::begin("SQLAllocStmt", {dbc});
  *stmt = fake::script.rc == SQL_ERROR ? SQL_NULL_HSTMT : fake::newHandle();
  return fake::script.rc;
}

SQLRETURN SQL_API SQLConnect(SQLHDBC dbc, SQLCHAR *dsn, SQLSMALLINT dsnLength, SQLCHAR *uid,
                             SQLSMALLINT uidLength, SQLCHAR *pwd, SQLSMALLINT pwdLength) {
  // Records dsn, uid and pwd as three texts, and their three lengths as numbers, in that order.
  auto &r = fake::begin("SQLConnect", {dbc});
  fake::input(r, dsn, dsnLength);
  fake::input(r, uid, uidLength);
  fake::input(r, pwd, pwdLength);
  return fake::script.rc;
}

SQLRETURN SQL_API SQLDriverConnect(SQLHDBC dbc, SQLHWND window, SQLCHAR *in, SQLSMALLINT inLength,
                                   SQLCHAR *out, SQLSMALLINT outMax, SQLSMALLINT *outLength,
                                   SQLUSMALLINT completion) {
  // The window is recorded as the second handle. Numbers come out as inLength, outMax, completion,
  // since lengthOutput adds none.
  auto &r = fake::begin("SQLDriverConnect", {dbc, window});
  fake::input(r, in, inLength);
  fake::textOutput(r, out, outMax);
  fake::lengthOutput(r, outLength);
  r.numbers.push_back(completion);
  return fake::script.rc;
}

SQLRETURN SQL_API SQLBrowseConnect(SQLHDBC dbc, SQLCHAR *in, SQLSMALLINT inLength, SQLCHAR *out,
                                   SQLSMALLINT outMax, SQLSMALLINT *outLength) {
  auto &r = fake::begin("SQLBrowseConnect", {dbc});
  fake::input(r, in, inLength);
  fake::textOutput(r, out, outMax);
  fake::lengthOutput(r, outLength);
  return fake::script.rc;
}

SQLRETURN SQL_API SQLDisconnect(SQLHDBC dbc) {
  fake::begin("SQLDisconnect", {dbc});
  return fake::script.rc;
}

SQLRETURN SQL_API SQLFreeConnect(SQLHDBC dbc) {
  fake::begin("SQLFreeConnect", {dbc});
  return fake::script.rc;
}

SQLRETURN SQL_API SQLFreeEnv(SQLHENV env) {
  fake::begin("SQLFreeEnv", {env});
  return fake::script.rc;
}

SQLRETURN SQL_API SQLTransact(SQLHENV env, SQLHDBC dbc, SQLUSMALLINT type) {
  auto &r = fake::begin("SQLTransact", {env, dbc});
  r.numbers.push_back(type);
  return fake::script.rc;
}

SQLRETURN SQL_API SQLError(SQLHENV env, SQLHDBC dbc, SQLHSTMT stmt, SQLCHAR *state,
                           SQLINTEGER *native, SQLCHAR *message, SQLSMALLINT messageMax,
                           SQLSMALLINT *messageLength) {
  auto &r = fake::begin("SQLError", {env, dbc, stmt});
  // The state is a fixed five characters plus NUL, six bytes, whatever the script holds, and it is
  // not checked for being cleared on entry.
  if (state != nullptr) memcpy(state, "S1T00", 6);
  // native gets script.number and the message gets the scripted text, so numbers ends up holding
  // messageMax only.
  fake::numberOutput(r, native);
  fake::textOutput(r, message, messageMax);
  fake::lengthOutput(r, messageLength);
  return fake::script.rc;
}

SQLRETURN SQL_API SQLGetInfo(SQLHDBC dbc, SQLUSMALLINT type, SQLPOINTER value, SQLSMALLINT max,
                             SQLSMALLINT *length) {
  auto &r = fake::begin("SQLGetInfo", {dbc});
  r.numbers.push_back(type);
  // A missing length pointer marks a numeric value, which gets numberBytes bytes; with a pointer
  // the value is text cut to max. Either way numbers holds type, then max.
  if (length == nullptr) {
    r.numbers.push_back(max);
    fake::openNumberOutput(r, value);
  } else {
    fake::textOutput(r, value, max);
    fake::lengthOutput(r, length);
  }
  return fake::script.rc;
}

SQLRETURN SQL_API SQLSetConnectOption(SQLHDBC dbc, SQLUSMALLINT option, SQLULEN value) {
  // Connection and statement options share setOption, so their records differ only in function
  // name and handle.
  return fake::setOption("SQLSetConnectOption", dbc, option, value);
}

SQLRETURN SQL_API SQLGetConnectOption(SQLHDBC dbc, SQLUSMALLINT option, SQLPOINTER value) {
  return fake::getOption("SQLGetConnectOption", dbc, option, value);
}

SQLRETURN SQL_API SQLSetStmtOption(SQLHSTMT stmt, SQLUSMALLINT option, SQLULEN value) {
  return fake::setOption("SQLSetStmtOption", stmt, option, value);
}

SQLRETURN SQL_API SQLGetStmtOption(SQLHSTMT stmt, SQLUSMALLINT option, SQLPOINTER value) {
  return fake::getOption("SQLGetStmtOption", stmt, option, value);
}

SQLRETURN SQL_API SQLNativeSql(SQLHDBC dbc, SQLCHAR *in, SQLINTEGER inLength, SQLCHAR *out,
                               SQLINTEGER outMax, SQLINTEGER *outLength) {
  auto &r = fake::begin("SQLNativeSql", {dbc});
  fake::input(r, in, inLength);
  fake::textOutput(r, out, outMax);
  fake::lengthOutput(r, outLength);
  return fake::script.rc;
}

SQLRETURN SQL_API SQLGetTypeInfo(SQLHSTMT stmt, SQLSMALLINT type) {
  auto &r = fake::begin("SQLGetTypeInfo", {stmt});
  r.numbers.push_back(type);
  return fake::script.rc;
}

SQLRETURN SQL_API SQLFreeStmt(SQLHSTMT stmt, SQLUSMALLINT option) {
  // Only the option is recorded. Nothing is freed, so the same handle can appear in later records.
  auto &r = fake::begin("SQLFreeStmt", {stmt});
  r.numbers.push_back(option);
  return fake::script.rc;
}

SQLRETURN SQL_API SQLPrepare(SQLHSTMT stmt, SQLCHAR *sql, SQLINTEGER length) {
  auto &r = fake::begin("SQLPrepare", {stmt});
  fake::input(r, sql, length);
  return fake::script.rc;
}

SQLRETURN SQL_API SQLExecute(SQLHSTMT stmt) {
  fake::begin("SQLExecute", {stmt});
  // Every row counter handed over by an SQLParamOptions record still in received gets executeRow,
  // not only this statement's; after reset there are none.
  for (const auto &earlier : fake::received) {
    if (earlier.rowCounter != nullptr) *earlier.rowCounter = fake::script.executeRow;
  }
  return fake::script.rc;
}

SQLRETURN SQL_API SQLExecDirect(SQLHSTMT stmt, SQLCHAR *sql, SQLINTEGER length) {
  auto &r = fake::begin("SQLExecDirect", {stmt});
  fake::input(r, sql, length);
  // Records the text first, then fills the counters as SQLExecute does.
  for (const auto &earlier : fake::received) {
    if (earlier.rowCounter != nullptr) *earlier.rowCounter = fake::script.executeRow;
  }
  return fake::script.rc;
}

SQLRETURN SQL_API SQLCancel(SQLHSTMT stmt) {
  fake::begin("SQLCancel", {stmt});
  return fake::script.rc;
}

SQLRETURN SQL_API SQLSetCursorName(SQLHSTMT stmt, SQLCHAR *name, SQLSMALLINT length) {
  auto &r = fake::begin("SQLSetCursorName", {stmt});
  fake::input(r, name, length);
  return fake::script.rc;
}

SQLRETURN SQL_API SQLGetCursorName(SQLHSTMT stmt, SQLCHAR *name, SQLSMALLINT max,
                                   SQLSMALLINT *length) {
  auto &r = fake::begin("SQLGetCursorName", {stmt});
  fake::textOutput(r, name, max);
  fake::lengthOutput(r, length);
  return fake::script.rc;
}

SQLRETURN SQL_API SQLSetScrollOptions(SQLHSTMT stmt, SQLUSMALLINT concurrency, SQLLEN keyset,
                                      SQLUSMALLINT rowset) {
  auto &r = fake::begin("SQLSetScrollOptions", {stmt});
  // Assigns the three inputs as the whole numbers list; keyset, an SQLLEN, keeps its sign.
  r.numbers = {concurrency, keyset, rowset};
  return fake::script.rc;
}

SQLRETURN SQL_API SQLNumParams(SQLHSTMT stmt, SQLSMALLINT *count) {
  auto &r = fake::begin("SQLNumParams", {stmt});
  fake::numberOutput(r, count);
  return fake::script.rc;
}

SQLRETURN SQL_API SQLParamOptions(SQLHSTMT stmt, SQLULEN rows, SQLULEN *row) {
  auto &r = fake::begin("SQLParamOptions", {stmt});
  r.numbers.push_back(static_cast<int64_t>(rows));
  // The caller's counter address is kept so that later SQLExecute and SQLExecDirect calls can
  // write executeRow into it.
  r.rowCounter = row;
  // The counter must hold 0 on entry for outputsCleared to stay true; this call neither clears it
  // nor writes it.
  if (row != nullptr && *row != 0) r.outputsCleared = false;
  return fake::script.rc;
}

SQLRETURN SQL_API SQLDescribeParam(SQLHSTMT stmt, SQLUSMALLINT param, SQLSMALLINT *type,
                                   SQLULEN *precision, SQLSMALLINT *scale, SQLSMALLINT *nullable) {
  auto &r = fake::begin("SQLDescribeParam", {stmt});
  // Numbers hold param only. type, precision, scale and nullable each get script.number at their
  // own width.
  r.numbers.push_back(param);
  fake::numberOutput(r, type);
  fake::numberOutput(r, precision);
  fake::numberOutput(r, scale);
  fake::numberOutput(r, nullable);
  return fake::script.rc;
}

SQLRETURN SQL_API SQLNumResultCols(SQLHSTMT stmt, SQLSMALLINT *count) {
  auto &r = fake::begin("SQLNumResultCols", {stmt});
  fake::numberOutput(r, count);
  return fake::script.rc;
}

SQLRETURN SQL_API SQLDescribeCol(SQLHSTMT stmt, SQLUSMALLINT col, SQLCHAR *name,
                                 SQLSMALLINT nameMax, SQLSMALLINT *nameLength, SQLSMALLINT *type,
                                 SQLULEN *precision, SQLSMALLINT *scale, SQLSMALLINT *nullable) {
  auto &r = fake::begin("SQLDescribeCol", {stmt});
  r.numbers.push_back(col);
  fake::textOutput(r, name, nameMax);
  // Only whether a name length pointer came is recorded, as 1 or 0. That pointer is never written,
  // so numbers are col, nameMax, then the flag.
  r.numbers.push_back(nameLength == nullptr ? 0 : 1);
  fake::numberOutput(r, type);
  fake::numberOutput(r, precision);
  fake::numberOutput(r, scale);
  fake::numberOutput(r, nullable);
  return fake::script.rc;
}

SQLRETURN SQL_API SQLColAttributes(SQLHSTMT stmt, SQLUSMALLINT col, SQLUSMALLINT attr,
                                   SQLPOINTER text, SQLSMALLINT textMax, SQLSMALLINT *textLength,
                                   SQLLEN *number) {
  auto &r = fake::begin("SQLColAttributes", {stmt});
  r.numbers.push_back(col);
  r.numbers.push_back(attr);
  fake::textOutput(r, text, textMax);
  // As in SQLDescribeCol, only a flag is recorded for the length pointer. Numbers are col, attr,
  // textMax and the flag, and both the text and the number outputs get written.
  r.numbers.push_back(textLength == nullptr ? 0 : 1);
  fake::numberOutput(r, number);
  return fake::script.rc;
}

SQLRETURN SQL_API SQLFetch(SQLHSTMT stmt) {
  fake::begin("SQLFetch", {stmt});
  return fake::script.rc;
}

SQLRETURN SQL_API SQLMoreResults(SQLHSTMT stmt) {
  fake::begin("SQLMoreResults", {stmt});
  return fake::script.rc;
}

SQLRETURN SQL_API SQLRowCount(SQLHSTMT stmt, SQLLEN *count) {
  auto &r = fake::begin("SQLRowCount", {stmt});
  fake::numberOutput(r, count);
  return fake::script.rc;
}

SQLRETURN SQL_API SQLSetPos(SQLHSTMT stmt, SQLSETPOSIROW row, SQLUSMALLINT option,
                            SQLUSMALLINT lock) {
  auto &r = fake::begin("SQLSetPos", {stmt});
  // Replaces numbers with row, option and lock; row is cast to fit the signed numbers.
  r.numbers = {static_cast<int64_t>(row), option, lock};
  return fake::script.rc;
}

SQLRETURN SQL_API SQLGetData(SQLHSTMT stmt, SQLUSMALLINT col, SQLSMALLINT cType, SQLPOINTER value,
                             SQLLEN max, SQLLEN *length) {
  auto &r = fake::begin("SQLGetData", {stmt});
  r.numbers.push_back(col);
  r.numbers.push_back(cType);
  // Only SQL_C_CHAR is treated as text; any other C type is treated as a value of max bytes.
  if (cType == SQL_C_CHAR) {
    fake::textOutput(r, value, max);
  } else {
    // The text branch records max inside textOutput, so numbers are col, cType, max either way.
    r.numbers.push_back(max);
    // numberBytes 0 copies max bytes, so SQL_C_LONG with max 4 gets the first four bytes of
    // script.number.
    size_t bytes =
        fake::script.numberBytes == 0 ? static_cast<size_t>(max) : fake::script.numberBytes;
    uint64_t zero = 0;
    // The cleared check spans all max bytes, not only the bytes written.
    if (memcmp(value, &zero, static_cast<size_t>(max)) != 0) r.outputsCleared = false;
    memcpy(value, &fake::script.number, bytes);
  }
  // Both branches then write the length from reportedLength, so a numeric value reports the
  // scripted text's size unless a length is scripted.
  fake::lengthOutput(r, length);
  return fake::script.rc;
}

SQLRETURN SQL_API SQLTables(SQLHSTMT stmt, SQLCHAR *q, SQLSMALLINT ql, SQLCHAR *o, SQLSMALLINT ol,
                            SQLCHAR *n, SQLSMALLINT nl, SQLCHAR *t, SQLSMALLINT tl) {
  auto &r = fake::begin("SQLTables", {stmt});
  fake::names(r, {{q, ql}, {o, ol}, {n, nl}, {t, tl}});
  return fake::script.rc;
}

SQLRETURN SQL_API SQLColumns(SQLHSTMT stmt, SQLCHAR *q, SQLSMALLINT ql, SQLCHAR *o, SQLSMALLINT ol,
                             SQLCHAR *t, SQLSMALLINT tl, SQLCHAR *c, SQLSMALLINT cl) {
  auto &r = fake::begin("SQLColumns", {stmt});
  fake::names(r, {{q, ql}, {o, ol}, {t, tl}, {c, cl}});
  return fake::script.rc;
}

SQLRETURN SQL_API SQLStatistics(SQLHSTMT stmt, SQLCHAR *q, SQLSMALLINT ql, SQLCHAR *o,
                                SQLSMALLINT ol, SQLCHAR *t, SQLSMALLINT tl, SQLUSMALLINT unique,
                                SQLUSMALLINT accuracy) {
  auto &r = fake::begin("SQLStatistics", {stmt});
  fake::names(r, {{q, ql}, {o, ol}, {t, tl}});
  r.numbers.push_back(unique);
  r.numbers.push_back(accuracy);
  return fake::script.rc;
}

SQLRETURN SQL_API SQLTablePrivileges(SQLHSTMT stmt, SQLCHAR *q, SQLSMALLINT ql, SQLCHAR *o,
                                     SQLSMALLINT ol, SQLCHAR *t, SQLSMALLINT tl) {
  auto &r = fake::begin("SQLTablePrivileges", {stmt});
  fake::names(r, {{q, ql}, {o, ol}, {t, tl}});
  return fake::script.rc;
}

SQLRETURN SQL_API SQLSpecialColumns(SQLHSTMT stmt, SQLUSMALLINT colType, SQLCHAR *q, SQLSMALLINT ql,
                                    SQLCHAR *o, SQLSMALLINT ol, SQLCHAR *t, SQLSMALLINT tl,
                                    SQLUSMALLINT scope, SQLUSMALLINT nullable) {
  auto &r = fake::begin("SQLSpecialColumns", {stmt});
  // colType is recorded before the names, and scope and nullable after them: numbers are colType,
  // three lengths, scope, nullable.
  r.numbers.push_back(colType);
  fake::names(r, {{q, ql}, {o, ol}, {t, tl}});
  r.numbers.push_back(scope);
  r.numbers.push_back(nullable);
  return fake::script.rc;
}

SQLRETURN SQL_API SQLPrimaryKeys(SQLHSTMT stmt, SQLCHAR *q, SQLSMALLINT ql, SQLCHAR *o,
                                 SQLSMALLINT ol, SQLCHAR *t, SQLSMALLINT tl) {
  auto &r = fake::begin("SQLPrimaryKeys", {stmt});
  fake::names(r, {{q, ql}, {o, ol}, {t, tl}});
  return fake::script.rc;
}

SQLRETURN SQL_API SQLForeignKeys(SQLHSTMT stmt, SQLCHAR *pq, SQLSMALLINT pql, SQLCHAR *po,
                                 SQLSMALLINT pol, SQLCHAR *pt, SQLSMALLINT ptl, SQLCHAR *fq,
                                 SQLSMALLINT fql, SQLCHAR *fo, SQLSMALLINT fol, SQLCHAR *ft,
                                 SQLSMALLINT ftl) {
  auto &r = fake::begin("SQLForeignKeys", {stmt});
  // The primary table's three names come first, then the foreign table's, giving six texts and six
  // lengths.
  fake::names(r, {{pq, pql}, {po, pol}, {pt, ptl}, {fq, fql}, {fo, fol}, {ft, ftl}});
  return fake::script.rc;
}

SQLRETURN SQL_API SQLProcedures(SQLHSTMT stmt, SQLCHAR *q, SQLSMALLINT ql, SQLCHAR *o,
                                SQLSMALLINT ol, SQLCHAR *n, SQLSMALLINT nl) {
  auto &r = fake::begin("SQLProcedures", {stmt});
  fake::names(r, {{q, ql}, {o, ol}, {n, nl}});
  return fake::script.rc;
}

SQLRETURN SQL_API SQLProcedureColumns(SQLHSTMT stmt, SQLCHAR *q, SQLSMALLINT ql, SQLCHAR *o,
                                      SQLSMALLINT ol, SQLCHAR *p, SQLSMALLINT pl, SQLCHAR *c,
                                      SQLSMALLINT cl) {
  auto &r = fake::begin("SQLProcedureColumns", {stmt});
  fake::names(r, {{q, ql}, {o, ol}, {p, pl}, {c, cl}});
  return fake::script.rc;
}

}  // extern "C"
