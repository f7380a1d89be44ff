// The benchmark's table: what every server holds and every scenario fetches.
// The load scripts build the same rows with the same formulas in SQL.
#pragma once

#include <string>

namespace kelpo::bench {

// t (id INT NOT NULL, name CHAR(32), value REAL), ids 1..rows.
constexpr int kDefaultRows = 1000000;
constexpr int kNameLength = 32;

constexpr const char *kBulkQuery = "SELECT id, name, value FROM t";
constexpr const char *kSmallQuery = "SELECT id FROM t WHERE id = 1";
// The small query asks for one id; a run asks for a different id each time,
// so no server can answer it from a cache keyed by the query text.
constexpr const char *kSmallQueryPrefix = "SELECT id FROM t WHERE id = ";
std::string smallQuery(int id);
// The first `limit` rows of the bulk query, behind a filter every row
// passes whose constant (`variant`) makes each text new.
std::string limitedBulkQuery(int variant, int limit);

// "kelpo-bench-row-" and the id in 16 zero-padded digits: always 32 characters,
// so no server pads or trims it differently.
std::string rowName(int id);

// A quarter step per row: exact in a 32-bit float for every id we use.
inline double rowValue(int id) { return id * 0.25; }

}  // namespace kelpo::bench
