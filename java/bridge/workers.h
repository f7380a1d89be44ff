// The 55 native methods of Kelpo.sql.dll.KELPOJAV, one worker each, with the
// Java method's name and parameters. Each makes one ODBC call through the
// driver manager; a failure marks a pending exception on the call and the
// worker returns 0, false, 0.0 or a null string, which the exception replaces.
#ifndef KELPO_JAVA_BRIDGE_WORKERS_H
#define KELPO_JAVA_BRIDGE_WORKERS_H

#include <cstdint>

#include "java_call.h"

namespace kelpo {
namespace javabridge {

// Connection and environment (connection.cc).
void allocEnv(JavaCall &call);
// Allocates under the environment whose key henv holds. When this call fails, the tests expect
// error() to pass only the environment handle, with no connection or statement.
void allocConnect(JavaCall &call);
// The tests expect dsn to be cut to 32 bytes and uid and pwd to 18 bytes, each passed with
// SQL_NTS. A null reference reaches ODBC as the empty string.
void connect(JavaCall &call, JavaString dsn, JavaString uid, JavaString pwd);
// Returns the completed connection string read from a 33-byte buffer, and passes completion to the
// manager unchanged. When the reported length is more than fits, the text ends at its zero byte.
JavaString driverConnect(JavaCall &call, JavaString connIn, int32_t completion);
// SQL_NEED_DATA raises like any other failure, so only a finished browse returns its text.
JavaString browseConnect(JavaCall &call, JavaString connIn);
// After a successful disconnect, the object's statement keys find no handle, while hdbc still
// finds one. A refused disconnect leaves all of them in place.
void disconnect(JavaCall &call);
// Like freeEnv, this clears its field and forgets the key on SQL_SUCCESS or SQL_SUCCESS_WITH_INFO.
// On SQL_ERROR it keeps both.
void freeConnect(JavaCall &call);
void freeEnv(JavaCall &call);
void transact(JavaCall &call, int32_t type);
// Passes the environment, plus only those of the connection and statement that the last failed
// worker looked up. If nothing has failed, all three go. The result is the message followed by the
// bracketed state.
JavaString error(JavaCall &call);

// Information and options (info_options.cc).
JavaString getInfoStr(JavaCall &call, int32_t infoType);
int32_t getInfoNum(JavaCall &call, int32_t infoType);
// The option setters and getters check the option against one table of kinds. An option of the
// other kind, one that takes an address, or one past 16 bits raises the bridge's exception without
// reaching the manager.
void setConnectOptionNum(JavaCall &call, int32_t option, int32_t value);
void setConnectOptionStr(JavaCall &call, int32_t option, JavaString value);
// A getter answered with SQL_NO_DATA_FOUND raises java.lang.NullPointerException with the message
// "option not set".
int32_t getConnectOptionNum(JavaCall &call, int32_t option);
JavaString getConnectOptionStr(JavaCall &call, int32_t option);
void setStmtOptionNum(JavaCall &call, int32_t option, int32_t value);
void setStmtOptionStr(JavaCall &call, int32_t option, JavaString value);
int32_t getStmtOptionNum(JavaCall &call, int32_t option);
JavaString getStmtOptionStr(JavaCall &call, int32_t option);
JavaString nativeSql(JavaCall &call, JavaString sql);
void getTypeInfo(JavaCall &call, int32_t sqlType);

// Statement setup and execution (statement.cc).
void allocStmt(JavaCall &call);
// Only SQL_DROP clears hstmt and forgets its key. SQL_CLOSE and SQL_UNBIND leave both.
void freeStmt(JavaCall &call, int32_t option);
void prepare(JavaCall &call, JavaString sql);
void execute(JavaCall &call);
void execDirect(JavaCall &call, JavaString sql);
void cancel(JavaCall &call);
void setCursorName(JavaCall &call, JavaString name);
JavaString getCursorName(JavaCall &call);
void setScrollOptions(JavaCall &call, int32_t concurrency, int32_t keyset, int32_t rowset);
int32_t numParams(JavaCall &call);
// Hands the manager a row counter kept in the handle table and sets paramRow from it. execute and
// execDirect copy the counter into paramRow again after each run, even a failed one.
void paramOptions(JavaCall &call, int32_t rows);
void describeParam(JavaCall &call, int32_t param);

// Results (results.cc).
int32_t numResultCols(JavaCall &call);
void describeCol(JavaCall &call, int32_t col);
void colAttributes(JavaCall &call, int32_t col, int32_t attr);
// Returns true on SQL_SUCCESS and false, with no exception, on SQL_NO_DATA_FOUND. Anything else
// raises. moreResults behaves the same way.
bool fetch(JavaCall &call);
bool moreResults(JavaCall &call);
int32_t rowCount(JavaCall &call);
void setPos(JavaCall &call, int32_t row, int32_t option, int32_t lock);
// An SQL NULL gives a null string and sets wasNull to 1. The text comes from a 2048-byte buffer,
// so it holds at most 2047 bytes.
JavaString getDataString(JavaCall &call, int32_t col);
int32_t getDataInteger(JavaCall &call, int32_t col);
float getDataFloat(JavaCall &call, int32_t col);
double getDataDouble(JavaCall &call, int32_t col);
bool getDataBoolean(JavaCall &call, int32_t col);

// Catalog (catalog.cc).
void tables(JavaCall &call, JavaString qualifier, JavaString owner, JavaString name,
            JavaString type);
void columns(JavaCall &call, JavaString qualifier, JavaString owner, JavaString table,
             JavaString column);
void statistics(JavaCall &call, JavaString qualifier, JavaString owner, JavaString table,
                int32_t unique, int32_t accuracy);
void tablePrivileges(JavaCall &call, JavaString qualifier, JavaString owner, JavaString table);
void specialColumns(JavaCall &call, int32_t colType, JavaString qualifier, JavaString owner,
                    JavaString table, int32_t scope, int32_t nullable);
void primaryKeys(JavaCall &call, JavaString qualifier, JavaString owner, JavaString table);
void foreignKeys(JavaCall &call, JavaString pkQualifier, JavaString pkOwner, JavaString pkTable,
                 JavaString fkQualifier, JavaString fkOwner, JavaString fkTable);
void procedures(JavaCall &call, JavaString qualifier, JavaString owner, JavaString name);
void procedureColumns(JavaCall &call, JavaString qualifier, JavaString owner, JavaString procedure,
                      JavaString column);

}  // namespace javabridge
}  // namespace kelpo

#endif  // KELPO_JAVA_BRIDGE_WORKERS_H
