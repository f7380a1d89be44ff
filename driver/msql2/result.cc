// Result set records: making, walking and freeing them.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "msql_internal.h"
#include "profile.h"
#include "reply.h"

namespace msql {

namespace {

int allocationsUntilFailure;  // 0: never fail

unsigned long addressOf(const void *p) {
  return static_cast<unsigned long>(reinterpret_cast<uintptr_t>(p));
}

}  // namespace

void failAllocationForTest(int n) { allocationsUntilFailure = n; }

void *allocRecord(size_t size) {
  if (allocationsUntilFailure > 0 && --allocationsUntilFailure == 0) return nullptr;
  return std::calloc(1, size == 0 ? 1 : size);
}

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
  if (row->values == nullptr) {
    freeRowList(row);
    return nullptr;
  }
  row->width = width;
  return row;
}

ResultHandle *newResultHandle() {
  auto *res = static_cast<ResultHandle *>(allocRecord(sizeof(ResultHandle)));
  if (res != nullptr)
    msqlTrace(DEBUG_MALLOC, "Result Handle - malloc @ %lX of %d\n", addressOf(res),
              static_cast<int>(sizeof(ResultHandle)));
  return res;
}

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
  if (i >= row->width || row->values[i] == nullptr) return {};
  return row->values[i];
}

bool isYes(std::string_view value) { return !value.empty() && value[0] == 'Y'; }

}  // namespace

bool convertDescriptions(const QueryDataRow *rows, FieldListEntry **out) {
  FieldListEntry *head = nullptr;
  FieldListEntry **link = &head;
  for (const QueryDataRow *row = rows; row != nullptr; row = row->next) {
    FieldListEntry *field = newField();
    if (field == nullptr) {
      freeFieldList(head);
      *out = nullptr;
      return false;
    }
    *link = field;
    link = &field->next;
    field->table = copyText(valueOf(row, 0));
    field->name = copyText(valueOf(row, 1));
    if (field->table == nullptr || field->name == nullptr) {
      freeFieldList(head);
      *out = nullptr;
      return false;
    }
    field->type = leadingNumber(valueOf(row, 2));
    field->length = leadingNumber(valueOf(row, 3));
    if (isYes(valueOf(row, 4))) field->flags |= FIELD_NOT_NULL;
    if (isYes(valueOf(row, 5))) field->flags |= FIELD_SECOND_FLAG;
  }
  *out = head;
  return true;
}

FieldListEntry *newCatalogField(const char *name) {
  FieldListEntry *field = newField();
  if (field == nullptr) return nullptr;
  field->table = copyText("mSQL Catalog");
  field->name = copyText(name);
  field->type = 2;
  field->length = profile::kCatalogColumnLength;
  if (field->table == nullptr || field->name == nullptr) {
    freeFieldList(field);
    return nullptr;
  }
  return field;
}

RowList::~RowList() { freeRowList(head_); }

void RowList::append(QueryDataRow *row) {
  if (tail_ == nullptr) {
    head_ = row;
  } else {
    tail_->next = row;
  }
  tail_ = row;
  ++count_;
}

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
  res->rowCursor = row->next;
  return row->values;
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
  if (pos < 0) return nullptr;
  Node *node = first;
  for (int i = 0; i < pos && node != nullptr; ++i) node = node->next;
  return node;
}

}  // namespace

void msqlFieldSeek(ResultHandle *res, int pos) {
  msqlTrace(DEBUG_API, "msqlFieldSeek() pos = %d\n", pos);
  if (res != nullptr) res->fieldCursor = stepTo(res->fields, pos);
}

void msqlDataSeek(ResultHandle *res, int pos) {
  msqlTrace(DEBUG_API, "msqlDataSeek() pos = %d\n", pos);
  if (res != nullptr) res->rowCursor = stepTo(res->rows, pos);
}

void msqlReleaseResult(ResultHandle *res) {
  if (res == nullptr) return;
  msql::freeRowList(res->rows);
  msql::freeFieldList(res->fields);
  msqlTrace(DEBUG_MALLOC, "Result Handle - Free @ %lX\n", msql::addressOf(res));
  std::free(res);
}
