// The JNI native methods of Kelpo.sql.dll.KELPOJAV: catalog.
#include "Kelpo_sql_dll_KELPOJAV.h"

#include "native_call.h"
#include "workers.h"

namespace bridge = kelpo::javabridge;
using kelpo::javabridge::JavaCall;
using kelpo::jni::runNative;

extern "C" {

// Each native here wraps its bridge worker in runNative, which builds the JniCall around self,
// runs the worker and then throws any error the worker signalled. The jstring arguments are local
// references valid for this native call, so the lambda captures them by value and they stay valid
// for the worker's whole run.
JNIEXPORT void JNICALL Java_Kelpo_sql_dll_KELPOJAV_tables(JNIEnv *env, jobject self,
                                                          jstring qualifier, jstring owner,
                                                          jstring name, jstring type) {
  // Java null arguments arrive as null jstrings and are handed to the worker unchanged.
  runNative(env, self,
            [=](JavaCall &call) { return bridge::tables(call, qualifier, owner, name, type); });
}

// Same shape as tables; the four strings are forwarded in the Java method's parameter order.
JNIEXPORT void JNICALL Java_Kelpo_sql_dll_KELPOJAV_columns(JNIEnv *env, jobject self,
                                                           jstring qualifier, jstring owner,
                                                           jstring table, jstring column) {
  runNative(env, self,
            [=](JavaCall &call) { return bridge::columns(call, qualifier, owner, table, column); });
}

// unique and accuracy go to the worker as the jint values the JVM passed.
JNIEXPORT void JNICALL Java_Kelpo_sql_dll_KELPOJAV_statistics(JNIEnv *env, jobject self,
                                                              jstring qualifier, jstring owner,
                                                              jstring table, jint unique,
                                                              jint accuracy) {
  runNative(env, self, [=](JavaCall &call) {
    return bridge::statistics(call, qualifier, owner, table, unique, accuracy);
  });
}

// Three strings only; the symbol name alone binds this function to KELPOJAV.tablePrivileges.
JNIEXPORT void JNICALL Java_Kelpo_sql_dll_KELPOJAV_tablePrivileges(JNIEnv *env, jobject self,
                                                                   jstring qualifier, jstring owner,
                                                                   jstring table) {
  runNative(env, self,
            [=](JavaCall &call) { return bridge::tablePrivileges(call, qualifier, owner, table); });
}

// colType comes first, ahead of the strings; JNI does not check native parameter lists, so a
// reorder on either side compiles but mixes up arguments.
JNIEXPORT void JNICALL Java_Kelpo_sql_dll_KELPOJAV_specialColumns(JNIEnv *env, jobject self,
                                                                  jint colType, jstring qualifier,
                                                                  jstring owner, jstring table,
                                                                  jint scope, jint nullable) {
  runNative(env, self, [=](JavaCall &call) {
    return bridge::specialColumns(call, colType, qualifier, owner, table, scope, nullable);
  });
}

// Same three strings as tablePrivileges, forwarded to a different worker.
JNIEXPORT void JNICALL Java_Kelpo_sql_dll_KELPOJAV_primaryKeys(JNIEnv *env, jobject self,
                                                               jstring qualifier, jstring owner,
                                                               jstring table) {
  runNative(env, self,
            [=](JavaCall &call) { return bridge::primaryKeys(call, qualifier, owner, table); });
}

// Six strings, the pk side first and then the fk side; swapping the halves in the lambda would
// compile and silently swap the two sides.
JNIEXPORT void JNICALL Java_Kelpo_sql_dll_KELPOJAV_foreignKeys(JNIEnv *env, jobject self,
                                                               jstring pkQualifier, jstring pkOwner,
                                                               jstring pkTable, jstring fkQualifier,
                                                               jstring fkOwner, jstring fkTable) {
  runNative(env, self, [=](JavaCall &call) {
    return bridge::foreignKeys(call, pkQualifier, pkOwner, pkTable, fkQualifier, fkOwner, fkTable);
  });
}

// Any exception the worker signalled is set by throwPending before this native returns to the JVM.
JNIEXPORT void JNICALL Java_Kelpo_sql_dll_KELPOJAV_procedures(JNIEnv *env, jobject self,
                                                              jstring qualifier, jstring owner,
                                                              jstring name) {
  runNative(env, self,
            [=](JavaCall &call) { return bridge::procedures(call, qualifier, owner, name); });
}

// The fourth string is a column name alongside the procedure name, in the Java parameter order.
JNIEXPORT void JNICALL Java_Kelpo_sql_dll_KELPOJAV_procedureColumns(JNIEnv *env, jobject self,
                                                                    jstring qualifier,
                                                                    jstring owner,
                                                                    jstring procedure,
                                                                    jstring column) {
  runNative(env, self, [=](JavaCall &call) {
    return bridge::procedureColumns(call, qualifier, owner, procedure, column);
  });
}

}  // extern "C"
