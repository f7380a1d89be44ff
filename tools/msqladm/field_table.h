// The text `msqladm fields` prints for a table's columns.
#pragma once

#include <string>
#include <vector>

namespace kelpo::msqladm {

struct FieldInfo {
  std::string name;
  int type = 0;  // the server's type code
  int length = 0;
  bool notNull = false;
};

// A header line and one aligned line per column; `protocolLevel` says which
// code REAL has.
std::string formatFieldTable(const std::vector<FieldInfo> &fields, int protocolLevel);

}  // namespace kelpo::msqladm
