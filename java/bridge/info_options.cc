// Information and options: getInfoStr ... getTypeInfo.
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "option_kinds.h"
#include "worker_support.h"
#include "workers.h"

namespace kelpo {
namespace javabridge {

namespace {

constexpr size_t kInfoBuffer = 512;
constexpr size_t kOptionBuffer = 512;
// What an option reader hands the driver manager, whatever the option: ODBC
// promises texts of at most SQL_MAX_OPTION_STRING_LENGTH (256) bytes, but the
// trace file is a path that unixODBC copies whole, and a driver-specific
// option may hold text. Zeroed, so a 16- or 32-bit number lands in the low
// bytes of the first 8 (this ABI is little-endian).
constexpr size_t kOptionReadBuffer = 16384;
constexpr size_t kNativeSqlBuffer = 2048;

// A 32-bit number ODBC writes through a pointer. The cell is 64 bits wide
// and cleared, so a driver that writes a 64-bit value stays inside it.
struct NumberCell {
  uint64_t cell = 0;
  SQLPOINTER get() { return &cell; }
  int32_t value() const { return static_cast<int32_t>(static_cast<uint32_t>(cell)); }
};

// The numbers of the option setters reach ODBC as the 32-bit unsigned value
// they were on the original system.
SQLULEN optionValue(int32_t value) { return static_cast<uint32_t>(value); }

// One of the eight option methods: its name, its counterpart of the other
// kind (named in the refusal) and its messages.
struct OptionMethod {
  const char *name;
  const char *otherKind;  // the method that takes the other kind
  bool takesText;
  const char *failed;
  const char *notSet;  // readers only
};

// Whether method may hand option to the driver manager: an option it does
// not know goes as the method says, one of the other kind or an address does
// not go at all. Raises the bridge's exception when it may not.
bool optionFits(JavaCall &call, const OptionMethod &method, int32_t option) {
  char message[200];
  if (option < 0 || option > UINT16_MAX) {
    snprintf(message, sizeof message, "%s: option %d does not exist", method.name, option);
  } else {
    switch (optionKind(static_cast<uint16_t>(option))) {
      case OptionKind::unknown: return true;
      case OptionKind::number:
        if (!method.takesText) return true;
        snprintf(message, sizeof message, "%s: option %d takes a number (use %s)", method.name,
                 option, method.otherKind);
        break;
      case OptionKind::text:
        if (method.takesText) return true;
        snprintf(message, sizeof message, "%s: option %d takes text (use %s)", method.name, option,
                 method.otherKind);
        break;
      case OptionKind::address:
        snprintf(message, sizeof message,
                 "%s: option %d takes an address, which no Java value can give", method.name,
                 option);
        break;
    }
  }
  fail(call, message);
  return false;
}

using SetOption = SQLRETURN (*)(SQLHANDLE, SQLUSMALLINT, SQLULEN);
using GetOption = SQLRETURN (*)(SQLHANDLE, SQLUSMALLINT, SQLPOINTER);

void setNumberOption(JavaCall &call, SetOption set, SQLHANDLE handle, const OptionMethod &method,
                     int32_t option, int32_t value) {
  if (!optionFits(call, method, option)) return;
  if (set(handle, static_cast<SQLUSMALLINT>(option), optionValue(value)) != SQL_SUCCESS) {
    fail(call, method.failed);
  }
}

// A text goes by the address of a copy kept with the handle's key, since the
// driver manager may keep the address past the call; with no live handle the
// manager refuses the call (or, for the trace file, copies the text at once).
void setTextOption(JavaCall &call, SetOption set, Field field, HandleKind kind,
                   const OptionMethod &method, int32_t option, JavaString value) {
  int32_t key = call.intField(field);
  SQLHANDLE handle = handleOf(key, kind);
  if (!optionFits(call, method, option)) return;
  FixedText<kOptionBuffer> text(call, value);
  const char *kept = text.chars();
  if (handle != nullptr) {
    kept = HandleTable::instance().keepOptionText(key, kind, static_cast<SQLUSMALLINT>(option),
                                                  text.chars());
    if (kept == nullptr) {
      fail(call, method.failed);
      return;
    }
  }
  if (set(handle, static_cast<SQLUSMALLINT>(option), reinterpret_cast<SQLULEN>(kept)) !=
      SQL_SUCCESS) {
    fail(call, method.failed);
  }
}

// The zeroed buffer an option reader hands the driver manager.
class OptionReadBuffer {
 public:
  OptionReadBuffer() : cells_(new (std::nothrow) uint64_t[kOptionReadBuffer / 8]()) {}
  bool made() const { return cells_ != nullptr; }
  SQLPOINTER get() { return cells_.get(); }
  int32_t number() const { return static_cast<int32_t>(static_cast<uint32_t>(cells_[0])); }
  const char *chars() const { return reinterpret_cast<const char *>(cells_.get()); }
  // The text ends at its zero byte; one that fills the buffer has none.
  bool textFits() const { return memchr(chars(), '\0', kOptionReadBuffer) != nullptr; }

 private:
  std::unique_ptr<uint64_t[]> cells_;
};

// SQLGetConnectOption and SQLGetStmtOption: one call, its answer raised as
// the reader's exception (SQL_NO_DATA_FOUND as NullPointerException); true
// when buffer holds the value.
bool readOption(JavaCall &call, GetOption get, SQLHANDLE handle, const OptionMethod &method,
                int32_t option, OptionReadBuffer &buffer) {
  if (!optionFits(call, method, option)) return false;
  if (!buffer.made()) {
    fail(call, method.failed);
    return false;
  }
  SQLRETURN rc = get(handle, static_cast<SQLUSMALLINT>(option), buffer.get());
  if (rc == SQL_NO_DATA_FOUND) {
    if (CallLock *lock = CallLock::current()) lock->noteFailure();
    call.signalError(kNullPointerException, method.notSet);
  } else if (rc != SQL_SUCCESS) {
    fail(call, method.failed);
  }
  return rc == SQL_SUCCESS;
}

int32_t readNumberOption(JavaCall &call, GetOption get, SQLHANDLE handle,
                         const OptionMethod &method, int32_t option) {
  OptionReadBuffer buffer;
  return readOption(call, get, handle, method, option, buffer) ? buffer.number() : 0;
}

JavaString readTextOption(JavaCall &call, GetOption get, SQLHANDLE handle,
                          const OptionMethod &method, int32_t option) {
  OptionReadBuffer buffer;
  if (!readOption(call, get, handle, method, option, buffer)) return nullptr;
  if (!buffer.textFits()) {
    fail(call, method.failed);
    return nullptr;
  }
  return terminatedString(call, buffer.chars(), kOptionReadBuffer);
}

constexpr OptionMethod kSetConnectNum = {"setConnectOptionNum", "setConnectOptionStr", false,
                                         "setConnectOptionNum: cannot set option", nullptr};
constexpr OptionMethod kSetConnectStr = {"setConnectOptionStr", "setConnectOptionNum", true,
                                         "setConnectOptionStr: cannot set option", nullptr};
constexpr OptionMethod kGetConnectNum = {"getConnectOptionNum", "getConnectOptionStr", false,
                                         "getConnectOptionNum: cannot get option",
                                         "getConnectOptionNum: option not set"};
constexpr OptionMethod kGetConnectStr = {"getConnectOptionStr", "getConnectOptionNum", true,
                                         "getConnectOptionStr: cannot get option",
                                         "getConnectOptionStr: option not set"};
constexpr OptionMethod kSetStmtNum = {"setStmtOptionNum", "setStmtOptionStr", false,
                                      "setStmtOptionNum: cannot set option", nullptr};
constexpr OptionMethod kSetStmtStr = {"setStmtOptionStr", "setStmtOptionNum", true,
                                      "setStmtOptionStr: cannot set option", nullptr};
constexpr OptionMethod kGetStmtNum = {"getStmtOptionNum", "getStmtOptionStr", false,
                                      "getStmtOptionNum: cannot get option",
                                      "getStmtOptionNum: option not set"};
constexpr OptionMethod kGetStmtStr = {"getStmtOptionStr", "getStmtOptionNum", true,
                                      "getStmtOptionStr: cannot get option",
                                      "getStmtOptionStr: option not set"};

}  // namespace

JavaString getInfoStr(JavaCall &call, int32_t infoType) {
  CallLock callLock(call);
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
  CallLock callLock(call);
  NumberCell value;
  if (SQLGetInfo(dbcHandle(call), static_cast<SQLUSMALLINT>(infoType), value.get(), sizeof(int32_t),
                 nullptr) != SQL_SUCCESS) {
    fail(call, "getInfoNum: cannot get info");
    return 0;
  }
  return value.value();
}

void setConnectOptionNum(JavaCall &call, int32_t option, int32_t value) {
  CallLock callLock(call);
  setNumberOption(call, SQLSetConnectOption, dbcHandle(call), kSetConnectNum, option, value);
}

void setConnectOptionStr(JavaCall &call, int32_t option, JavaString value) {
  CallLock callLock(call);
  setTextOption(call, SQLSetConnectOption, Field::hdbc, HandleKind::dbc, kSetConnectStr, option,
                value);
}

int32_t getConnectOptionNum(JavaCall &call, int32_t option) {
  CallLock callLock(call);
  return readNumberOption(call, SQLGetConnectOption, dbcHandle(call), kGetConnectNum, option);
}

JavaString getConnectOptionStr(JavaCall &call, int32_t option) {
  CallLock callLock(call);
  return readTextOption(call, SQLGetConnectOption, dbcHandle(call), kGetConnectStr, option);
}

void setStmtOptionNum(JavaCall &call, int32_t option, int32_t value) {
  CallLock callLock(call);
  setNumberOption(call, SQLSetStmtOption, stmtHandle(call), kSetStmtNum, option, value);
}

void setStmtOptionStr(JavaCall &call, int32_t option, JavaString value) {
  CallLock callLock(call);
  setTextOption(call, SQLSetStmtOption, Field::hstmt, HandleKind::stmt, kSetStmtStr, option, value);
}

int32_t getStmtOptionNum(JavaCall &call, int32_t option) {
  CallLock callLock(call);
  return readNumberOption(call, SQLGetStmtOption, stmtHandle(call), kGetStmtNum, option);
}

JavaString getStmtOptionStr(JavaCall &call, int32_t option) {
  CallLock callLock(call);
  return readTextOption(call, SQLGetStmtOption, stmtHandle(call), kGetStmtStr, option);
}

JavaString nativeSql(JavaCall &call, JavaString sql) {
  CallLock callLock(call);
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
  CallLock callLock(call);
  if (SQLGetTypeInfo(stmtHandle(call), static_cast<SQLSMALLINT>(sqlType)) != SQL_SUCCESS) {
    fail(call, "getTypeInfo: cannot get info");
  }
}

}  // namespace javabridge
}  // namespace kelpo
