/*
 * Builds catalog answers as client-library result sets. Each shape lists its column names and
 * whether each holds a number. CatalogResult creates an empty result with one field per column,
 * adds rows of optional texts and hands the result over. Number columns become INT fields of
 * length 4, and text columns become CHAR fields of 128, or 254 for REMARKS, all under an empty
 * table name. A failed field or row step marks the object not ok, after which later rows are
 * skipped and release gives null. The destructor frees any result not yet released.
 */
#include "catalog_result.h"

#include "msql_wire.h"

namespace kelpo::driver {

namespace {

// Lengths the columns describe: names up to the common identifier limit,
// remarks up to the common text limit, integers in four bytes.
constexpr int kNameLength = 128;
constexpr int kRemarksLength = 254;
constexpr int kNumberLength = 4;
// The table that the catalog results' column descriptions name.
constexpr char kCatalogTable[] = "";

// Value of CatalogColumn's second field: whether the column holds a number.
constexpr bool kText = false;
constexpr bool kNumber = true;

// The column order here is the order of values in each row that catalog.cc adds for this shape.
constexpr CatalogColumn kTables[] = {{"TABLE_QUALIFIER", kText},
                                     {"TABLE_OWNER", kText},
                                     {"TABLE_NAME", kText},
                                     {"TABLE_TYPE", kText},
                                     {"REMARKS", kText}};
constexpr CatalogColumn kColumns[] = {
    {"TABLE_QUALIFIER", kText}, {"TABLE_OWNER", kText}, {"TABLE_NAME", kText},
    {"COLUMN_NAME", kText},     {"DATA_TYPE", kNumber}, {"TYPE_NAME", kText},
    {"PRECISION", kNumber},     {"LENGTH", kNumber},    {"SCALE", kNumber},
    {"RADIX", kNumber},         {"NULLABLE", kNumber},  {"REMARKS", kText}};
constexpr CatalogColumn kStatistics[] = {
    {"TABLE_QUALIFIER", kText}, {"TABLE_OWNER", kText},     {"TABLE_NAME", kText},
    {"NON_UNIQUE", kNumber},    {"INDEX_QUALIFIER", kText}, {"INDEX_NAME", kText},
    {"TYPE", kNumber},          {"SEQ_IN_INDEX", kNumber},  {"COLUMN_NAME", kText},
    {"COLLATION", kText},       {"CARDINALITY", kNumber},   {"PAGES", kNumber},
    {"FILTER_CONDITION", kText}};
constexpr CatalogColumn kPrimaryKeys[] = {{"TABLE_QUALIFIER", kText}, {"TABLE_OWNER", kText},
                                          {"TABLE_NAME", kText},      {"COLUMN_NAME", kText},
                                          {"KEY_SEQ", kNumber},       {"PK_NAME", kText}};
constexpr CatalogColumn kSpecialColumns[] = {{"SCOPE", kNumber},     {"COLUMN_NAME", kText},
                                             {"DATA_TYPE", kNumber}, {"TYPE_NAME", kText},
                                             {"PRECISION", kNumber}, {"LENGTH", kNumber},
                                             {"SCALE", kNumber},     {"PSEUDO_COLUMN", kNumber}};
constexpr CatalogColumn kTypeInfo[] = {{"TYPE_NAME", kText},       {"DATA_TYPE", kNumber},
                                       {"PRECISION", kNumber},     {"LITERAL_PREFIX", kText},
                                       {"LITERAL_SUFFIX", kText},  {"CREATE_PARAMS", kText},
                                       {"NULLABLE", kNumber},      {"CASE_SENSITIVE", kNumber},
                                       {"SEARCHABLE", kNumber},    {"UNSIGNED_ATTRIBUTE", kNumber},
                                       {"MONEY", kNumber},         {"AUTO_INCREMENT", kNumber},
                                       {"LOCAL_TYPE_NAME", kText}, {"MINIMUM_SCALE", kNumber},
                                       {"MAXIMUM_SCALE", kNumber}};
constexpr CatalogColumn kForeignKeys[] = {{"PKTABLE_QUALIFIER", kText},
                                          {"PKTABLE_OWNER", kText},
                                          {"PKTABLE_NAME", kText},
                                          {"PKCOLUMN_NAME", kText},
                                          {"FKTABLE_QUALIFIER", kText},
                                          {"FKTABLE_OWNER", kText},
                                          {"FKTABLE_NAME", kText},
                                          {"FKCOLUMN_NAME", kText},
                                          {"KEY_SEQ", kNumber},
                                          {"UPDATE_RULE", kNumber},
                                          {"DELETE_RULE", kNumber},
                                          {"FK_NAME", kText},
                                          {"PK_NAME", kText}};
constexpr CatalogColumn kProcedures[] = {{"PROCEDURE_QUALIFIER", kText},
                                         {"PROCEDURE_OWNER", kText},
                                         {"PROCEDURE_NAME", kText},
                                         {"NUM_INPUT_PARAMS", kNumber},
                                         {"NUM_OUTPUT_PARAMS", kNumber},
                                         {"NUM_RESULT_SETS", kNumber},
                                         {"REMARKS", kText},
                                         {"PROCEDURE_TYPE", kNumber}};
constexpr CatalogColumn kProcedureColumns[] = {{"PROCEDURE_QUALIFIER", kText},
                                               {"PROCEDURE_OWNER", kText},
                                               {"PROCEDURE_NAME", kText},
                                               {"COLUMN_NAME", kText},
                                               {"COLUMN_TYPE", kNumber},
                                               {"DATA_TYPE", kNumber},
                                               {"TYPE_NAME", kText},
                                               {"PRECISION", kNumber},
                                               {"LENGTH", kNumber},
                                               {"SCALE", kNumber},
                                               {"RADIX", kNumber},
                                               {"NULLABLE", kNumber},
                                               {"REMARKS", kText}};
constexpr CatalogColumn kTablePrivileges[] = {
    {"TABLE_QUALIFIER", kText}, {"TABLE_OWNER", kText}, {"TABLE_NAME", kText},  {"GRANTOR", kText},
    {"GRANTEE", kText},         {"PRIVILEGE", kText},   {"IS_GRANTABLE", kText}};
constexpr CatalogColumn kColumnPrivileges[] = {{"TABLE_QUALIFIER", kText}, {"TABLE_OWNER", kText},
                                               {"TABLE_NAME", kText},      {"COLUMN_NAME", kText},
                                               {"GRANTOR", kText},         {"GRANTEE", kText},
                                               {"PRIVILEGE", kText},       {"IS_GRANTABLE", kText}};

// e.g. TABLE_NAME gives 128, REMARKS gives 254 and KEY_SEQ gives 4.
int lengthOf(const CatalogColumn &column) {
  if (column.number) return kNumberLength;
  return std::string_view(column.name) == "REMARKS" ? kRemarksLength : kNameLength;
}

}  // namespace

// CatalogResult reads each shape's columns and count to lay out its fields and to size its rows.
const CatalogShape kTablesShape = shapeOf(kTables);
const CatalogShape kColumnsShape = shapeOf(kColumns);
const CatalogShape kStatisticsShape = shapeOf(kStatistics);
const CatalogShape kPrimaryKeysShape = shapeOf(kPrimaryKeys);
const CatalogShape kSpecialColumnsShape = shapeOf(kSpecialColumns);
const CatalogShape kTypeInfoShape = shapeOf(kTypeInfo);
const CatalogShape kForeignKeysShape = shapeOf(kForeignKeys);
const CatalogShape kProceduresShape = shapeOf(kProcedures);
const CatalogShape kProcedureColumnsShape = shapeOf(kProcedureColumns);
const CatalogShape kTablePrivilegesShape = shapeOf(kTablePrivileges);
const CatalogShape kColumnPrivilegesShape = shapeOf(kColumnPrivileges);

CatalogResult::CatalogResult(CatalogShape shape)
    : shape_(shape), result_(msqlNewResult()), ok_(result_ != nullptr) {
  for (int i = 0; ok_ && i < shape.count; ++i) {
    const CatalogColumn &column = shape.columns[i];
    int type = column.number ? msql::wire::kIntType : msql::wire::kCharType;
    ok_ = msqlAddField(result_, kCatalogTable, column.name, type, lengthOf(column)) == 0;
  }
}

CatalogResult::~CatalogResult() {
  // Null once release() has handed the result over, so an installed result is not freed here.
  if (result_ != nullptr) msqlReleaseResult(result_);
}

void CatalogResult::addRow(const CatalogRow &row) {
  if (!ok_) return;
  // Positions past the row's size stay null and extra row values are ignored; e.g. a two-value row
  // in a five-column shape gets three trailing NULLs.
  std::vector<const char *> values(static_cast<size_t>(shape_.count), nullptr);
  for (size_t i = 0; i < values.size() && i < row.size(); ++i)
    if (row[i].has_value()) values[i] = row[i]->c_str();
  // Once a row fails, ok_ stays false, so every later row is skipped.
  ok_ = msqlAddRow(result_, shape_.count, values.data()) == 0;
}

ResultHandle *CatalogResult::release() {
  // A result that is not ok stays owned here and is freed by the destructor; the caller gets null,
  // which install answers with S1001.
  if (!ok_) return nullptr;
  ResultHandle *result = result_;
  // Cleared so the destructor does not release the result the caller now owns.
  result_ = nullptr;
  return result;
}

}  // namespace kelpo::driver
