// Client library for mSQL servers. Built twice from the same sources: for
// mSQL 2.x servers (protocol level 22) and, with KELPO_MSQL1 defined, for
// mSQL 1.x servers (protocol level 6), which lack the index list, the server
// statistics and the configuration file.
//
// A connection is its socket descriptor. Every operation that talks to the
// server returns -1 (or a null pointer) on failure and leaves the reason in
// the library's single error text (msqlCopyError). The library keeps one
// packet buffer, one error text and one pending result for the whole
// process: only one request may be in progress at a time.
#pragma once

#include <stdint.h>

#include "msql_wire.h"
#include "profile.h"

// ---- Result set records --------------------------------------------------

// One row, in a singly linked list in arrival order.
struct QueryDataRow {
  int width;      // number of values
  char **values;  // NUL-terminated copies; null for SQL NULL
  QueryDataRow *next;
};

// One column description, in a singly linked list in column order.
struct FieldListEntry {
  char *name;
  char *table;
  int type;  // server type code
  int length;
  int flags;  // FIELD_NOT_NULL | FIELD_SECOND_FLAG
  FieldListEntry *next;
};

constexpr int FIELD_NOT_NULL = 1;
constexpr int FIELD_SECOND_FLAG = 2;

// One result set, owned by whoever took it until msqlReleaseResult.
struct ResultHandle {
  QueryDataRow *rows;
  QueryDataRow *rowCursor;
  FieldListEntry *fields;
  FieldListEntry *fieldCursor;
  int numRows;
  int numFields;
};

// ---- Protocol constants --------------------------------------------------

// The level the library speaks (6 for 1.x servers, 22 for 2.x servers).
constexpr int MSQL_PROTOCOL_LEVEL = msql::profile::kProtocolLevel;
// Largest packet payload either side sends.
constexpr int MSQL_MAX_PAYLOAD = static_cast<int>(msql::wire::kMaxPayload);
// The error text, with its NUL (msqlCopyError's buffer).
constexpr int MSQL_ERROR_TEXT_SIZE = 160;
// The error text of a call during which the connection was lost: the
// connection is of no further use.
constexpr char MSQL_SERVER_GONE_TEXT[] = "MSQL server has gone away";
// The error text of a call that gave up waiting for the server (see
// msqlSetTimeLimits). The connection is lost as well: a late reply would
// answer the wrong request.
constexpr char MSQL_TIMED_OUT_TEXT[] = "MSQL server did not answer in time";
// The error text of a call that found bytes from the server waiting before
// its request went out: a reply that no request asked for. The connection
// is lost, since every later reply would be taken for the wrong request's.
constexpr char MSQL_OUT_OF_STEP_TEXT[] = "MSQL server sent a reply that no request asked for";
// The error text of a query whose result could not be stored for want of
// memory. The connection is lost: the rest of the reply is never read.
constexpr char MSQL_OUT_OF_MEMORY_TEXT[] = "Out of memory while storing the result";
// The beginning of the error text of a query whose result outgrew the
// limit of msqlSetResultLimit: "<MSQL_RESULT_TOO_LARGE_TEXT> (N MB)". The
// connection is lost, as for MSQL_OUT_OF_MEMORY_TEXT.
constexpr char MSQL_RESULT_TOO_LARGE_TEXT[] = "Result larger than its limit";
// The beginnings of msqlOpenServer's error texts that name the server:
// "<MSQL_CANNOT_CONNECT_TEXT> HOST:PORT (REASON)<MSQL_PORT_SOURCE_TEXT>SOURCE"
// when the TCP connect failed, "<MSQL_TIMED_OUT_TEXT> (connecting to
// HOST:PORT)<MSQL_PORT_SOURCE_TEXT>SOURCE" when it took too long, and
// "<MSQL_UNKNOWN_HOST_TEXT> (HOST)" when the name does not resolve. SOURCE
// says where the port came from: "the default", "msql.conf line N of FILE",
// "the data source" (a port given with the host), and in the 1.x library
// "MSQL_TCP_PORT" or "the services entry msql/tcp".
constexpr char MSQL_CANNOT_CONNECT_TEXT[] = "Can't connect to MSQL server on";
constexpr char MSQL_UNKNOWN_HOST_TEXT[] = "Unknown MSQL Server Host";
constexpr char MSQL_PORT_SOURCE_TEXT[] = "; port from ";

// ---- Debug switches ------------------------------------------------------

constexpr int DEBUG_QUERY = 1;
constexpr int DEBUG_API = 2;
constexpr int DEBUG_MALLOC = 4;

// Writes one "[kelpodr1] " line to standard output when `level` is enabled.
void msqlTrace(int level, const char *format, ...) __attribute__((format(printf, 2, 3)));
// Whether any of the switches in `level` is on: a caller may skip work whose
// only visible effect would be the trace lines of those switches.
bool msqlTracing(int level);

// ---- Connection ----------------------------------------------------------

// A failed TCP connect also writes "Connect: REASON" to standard error,
// whatever the debug switches say: it is part of the interface, like the
// msql.conf messages. The error text gives the reason with the host and port.
int msqlOpenServer(const char *host, const char *user);
int msqlUseDB(int sock, const char *name);
void msqlCloseServer(int sock);
char *msqlCopyError(char *buf);
const char *msqlServerVersionText();
const char *msqlHostText();
int msqlProtocolLevel();

// ---- Time limits ---------------------------------------------------------

// How long the calls that follow wait for the server, in milliseconds; 0 is
// no limit. msqlOpenServer keeps to `connectLimit` for the TCP connect, the
// greeting and the login together (a negative value: the library's default,
// MSQL_DEFAULT_CONNECT_LIMIT); every other call keeps to `replyLimit` for its
// whole reply (no limit until set), and msqlCloseServer to `connectLimit`
// for its closing request (to the default when there is none: nothing
// waits for its answer). A call that runs out of time fails with
// MSQL_TIMED_OUT_TEXT. The deadline holds while data keeps arriving.
void msqlSetTimeLimits(int connectLimit, int replyLimit);
constexpr int MSQL_DEFAULT_CONNECT_LIMIT = 30 * 1000;

// ---- Result memory ---------------------------------------------------------

// The memory one result read from the server may take, in bytes; 0 (the
// start) is no limit. A query or list whose result outgrows it fails with
// MSQL_RESULT_TOO_LARGE_TEXT.
void msqlSetResultLimit(uint64_t bytes);

// ---- Queries -------------------------------------------------------------

int msqlSendQuery(int sock, const char *text);
ResultHandle *msqlTakeResult();

// ---- Catalog and administration ------------------------------------------

ResultHandle *msqlListDBs(int sock);
ResultHandle *msqlListTables(int sock);
ResultHandle *msqlListFields(int sock, const char *table);
#ifndef KELPO_MSQL1
ResultHandle *msqlListIndex(int sock, const char *table, const char *index);
#endif
int msqlCreateDB(int sock, const char *name);
int msqlDropDB(int sock, const char *name);
int msqlShutdown(int sock);
int msqlReloadAcl(int sock);
#ifndef KELPO_MSQL1
int msqlGetServerStats(int sock);
#endif

// ---- Result walking ------------------------------------------------------

// A result read from a server keeps its rows packed unless msql_malloc is
// on (then as QueryDataRow records, each traced). Packed, `rows` and
// `rowCursor` point at one row record of the handle (null at the end), whose
// `width` is the result's and whose `values` msqlNextRow fills in place: the
// array it returns holds the row until the next msqlNextRow on the handle;
// the texts it points at last until msqlReleaseResult.

char **msqlNextRow(ResultHandle *res);
// The byte counts of the values (0 for NULL) of the row msqlNextRow last
// returned on `res`, valid as long as that row's array. A value may hold a
// NUL before its count ends. Null for rows kept as records (msql_malloc on,
// results made by the caller), which a reader measures itself.
const uint32_t *msqlRowLengths(const ResultHandle *res);
FieldListEntry *msqlNextField(ResultHandle *res);
void msqlFieldSeek(ResultHandle *res, int pos);
void msqlDataSeek(ResultHandle *res, int pos);
void msqlReleaseResult(ResultHandle *res);

// ---- Results made by the caller --------------------------------------------

// Results that come from no server (the driver's catalog answers), walked
// and released like any other. Each call returns -1 (or null) when memory
// runs out; the result stays releasable.
ResultHandle *msqlNewResult();
int msqlAddField(ResultHandle *res, const char *table, const char *name, int type, int length);
// Copies `width` values (null for SQL NULL) as the result's last row.
int msqlAddRow(ResultHandle *res, int width, const char *const *values);

// ---- Configuration file (msql.conf) --------------------------------------

#ifndef KELPO_MSQL1
int msqlLoadConfig(const char *path);
int msqlConfigInt(const char *name);
const char *msqlConfigText(const char *name);
#endif
