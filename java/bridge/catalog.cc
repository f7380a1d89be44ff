// Catalog: tables ... procedureColumns. Each name reaches ODBC cut to 32
// characters, with SQL_NTS, in the order of the Java parameters.
#include "worker_support.h"
#include "workers.h"

namespace kelpo {
namespace javabridge {

namespace {

// One byte beyond the 32-character cut, for the terminator that SQL_NTS requires.
constexpr size_t kNameBuffer = 33;
using Name = FixedText<kNameBuffer>;

}  // namespace

void tables(JavaCall &call, JavaString qualifier, JavaString owner, JavaString name,
            JavaString type) {
  // As a local, the lock is taken before the names are built and released only when the function
  // returns, after the Name objects are destroyed in reverse order.
  CallLock callLock(call);
  // Each Name is built from the call and one Java string, and get() hands its text to ODBC; the
  // arguments follow the order of the Java parameters.
  Name q(call, qualifier), o(call, owner), n(call, name), t(call, type);
  // Only SQL_SUCCESS counts as success here: SQL_SUCCESS_WITH_INFO also goes to fail().
  if (SQLTables(stmtHandle(call), q.get(), SQL_NTS, o.get(), SQL_NTS, n.get(), SQL_NTS, t.get(),
                SQL_NTS) != SQL_SUCCESS) {
    fail(call, "tables: cannot get list with tables");
  }
}

// Same pattern as tables: four names cut to 32 characters, with the list left on the statement
// handle for the fetch calls.
void columns(JavaCall &call, JavaString qualifier, JavaString owner, JavaString table,
             JavaString column) {
  CallLock callLock(call);
  Name q(call, qualifier), o(call, owner), t(call, table), c(call, column);
  if (SQLColumns(stmtHandle(call), q.get(), SQL_NTS, o.get(), SQL_NTS, t.get(), SQL_NTS, c.get(),
                 SQL_NTS) != SQL_SUCCESS) {
    fail(call, "columns: cannot get list with columns");
  }
}

void statistics(JavaCall &call, JavaString qualifier, JavaString owner, JavaString table,
                int32_t unique, int32_t accuracy) {
  CallLock callLock(call);
  Name q(call, qualifier), o(call, owner), t(call, table);
  // unique and accuracy arrive as 32-bit Java ints and are narrowed to the SQLUSMALLINT that ODBC
  // takes.
  if (SQLStatistics(stmtHandle(call), q.get(), SQL_NTS, o.get(), SQL_NTS, t.get(), SQL_NTS,
                    static_cast<SQLUSMALLINT>(unique),
                    static_cast<SQLUSMALLINT>(accuracy)) != SQL_SUCCESS) {
    fail(call, "statistics: cannot get list with statistics");
  }
}

void tablePrivileges(JavaCall &call, JavaString qualifier, JavaString owner, JavaString table) {
  CallLock callLock(call);
  Name q(call, qualifier), o(call, owner), t(call, table);
  if (SQLTablePrivileges(stmtHandle(call), q.get(), SQL_NTS, o.get(), SQL_NTS, t.get(), SQL_NTS) !=
      SQL_SUCCESS) {
    fail(call, "tablePrivileges: cannot get list with statistics");
  }
}

void specialColumns(JavaCall &call, int32_t colType, JavaString qualifier, JavaString owner,
                    JavaString table, int32_t scope, int32_t nullable) {
  CallLock callLock(call);
  Name q(call, qualifier), o(call, owner), t(call, table);
  // colType, scope and nullable are narrowed to SQLUSMALLINT in the same way, while the three
  // names keep their Java order.
  if (SQLSpecialColumns(stmtHandle(call), static_cast<SQLUSMALLINT>(colType), q.get(), SQL_NTS,
                        o.get(), SQL_NTS, t.get(), SQL_NTS, static_cast<SQLUSMALLINT>(scope),
                        static_cast<SQLUSMALLINT>(nullable)) != SQL_SUCCESS) {
    fail(call, "specialColumns: cannot get list");
  }
}

void primaryKeys(JavaCall &call, JavaString qualifier, JavaString owner, JavaString table) {
  CallLock callLock(call);
  Name q(call, qualifier), o(call, owner), t(call, table);
  if (SQLPrimaryKeys(stmtHandle(call), q.get(), SQL_NTS, o.get(), SQL_NTS, t.get(), SQL_NTS) !=
      SQL_SUCCESS) {
    fail(call, "primaryKeys: cannot get list");
  }
}

void foreignKeys(JavaCall &call, JavaString pkQualifier, JavaString pkOwner, JavaString pkTable,
                 JavaString fkQualifier, JavaString fkOwner, JavaString fkTable) {
  CallLock callLock(call);
  // Six names: the primary-key table's qualifier, owner and name first, then the foreign-key
  // table's, in the order SQLForeignKeys takes them.
  Name pq(call, pkQualifier), po(call, pkOwner), pt(call, pkTable);
  Name fq(call, fkQualifier), fo(call, fkOwner), ft(call, fkTable);
  if (SQLForeignKeys(stmtHandle(call), pq.get(), SQL_NTS, po.get(), SQL_NTS, pt.get(), SQL_NTS,
                     fq.get(), SQL_NTS, fo.get(), SQL_NTS, ft.get(), SQL_NTS) != SQL_SUCCESS) {
    fail(call, "foreignKeys: cannot get list");
  }
}

// Three names with no numeric options, so nothing is narrowed.
void procedures(JavaCall &call, JavaString qualifier, JavaString owner, JavaString name) {
  CallLock callLock(call);
  Name q(call, qualifier), o(call, owner), n(call, name);
  if (SQLProcedures(stmtHandle(call), q.get(), SQL_NTS, o.get(), SQL_NTS, n.get(), SQL_NTS) !=
      SQL_SUCCESS) {
    fail(call, "procedures: cannot get list");
  }
}

// Also takes a column name, giving four names in all.
void procedureColumns(JavaCall &call, JavaString qualifier, JavaString owner, JavaString procedure,
                      JavaString column) {
  CallLock callLock(call);
  Name q(call, qualifier), o(call, owner), p(call, procedure), c(call, column);
  if (SQLProcedureColumns(stmtHandle(call), q.get(), SQL_NTS, o.get(), SQL_NTS, p.get(), SQL_NTS,
                          c.get(), SQL_NTS) != SQL_SUCCESS) {
    fail(call, "procedureColumns: cannot get list");
  }
}

}  // namespace javabridge
}  // namespace kelpo
