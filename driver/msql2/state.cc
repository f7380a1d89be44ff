// Returning the library to its state at process start, for tests.
#include "msql_internal.h"

namespace msql {

void resetConnectionState();
#ifndef KELPO_MSQL1
void resetConfig();
#endif

void resetForTest() {
  freePendingResult();
  discardReceivedBytes();
  releaseAllAbandonedSockets();
  resetConnectionState();
#ifndef KELPO_MSQL1
  resetConfig();
#endif
  msqlDebugLevel = 0;
  clearError();
  failAllocationForTest(0);
}

}  // namespace msql
