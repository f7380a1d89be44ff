// Results built by the caller, one record at a time: their rows and fields
// are allocated on their own (not in an arena) and freed one by one.
#include <cstdlib>

#include "msql_internal.h"

ResultHandle *msqlNewResult() { return msql::newResultHandle(); }

int msqlAddField(ResultHandle *res, const char *table, const char *name, int type, int length) {
  if (res == nullptr) return -1;
  FieldListEntry *field = msql::newCatalogField(name != nullptr ? name : "");
  if (field == nullptr) return -1;
  std::free(field->table);
  field->table = msql::copyText(msql::textOrEmpty(table));
  if (field->table == nullptr) {
    msql::freeFieldList(field);
    return -1;
  }
  field->type = type;
  field->length = length;
  FieldListEntry **link = &res->fields;
  while (*link != nullptr) link = &(*link)->next;
  *link = field;
  if (res->fieldCursor == nullptr && res->numFields == 0) res->fieldCursor = field;
  res->numFields += 1;
  return 0;
}

int msqlAddRow(ResultHandle *res, int width, const char *const *values) {
  if (res == nullptr || width < 0) return -1;
  QueryDataRow *row = msql::newRow(width);
  if (row == nullptr) return -1;
  for (int i = 0; i < width; ++i) {
    if (values[i] == nullptr) continue;
    row->values[i] = msql::copyText(values[i]);
    if (row->values[i] == nullptr) {
      msql::freeRowList(row);
      return -1;
    }
  }
  QueryDataRow **link = &res->rows;
  while (*link != nullptr) link = &(*link)->next;
  *link = row;
  if (res->rowCursor == nullptr && res->numRows == 0) res->rowCursor = row;
  res->numRows += 1;
  return 0;
}
