// Queries: sending the text, gathering the rows and descriptions of a
// result set, and keeping them as the pending result until taken.
#include <algorithm>
#include <string_view>
#include <utility>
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
ResultArena pendingArena;  // holds both row lists

const char kOutOfMemory[] = "Out of memory while storing the result";

// What a successful msqlSendQuery returns: the count, where the library
// passes one back.
int querySuccess(int count) { return profile::kQueryReturnsCount ? count : 0; }

// Room for the values of one row; wide rows spill to the heap. Every value
// takes at least its colon, so a packet holds no more values than bytes: a
// status line that announces more columns costs no more memory than that.
class RowValues {
 public:
  explicit RowValues(int width) {
    if (width > kInline) spill_.resize(static_cast<size_t>(std::min(width, MSQL_MAX_PAYLOAD + 1)));
  }
  RowValue *data() { return spill_.empty() ? inline_ : spill_.data(); }

 private:
  static constexpr int kInline = 64;
  RowValue inline_[kInline];
  std::vector<RowValue> spill_;
};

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
  RowValues values(width);
  while (true) {
    std::string_view payload = lastPayload();
    // A row that starts with a digit has a leading number of 0 or more,
    // neither the end marker nor an error reply.
    bool plainRow = !payload.empty() && static_cast<unsigned char>(payload[0] - '0') <= 9;
    int leading = plainRow ? 0 : leadingNumber(payload);
    if (leading == END_OF_DATA) break;
    if (leading == REPLY_ERROR) {
      if (!failed) setErrorFromReply(payload);
      return -1;
    }
    if (!failed) {
      size_t textBytes = 0;
      RowError error = splitRow(payload, width, values.data(), &textBytes);
      if (error != RowError::None) {
        setError("%s", rowErrorText(error));
        failed = true;
      } else if (QueryDataRow *row = storeRow(rows->arena(), width, values.data(), textBytes)) {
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
  traceRowsFreed(lastRows);
  traceRowsFreed(lastDescriptionRows);
  pendingArena.clear();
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
  ResultArena arena;  // declared before the lists, which must go first
  RowList rows(&arena);
  bool replyConsumed = false;
  if (msqlReadRows(sock, status.columns, &rows, &replyConsumed) < 0) {
    if (!replyConsumed) drainSequence(sock);
    return -1;
  }
  RowList descriptions(&arena);
  if (msqlReadRows(sock, 6, &descriptions) < 0) return -1;
  lastRowCount = rows.count();
  lastRows = rows.release();
  lastColumnCount = descriptions.count();
  lastDescriptionRows = descriptions.release();
  pendingArena = std::move(arena);
  return querySuccess(lastRowCount);
}

ResultHandle *msqlTakeResult() {
  if (lastRows == nullptr && lastDescriptionRows == nullptr) return nullptr;
  ResultHandle *res = newResultHandle();
  if (res == nullptr) {
    setError("%s", kOutOfMemory);
    return nullptr;
  }
  FieldListEntry *fields = nullptr;
  if (!convertDescriptions(&pendingArena, lastDescriptionRows, &fields)) {
    msqlReleaseResult(res);
    setError("%s", kOutOfMemory);
    return nullptr;
  }
  adoptArena(res, &pendingArena, true, true);
  res->fields = fields;
  res->rows = res->rowCursor = lastRows;
  res->numRows = lastRowCount;
  res->fieldCursor = res->fields;
  res->numFields = lastColumnCount;
  traceRowsFreed(lastDescriptionRows);  // their memory goes with the arena
  lastRows = lastDescriptionRows = nullptr;
  lastRowCount = lastColumnCount = 0;
  return res;
}
