package Kelpo.sql.dll;

/**
 * The ODBC 2.x call level interface for Java: one object holds at most one
 * environment, one connection and one statement, and each native method
 * makes one ODBC call on them through the driver manager.
 *
 * <p>The native library reads and writes the twelve fields below by their
 * position, so their order, their types and the absence of fields in a
 * superclass are part of the interface. Results that do not fit a return
 * value (the last column described, the last attribute read, whether the
 * last value read was NULL) are left in them for the caller to read.
 *
 * <p>The handle fields hold small keys into the library's handle table, not
 * the ODBC handles themselves (those are 64 bits wide). A key that was freed
 * or never handed out makes the method raise its KELPOJAVException.
 *
 * <p>Every method raises {@link KELPOJAVException} when its ODBC call does
 * not succeed; {@code error()} then returns the message of the handle that
 * call used. The four option readers raise {@code NullPointerException} for
 * an option that is not set. Each option is read and set by its kind: the
 * {@code ...OptionStr} methods for text options (such as the trace file,
 * 105), the {@code ...OptionNum} methods for number options; the other
 * method raises KELPOJAVException without calling ODBC. A free method the
 * driver manager refuses keeps its key.
 *
 * <p>Calls on one object from several threads are let in one at a time;
 * objects of their own run side by side. Threads sharing one object still
 * share its one statement, so each thread is best given its own object.
 */
public class KELPOJAV {
    /** Environment handle key; 0 when none. */
    public int henv;
    /** Connection handle key; 0 when none. */
    public int hdbc;
    /** Statement handle key; 0 when none. */
    public int hstmt;
    /** Text part of the last column attribute read by colAttributes. */
    public String attrText;
    /** Numeric part of the last column attribute read by colAttributes. */
    public int attrValue;
    /** Name of the last column described by describeCol. */
    public String colName;
    /** SQL type of the last column or parameter described. */
    public int sqlType;
    /** Precision of the last column or parameter described. */
    public int precision;
    /** Scale of the last column or parameter described. */
    public int scale;
    /** Nullability of the last column or parameter described. */
    public int nullable;
    /** 1 when the last value read by a getData method was NULL, else 0. */
    public int wasNull;
    /** The parameter row being processed, after paramOptions. */
    public int paramRow;

    static {
        System.loadLibrary("kelpojav");
    }

    // Connection and environment
    public native void allocEnv() throws KELPOJAVException;
    public native void allocConnect() throws KELPOJAVException;
    public native void connect(String dsn, String uid, String pwd) throws KELPOJAVException;
    public native String driverConnect(String connIn, int completion) throws KELPOJAVException;
    public native String browseConnect(String connIn) throws KELPOJAVException;
    public native void disconnect() throws KELPOJAVException;
    public native void freeConnect() throws KELPOJAVException;
    public native void freeEnv() throws KELPOJAVException;
    public native void transact(int type) throws KELPOJAVException;
    public native String error() throws KELPOJAVException;

    // Information and options
    public native String getInfoStr(int infoType) throws KELPOJAVException;
    public native int getInfoNum(int infoType) throws KELPOJAVException;
    public native void setConnectOptionNum(int option, int value) throws KELPOJAVException;
    public native void setConnectOptionStr(int option, String value) throws KELPOJAVException;
    public native int getConnectOptionNum(int option) throws KELPOJAVException;
    public native String getConnectOptionStr(int option) throws KELPOJAVException;
    public native void setStmtOptionNum(int option, int value) throws KELPOJAVException;
    public native void setStmtOptionStr(int option, String value) throws KELPOJAVException;
    public native int getStmtOptionNum(int option) throws KELPOJAVException;
    public native String getStmtOptionStr(int option) throws KELPOJAVException;
    public native String nativeSql(String sql) throws KELPOJAVException;
    public native void getTypeInfo(int sqlType) throws KELPOJAVException;

    // Statement setup and execution
    public native void allocStmt() throws KELPOJAVException;
    public native void freeStmt(int option) throws KELPOJAVException;
    public native void prepare(String sql) throws KELPOJAVException;
    public native void execute() throws KELPOJAVException;
    public native void execDirect(String sql) throws KELPOJAVException;
    public native void cancel() throws KELPOJAVException;
    public native void setCursorName(String name) throws KELPOJAVException;
    public native String getCursorName() throws KELPOJAVException;
    public native void setScrollOptions(int concurrency, int keyset,
            int rowset)
            throws KELPOJAVException;
    public native int numParams() throws KELPOJAVException;
    public native void paramOptions(int rows) throws KELPOJAVException;
    public native void describeParam(int param) throws KELPOJAVException;

    // Results
    public native int numResultCols() throws KELPOJAVException;
    public native void describeCol(int col) throws KELPOJAVException;
    public native void colAttributes(int col, int attr) throws KELPOJAVException;
    public native boolean fetch() throws KELPOJAVException;
    public native boolean moreResults() throws KELPOJAVException;
    public native int rowCount() throws KELPOJAVException;
    public native void setPos(int row, int option, int lock) throws KELPOJAVException;
    public native String getDataString(int col) throws KELPOJAVException;
    public native int getDataInteger(int col) throws KELPOJAVException;
    public native float getDataFloat(int col) throws KELPOJAVException;
    public native double getDataDouble(int col) throws KELPOJAVException;
    public native boolean getDataBoolean(int col) throws KELPOJAVException;

    // Catalog
    public native void tables(String qualifier, String owner,
            String name, String type)
            throws KELPOJAVException;
    public native void columns(String qualifier, String owner,
            String table, String column)
            throws KELPOJAVException;
    public native void statistics(String qualifier, String owner, String table,
            int unique, int accuracy)
            throws KELPOJAVException;
    public native void tablePrivileges(String qualifier, String owner,
            String table)
            throws KELPOJAVException;
    public native void specialColumns(int colType, String qualifier, String owner,
            String table, int scope, int nullable)
            throws KELPOJAVException;
    public native void primaryKeys(String qualifier, String owner,
            String table)
            throws KELPOJAVException;
    public native void foreignKeys(String pkQualifier, String pkOwner, String pkTable,
            String fkQualifier, String fkOwner, String fkTable)
            throws KELPOJAVException;
    public native void procedures(String qualifier, String owner,
            String name)
            throws KELPOJAVException;
    public native void procedureColumns(String qualifier, String owner,
            String procedure, String column)
            throws KELPOJAVException;
}
