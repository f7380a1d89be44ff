// Statement setup and execution: allocStmt ... describeParam.
#include "worker_support.h"
#include "workers.h"

namespace kelpo {
namespace javabridge {

namespace {

// A cursor name of up to 32 bytes plus the terminator; getCursorName reads into a buffer of this
// size.
constexpr size_t kCursorNameBuffer = 33;

}  // namespace

void allocStmt(JavaCall &call) {
  CallLock callLock(call);
  SQLHSTMT stmt = SQL_NULL_HSTMT;
  // The connection's key, not only its handle, is kept and handed to the table with the new
  // statement.
  int32_t dbcKey = call.intField(Field::hdbc);
  if (SQLAllocStmt(handleOf(dbcKey, HandleKind::dbc), &stmt) != SQL_SUCCESS) {
    fail(call, "allocStmt: Allocation of statement handle failed");
    return;
  }
  int32_t key = HandleTable::instance().add(HandleKind::stmt, stmt, dbcKey);
  // A key of 0 means no entry was made, just as 0 in a handle field means no handle.
  if (key == 0) {
    SQLFreeStmt(stmt, SQL_DROP);  // a handle no key can name would be lost
    fail(call, "allocStmt: Allocation of statement handle failed");
    return;
  }
  // Java holds only the key; the handle stays in the table.
  call.setIntField(Field::hstmt, key);
}

void freeStmt(JavaCall &call, int32_t option) {
  CallLock callLock(call);
  int32_t key = call.intField(Field::hstmt);
  SQLHSTMT stmt = handleOf(key, HandleKind::stmt);
  // SQLFreeStmt runs whatever the option, but only SQL_DROP ends the handle, so only then are the
  // entry and the hstmt field settled, with rc passed along and before any failure is raised.
  SQLRETURN rc = SQLFreeStmt(stmt, static_cast<SQLUSMALLINT>(option));
  if (option == SQL_DROP) settleFree(call, Field::hstmt, HandleKind::stmt, key, stmt, rc);
  if (rc != SQL_SUCCESS) fail(call, "freeStmt: Freeing of statement handle failed");
}

void prepare(JavaCall &call, JavaString sql) {
  CallLock callLock(call);
  SQLRETURN rc;
  {
    // The block ends the text's lifetime straight after SQLPrepare, before fail can run.
    WholeText text(call, sql);
    rc = SQLPrepare(stmtHandle(call), text.get(), SQL_NTS);
  }
  if (rc != SQL_SUCCESS) fail(call, "prepare: cannot prepare SQL statement");
}

// The driver manager counts parameter rows during the execution, so the
// counter is copied out whether or not the execution worked: it tells which
// row stopped it.
void execute(JavaCall &call) {
  CallLock callLock(call);
  SQLRETURN rc = SQLExecute(stmtHandle(call));
  publishParamRow(call);
  if (rc != SQL_SUCCESS) fail(call, "execute: cannot execute prepared SQL statement");
}

void execDirect(JavaCall &call, JavaString sql) {
  CallLock callLock(call);
  SQLRETURN rc;
  {
    WholeText text(call, sql);
    rc = SQLExecDirect(stmtHandle(call), text.get(), SQL_NTS);
  }
  publishParamRow(call);
  if (rc != SQL_SUCCESS) fail(call, "execDirect: cannot execute SQL statement");
}

void cancel(JavaCall &call) {
  CallLock callLock(call);
  if (SQLCancel(stmtHandle(call)) != SQL_SUCCESS) fail(call, "cancel: cannot cancel");
}

void setCursorName(JavaCall &call, JavaString name) {
  CallLock callLock(call);
  FixedText<kCursorNameBuffer> text(call, name);
  if (SQLSetCursorName(stmtHandle(call), text.get(), SQL_NTS) != SQL_SUCCESS) {
    fail(call, "setCursorName: cannot set new cursor name");
  }
}

JavaString getCursorName(JavaCall &call) {
  CallLock callLock(call);
  char name[kCursorNameBuffer] = {};
  SQLSMALLINT length = 0;
  if (SQLGetCursorName(stmtHandle(call), reinterpret_cast<SQLCHAR *>(name), sizeof name, &length) !=
      SQL_SUCCESS) {
    fail(call, "getCursorName: cannot get current cursor name");
    return nullptr;
  }
  return reportedString(call, name, sizeof name, length);
}

void setScrollOptions(JavaCall &call, int32_t concurrency, int32_t keyset, int32_t rowset) {
  CallLock callLock(call);
  // keyset goes as a full 32-bit count, while concurrency and rowset are narrowed to 16 bits.
  if (SQLSetScrollOptions(stmtHandle(call), static_cast<SQLUSMALLINT>(concurrency), keyset,
                          static_cast<SQLUSMALLINT>(rowset)) != SQL_SUCCESS) {
    fail(call, "setScrollOptions: cannot set options");
  }
}

int32_t numParams(JavaCall &call) {
  CallLock callLock(call);
  SQLSMALLINT count = 0;
  if (SQLNumParams(stmtHandle(call), &count) != SQL_SUCCESS) {
    fail(call, "numParams: cannot get number of parameters");
    return 0;
  }
  return count;
}

void paramOptions(JavaCall &call, int32_t rows) {
  CallLock callLock(call);
  // A statement key that is no live entry gives a null counter with the
  // null handle; the driver manager refuses the handle first.
  call.setIntField(Field::paramRow, 0);
  int32_t key = call.intField(Field::hstmt);
  SQLHSTMT stmt = handleOf(key, HandleKind::stmt);
  // The counter comes from the table entry for this key, so the driver manager can write to it
  // during later executions, which execute then copies out.
  SQLULEN *row = stmt != nullptr ? HandleTable::instance().resetParamRow(key) : nullptr;
  // rows goes as its unsigned 32-bit value, so -1 becomes 4294967295.
  if (SQLParamOptions(stmt, static_cast<uint32_t>(rows), row) != SQL_SUCCESS) {
    fail(call, "paramOptions: cannot set number of parameter options");
  }
}

void describeParam(JavaCall &call, int32_t param) {
  CallLock callLock(call);
  SQLSMALLINT type = 0;
  SQLULEN precision = 0;
  SQLSMALLINT scale = 0;
  SQLSMALLINT nullable = 0;
  if (SQLDescribeParam(stmtHandle(call), static_cast<SQLUSMALLINT>(param), &type, &precision,
                       &scale, &nullable) != SQL_SUCCESS) {
    fail(call, "describeParam: cannot gather info about parameter");
    return;
  }
  call.setIntField(Field::sqlType, type);
  // As in describeCol, only the low 32 bits of precision reach Java.
  call.setIntField(Field::precision, static_cast<int32_t>(precision));
  call.setIntField(Field::scale, scale);
  call.setIntField(Field::nullable, nullable);
}

}  // namespace javabridge
}  // namespace kelpo
