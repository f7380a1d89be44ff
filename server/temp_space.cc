/*
 * Charges an account and the shared pool together, checking the statement limit before the server
 * limit.
 */
#include "temp_space.h"

namespace msqlsrv {

bool TempSpaceAccount::take(std::int64_t bytes) {
  if (used_.fetch_add(bytes) + bytes > pool_.perStatement_) {
    used_.fetch_sub(bytes);
    refusal_ = TempSpaceRefusal::StatementLimit;
    return false;
  }
  // Undoing both adds leaves neither count holding refused bytes.
  if (pool_.used_.fetch_add(bytes) + bytes > pool_.total_) {
    pool_.used_.fetch_sub(bytes);
    used_.fetch_sub(bytes);
    refusal_ = TempSpaceRefusal::ServerLimit;
    return false;
  }
  return true;
}

void TempSpaceAccount::give(std::int64_t bytes) {
  used_.fetch_sub(bytes);
  pool_.used_.fetch_sub(bytes);
}

}  // namespace msqlsrv
