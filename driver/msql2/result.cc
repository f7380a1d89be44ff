// Result set records: making, walking and freeing them. Records read from
// a server live in the arena of their result; records made one by one (by
// tests, and the catalog column) are freed one by one.
#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

#include "client_state.h"
#include "msql_internal.h"
#include "packed_rows.h"
#include "profile.h"
#include "reply.h"

namespace msql {

namespace {

// Trace lines print addresses with %lX, which takes an unsigned long.
unsigned long addressOf(const void *p) {
  return static_cast<unsigned long>(reinterpret_cast<uintptr_t>(p));
}

// A test hook: while the counter is above kNeverFail each call decrements it, and the call that
// brings it to zero fails; with the counter at 3, the third allocation fails.
bool allocationFails() {
  int &untilFailure = clientState().allocationsUntilFailure;
  return untilFailure > kNeverFail && --untilFailure == 0;
}

// What the library allocates behind a handle: the handle first, so that
// the two addresses are one.
struct ResultStorage {
  // The handle must stay the first member: storageOf turns a handle pointer into its storage by a
  // plain cast, which the standard layout checked below makes valid.
  ResultHandle handle;
  ResultArena arena;
  bool rowsInArena;  // else each row was allocated on its own
  bool fieldsInArena;
  // Rows kept packed: `rows` and `rowCursor` then point at `packedRow`,
  // whose values are those of the row last returned, and the cursor is
  // the row at `nextPacked` (index `nextPackedIndex`).
  PackedRows packed;
  QueryDataRow packedRow;
  const char *nextPacked;
  int nextPackedIndex;
};
static_assert(std::is_standard_layout_v<ResultStorage>);

// Only handles made by newResultHandle have storage around them.
ResultStorage *storageOf(ResultHandle *res) { return reinterpret_cast<ResultStorage *>(res); }
const ResultStorage *storageOf(const ResultHandle *res) {
  return reinterpret_cast<const ResultStorage *>(res);
}

}  // namespace

// Memory comes zeroed, and a request of 0 bytes asks for 1, so a row of width 0 still gets a
// non-null values array.
void *allocRecord(size_t size) {
  if (allocationFails()) return nullptr;
  return std::calloc(1, size == 0 ? 1 : size);
}

namespace {

// Large blocks are mapped on their own, aligned and marked for huge pages
// where the system offers them: a result of a million rows then costs a
// few dozen page faults instead of tens of thousands.
constexpr size_t kHugePageSize = 2 * 1024 * 1024;

}  // namespace

ResultBudgetScope::ResultBudgetScope() {
  ClientState &state = clientState();
  // A limit of 0 means no limit, as chargeBudget shows; used and exceeded start fresh for each
  // result read.
  state.resultBudget = ResultBudget{true, state.resultLimitBytes, 0, false};
}

ResultBudgetScope::~ResultBudgetScope() { clientState().resultBudget.armed = false; }

void setStoreFailure() {
  const ResultBudget &budget = clientState().resultBudget;
  if (budget.exceeded) {
    // The limit is shown in whole megabytes: a limit of 64 MiB shifted right by 20 prints 64.
    setError("%s (%llu MB)", MSQL_RESULT_TOO_LARGE_TEXT,
             static_cast<unsigned long long>(budget.limit >> 20));
  } else {
    setError("%s", kOutOfMemoryText);
  }
}

namespace {

// Counts a block against the result being read; false when it would pass
// the limit.
bool chargeBudget(size_t size) {
  ResultBudget &budget = clientState().resultBudget;
  if (!budget.armed) return true;
  // Testing size against limit minus used keeps used at or below limit and never adds in a way
  // that could wrap; with limit 100 and used 90, a block of 20 fails.
  if (budget.limit != 0 && size > budget.limit - budget.used) {
    budget.exceeded = true;
    return false;
  }
  budget.used += size;
  return true;
}

void refundBudget(size_t size) {
  ResultBudget &budget = clientState().resultBudget;
  // The refund never takes used below zero: used 5 and a refund of 8 leave 0.
  if (budget.armed) budget.used -= size < budget.used ? size : budget.used;
}

}  // namespace

void *allocBlock(size_t size) {
  if (allocationFails() || !chargeBudget(size)) return nullptr;
  // Only sizes that are whole multiples of 2 MiB are mapped; freeBlock repeats this test, so a
  // block must be freed with the size it was allocated with. The budget is charged before
  // allocating and refunded on failure.
  if (size < kHugePageSize || size % kHugePageSize != 0) {
    void *block = std::malloc(size);
    if (block == nullptr) refundBudget(size);
    return block;
  }
  // An extra 2 MiB guarantees an aligned start with size bytes after it: for 4 MiB, 6 MiB is
  // mapped, then the unaligned head and the leftover tail are unmapped.
  size_t span = size + kHugePageSize;  // room to align
  void *mapped = ::mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) {
    refundBudget(size);
    return nullptr;
  }
  auto start = reinterpret_cast<uintptr_t>(mapped);
  // Rounds up to the next 2 MiB boundary; a start already aligned is kept and nothing is cut from
  // the front.
  uintptr_t aligned = (start + kHugePageSize - 1) & ~(kHugePageSize - 1);
  if (aligned > start) ::munmap(mapped, aligned - start);
  uintptr_t end = start + span;
  if (end > aligned + size)
    ::munmap(reinterpret_cast<void *>(aligned + size), end - (aligned + size));
  ::madvise(reinterpret_cast<void *>(aligned), size, MADV_HUGEPAGE);
  return reinterpret_cast<void *>(aligned);
}

void freeBlock(void *block, size_t size) {
  if (block == nullptr) return;
  refundBudget(size);
  if (size < kHugePageSize || size % kHugePageSize != 0)
    std::free(block);
  else
    ::munmap(block, size);
}

// Goes through allocRecord, so it can be made to fail by the test hook; the copy always ends in
// NUL.
char *copyText(std::string_view text) {
  char *copy = static_cast<char *>(allocRecord(text.size() + 1));
  if (copy == nullptr) return nullptr;
  std::memcpy(copy, text.data(), text.size());
  copy[text.size()] = '\0';
  return copy;
}

QueryDataRow *newRow(int width) {
  auto *row = static_cast<QueryDataRow *>(allocRecord(sizeof(QueryDataRow)));
  if (row == nullptr) return nullptr;
  msqlTrace(DEBUG_MALLOC, "Query data row - malloc @ %lX of %d\n", addressOf(row),
            static_cast<int>(sizeof(QueryDataRow)));
  row->values = static_cast<char **>(allocRecord(sizeof(char *) * static_cast<size_t>(width)));
  // The record came zeroed, so freeRowList on this half-made row finds no values and a width of 0.
  if (row->values == nullptr) {
    freeRowList(row);
    return nullptr;
  }
  row->width = width;
  return row;
}

// One arena allocation holds the row record, its values array right behind it and all the texts;
// textBytes must cover each non-null value plus its NUL, e.g. "ab", NULL, "c" needs 3 + 2 = 5.
QueryDataRow *storeRow(ResultArena *arena, int width, const RowValue *values, size_t textBytes) {
  void *record;
  char *text;
  size_t arrayBytes = sizeof(char *) * static_cast<size_t>(width);
  if (!arena->allocate(sizeof(QueryDataRow) + arrayBytes, textBytes, &record, &text))
    return nullptr;
  auto *row = static_cast<QueryDataRow *>(record);
  if (tracing(DEBUG_MALLOC))
    msqlTrace(DEBUG_MALLOC, "Query data row - malloc @ %lX of %d\n", addressOf(row),
              static_cast<int>(sizeof(QueryDataRow)));
  row->width = width;
  row->values = reinterpret_cast<char **>(row + 1);
  for (int i = 0; i < width; ++i) {
    const RowValue &value = values[i];
    // A NULL value keeps its zeroed pointer and takes no text bytes.
    if (value.null) continue;  // the array came zeroed
    std::memcpy(text, value.data, value.size);
    text[value.size] = '\0';
    row->values[i] = text;
    text += value.size + 1;
  }
  return row;
}

ResultHandle *newResultHandle() {
  void *memory = allocRecord(sizeof(ResultStorage));
  if (memory == nullptr) return nullptr;
  // Value-initialisation zeroes every pointer, count and flag, so an empty result walks as empty
  // and releases cleanly.
  auto *storage = new (memory) ResultStorage{};
  ResultHandle *res = &storage->handle;
  msqlTrace(DEBUG_MALLOC, "Result Handle - malloc @ %lX of %d\n", addressOf(res),
            static_cast<int>(sizeof(ResultHandle)));
  return res;
}

void adoptArena(ResultHandle *res, ResultArena *arena, bool rowsInArena, bool fieldsInArena) {
  ResultStorage *storage = storageOf(res);
  // The arena's blocks move into the result, leaving the caller's arena empty; the two flags tell
  // msqlReleaseResult whether rows and fields are only traced or freed one by one.
  storage->arena = std::move(*arena);
  storage->rowsInArena = rowsInArena;
  storage->fieldsInArena = fieldsInArena;
}

void adoptPackedRows(ResultHandle *res, PackedRows *rows) {
  ResultStorage *storage = storageOf(res);
  storage->packed = std::move(*rows);
  res->numRows = storage->packed.count();
  // An empty packed result keeps rows and rowCursor null, so walking it returns nothing at once.
  if (res->numRows == 0) return;
  storage->packedRow.width = storage->packed.width();
  storage->packedRow.values = storage->packed.values();
  storage->nextPacked = storage->packed.first();
  storage->nextPackedIndex = 0;
  // Both point at the one shared row whose values array msqlNextRow refills for each row.
  res->rows = res->rowCursor = &storage->packedRow;
}

// For rows allocated on their own; each value, the values array and the record are freed in turn.
void freeRowList(QueryDataRow *rows) {
  while (rows != nullptr) {
    QueryDataRow *next = rows->next;
    if (rows->values != nullptr) {
      for (int i = 0; i < rows->width; ++i) std::free(rows->values[i]);
      std::free(rows->values);
    }
    msqlTrace(DEBUG_MALLOC, "Query data row - free @ %lX\n", addressOf(rows));
    std::free(rows);
    rows = next;
  }
}

// Arena-held records are freed with their blocks, so only the trace lines are written here.
void traceRowsFreed(const QueryDataRow *rows) {
  if (!tracing(DEBUG_MALLOC)) return;
  for (; rows != nullptr; rows = rows->next)
    msqlTrace(DEBUG_MALLOC, "Query data row - free @ %lX\n", addressOf(rows));
}

void traceFieldsFreed(const FieldListEntry *fields) {
  if (!tracing(DEBUG_MALLOC)) return;
  for (; fields != nullptr; fields = fields->next)
    msqlTrace(DEBUG_MALLOC, "Field List Entry- free @ %lX\n", addressOf(fields));
}

void freeFieldList(FieldListEntry *fields) {
  while (fields != nullptr) {
    FieldListEntry *next = fields->next;
    std::free(fields->table);
    std::free(fields->name);
    msqlTrace(DEBUG_MALLOC, "Field List Entry- free @ %lX\n", addressOf(fields));
    std::free(fields);
    fields = next;
  }
}

namespace {

FieldListEntry *newField() {
  auto *field = static_cast<FieldListEntry *>(allocRecord(sizeof(FieldListEntry)));
  if (field != nullptr)
    msqlTrace(DEBUG_MALLOC, "Field List Entry - malloc @ %lX of %d\n", addressOf(field),
              static_cast<int>(sizeof(FieldListEntry)));
  return field;
}

std::string_view valueOf(const QueryDataRow *row, int i) {
  // Missing and NULL columns read as empty, so a description row shorter than six columns still
  // converts.
  if (i >= row->width || row->values[i] == nullptr) return {};
  return row->values[i];
}

// Only a leading 'Y' counts; "yes" or an empty value leave the flag off.
bool isYes(std::string_view value) { return !value.empty() && value[0] == 'Y'; }

}  // namespace

bool convertDescriptions(ResultArena *arena, const QueryDataRow *rows, FieldListEntry **out) {
  FieldListEntry *head = nullptr;
  FieldListEntry **link = &head;
  for (const QueryDataRow *row = rows; row != nullptr; row = row->next) {
    std::string_view table = valueOf(row, 0);
    std::string_view name = valueOf(row, 1);
    void *record;
    char *text;
    // Table and name share one text allocation, with 2 bytes for their two NULs; name starts just
    // after table's NUL.
    if (!arena->allocate(sizeof(FieldListEntry), table.size() + name.size() + 2, &record, &text)) {
      traceFieldsFreed(head);
      *out = nullptr;
      return false;
    }
    auto *field = static_cast<FieldListEntry *>(record);
    msqlTrace(DEBUG_MALLOC, "Field List Entry - malloc @ %lX of %d\n", addressOf(field),
              static_cast<int>(sizeof(FieldListEntry)));
    *link = field;
    link = &field->next;
    field->table = text;
    std::memcpy(text, table.data(), table.size());
    text[table.size()] = '\0';
    field->name = text + table.size() + 1;
    std::memcpy(field->name, name.data(), name.size());
    field->name[name.size()] = '\0';
    field->type = leadingNumber(valueOf(row, 2));
    field->length = leadingNumber(valueOf(row, 3));
    // The flags start at zero because the arena hands out zeroed records.
    if (isYes(valueOf(row, 4))) field->flags |= FIELD_NOT_NULL;
    if (isYes(valueOf(row, 5))) field->flags |= FIELD_SECOND_FLAG;
  }
  *out = head;
  return true;
}

// The table the client's own column descriptions name.
constexpr char kCatalogTableName[] = "mSQL Catalog";

FieldListEntry *newCatalogField(const char *name) {
  FieldListEntry *field = newField();
  if (field == nullptr) return nullptr;
  field->table = copyText(kCatalogTableName);
  field->name = copyText(name);
  field->type = wire::kCharType;
  field->length = profile::kCatalogColumnLength;
  if (field->table == nullptr || field->name == nullptr) {
    // free on the null member of a half-filled field does nothing, so one call undoes either
    // failure.
    freeFieldList(field);
    return nullptr;
  }
  return field;
}

// Only traces: memory of rows still held here is not freed by the list.
RowList::~RowList() { traceRowsFreed(head_); }

void RowList::append(QueryDataRow *row) {
  if (tail_ == nullptr) {
    head_ = row;
  } else {
    tail_->next = row;
  }
  tail_ = row;
  ++count_;
}

// Hands the whole chain over and forgets it, so the destructor then traces nothing.
QueryDataRow *RowList::release() {
  QueryDataRow *rows = head_;
  head_ = tail_ = nullptr;
  count_ = 0;
  return rows;
}

}  // namespace msql

char **msqlNextRow(ResultHandle *res) {
  if (res == nullptr || res->rowCursor == nullptr) return nullptr;
  QueryDataRow *row = res->rowCursor;
  msql::ResultStorage *storage = msql::storageOf(res);
  if (row != &storage->packedRow) {
    res->rowCursor = row->next;
    return row->values;
  }
  const msql::PackedRows &packed = storage->packed;
  // fill decodes the row at nextPacked into the shared values array and returns where the
  // following row starts; the array returned by the previous call now holds this row.
  storage->nextPacked = packed.fill(storage->nextPacked, row->values, packed.lengths());
  // With 3 packed rows, the third call brings the index to 3 and ends the walk.
  if (++storage->nextPackedIndex == packed.count()) res->rowCursor = nullptr;
  return row->values;
}

const uint32_t *msqlRowLengths(const ResultHandle *res) {
  if (res == nullptr) return nullptr;
  const msql::ResultStorage *storage = msql::storageOf(res);
  // Only packed results carry lengths; results of linked rows give null.
  return res->rows == &storage->packedRow ? storage->packed.lengths() : nullptr;
}

FieldListEntry *msqlNextField(ResultHandle *res) {
  if (res == nullptr || res->fieldCursor == nullptr) return nullptr;
  FieldListEntry *field = res->fieldCursor;
  res->fieldCursor = field->next;
  return field;
}

namespace {

template <typename Node>
Node *stepTo(Node *first, int pos) {
  // A negative position gives null, and one past the end of the list runs out to null: 5 steps in
  // a list of 2 give null.
  if (pos < 0) return nullptr;
  Node *node = first;
  for (int i = 0; i < pos && node != nullptr; ++i) node = node->next;
  return node;
}

}  // namespace

void msqlFieldSeek(ResultHandle *res, int pos) {
  if (msql::tracing(DEBUG_API)) msqlTrace(DEBUG_API, "msqlFieldSeek() pos = %d\n", pos);
  if (res != nullptr) res->fieldCursor = stepTo(res->fields, pos);
}

void msqlDataSeek(ResultHandle *res, int pos) {
  msqlTrace(DEBUG_API, "msqlDataSeek() pos = %d\n", pos);
  if (res == nullptr) return;
  msql::ResultStorage *storage = msql::storageOf(res);
  if (res->rows != &storage->packedRow) {
    res->rowCursor = stepTo(res->rows, pos);
  } else if (pos < 0 || pos >= storage->packed.count()) {
    res->rowCursor = nullptr;
  } else {
    // Seeking only moves the packed cursor; the shared values are refilled by the next
    // msqlNextRow.
    storage->nextPacked = storage->packed.rowAt(pos);
    storage->nextPackedIndex = pos;
    res->rowCursor = &storage->packedRow;
  }
}

void msqlReleaseResult(ResultHandle *res) {
  if (res == nullptr) return;
  msql::ResultStorage *storage = msql::storageOf(res);
  // Packed rows go with the storage, untraced as they were made.
  if (res->rows != &storage->packedRow) {
    // Arena-held rows go with the arena below, rows built one by one are freed here.
    if (storage->rowsInArena)
      msql::traceRowsFreed(res->rows);
    else
      msql::freeRowList(res->rows);
  }
  if (storage->fieldsInArena)
    msql::traceFieldsFreed(res->fields);
  else
    msql::freeFieldList(res->fields);
  // Blocks are freed after the lists are walked, since traceRowsFreed and traceFieldsFreed read
  // records that live in them.
  storage->arena.clear();
  msqlTrace(DEBUG_MALLOC, "Result Handle - Free @ %lX\n", msql::addressOf(res));
  storage->~ResultStorage();
  // The handle sits at the start of the storage, so this frees the handle too; res must not be
  // used afterwards.
  std::free(storage);
}
