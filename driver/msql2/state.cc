// Returning the library to its state at process start, for tests.
#include "msql_internal.h"

namespace msql {

void resetConnectionState();
void resetConfig();

void resetForTest() {
  freePendingResult();
  resetConnectionState();
  resetConfig();
  msqlDebugLevel = 0;
  clearError();
  failAllocationForTest(0);
}

}  // namespace msql
