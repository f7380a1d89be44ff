// Catalog: the exported workers and their stubs.
#include "exported_worker.h"
#include "stub_frame.h"

using kelpo::jdk10::runBooleanStub;
using kelpo::jdk10::runStub;
using kelpo::jdk10::runWorker;
namespace javabridge = kelpo::javabridge;

// runWorker builds a StandInCall on self. If that call is not usable, the bridge worker never runs
// and this void export simply returns. Otherwise the four handles reach javabridge::tables in the
// order received here.
KELPOJAV_EXPORT void Kelpo_sql_dll_KELPOJAV_tables(JavaiHandle *self, JavaiHandle *qualifier,
                                                   JavaiHandle *owner, JavaiHandle *name,
                                                   JavaiHandle *type) {
  runWorker(self, javabridge::tables, qualifier, owner, name, type);
}
// The stub passes the argument slots and this worker to runStub. The export names for each method
// must keep the Kelpo_sql_dll_KELPOJAV_ and Java_Kelpo_sql_dll_KELPOJAV_..._stub forms, because
// exports_test.cc requires both.
KELPOJAV_EXPORT int32_t *Java_Kelpo_sql_dll_KELPOJAV_tables_stub(int32_t *slots) {
  return runStub(slots, Kelpo_sql_dll_KELPOJAV_tables);
}

// The column pattern comes last, after qualifier, owner and table. runWorker forwards its
// arguments by position only, so this order must match javabridge::columns.
KELPOJAV_EXPORT void Kelpo_sql_dll_KELPOJAV_columns(JavaiHandle *self, JavaiHandle *qualifier,
                                                    JavaiHandle *owner, JavaiHandle *table,
                                                    JavaiHandle *column) {
  runWorker(self, javabridge::columns, qualifier, owner, table, column);
}
KELPOJAV_EXPORT int32_t *Java_Kelpo_sql_dll_KELPOJAV_columns_stub(int32_t *slots) {
  return runStub(slots, Kelpo_sql_dll_KELPOJAV_columns);
}

// unique and accuracy are plain int32_t values, not handles. They are forwarded unchanged after
// the three handles, and nothing here checks their range.
KELPOJAV_EXPORT void Kelpo_sql_dll_KELPOJAV_statistics(JavaiHandle *self, JavaiHandle *qualifier,
                                                       JavaiHandle *owner, JavaiHandle *table,
                                                       int32_t unique, int32_t accuracy) {
  runWorker(self, javabridge::statistics, qualifier, owner, table, unique, accuracy);
}
// The stub's pairing with its worker is fixed by the function pointer given to runStub, so each
// stub names the worker defined just above it.
KELPOJAV_EXPORT int32_t *Java_Kelpo_sql_dll_KELPOJAV_statistics_stub(int32_t *slots) {
  return runStub(slots, Kelpo_sql_dll_KELPOJAV_statistics);
}

KELPOJAV_EXPORT void Kelpo_sql_dll_KELPOJAV_tablePrivileges(JavaiHandle *self,
                                                            JavaiHandle *qualifier,
                                                            JavaiHandle *owner,
                                                            JavaiHandle *table) {
  runWorker(self, javabridge::tablePrivileges, qualifier, owner, table);
}
KELPOJAV_EXPORT int32_t *Java_Kelpo_sql_dll_KELPOJAV_tablePrivileges_stub(int32_t *slots) {
  return runStub(slots, Kelpo_sql_dll_KELPOJAV_tablePrivileges);
}

// colType comes before the handles here. runWorker forwards by position, so two int32_t values
// given in the wrong order, such as scope and nullable, would still compile. A handle swapped with
// an int32_t would not.
KELPOJAV_EXPORT void Kelpo_sql_dll_KELPOJAV_specialColumns(JavaiHandle *self, int32_t colType,
                                                           JavaiHandle *qualifier,
                                                           JavaiHandle *owner, JavaiHandle *table,
                                                           int32_t scope, int32_t nullable) {
  runWorker(self, javabridge::specialColumns, colType, qualifier, owner, table, scope, nullable);
}
KELPOJAV_EXPORT int32_t *Java_Kelpo_sql_dll_KELPOJAV_specialColumns_stub(int32_t *slots) {
  return runStub(slots, Kelpo_sql_dll_KELPOJAV_specialColumns);
}

// The three handles are passed straight through; an unusable self leaves the worker unrun.
KELPOJAV_EXPORT void Kelpo_sql_dll_KELPOJAV_primaryKeys(JavaiHandle *self, JavaiHandle *qualifier,
                                                        JavaiHandle *owner, JavaiHandle *table) {
  runWorker(self, javabridge::primaryKeys, qualifier, owner, table);
}
KELPOJAV_EXPORT int32_t *Java_Kelpo_sql_dll_KELPOJAV_primaryKeys_stub(int32_t *slots) {
  return runStub(slots, Kelpo_sql_dll_KELPOJAV_primaryKeys);
}

// The first three handles name the primary-key table and the last three the foreign-key table.
// They are passed to javabridge::foreignKeys in exactly this order.
KELPOJAV_EXPORT void Kelpo_sql_dll_KELPOJAV_foreignKeys(JavaiHandle *self, JavaiHandle *pkQualifier,
                                                        JavaiHandle *pkOwner, JavaiHandle *pkTable,
                                                        JavaiHandle *fkQualifier,
                                                        JavaiHandle *fkOwner,
                                                        JavaiHandle *fkTable) {
  runWorker(self, javabridge::foreignKeys, pkQualifier, pkOwner, pkTable, fkQualifier, fkOwner,
            fkTable);
}
KELPOJAV_EXPORT int32_t *Java_Kelpo_sql_dll_KELPOJAV_foreignKeys_stub(int32_t *slots) {
  return runStub(slots, Kelpo_sql_dll_KELPOJAV_foreignKeys);
}

// The same qualifier, owner and name shape as tables, minus the type argument.
KELPOJAV_EXPORT void Kelpo_sql_dll_KELPOJAV_procedures(JavaiHandle *self, JavaiHandle *qualifier,
                                                       JavaiHandle *owner, JavaiHandle *name) {
  runWorker(self, javabridge::procedures, qualifier, owner, name);
}
KELPOJAV_EXPORT int32_t *Java_Kelpo_sql_dll_KELPOJAV_procedures_stub(int32_t *slots) {
  return runStub(slots, Kelpo_sql_dll_KELPOJAV_procedures);
}

// procedure and column are the last two of four handles, forwarded by position to
// javabridge::procedureColumns.
KELPOJAV_EXPORT void Kelpo_sql_dll_KELPOJAV_procedureColumns(JavaiHandle *self,
                                                             JavaiHandle *qualifier,
                                                             JavaiHandle *owner,
                                                             JavaiHandle *procedure,
                                                             JavaiHandle *column) {
  runWorker(self, javabridge::procedureColumns, qualifier, owner, procedure, column);
}
KELPOJAV_EXPORT int32_t *Java_Kelpo_sql_dll_KELPOJAV_procedureColumns_stub(int32_t *slots) {
  return runStub(slots, Kelpo_sql_dll_KELPOJAV_procedureColumns);
}
