// Catalog and administration requests. Unlike queries they leave the error
// text and the pending result alone until they fail. The requests only 2.x
// servers know are in catalog_msql2.cc.
#include "client_state.h"
#include "msql_internal.h"
#include "reply.h"

namespace msql {

namespace {
// A catalog list has one column: one value per row.
constexpr int kListWidth = 1;
}  // namespace

// Sends the request with its arguments and reads a reply of one-column rows, then builds the
// client's own description of that one column under `columnName`. On a failed send or read the new
// handle is released and null is returned, so the error text those steps set is what the caller
// sees.
ResultHandle *listRequest(Connection &conn, int code, const char *columnName,
                          std::initializer_list<std::string_view> args) {
  // The handle is allocated before anything is sent. If memory runs out, no request goes out and
  // no reply is left unread on the connection.
  ResultHandle *res = newResultHandle();
  if (res == nullptr) return nullptr;
  // While this scope lives, the rows being read count against the limit set by msqlSetResultLimit.
  ResultBudgetScope budget;
  ResultArena arena;
  RowList rows(&arena);
  PackedRows packedRows;
  // Only one of the two row stores is filled, chosen by packingRows(). The other stays empty and
  // is handled at the adoption steps below.
  RowSink rowSink = packingRows() ? RowSink(&packedRows) : RowSink(&rows);
  if (sendRequest(conn, code, args) != 0 || readRows(conn, kListWidth, rowSink) < 0) {
    msqlReleaseResult(res);
    return nullptr;
  }
  // The description is made only after the whole reply has been read. If it fails here, the
  // connection is still in step. That is why the out-of-memory text is set here, since the read
  // did not fail.
  FieldListEntry *field = newCatalogField(columnName);
  if (field == nullptr) {
    setError("%s", kOutOfMemoryText);
    msqlReleaseResult(res);
    return nullptr;
  }
  res->numRows = rows.count();
  res->rows = res->rowCursor = rows.release();
  // The handle takes over the arena that holds the row strings. After this, the local arena must
  // no longer own them.
  adoptArena(res, &arena, true, false);
  // A null list means the rows were kept packed, so the packed store is handed over instead.
  if (res->rows == nullptr) adoptPackedRows(res, &packedRows);
  res->fields = res->fieldCursor = field;
  res->numFields = kListWidth;
  return res;
}

namespace {

// Reads one description row per column, each kDescriptionWidth values wide, and turns them into
// field entries. The result has no data rows, and numFields is the number of descriptions
// received.
ResultHandle *listFields(Connection &conn, const char *table) {
  ResultHandle *res = newResultHandle();
  if (res == nullptr) return nullptr;
  ResultBudgetScope budget;
  ResultArena arena;
  RowList descriptions(&arena);
  if (sendRequest(conn, wire::REQ_LIST_FIELDS, {textOrEmpty(table)}) != 0 ||
      readRows(conn, kDescriptionWidth, RowSink(&descriptions)) < 0) {
    msqlReleaseResult(res);
    return nullptr;
  }
  FieldListEntry *fields = nullptr;
  // The field entries are built in the same arena as the description rows.
  if (!convertDescriptions(&arena, descriptions.head(), &fields)) {
    setError("%s", kOutOfMemoryText);
    msqlReleaseResult(res);
    return nullptr;
  }
  adoptArena(res, &arena, false, true);  // the description rows go with it
  res->fields = res->fieldCursor = fields;
  res->numFields = descriptions.count();
  return res;
}

// Returns -1 if the send fails; otherwise whatever checkReply makes of the server's status line. A
// success leaves the error text as it was.
int statusRequest(Connection &conn, int code, std::initializer_list<std::string_view> args) {
  if (sendRequest(conn, code, args) != 0) return -1;
  return checkReply(conn);
}

}  // namespace
}  // namespace msql

// Each entry point gets its record through connectionFor, which also starts the reply deadline for
// this call. If there is no memory for a record, it returns null (or -1) with the error text
// already set.
ResultHandle *msqlListDBs(int sock) {
  msqlTrace(DEBUG_API, "msqlListDBs(%d)\n", sock);
  msql::Connection *conn = msql::connectionFor(sock);
  return conn == nullptr ? nullptr
                         : msql::listRequest(*conn, msql::wire::REQ_LIST_DBS, "Database", {});
}

ResultHandle *msqlListTables(int sock) {
  msqlTrace(DEBUG_API, "msqlListTables(%d)\n", sock);
  msql::Connection *conn = msql::connectionFor(sock);
  return conn == nullptr ? nullptr
                         : msql::listRequest(*conn, msql::wire::REQ_LIST_TABLES, "Table", {});
}

// A null table name is sent as empty text, and traced the same way.
ResultHandle *msqlListFields(int sock, const char *table) {
  msqlTrace(DEBUG_API, "msqlListFields(%d,%s)\n", sock, table ? table : "");
  msql::Connection *conn = msql::connectionFor(sock);
  return conn == nullptr ? nullptr : msql::listFields(*conn, table);
}

int msqlCreateDB(int sock, const char *name) {
  msqlTrace(DEBUG_API, "msqlCreateDB(%d,%s)\n", sock, name ? name : "");
  msql::Connection *conn = msql::connectionFor(sock);
  return conn == nullptr
             ? -1
             : msql::statusRequest(*conn, msql::wire::REQ_CREATE_DB, {msql::textOrEmpty(name)});
}

int msqlDropDB(int sock, const char *name) {
  msqlTrace(DEBUG_API, "msqlDropDB(%d,%s)\n", sock, name ? name : "");
  msql::Connection *conn = msql::connectionFor(sock);
  return conn == nullptr
             ? -1
             : msql::statusRequest(*conn, msql::wire::REQ_DROP_DB, {msql::textOrEmpty(name)});
}

// The server may refuse this with an error reply. The tests show a "-1:" line becoming -1 with its
// text.
int msqlShutdown(int sock) {
  msqlTrace(DEBUG_API, "msqlShutdown(%d)\n", sock);
  msql::Connection *conn = msql::connectionFor(sock);
  return conn == nullptr ? -1 : msql::statusRequest(*conn, msql::wire::REQ_SHUTDOWN, {});
}

int msqlReloadAcl(int sock) {
  msqlTrace(DEBUG_API, "msqlReloadAcl(%d)\n", sock);
  msql::Connection *conn = msql::connectionFor(sock);
  return conn == nullptr ? -1 : msql::statusRequest(*conn, msql::wire::REQ_RELOAD_ACL, {});
}
