// A stand-in for the driver manager, linked into the workers' test in place
// of libodbc's functions: every ODBC function the workers call records its
// arguments and answers as the test scripted it.
#ifndef KELPO_JAVA_BRIDGE_FAKE_MANAGER_TEST_SUPPORT_H
#define KELPO_JAVA_BRIDGE_FAKE_MANAGER_TEST_SUPPORT_H

#include <sql.h>
#include <sqlext.h>

#include <cstdint>
#include <string>
#include <vector>

namespace kelpo {
namespace javabridge {
namespace fake {

// One ODBC call as the fake received it.
struct Received {
  std::string function;            // "SQLConnect"
  std::vector<SQLHANDLE> handles;  // the handles passed, in order
  std::vector<std::string> texts;  // the input strings, in order
  std::vector<int64_t> numbers;    // the other inputs (lengths, sizes, options), in order
  bool outputsCleared = true;      // every output the call writes was 0 or "" on entry
  SQLULEN *rowCounter = nullptr;   // SQLParamOptions's counter
};

// How the next calls answer.
struct Script {
  SQLRETURN rc = SQL_SUCCESS;
  std::string text;        // written into a text output, cut to its size
  int64_t length = -1000;  // the length reported; -1000: the text's
  int64_t number = 0;      // written into the numeric outputs
  size_t numberBytes = 0;  // bytes of number written where the size is open; 0: natural
  SQLULEN executeRow = 0;  // what SQLExecute/SQLExecDirect write into the row counter
};

extern std::vector<Received> received;
extern Script script;

// Clears what was received and scripts SQL_SUCCESS.
void reset();
// A handle value the fake hands out for SQLAlloc*; never dereferenced.
SQLHANDLE newHandle();

}  // namespace fake
}  // namespace javabridge
}  // namespace kelpo

#endif  // KELPO_JAVA_BRIDGE_FAKE_MANAGER_TEST_SUPPORT_H
