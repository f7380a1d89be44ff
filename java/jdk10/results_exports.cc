// Results: the exported workers and their stubs.
#include "exported_worker.h"
#include "stub_frame.h"

using kelpo::jdk10::runBooleanStub;
using kelpo::jdk10::runStub;
using kelpo::jdk10::runWorker;
namespace javabridge = kelpo::javabridge;

// With no arguments, runStub's index sequence is empty. Only slot 0 is read, as the object, and it
// is then overwritten with the column count.
KELPOJAV_EXPORT int32_t Kelpo_sql_dll_KELPOJAV_numResultCols(JavaiHandle *self) {
  return runWorker(self, javabridge::numResultCols);
}
// Example: after a three-column SELECT, slots {obj, x} become {3, x} and the stub returns slots +
// 1.
KELPOJAV_EXPORT int32_t *Java_Kelpo_sql_dll_KELPOJAV_numResultCols_stub(int32_t *slots) {
  return runStub(slots, Kelpo_sql_dll_KELPOJAV_numResultCols);
}

KELPOJAV_EXPORT void Kelpo_sql_dll_KELPOJAV_describeCol(JavaiHandle *self, int32_t col) {
  runWorker(self, javabridge::describeCol, col);
}
KELPOJAV_EXPORT int32_t *Java_Kelpo_sql_dll_KELPOJAV_describeCol_stub(int32_t *slots) {
  return runStub(slots, Kelpo_sql_dll_KELPOJAV_describeCol);
}

KELPOJAV_EXPORT void Kelpo_sql_dll_KELPOJAV_colAttributes(JavaiHandle *self, int32_t col,
                                                          int32_t attr) {
  runWorker(self, javabridge::colAttributes, col, attr);
}
KELPOJAV_EXPORT int32_t *Java_Kelpo_sql_dll_KELPOJAV_colAttributes_stub(int32_t *slots) {
  return runStub(slots, Kelpo_sql_dll_KELPOJAV_colAttributes);
}

// A boolean method: runBooleanStub folds any non-zero answer to 1 and leaves 0 as 0. For example,
// a worker answer of 5 leaves 1 in slot 0.
KELPOJAV_EXPORT int32_t Kelpo_sql_dll_KELPOJAV_fetch(JavaiHandle *self) {
  return runWorker(self, javabridge::fetch);
}
// The folding rewrites slot 0 after storeResult, so the returned pointer stays at slots + 1.
KELPOJAV_EXPORT int32_t *Java_Kelpo_sql_dll_KELPOJAV_fetch_stub(int32_t *slots) {
  return runBooleanStub(slots, Kelpo_sql_dll_KELPOJAV_fetch);
}

// The stub tests expect 0 with no exception once no further result is left.
KELPOJAV_EXPORT int32_t Kelpo_sql_dll_KELPOJAV_moreResults(JavaiHandle *self) {
  return runWorker(self, javabridge::moreResults);
}
KELPOJAV_EXPORT int32_t *Java_Kelpo_sql_dll_KELPOJAV_moreResults_stub(int32_t *slots) {
  return runBooleanStub(slots, Kelpo_sql_dll_KELPOJAV_moreResults);
}

KELPOJAV_EXPORT int32_t Kelpo_sql_dll_KELPOJAV_rowCount(JavaiHandle *self) {
  return runWorker(self, javabridge::rowCount);
}
KELPOJAV_EXPORT int32_t *Java_Kelpo_sql_dll_KELPOJAV_rowCount_stub(int32_t *slots) {
  return runStub(slots, Kelpo_sql_dll_KELPOJAV_rowCount);
}

// row, option and lock come from slots 1, 2 and 3 in declaration order, through index sequence 0,
// 1, 2. The method is void, so slots come back unchanged.
KELPOJAV_EXPORT void Kelpo_sql_dll_KELPOJAV_setPos(JavaiHandle *self, int32_t row, int32_t option,
                                                   int32_t lock) {
  runWorker(self, javabridge::setPos, row, option, lock);
}
KELPOJAV_EXPORT int32_t *Java_Kelpo_sql_dll_KELPOJAV_setPos_stub(int32_t *slots) {
  return runStub(slots, Kelpo_sql_dll_KELPOJAV_setPos);
}

KELPOJAV_EXPORT JavaiHandle *Kelpo_sql_dll_KELPOJAV_getDataString(JavaiHandle *self, int32_t col) {
  return runWorker(self, javabridge::getDataString, col);
}
KELPOJAV_EXPORT int32_t *Java_Kelpo_sql_dll_KELPOJAV_getDataString_stub(int32_t *slots) {
  return runStub(slots, Kelpo_sql_dll_KELPOJAV_getDataString);
}

KELPOJAV_EXPORT int32_t Kelpo_sql_dll_KELPOJAV_getDataInteger(JavaiHandle *self, int32_t col) {
  return runWorker(self, javabridge::getDataInteger, col);
}
KELPOJAV_EXPORT int32_t *Java_Kelpo_sql_dll_KELPOJAV_getDataInteger_stub(int32_t *slots) {
  return runStub(slots, Kelpo_sql_dll_KELPOJAV_getDataInteger);
}

// storeResult(float) copies the float's bits into slot 0 with memcpy, and the reader must copy
// them back the same way instead of converting the int.
KELPOJAV_EXPORT float Kelpo_sql_dll_KELPOJAV_getDataFloat(JavaiHandle *self, int32_t col) {
  return runWorker(self, javabridge::getDataFloat, col);
}
KELPOJAV_EXPORT int32_t *Java_Kelpo_sql_dll_KELPOJAV_getDataFloat_stub(int32_t *slots) {
  return runStub(slots, Kelpo_sql_dll_KELPOJAV_getDataFloat);
}

// The double fills slots 0 and 1 in memory order and the stub returns slots + 2. The column number
// in slot 1 is read as an argument before the call, so it is safe for the result to overwrite it.
KELPOJAV_EXPORT double Kelpo_sql_dll_KELPOJAV_getDataDouble(JavaiHandle *self, int32_t col) {
  return runWorker(self, javabridge::getDataDouble, col);
}
KELPOJAV_EXPORT int32_t *Java_Kelpo_sql_dll_KELPOJAV_getDataDouble_stub(int32_t *slots) {
  return runStub(slots, Kelpo_sql_dll_KELPOJAV_getDataDouble);
}

// Also goes through runBooleanStub, so Java sees only 1 or 0 in slot 0.
KELPOJAV_EXPORT int32_t Kelpo_sql_dll_KELPOJAV_getDataBoolean(JavaiHandle *self, int32_t col) {
  return runWorker(self, javabridge::getDataBoolean, col);
}
KELPOJAV_EXPORT int32_t *Java_Kelpo_sql_dll_KELPOJAV_getDataBoolean_stub(int32_t *slots) {
  return runBooleanStub(slots, Kelpo_sql_dll_KELPOJAV_getDataBoolean);
}
