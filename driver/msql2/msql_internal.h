// Internal operations of the client library (its state is in
// client_state.h). Not part of the public interface; tests include it to
// drive the library's inner steps.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string_view>

#include "client_state.h"
#include "msql.h"
#include "packed_rows.h"
#include "result_arena.h"
#include "row_decode.h"
#include "server_address.h"

namespace msql {

// ---- Error text -----------------------------------------------------------

void clearError();
void setError(const char *format, ...) __attribute__((format(printf, 1, 2)));
// Sets the error text from an error reply ("-1:message\n").
void setErrorFromReply(std::string_view reply);
// The error text when a result cannot be stored.
constexpr const char *kOutOfMemoryText = MSQL_OUT_OF_MEMORY_TEXT;
constexpr char kConnectionOutOfMemoryText[] = "Out of memory for the connection";

// ---- Requests ---------------------------------------------------------------

// Formats a request into the payload area and sends it. On failure (request
// too large, or the send failed) the error text is set and -1 returned; a
// failed send counts as a lost connection.
int sendRequest(Connection &conn, int code, std::initializer_list<std::string_view> args = {});

// Reads the status reply of a request: 0 on success, -1 with the error text
// set (a lost connection also ends the connection).
int checkReply(Connection &conn);

// ---- Rows -------------------------------------------------------------------

// Rows being gathered into an arena. The memory is the arena's; the list
// only writes the rows' free traces when it is dropped unreleased, so it
// must go before its arena does.
class RowList {
 public:
  explicit RowList(ResultArena *arena) : arena_(arena) {}
  RowList(const RowList &) = delete;
  RowList &operator=(const RowList &) = delete;
  ~RowList();
  void append(QueryDataRow *row);
  QueryDataRow *release();
  QueryDataRow *head() const { return head_; }
  int count() const { return count_; }
  ResultArena *arena() const { return arena_; }

 private:
  ResultArena *arena_;
  QueryDataRow *head_ = nullptr;
  QueryDataRow *tail_ = nullptr;
  int count_ = 0;
};

// Where readRows puts the rows it reads: packed, or as row records.
class RowSink {
 public:
  explicit RowSink(RowList *list) : list_(list) {}
  explicit RowSink(PackedRows *packed) : packed_(packed) {}
  // False when memory runs out.
  bool store(int width, const RowValue *values, size_t textBytes);
  // Stores the row of `payload` without decoding it first, where packed
  // rows take it so (PackedRows::appendPlain); false when not stored.
  bool storePlain(std::string_view payload, int width) {
    return packed_ != nullptr && packed_->appendPlain(payload, width);
  }
  int count() const { return packed_ != nullptr ? packed_->count() : list_->count(); }

 private:
  RowList *list_ = nullptr;
  PackedRows *packed_ = nullptr;
};

// Values in a row that describes one column of a result: table, name, type,
// length, not-null flag, second flag.
constexpr int kDescriptionWidth = 6;

// Reads one sequence of row packets, each of `width` values, up to the end
// marker. Returns the number of rows, or -1 with the error text set. A
// malformed row consumes the rest of the sequence first, so the connection
// stays in step; a row that cannot be stored (memory, or the result limit)
// drops the connection at once instead, since a reply may never end. `replyConsumed` tells whether
// the server has finished its reply (error reply, lost connection) so that
// no further sequence is to be read.
int readRows(Connection &conn, int width, RowSink rows, bool *replyConsumed = nullptr);

// ---- Result records ---------------------------------------------------------

inline bool tracing(int level) { return (clientState().debugLevel & level) != 0; }
// Whether the rows of results read from now on are kept packed: they are
// unless every record's allocation is to be traced.
inline bool packingRows() { return !tracing(DEBUG_MALLOC); }

// Allocation of single result records; zeroed memory, null when memory runs
// out. Results read from a server keep their records in an arena instead.
void *allocRecord(size_t size);
// Uninitialised memory for an arena block; null when memory runs out or
// the block would take the result being read past its limit (see
// ResultBudgetScope). freeBlock takes the same size back.
void *allocBlock(size_t size);
void freeBlock(void *block, size_t size);
// Blocks of a result's storage: small results stay small; a large one soon
// uses blocks big enough (a huge page) that the per-block cost vanishes.
constexpr size_t kFirstResultBlockSize = 4 * 1024;
constexpr size_t kLargestResultBlockSize = 2 * 1024 * 1024;
inline size_t nextResultBlockSize(size_t size) {
  return size * 2 > kLargestResultBlockSize ? kLargestResultBlockSize : size * 2;
}
char *copyText(std::string_view text);

// While one lives, the blocks allocated count against the result limit
// (msqlSetResultLimit): one per query or list read from the server.
class ResultBudgetScope {
 public:
  ResultBudgetScope();
  ~ResultBudgetScope();
  ResultBudgetScope(const ResultBudgetScope &) = delete;
  ResultBudgetScope &operator=(const ResultBudgetScope &) = delete;
};
// Sets the error text of a row that could not be stored: over the limit,
// or out of memory.
void setStoreFailure();

QueryDataRow *newRow(int width);
// A row with its value array and texts in `arena`; null when memory runs out.
QueryDataRow *storeRow(ResultArena *arena, int width, const RowValue *values, size_t textBytes);
// A handle with an empty arena of its own.
ResultHandle *newResultHandle();
// Hands `arena` (and with it the rows and fields in it) to the handle.
void adoptArena(ResultHandle *res, ResultArena *arena, bool rowsInArena, bool fieldsInArena);
// Hands packed rows to the handle as its rows (none when `rows` is empty).
void adoptPackedRows(ResultHandle *res, PackedRows *rows);
void freeRowList(QueryDataRow *rows);
void freeFieldList(FieldListEntry *fields);
// The free traces of records that live in an arena.
void traceRowsFreed(const QueryDataRow *rows);
void traceFieldsFreed(const FieldListEntry *fields);
// Builds field entries in `arena` from six-value description rows (none
// for no rows); false when memory runs out.
bool convertDescriptions(ResultArena *arena, const QueryDataRow *rows, FieldListEntry **out);
FieldListEntry *newCatalogField(const char *name);

// ---- Catalog ------------------------------------------------------------------

// A caller's argument, null taken as empty.
inline std::string_view textOrEmpty(const char *text) { return text != nullptr ? text : ""; }

// Databases, tables and index columns arrive as one-value rows; the client
// adds the one column description, named `columnName`.
ResultHandle *listRequest(Connection &conn, int code, const char *columnName,
                          std::initializer_list<std::string_view> args);

// ---- Debug switches and the server port -------------------------------------

void readDebugSwitches();

// The port msqlOpenServer connects to when the host names none, and where
// it came from: msql.conf's tcp_port, loaded on first use, in the 2.x
// library; 4333, the services entry and MSQL_TCP_PORT in the 1.x library,
// which has no configuration file. None, with the error text set, while
// msql.conf is malformed.
std::optional<ServerPort> serverPort();
// Whether msql.conf has been loaded (2.x library only).
bool configLoaded();

// ---- Tests ------------------------------------------------------------------

// Returns the library to its state at process start (debug switches unread,
// configuration not loaded, no pending result, texts empty, no connections;
// descriptors of lost connections closed).
void resetForTest();
// Makes the n-th following record allocation fail (1 = the next one);
// kNeverFail turns the failure off.
void failAllocationForTest(int n);
// Replaces the connect limit used when the caller names none (30 s), so that
// a test of that default need not wait so long. resetForTest restores it.
void setDefaultConnectLimitForTest(int milliseconds);

}  // namespace msql
