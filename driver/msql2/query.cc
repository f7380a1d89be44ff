// Queries: sending the text, gathering the rows and descriptions of a
// result set, and keeping them as the pending result until taken.
#include <optional>
#include <string_view>
#include <vector>

#include "msql_internal.h"
#include "profile.h"
#include "reply.h"
#include "row_decode.h"

namespace msql {

namespace {

QueryDataRow *lastRows;
int lastRowCount;
QueryDataRow *lastDescriptionRows;
int lastColumnCount;

const char kOutOfMemory[] = "Out of memory while storing the result";

// What a successful msqlSendQuery returns: the count, where the library
// passes one back.
int querySuccess(int count) { return profile::kQueryReturnsCount ? count : 0; }

// Builds a row from decoded values; null when memory runs out.
QueryDataRow *storeRow(int width, const std::vector<std::optional<std::string_view>> &values) {
  QueryDataRow *row = newRow(width);
  if (row == nullptr) return nullptr;
  for (int i = 0; i < width; ++i) {
    if (!values[static_cast<size_t>(i)]) continue;
    row->values[i] = copyText(*values[static_cast<size_t>(i)]);
    if (row->values[i] == nullptr) {
      freeRowList(row);
      return nullptr;
    }
  }
  return row;
}

// Reads and drops packets up to the end of one sequence, keeping the
// connection in step after a row could not be stored.
void drainSequence(int sock) {
  while (true) {
    if (msqlReadPacket(sock) <= 0) {
      connectionLost(sock);
      return;
    }
    int leading = leadingNumber(lastPayload());
    if (leading == END_OF_DATA || leading == REPLY_ERROR) return;
  }
}

}  // namespace

int msqlReadRows(int sock, int width, RowList *rows, bool *replyConsumed) {
  bool consumedDummy;
  bool &consumed = replyConsumed != nullptr ? *replyConsumed : consumedDummy;
  consumed = true;
  if (msqlReadPacket(sock) <= 0) {
    connectionLost(sock);
    return -1;
  }
  bool failed = false;  // a row could not be stored; the rest is only read
  std::vector<std::optional<std::string_view>> values;
  while (true) {
    std::string_view payload = lastPayload();
    int leading = leadingNumber(payload);
    if (leading == END_OF_DATA) break;
    if (leading == REPLY_ERROR) {
      if (!failed) setErrorFromReply(payload);
      return -1;
    }
    if (!failed) {
      RowError error = decodeRow(payload, width, &values);
      if (error != RowError::None) {
        setError("%s", rowErrorText(error));
        failed = true;
      } else if (QueryDataRow *row = storeRow(width, values)) {
        rows->append(row);
      } else {
        setError("%s", kOutOfMemory);
        failed = true;
      }
    }
    if (msqlReadPacket(sock) <= 0) {
      connectionLost(sock);
      return -1;
    }
  }
  if (failed) {
    consumed = false;
    return -1;
  }
  return rows->count();
}

void freePendingResult() {
  freeRowList(lastRows);
  freeRowList(lastDescriptionRows);
  lastRows = lastDescriptionRows = nullptr;
  lastRowCount = lastColumnCount = 0;
}

}  // namespace msql

using namespace msql;

int msqlSendQuery(int sock, const char *text) {
  if (text == nullptr) text = "";
  msqlTrace(DEBUG_QUERY, "Query = \"%s\"\n", text);
  clearError();
  currentSocket = sock;
  if (sendRequest(sock, REQ_QUERY, {text}) != 0) return -1;
  if (checkReply(sock) != 0) return -1;
  StatusLine status = parseStatusLine(lastPayload());
  if (status.columns <= 0) return querySuccess(status.leading);

  // A result set follows: whatever an earlier query left is gone now.
  freePendingResult();
  RowList rows;
  bool replyConsumed = false;
  if (msqlReadRows(sock, status.columns, &rows, &replyConsumed) < 0) {
    if (!replyConsumed) drainSequence(sock);
    return -1;
  }
  RowList descriptions;
  if (msqlReadRows(sock, 6, &descriptions) < 0) return -1;
  lastRowCount = rows.count();
  lastRows = rows.release();
  lastColumnCount = descriptions.count();
  lastDescriptionRows = descriptions.release();
  return querySuccess(lastRowCount);
}

ResultHandle *msqlTakeResult() {
  if (lastRows == nullptr && lastDescriptionRows == nullptr) return nullptr;
  ResultHandle *res = newResultHandle();
  if (res == nullptr) {
    setError("%s", kOutOfMemory);
    return nullptr;
  }
  if (!convertDescriptions(lastDescriptionRows, &res->fields)) {
    msqlReleaseResult(res);
    setError("%s", kOutOfMemory);
    return nullptr;
  }
  res->rows = res->rowCursor = lastRows;
  res->numRows = lastRowCount;
  res->fieldCursor = res->fields;
  res->numFields = lastColumnCount;
  freeRowList(lastDescriptionRows);
  lastRows = lastDescriptionRows = nullptr;
  lastRowCount = lastColumnCount = 0;
  return res;
}
