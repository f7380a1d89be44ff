#include "option_rules.h"

#include <initializer_list>

#include "info_table.h"

namespace kelpo::driver {

namespace {

constexpr OptionAnswer accept(SQLULEN value) { return {OptionVerdict::Accept, value}; }
constexpr OptionAnswer substitute(SQLULEN value) { return {OptionVerdict::Substitute, value}; }
constexpr OptionAnswer kNotCapable = {OptionVerdict::NotCapable, 0};
constexpr OptionAnswer kBadValue = {OptionVerdict::BadValue, 0};
constexpr OptionAnswer kOutOfRange = {OptionVerdict::OutOfRange, 0};

// iODBC tells every driver after connecting which wide character type the
// application uses. The driver has no wide entry points and passes text
// through as it is, so any type is as good as another.
constexpr SQLUSMALLINT kAppUnicodeType = 1051;

// An option with one value the driver keeps: `alternatives` are the other
// valid values, which that value replaces.
OptionAnswer onlyValue(SQLULEN value, SQLULEN kept, std::initializer_list<SQLULEN> alternatives) {
  if (value == kept) return accept(kept);
  for (SQLULEN alternative : alternatives)
    if (value == alternative) return substitute(kept);
  return kBadValue;
}

// A count the driver cannot honour: only 0 (none) stays.
OptionAnswer onlyNone(SQLULEN value) { return value == 0 ? accept(0) : substitute(0); }

bool isIsolationLevel(SQLULEN value) {
  switch (value) {
    case SQL_TXN_READ_UNCOMMITTED:
    case SQL_TXN_READ_COMMITTED:
    case SQL_TXN_REPEATABLE_READ:
    case SQL_TXN_SERIALIZABLE: return true;
    default: return false;
  }
}

}  // namespace

SQLULEN defaultIsolation() {
  const InfoAnswer *isolation = findInfoAnswer(SQL_DEFAULT_TXN_ISOLATION);
  return isolation != nullptr ? isolation->number : 0;
}

bool isStatementOption(SQLUSMALLINT option) { return option <= SQL_ROW_NUMBER; }

OptionAnswer scrollableAnswer(SQLULEN value) {
  return onlyValue(value, SQL_NONSCROLLABLE, {SQL_SCROLLABLE});
}

int statementOptionOfAttribute(SQLINTEGER attribute) {
  if (attribute == SQL_ATTR_ROW_ARRAY_SIZE) return SQL_ROWSET_SIZE;
  if (attribute >= 0 && attribute <= SQL_ROW_NUMBER) return attribute;
  return kNoStatementOption;
}

OptionAnswer connectOptionAnswer(SQLUSMALLINT option, SQLULEN value) {
  if (isStatementOption(option)) return statementOptionAnswer(option, value);
  switch (option) {
    case SQL_ACCESS_MODE:
      // A hint for the driver; nothing is refused in read-only mode.
      return value == SQL_MODE_READ_WRITE || value == SQL_MODE_READ_ONLY ? accept(value)
                                                                         : kBadValue;
    case SQL_AUTOCOMMIT:
      // Every statement commits as it runs: manual commit cannot be had.
      // Asking for it is answered with a warning rather than refused, as
      // clients ask for it right after connecting and give up on an error;
      // the warning and SQLGetConnectOption tell that auto-commit stays.
      return onlyValue(value, SQL_AUTOCOMMIT_ON, {SQL_AUTOCOMMIT_OFF});
    case SQL_LOGIN_TIMEOUT: return accept(value);  // seconds; 0 is no limit
    case SQL_ATTR_CONNECTION_TIMEOUT:
      // An ODBC 3 attribute, which reaches the driver through
      // SQLSetConnectAttr; pyodbc's Connection.timeout sets it.
      return accept(value);  // seconds; 0 is no limit
    case SQL_TXN_ISOLATION: {
      // No transactions, so no level to choose: the default stays.
      if (!isIsolationLevel(value)) return kBadValue;
      const SQLULEN kept = defaultIsolation();
      return value == kept ? accept(kept) : substitute(kept);
    }
    case SQL_QUIET_MODE: return accept(value);  // the driver shows no dialog anyway
    case kAppUnicodeType: return accept(value);
    case SQL_OPT_TRACE:
    case SQL_OPT_TRACEFILE:
    case SQL_TRANSLATE_DLL:
    case SQL_TRANSLATE_OPTION:
    case SQL_CURRENT_QUALIFIER:
    case SQL_ODBC_CURSORS:
    case SQL_PACKET_SIZE: return kNotCapable;
    default: return kOutOfRange;
  }
}

OptionAnswer statementOptionAnswer(SQLUSMALLINT option, SQLULEN value) {
  switch (option) {
    case SQL_QUERY_TIMEOUT: return accept(value);  // seconds; 0 is no limit
    case SQL_MAX_ROWS: return accept(value);
    case SQL_NOSCAN:  // escape clauses are never scanned for
      return onlyValue(value, SQL_NOSCAN_ON, {SQL_NOSCAN_OFF});
    case SQL_MAX_LENGTH: return onlyNone(value);
    case SQL_ASYNC_ENABLE:
      if (value == SQL_ASYNC_ENABLE_OFF) return accept(value);
      return value == SQL_ASYNC_ENABLE_ON ? kNotCapable : kBadValue;
    case SQL_BIND_TYPE: return value == SQL_BIND_BY_COLUMN ? accept(value) : kNotCapable;
    case SQL_CURSOR_TYPE:
      return onlyValue(value, SQL_CURSOR_FORWARD_ONLY,
                       {SQL_CURSOR_KEYSET_DRIVEN, SQL_CURSOR_DYNAMIC, SQL_CURSOR_STATIC});
    case SQL_CONCURRENCY:
      return onlyValue(value, SQL_CONCUR_READ_ONLY,
                       {SQL_CONCUR_LOCK, SQL_CONCUR_ROWVER, SQL_CONCUR_VALUES});
    case SQL_KEYSET_SIZE: return onlyNone(value);
    case SQL_ROWSET_SIZE: return value == 0 ? kBadValue : value == 1 ? accept(1) : substitute(1);
    case SQL_SIMULATE_CURSOR: return kNotCapable;
    case SQL_RETRIEVE_DATA: return onlyValue(value, SQL_RD_ON, {SQL_RD_OFF});
    case SQL_USE_BOOKMARKS:
      if (value == SQL_UB_OFF) return accept(value);
      return value == SQL_UB_ON || value == SQL_UB_VARIABLE ? kNotCapable : kBadValue;
    default: return kOutOfRange;  // SQL_GET_BOOKMARK and SQL_ROW_NUMBER are read only
  }
}

}  // namespace kelpo::driver
