// Running one statement and printing what the driver reports about it.
#pragma once

#include <sql.h>

namespace kelpo::sqlpeek {

// Result columns the tool can show; later columns of a wider result are
// left out, and a line says so.
constexpr int kMaxShownColumns = 63;

// Prepares, executes and describes `text`, dumps every result row and drops
// the statement. Each failing call prints its error block and the next step
// runs all the same. Returns -1 for an empty text, otherwise the result of
// dropping the statement.
int runStatement(SQLHENV env, SQLHDBC dbc, const char *text);

}  // namespace kelpo::sqlpeek
