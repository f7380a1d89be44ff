// SQLSetCursorName and SQLGetCursorName. No other call reads the name.
#include <cstring>

#include "diag.h"
#include "entry_lock.h"
#include "export.h"
#include "trace.h"

namespace kelpo::driver {

namespace {

// Only ASCII letters count, regardless of locale, so names beginning with a digit or an underscore
// fail with 34000.
bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

extern "C" KELPO_EXPORT SQLRETURN SQL_API SQLSetCursorName(SQLHSTMT hstmt, SQLCHAR *szCursor,
                                                           SQLSMALLINT cbCursor) {
  const EntryGuard entryGuard;
  TracePrintf(kTraceArg, "[SQLSetCursorName] lpstmt   = $%08lX", tracePointer(hstmt));
  TracePrintf(kTraceArg, "                   szCursor = $%08lX", tracePointer(szCursor));
  TracePrintf(kTraceArg, "                   cbCursor =  %5d", cbCursor);
  auto *stmt = static_cast<STMT *>(hstmt);
  if (stmt == nullptr) return invalidHandle("SQLSetCursorName", "NULL == lpstmt");
  // The length is checked before the name itself, so "abc" with length -7 fails with S1090 rather
  // than 34000.
  if (cbCursor < 0 && cbCursor != SQL_NTS)
    return failWith(stmt, "SQLSetCursorName", "S1090",
                    "[SQLSetCursorName] invalid string or buffer length");
  const char *name = reinterpret_cast<const char *>(szCursor);
  // A zero length is treated the same as a null name; name[0] is only read after the null check
  // has passed.
  if (name == nullptr || cbCursor == 0 || !isLetter(name[0]))
    return failWith(stmt, "SQLSetCursorName", "34000", "[SQLSetCursorName] invalid cursor name");

  // At most kCursorNameSize-1 characters are kept so the NUL always fits; an explicit shorter
  // length narrows this further. For example, "abcdef" with length 3 stores "abc". In the tests, a
  // 36-character name under SQL_NTS keeps its first 31. A name that is too long is cut without any
  // warning.
  size_t limit = kCursorNameSize - 1;
  if (cbCursor != SQL_NTS && static_cast<size_t>(cbCursor) < limit)
    limit = static_cast<size_t>(cbCursor);
  // strnlen also stops at an earlier NUL, so an explicit length longer than the text copies only
  // up to that NUL.
  size_t length = strnlen(name, limit);
  std::memcpy(stmt->cursorName, name, length);
  stmt->cursorName[length] = '\0';
  return succeed("SQLSetCursorName");
}

extern "C" KELPO_EXPORT SQLRETURN SQL_API SQLGetCursorName(SQLHSTMT hstmt, SQLCHAR *szCursor,
                                                           SQLSMALLINT cbCursorMax,
                                                           SQLSMALLINT *pcbCursor) {
  const EntryGuard entryGuard;
  TracePrintf(kTraceArg, "[SQLGetCursorName] lpstmt      = $%08lX", tracePointer(hstmt));
  TracePrintf(kTraceArg, "                   szCursor    = $%08lX", tracePointer(szCursor));
  TracePrintf(kTraceArg, "                   cbCursorMax =  %5d", cbCursorMax);
  TracePrintf(kTraceArg, "                   pcbCursor   = $%08lX", tracePointer(pcbCursor));
  auto *stmt = static_cast<STMT *>(hstmt);
  if (stmt == nullptr) return invalidHandle("SQLGetCursorName", "NULL == lpstmt");
  // A null buffer is refused even when cbCursorMax is 0, in which case nothing would have been
  // written anyway.
  if (szCursor == nullptr)
    return failWith(stmt, "SQLGetCursorName", "S1090", "[SQLGetCursorName] NULL == szCursor");
  if (cbCursorMax < 0)
    return failWith(stmt, "SQLGetCursorName", "S1090",
                    "[SQLGetCursorName] invalid string or buffer length");

  size_t length = strnlen(stmt->cursorName, kCursorNameSize - 1);
  auto room = static_cast<size_t>(cbCursorMax);
  // When room is 0, the buffer is not touched at all; the test shows it still reading "########"
  // afterwards.
  if (room > 0) {
    // One byte is kept back for the NUL. With the 16-character name and room 5, four bytes are
    // copied, giving "SQLC".
    size_t copied = length < room - 1 ? length : room - 1;
    std::memcpy(szCursor, stmt->cursorName, copied);
    szCursor[copied] = '\0';
  }
  // The name counts as cut when it and its NUL do not both fit. A length of 16 with room 16 is
  // cut; with room 17 it is not.
  bool cut = length >= room;
  // On a cut, the reported length is the buffer size rather than the full name length: room 5
  // reports 5, not 16.
  if (pcbCursor != nullptr) *pcbCursor = static_cast<SQLSMALLINT>(cut ? room : length);
  if (cut)
    return warnWith(stmt, "SQLGetCursorName", "01004",
                    "[SQLGetCursorName] cursor name was truncated");
  return succeed("SQLGetCursorName");
}

}  // namespace kelpo::driver
