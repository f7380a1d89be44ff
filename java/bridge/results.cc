// Results: numResultCols ... getDataBoolean.
#include <cstring>

#include "worker_support.h"
#include "workers.h"

namespace kelpo {
namespace javabridge {

namespace {

// Room for 17 name bytes and the terminator.
constexpr SQLSMALLINT kColumnNameBuffer = 18;
constexpr SQLSMALLINT kAttributeBuffer = 513;
// getDataString reads at most 2047 bytes plus the terminator.
constexpr SQLLEN kDataBuffer = 2048;
constexpr SQLSMALLINT kBooleanCType = 14;

// True for SQL_SUCCESS, false for SQL_NO_DATA_FOUND; anything else raises.
bool nextOrEnd(JavaCall &call, SQLRETURN rc, const char *message) {
  // Only SQL_SUCCESS counts, so SQL_SUCCESS_WITH_INFO raises like an error; the false that follows
  // a raise reaches Java behind the pending exception.
  if (rc == SQL_SUCCESS) return true;
  if (rc != SQL_NO_DATA_FOUND) fail(call, message);
  return false;
}

// One SQLGetData call for a number of Size bytes; wasNull is set only when
// it worked. The cell is wider than the value and cleared, so a driver that
// writes more for an unusual C type stays inside it.
template <typename Value>
bool getNumber(JavaCall &call, int32_t col, SQLSMALLINT cType, Value *value, const char *message) {
  // Sixteen cleared bytes give the driver room past the value, while the length it is told stays
  // sizeof(Value).
  union {
    Value value;
    unsigned char bytes[16];
  } cell = {};
  SQLLEN length = 0;
  if (SQLGetData(stmtHandle(call), static_cast<SQLUSMALLINT>(col), cType, &cell, sizeof(Value),
                 &length) != SQL_SUCCESS) {
    fail(call, message);
    return false;
  }
  // wasNull changes only on success; after a failure it keeps the previous call's value and the
  // caller's variable keeps its zero.
  call.setIntField(Field::wasNull, length == SQL_NULL_DATA ? 1 : 0);
  *value = cell.value;
  return true;
}

}  // namespace

int32_t numResultCols(JavaCall &call) {
  CallLock callLock(call);
  SQLSMALLINT count = 0;
  if (SQLNumResultCols(stmtHandle(call), &count) != SQL_SUCCESS) {
    fail(call, "numResultCols: cannot get value");
    return 0;
  }
  // Zero means the statement has no result set, and zero is also what a failed call returns after
  // raising.
  return count;
}

void describeCol(JavaCall &call, int32_t col) {
  CallLock callLock(call);
  char name[kColumnNameBuffer] = {};
  SQLSMALLINT type = 0;
  SQLULEN precision = 0;
  SQLSMALLINT scale = 0;
  SQLSMALLINT nullable = 0;
  if (SQLDescribeCol(stmtHandle(call), static_cast<SQLUSMALLINT>(col),
                     reinterpret_cast<SQLCHAR *>(name), kColumnNameBuffer, nullptr, &type,
                     &precision, &scale, &nullable) != SQL_SUCCESS) {
    fail(call, "describeCol: cannot gather info about column");
    return;
  }
  // The buffer is zeroed first, so a short name stays terminated; a name that reaches the end is
  // cut to 17 bytes.
  size_t length = strnlen(name, sizeof name - 1);
  call.setStringField(Field::colName, name, length);
  call.setIntField(Field::sqlType, type);
  // Only the low 32 bits of the SQLULEN survive, so 4294967295 arrives in Java as -1.
  call.setIntField(Field::precision, static_cast<int32_t>(precision));
  call.setIntField(Field::scale, scale);
  call.setIntField(Field::nullable, nullable);
}

void colAttributes(JavaCall &call, int32_t col, int32_t attr) {
  CallLock callLock(call);
  char text[kAttributeBuffer] = {};
  SQLLEN number = 0;
  if (SQLColAttributes(stmtHandle(call), static_cast<SQLUSMALLINT>(col),
                       static_cast<SQLUSMALLINT>(attr), text, kAttributeBuffer, nullptr,
                       &number) != SQL_SUCCESS) {
    fail(call, "colAttributes: cannot get attribute");
    return;
  }
  // Both fields are written on every call: whichever of text and number the driver leaves
  // untouched gives an empty attrText or an attrValue of 0.
  call.setStringField(Field::attrText, text, strnlen(text, sizeof text - 1));
  call.setIntField(Field::attrValue, static_cast<int32_t>(number));
}

bool fetch(JavaCall &call) {
  CallLock callLock(call);
  return nextOrEnd(call, SQLFetch(stmtHandle(call)), "fetch: cannot get next result row");
}

bool moreResults(JavaCall &call) {
  CallLock callLock(call);
  return nextOrEnd(call, SQLMoreResults(stmtHandle(call)),
                   "moreResults: cannot get next result row");
}

int32_t rowCount(JavaCall &call) {
  CallLock callLock(call);
  SQLLEN count = 0;
  if (SQLRowCount(stmtHandle(call), &count) != SQL_SUCCESS) {
    fail(call, "rowCount: cannot determine number of rows");
    return 0;
  }
  // A count of -1, which ODBC uses when none is available, survives the narrowing to 32 bits.
  return static_cast<int32_t>(count);
}

// The row number is 16 bits wide in ODBC 2.x.
void setPos(JavaCall &call, int32_t row, int32_t option, int32_t lock) {
  CallLock callLock(call);
  // Only the low 16 bits of row are kept: 65537 reaches ODBC as row 1, and -1 as 65535.
  if (SQLSetPos(stmtHandle(call), static_cast<SQLSETPOSIROW>(static_cast<uint16_t>(row)),
                static_cast<SQLUSMALLINT>(option),
                static_cast<SQLUSMALLINT>(lock)) != SQL_SUCCESS) {
    fail(call, "setPos: cannot set position");
  }
}

// An SQL NULL gives Java's null (and wasNull 1): no string is built from the
// length -1.
JavaString getDataString(JavaCall &call, int32_t col) {
  CallLock callLock(call);
  char data[kDataBuffer] = {};
  SQLLEN length = 0;
  // Because SQL_SUCCESS_WITH_INFO fails here, a value that gets past this check was not truncated
  // by the driver.
  if (SQLGetData(stmtHandle(call), static_cast<SQLUSMALLINT>(col), SQL_C_CHAR, data, kDataBuffer,
                 &length) != SQL_SUCCESS) {
    fail(call, "getDataString: cannot get data");
    return nullptr;
  }
  bool isNull = length == SQL_NULL_DATA;
  call.setIntField(Field::wasNull, isNull ? 1 : 0);
  if (isNull) return nullptr;
  return reportedString(call, data, sizeof data, length);
}

int32_t getDataInteger(JavaCall &call, int32_t col) {
  CallLock callLock(call);
  int32_t value = 0;
  // The result of getNumber is not checked: after a failure the value stays 0 and the pending
  // exception is what Java sees.
  getNumber(call, col, SQL_C_LONG, &value, "getDataInteger: cannot get data");
  return value;
}

float getDataFloat(JavaCall &call, int32_t col) {
  CallLock callLock(call);
  float value = 0.0f;
  getNumber(call, col, SQL_C_FLOAT, &value, "getDataFloat: cannot get data");
  return value;
}

double getDataDouble(JavaCall &call, int32_t col) {
  CallLock callLock(call);
  double value = 0.0;
  getNumber(call, col, SQL_C_DOUBLE, &value, "getDataDouble: cannot get data");
  return value;
}

bool getDataBoolean(JavaCall &call, int32_t col) {
  CallLock callLock(call);
  int32_t value = 0;
  getNumber(call, col, kBooleanCType, &value, "getDataBoolean: cannot get data");
  // Any nonzero value the driver writes into the first four bytes reads as true.
  return value != 0;
}

}  // namespace javabridge
}  // namespace kelpo
