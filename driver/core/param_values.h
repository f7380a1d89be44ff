// Writing a statement's parameter values into its expanded query: reads
// the application's buffers as the slots describe them.
#pragma once

#include "query_writer.h"
#include "records.h"

namespace kelpo::driver {

struct ParamFailure {
  const char *sqlState = nullptr;
  const char *message = nullptr;
};

// Writes marker group n (from 1) of the statement's template. False with
// `failure` set when a value cannot be written.
bool writeParamValue(const STMT &stmt, int n, char conversion, char open, QueryWriter &out,
                     ParamFailure &failure);

}  // namespace kelpo::driver
