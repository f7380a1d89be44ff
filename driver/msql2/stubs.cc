// Temporary definitions so the driver links while the library is written.
#include "msql.h"

// Each definition here does nothing and reports failure in its return type's terms: -1 for int
// results, null for pointers.
void msqlTrace(int, const char *, ...) {}
int msqlOpenServer(const char *, const char *) { return -1; }
int msqlUseDB(int, const char *) { return -1; }
void msqlCloseServer(int) {}
// Writes an empty string into buf when one is given and returns buf, so a caller printing the
// result sees no text; a null buf comes back as it was.
char *msqlCopyError(char *buf) { if (buf) buf[0] = 0; return buf; }
const char *msqlServerVersionText() { return nullptr; }
const char *msqlHostText() { return nullptr; }
int msqlProtocolLevel() { return -1; }
int msqlSendQuery(int, const char *) { return -1; }
ResultHandle *msqlTakeResult() { return nullptr; }
ResultHandle *msqlListDBs(int) { return nullptr; }
ResultHandle *msqlListTables(int) { return nullptr; }
ResultHandle *msqlListFields(int, const char *) { return nullptr; }
ResultHandle *msqlListIndex(int, const char *, const char *) { return nullptr; }
int msqlCreateDB(int, const char *) { return -1; }
int msqlDropDB(int, const char *) { return -1; }
int msqlShutdown(int) { return -1; }
int msqlReloadAcl(int) { return -1; }
int msqlGetServerStats(int) { return -1; }
// The row and field iterators return null at once, as at the end of a result, and the seeks do
// nothing.
char **msqlNextRow(ResultHandle *) { return nullptr; }
FieldListEntry *msqlNextField(ResultHandle *) { return nullptr; }
void msqlFieldSeek(ResultHandle *, int) {}
void msqlDataSeek(ResultHandle *, int) {}
void msqlReleaseResult(ResultHandle *) {}
// Loading a config and looking up an integer both give -1, and a text lookup gives null.
int msqlLoadConfig(const char *) { return -1; }
int msqlConfigInt(const char *) { return -1; }
const char *msqlConfigText(const char *) { return nullptr; }
