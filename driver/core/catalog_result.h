// The result sets of the catalog calls: their column shapes, and a builder
// that turns rows of texts into a result the statement walks like one read
// from the server (described, bound, fetched and closed the same way).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "msql.h"

namespace kelpo::driver {

struct CatalogColumn {
  const char *name;
  bool number;  // an integer column; else text
};

struct CatalogShape {
  const CatalogColumn *columns;
  int count;
};

template <size_t N>
constexpr CatalogShape shapeOf(const CatalogColumn (&columns)[N]) {
  return {columns, static_cast<int>(N)};
}

// Null for SQL NULL.
using CatalogValue = std::optional<std::string>;
using CatalogRow = std::vector<CatalogValue>;

class CatalogResult {
 public:
  explicit CatalogResult(CatalogShape shape);
  CatalogResult(const CatalogResult &) = delete;
  CatalogResult &operator=(const CatalogResult &) = delete;
  ~CatalogResult();

  // False once memory has run out (the result is then of no use).
  bool ok() const { return ok_; }
  // A row of the shape's width; missing values are NULL.
  void addRow(const CatalogRow &row);
  // Hands the result over (null when memory ran out).
  ResultHandle *release();

 private:
  CatalogShape shape_;
  ResultHandle *result_;
  bool ok_;
};

// The shapes, one per catalog call.
extern const CatalogShape kTablesShape;
extern const CatalogShape kColumnsShape;
extern const CatalogShape kStatisticsShape;
extern const CatalogShape kPrimaryKeysShape;
extern const CatalogShape kSpecialColumnsShape;
extern const CatalogShape kTypeInfoShape;
extern const CatalogShape kForeignKeysShape;
extern const CatalogShape kProceduresShape;
extern const CatalogShape kProcedureColumnsShape;
extern const CatalogShape kTablePrivilegesShape;
extern const CatalogShape kColumnPrivilegesShape;

}  // namespace kelpo::driver
