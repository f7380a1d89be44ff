// Queries: sending the text, gathering the rows and descriptions of a
// result set, and keeping them as the pending result until taken.
#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

#include "client_state.h"
#include "msql_internal.h"
#include "profile.h"
#include "reply.h"
#include "row_decode.h"

namespace msql {

namespace {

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
void drainSequence(Connection &conn) {
  while (true) {
    if (conn.readPacket() <= 0) {
      endConnection(conn, EndReason::Lost);
      return;
    }
    int leading = leadingNumber(conn.lastPayload());
    if (leading == wire::kEndOfData || leading == wire::kReplyError) return;
  }
}

}  // namespace

bool RowSink::store(int width, const RowValue *values, size_t textBytes) {
  if (packed_ != nullptr) return packed_->append(width, values, textBytes);
  QueryDataRow *row = storeRow(list_->arena(), width, values, textBytes);
  if (row == nullptr) return false;
  list_->append(row);
  return true;
}

int readRows(Connection &conn, int width, RowSink rows, bool *replyConsumed) {
  bool consumedDummy;
  bool &consumed = replyConsumed != nullptr ? *replyConsumed : consumedDummy;
  consumed = true;
  if (conn.readPacket() <= 0) {
    endConnection(conn, EndReason::Lost);
    return -1;
  }
  bool failed = false;  // a row was malformed; the rest is only read
  RowValues values(width);
  while (true) {
    std::string_view payload = conn.lastPayload();
    // A row that starts with a digit has a leading number of 0 or more,
    // neither the end marker nor an error reply.
    bool plainRow = !payload.empty() && static_cast<unsigned char>(payload[0] - '0') <= 9;
    int leading = plainRow ? 0 : leadingNumber(payload);
    if (leading == wire::kEndOfData) break;
    if (leading == wire::kReplyError) {
      if (!failed) setErrorFromReply(payload);
      return -1;
    }
    if (!failed && !rows.storePlain(payload, width)) {
      size_t textBytes = 0;
      RowError error = splitRow(payload, width, values.data(), &textBytes);
      if (error != RowError::None) {
        setError("%s", rowErrorText(error));
        failed = true;
      } else if (!rows.store(width, values.data(), textBytes)) {
        // Reading the rest only to drop it could go on for ever: a reply
        // need not end. The connection goes instead.
        setStoreFailure();
        endConnection(conn, EndReason::Dropped);
        return -1;
      }
    }
    if (conn.readPacket() <= 0) {
      endConnection(conn, EndReason::Lost);
      return -1;
    }
  }
  if (failed) {
    consumed = false;
    return -1;
  }
  return rows.count();
}

namespace {

int sendQuery(Connection &conn, const char *text) {
  if (text == nullptr) text = "";
  msqlTrace(DEBUG_QUERY, "Query = \"%s\"\n", text);
  clearError();
  if (sendRequest(conn, wire::REQ_QUERY, {text}) != 0) return -1;
  if (checkReply(conn) != 0) return -1;
  StatusLine status = parseStatusLine(conn.lastPayload());
  if (status.columns <= 0) return querySuccess(status.leading);

  // A result set follows: whatever an earlier query left is gone now.
  PendingResult &pending = clientState().pending;
  pending.clear();
  ResultBudgetScope budget;
  ResultArena arena;  // declared before the lists, which must go first
  RowList rows(&arena);
  PackedRows packedRows;
  RowSink rowSink = packingRows() ? RowSink(&packedRows) : RowSink(&rows);
  bool replyConsumed = false;
  if (readRows(conn, status.columns, rowSink, &replyConsumed) < 0) {
    if (!replyConsumed) drainSequence(conn);
    return -1;
  }
  RowList descriptions(&arena);
  if (readRows(conn, kDescriptionWidth, RowSink(&descriptions)) < 0) return -1;
  pending.rowCount = rowSink.count();
  pending.rows = rows.release();
  pending.packedRows = std::move(packedRows);
  pending.columnCount = descriptions.count();
  pending.descriptionRows = descriptions.release();
  pending.arena = std::move(arena);
  return querySuccess(pending.rowCount);
}

ResultHandle *takeResult() {
  PendingResult &pending = clientState().pending;
  if (pending.empty()) return nullptr;
  ResultHandle *res = newResultHandle();
  if (res == nullptr) {
    setError("%s", kOutOfMemoryText);
    return nullptr;
  }
  FieldListEntry *fields = nullptr;
  if (!convertDescriptions(&pending.arena, pending.descriptionRows, &fields)) {
    msqlReleaseResult(res);
    setError("%s", kOutOfMemoryText);
    return nullptr;
  }
  adoptArena(res, &pending.arena, true, true);
  res->fields = fields;
  res->rows = res->rowCursor = pending.rows;
  res->numRows = pending.rowCount;
  if (pending.rows == nullptr) adoptPackedRows(res, &pending.packedRows);
  res->fieldCursor = res->fields;
  res->numFields = pending.columnCount;
  traceRowsFreed(pending.descriptionRows);  // their memory goes with the arena
  pending.forget();
  return res;
}

}  // namespace
}  // namespace msql

int msqlSendQuery(int sock, const char *text) {
  msql::Connection *conn = msql::connectionFor(sock);
  return conn == nullptr ? -1 : msql::sendQuery(*conn, text);
}

ResultHandle *msqlTakeResult() { return msql::takeResult(); }
