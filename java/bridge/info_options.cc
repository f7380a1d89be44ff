// Information and options: getInfoStr ... getTypeInfo.
#include <cstring>

#include "worker_support.h"
#include "workers.h"

namespace kelpo {
namespace javabridge {

namespace {

constexpr size_t kInfoBuffer = 512;
constexpr size_t kOptionBuffer = 512;
constexpr size_t kNativeSqlBuffer = 2048;

// A 32-bit number ODBC writes through a pointer. The cell is 64 bits wide
// and cleared, so a driver that writes a 64-bit SQLULEN option (as 64-bit
// drivers may) stays inside it; on this little-endian ABI a 16- or 32-bit
// write lands in the low bytes, which value() returns.
struct NumberCell {
  uint64_t cell = 0;
  SQLPOINTER get() { return &cell; }
  int32_t value() const { return static_cast<int32_t>(static_cast<uint32_t>(cell)); }
};

// The numbers of the option setters reach ODBC as the 32-bit unsigned value
// they were on the original system.
SQLULEN optionValue(int32_t value) { return static_cast<uint32_t>(value); }

// SQLSetConnectOption and SQLSetStmtOption (a text goes by its address).
void setOption(JavaCall &call, SQLRETURN (*set)(SQLHANDLE, SQLUSMALLINT, SQLULEN), SQLHANDLE handle,
               int32_t option, SQLULEN value, const char *message) {
  if (set(handle, static_cast<SQLUSMALLINT>(option), value) != SQL_SUCCESS) fail(call, message);
}

// The messages of an option reader: its failure, and the option not set
// (SQL_NO_DATA_FOUND), which raises NullPointerException.
struct ReaderMessages {
  const char *failed;
  const char *notSet;
};

// SQLGetConnectOption and SQLGetStmtOption: one call, its answer raised as
// the reader's exception; true when the value was read.
bool readOption(JavaCall &call, SQLRETURN (*get)(SQLHANDLE, SQLUSMALLINT, SQLPOINTER),
                SQLHANDLE handle, int32_t option, SQLPOINTER value,
                const ReaderMessages &messages) {
  SQLRETURN rc = get(handle, static_cast<SQLUSMALLINT>(option), value);
  if (rc == SQL_NO_DATA_FOUND) {
    call.signalError(kNullPointerException, messages.notSet);
  } else if (rc != SQL_SUCCESS) {
    fail(call, messages.failed);
  }
  return rc == SQL_SUCCESS;
}

}  // namespace

JavaString getInfoStr(JavaCall &call, int32_t infoType) {
  char info[kInfoBuffer] = {};
  SQLSMALLINT length = 0;
  if (SQLGetInfo(dbcHandle(call), static_cast<SQLUSMALLINT>(infoType), info, sizeof info,
                 &length) != SQL_SUCCESS) {
    fail(call, "getInfoStr: cannot get info");
    return nullptr;
  }
  return reportedString(call, info, sizeof info, length);
}

int32_t getInfoNum(JavaCall &call, int32_t infoType) {
  NumberCell value;
  if (SQLGetInfo(dbcHandle(call), static_cast<SQLUSMALLINT>(infoType), value.get(), sizeof(int32_t),
                 nullptr) != SQL_SUCCESS) {
    fail(call, "getInfoNum: cannot get info");
    return 0;
  }
  return value.value();
}

void setConnectOptionNum(JavaCall &call, int32_t option, int32_t value) {
  setOption(call, SQLSetConnectOption, dbcHandle(call), option, optionValue(value),
            "setConnectOptionNum: cannot set option");
}

void setConnectOptionStr(JavaCall &call, int32_t option, JavaString value) {
  FixedText<kOptionBuffer> text(call, value);
  setOption(call, SQLSetConnectOption, dbcHandle(call), option,
            reinterpret_cast<SQLULEN>(text.chars()), "setConnectOptionStr: cannot set option");
}

int32_t getConnectOptionNum(JavaCall &call, int32_t option) {
  NumberCell value;
  bool read =
      readOption(call, SQLGetConnectOption, dbcHandle(call), option, value.get(),
                 {"getConnectOptionNum: cannot get option", "getConnectOptionNum: option not set"});
  return read ? value.value() : 0;
}

JavaString getConnectOptionStr(JavaCall &call, int32_t option) {
  char text[kOptionBuffer];
  text[0] = '\0';
  bool read =
      readOption(call, SQLGetConnectOption, dbcHandle(call), option, text,
                 {"getConnectOptionStr: cannot get option", "getConnectOptionStr: option not set"});
  return read ? terminatedString(call, text, sizeof text) : nullptr;
}

void setStmtOptionNum(JavaCall &call, int32_t option, int32_t value) {
  setOption(call, SQLSetStmtOption, stmtHandle(call), option, optionValue(value),
            "setStmtOptionNum: cannot set option");
}

void setStmtOptionStr(JavaCall &call, int32_t option, JavaString value) {
  FixedText<kOptionBuffer> text(call, value);
  setOption(call, SQLSetStmtOption, stmtHandle(call), option,
            reinterpret_cast<SQLULEN>(text.chars()), "setStmtOptionStr: cannot set option");
}

int32_t getStmtOptionNum(JavaCall &call, int32_t option) {
  NumberCell value;
  bool read =
      readOption(call, SQLGetStmtOption, stmtHandle(call), option, value.get(),
                 {"getStmtOptionNum: cannot get option", "getStmtOptionNum: option not set"});
  return read ? value.value() : 0;
}

JavaString getStmtOptionStr(JavaCall &call, int32_t option) {
  char text[kOptionBuffer];
  text[0] = '\0';
  bool read =
      readOption(call, SQLGetStmtOption, stmtHandle(call), option, text,
                 {"getStmtOptionStr: cannot get option", "getStmtOptionStr: option not set"});
  return read ? terminatedString(call, text, sizeof text) : nullptr;
}

JavaString nativeSql(JavaCall &call, JavaString sql) {
  char native[kNativeSqlBuffer] = {};
  SQLINTEGER length = 0;
  SQLRETURN rc;
  {
    WholeText text(call, sql);
    rc = SQLNativeSql(dbcHandle(call), text.get(), SQL_NTS, reinterpret_cast<SQLCHAR *>(native),
                      sizeof native, &length);
  }
  if (rc != SQL_SUCCESS) {
    fail(call, "nativeSql: cannot translate into native SQL");
    return nullptr;
  }
  return reportedString(call, native, sizeof native, length);
}

void getTypeInfo(JavaCall &call, int32_t sqlType) {
  if (SQLGetTypeInfo(stmtHandle(call), static_cast<SQLSMALLINT>(sqlType)) != SQL_SUCCESS) {
    fail(call, "getTypeInfo: cannot get info");
  }
}

}  // namespace javabridge
}  // namespace kelpo
