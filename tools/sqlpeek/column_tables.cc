/*
 * Holds the two fixed tables the tool prints from and the lookup that turns a type number into its
 * name. The column dump reads kColumnAttributes in array order. typeName indexes kTypeNames
 * directly by the type number, so each name's position is its number and the gaps are filled with
 * null.
 */
#include "column_tables.h"

#include <iterator>

namespace kelpo::sqlpeek {

const std::array<ColumnAttribute, 22> kColumnAttributes = {{
    {11, "SQL_COLUMN_AUTO_INCREMENT"},
    {12, "SQL_COLUMN_CASE_SENSITIVE"},
    {20, "SQL_COLUMN_CATALOG_NAME"},
    {17, "SQL_COLUMN_QUALIFIER_NAME"},
    {0, "SQL_COLUMN_COUNT"},
    {6, "SQL_COLUMN_DISPLAY_SIZE"},
    {1250, "SQL_COLUMN_DISTINCT_TYPE"},
    {18, "SQL_COLUMN_LABEL"},
    {3, "SQL_COLUMN_LENGTH"},
    {9, "SQL_COLUMN_MONEY"},
    {1, "SQL_COLUMN_NAME"},
    {7, "SQL_COLUMN_NULLABLE"},
    {4, "SQL_COLUMN_PRECISION"},
    {5, "SQL_COLUMN_SCALE"},
    {19, "SQL_COLUMN_SCHEMA_NAME"},
    {16, "SQL_COLUMN_OWNER_NAME"},
    {13, "SQL_COLUMN_SEARCHABLE"},
    {15, "SQL_COLUMN_TABLE_NAME"},
    {2, "SQL_COLUMN_TYPE"},
    {14, "SQL_COLUMN_TYPE_NAME"},
    {8, "SQL_COLUMN_UNSIGNED"},
    {10, "SQL_COLUMN_UPDATABLE"},
}};

namespace {

// Indexed by type number; null where the number has no name.
const char *const kTypeNames[] = {
    nullptr,          "CHAR",      "NUMERIC",        "DECIMAL", "INTEGER",      "SMALLINT",
    "FLOAT",          "REAL",      "DOUBLE",         nullptr,   nullptr,        nullptr,
    "VARCHAR",        nullptr,     nullptr,          nullptr,   nullptr,        "DATE",
    "TIME",           "TIMESTAMP", "BINARY",         "BLOB",    "BLOB_LOCATOR", "CLOB",
    "CLOB_LOCATOR",   "DBCLOB",    "DBCLOB_LOCATOR", "GRAPHIC", "LONGVARCHAR",  "LONGVARBINARY",
    "LONGVARGRAPHIC", "VARBINARY", "VARGRAPHIC",
};

}  // namespace

// The range is checked before indexing, so a negative or too large number never reads outside the
// table. With 33 entries, 32 gives "VARGRAPHIC", while 33 and -1 give "unknown", and 9 also gives
// "unknown" because its slot is null.
const char *typeName(int sqlType) {
  if (sqlType < 0 || sqlType >= static_cast<int>(std::size(kTypeNames)) ||
      kTypeNames[sqlType] == nullptr)
    return "unknown";
  return kTypeNames[sqlType];
}

}  // namespace kelpo::sqlpeek
