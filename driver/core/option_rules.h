// What the driver answers to a connection or statement option and a value,
// before anything is traced or stored. The server has no transactions and no
// scrollable or updatable cursors, so most options have
// one value the driver can keep; a request for another is either replaced by
// that value or refused.
#pragma once

#include <sql.h>
#include <sqlext.h>

namespace kelpo::driver {

enum class OptionVerdict {
  Accept,      // the value is kept as given
  Substitute,  // `value` is kept instead: 01S02
  NotCapable,  // a valid request the driver cannot carry out: S1C00
  BadValue,    // no value of this option: S1009
  OutOfRange,  // no option the call knows (or one that cannot be set): S1092
};

struct OptionAnswer {
  OptionVerdict verdict;
  SQLULEN value;  // what is kept, for Accept and Substitute
};

// SQL_TXN_ISOLATION's one value: SQLGetInfo's default isolation.
SQLULEN defaultIsolation();

// Statement options: SQL_QUERY_TIMEOUT to SQL_ROW_NUMBER.
bool isStatementOption(SQLUSMALLINT option);

OptionAnswer connectOptionAnswer(SQLUSMALLINT option, SQLULEN value);
OptionAnswer statementOptionAnswer(SQLUSMALLINT option, SQLULEN value);

// The statement option that an attribute of SQLSetStmtAttr/SQLGetStmtAttr
// stands for, or kNoStatementOption. The attributes that have statement
// options keep their numbers; the row array is the rowset.
constexpr int kNoStatementOption = -1;
int statementOptionOfAttribute(SQLINTEGER attribute);

// SQL_ATTR_CURSOR_SCROLLABLE, which has no statement option: the cursor
// only goes forward. Applications that read it (Qt's QODBC) then fetch
// forward only rather than ask for the first row again.
OptionAnswer scrollableAnswer(SQLULEN value);

}  // namespace kelpo::driver
