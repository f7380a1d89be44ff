// Catalog and administration requests. Unlike queries they leave the error
// text, the current socket and the pending result alone until they fail.
#include <cstdio>

#include "msql_internal.h"
#include "reply.h"

using namespace msql;

namespace {

std::string_view textOrEmpty(const char *text) { return text != nullptr ? text : ""; }

// Databases, tables and index columns arrive as one-value rows; the client
// adds the one column description.
ResultHandle *listRequest(int sock, int code, const char *columnName,
                          std::initializer_list<std::string_view> args) {
  ResultHandle *res = newResultHandle();
  if (res == nullptr) return nullptr;
  ResultArena arena;
  RowList rows(&arena);
  if (sendRequest(sock, code, args) != 0 || msqlReadRows(sock, 1, &rows) < 0) {
    msqlReleaseResult(res);
    return nullptr;
  }
  FieldListEntry *field = newCatalogField(columnName);
  if (field == nullptr) {
    setError("Out of memory while storing the result");
    msqlReleaseResult(res);
    return nullptr;
  }
  res->numRows = rows.count();
  res->rows = res->rowCursor = rows.release();
  adoptArena(res, &arena, true, false);
  res->fields = res->fieldCursor = field;
  res->numFields = 1;
  return res;
}

int statusRequest(int sock, int code, std::initializer_list<std::string_view> args) {
  if (sendRequest(sock, code, args) != 0) return -1;
  return checkReply(sock);
}

}  // namespace

ResultHandle *msqlListDBs(int sock) {
  msqlTrace(DEBUG_API, "msqlListDBs(%d)\n", sock);
  return listRequest(sock, REQ_LIST_DBS, "Database", {});
}

ResultHandle *msqlListTables(int sock) {
  msqlTrace(DEBUG_API, "msqlListTables(%d)\n", sock);
  return listRequest(sock, REQ_LIST_TABLES, "Table", {});
}

#ifndef KELPO_MSQL1
ResultHandle *msqlListIndex(int sock, const char *table, const char *index) {
  msqlTrace(DEBUG_API, "msqlListIndex(%d,%s,%s)\n", sock, table ? table : "", index ? index : "");
  return listRequest(sock, REQ_LIST_INDEX, "Index", {textOrEmpty(table), textOrEmpty(index)});
}
#endif

ResultHandle *msqlListFields(int sock, const char *table) {
  msqlTrace(DEBUG_API, "msqlListFields(%d,%s)\n", sock, table ? table : "");
  ResultHandle *res = newResultHandle();
  if (res == nullptr) return nullptr;
  ResultArena arena;
  RowList descriptions(&arena);
  if (sendRequest(sock, REQ_LIST_FIELDS, {textOrEmpty(table)}) != 0 ||
      msqlReadRows(sock, 6, &descriptions) < 0) {
    msqlReleaseResult(res);
    return nullptr;
  }
  FieldListEntry *fields = nullptr;
  if (!convertDescriptions(&arena, descriptions.head(), &fields)) {
    setError("Out of memory while storing the result");
    msqlReleaseResult(res);
    return nullptr;
  }
  adoptArena(res, &arena, false, true);  // the description rows go with it
  res->fields = res->fieldCursor = fields;
  res->numFields = descriptions.count();
  return res;
}

int msqlCreateDB(int sock, const char *name) {
  msqlTrace(DEBUG_API, "msqlCreateDB(%d,%s)\n", sock, name ? name : "");
  return statusRequest(sock, REQ_CREATE_DB, {textOrEmpty(name)});
}

int msqlDropDB(int sock, const char *name) {
  msqlTrace(DEBUG_API, "msqlDropDB(%d,%s)\n", sock, name ? name : "");
  return statusRequest(sock, REQ_DROP_DB, {textOrEmpty(name)});
}

int msqlShutdown(int sock) {
  msqlTrace(DEBUG_API, "msqlShutdown(%d)\n", sock);
  return statusRequest(sock, REQ_SHUTDOWN, {});
}

int msqlReloadAcl(int sock) {
  msqlTrace(DEBUG_API, "msqlReloadAcl(%d)\n", sock);
  return statusRequest(sock, REQ_RELOAD_ACL, {});
}

#ifndef KELPO_MSQL1
int msqlGetServerStats(int sock) {
  msqlTrace(DEBUG_API, "msqlGetServerStats(%d)\n", sock);
  if (sendRequest(sock, REQ_SERVER_STATS, {}) != 0) return -1;
  while (true) {
    if (msqlReadPacket(sock) <= 0) {
      connectionLost(sock);
      return -1;
    }
    std::string_view line = lastPayload();
    if (leadingNumber(line) == END_OF_DATA) break;
    // Text, not a format: percent signs pass unchanged.
    std::fwrite(line.data(), 1, line.size(), stdout);
  }
  std::fflush(stdout);
  return 0;
}
#endif
