import Kelpo.sql.dll.KELPOJAV;
import Kelpo.sql.dll.KELPOJAVException;

/**
 * The bridge under a real JVM against a data source: typed getters and
 * wasNull, text beyond ASCII, the exception of a failing call and error()'s
 * text, a column name too long for describeCol's buffer, and handle keys that
 * are stale, of another kind or made up. It prints what it sees; the expected transcript is the check.
 *
 * <p>usage: KelpoBridgeTest DSN USER
 */
public class KelpoBridgeTest {
    private static final int SQL_CLOSE = 0;
    private static final int SQL_DROP = 1;

    interface Call {
        void run() throws KELPOJAVException;
    }

    /** Runs a call that must fail and prints the exception it raised. */
    static void expectFailure(String what, Call call) {
        try {
            call.run();
            System.out.println(what + ": no exception");
        } catch (KELPOJAVException | NullPointerException e) {
            System.out.println(what + ": " + e.getClass().getName() + ": " + e.getMessage());
        }
    }

    static KELPOJAV connect(String dsn, String user) throws KELPOJAVException {
        KELPOJAV db = new KELPOJAV();
        db.allocEnv();
        db.allocConnect();
        db.connect(dsn, user, "");
        db.allocStmt();
        return db;
    }

    static void typedValues(KELPOJAV db) throws KELPOJAVException {
        db.execDirect("CREATE TABLE typed (k INT, i INT, r REAL, c CHAR(20))");
        db.execDirect("INSERT INTO typed VALUES (1, -42, 2.5, 'caf\u00e9 \u20ac')");
        db.execDirect("INSERT INTO typed VALUES (2, NULL, NULL, NULL)");
        db.execDirect("INSERT INTO typed VALUES (3, 7, -16777217.5, '')");

        db.execDirect("SELECT i, r, c FROM typed ORDER BY k");
        // -16777217.5 needs a double: the float getter rounds it.
        System.out.println("columns: " + db.numResultCols());
        for (int row = 1; db.fetch(); row++) {
            int i = db.getDataInteger(1);
            int iNull = db.wasNull;
            double r = db.getDataDouble(2);
            int rNull = db.wasNull;
            float f = db.getDataFloat(2);
            int fNull = db.wasNull;
            String c = db.getDataString(3);
            int cNull = db.wasNull;
            System.out.println("row " + row + ": int " + i + " (wasNull " + iNull + "), double " + r
                    + " (wasNull " + rNull + "), float " + f + " (wasNull " + fNull
                    + "), string " + (cNull != 0 ? "null" : "[" + c + "]") + " (wasNull " + cNull
                    + ")");
        }
        System.out.println("fetch after the last row: " + db.fetch());
        db.freeStmt(SQL_CLOSE);

        // The text comes back as the same UTF-8 it went in as.
        db.execDirect("SELECT c FROM typed WHERE k = 1");
        db.fetch();
        System.out.println("round trip of non-ASCII text: "
                + db.getDataString(1).equals("caf\u00e9 \u20ac"));
        db.freeStmt(SQL_CLOSE);
    }

    static void describe(KELPOJAV db) throws KELPOJAVException {
        db.execDirect("CREATE TABLE names (short_name INT, a_name_of_twenty_chr INT)");
        db.execDirect("SELECT short_name, a_name_of_twenty_chr FROM names");
        db.describeCol(1);
        System.out.println("describeCol 1: " + db.colName + ", type " + db.sqlType
                + ", nullable " + db.nullable);
        // 18 bytes for the name: a longer one is cut to 17. This driver cuts
        // it with SQL_SUCCESS; one that reports the truncation makes the
        // call raise instead.
        db.describeCol(2);
        System.out.println("describeCol 2: " + db.colName);
        db.freeStmt(SQL_CLOSE);
    }

    static void longTexts(KELPOJAV db) throws KELPOJAVException {
        // getDataString reads into 2048 bytes. This driver cuts a longer
        // value with SQL_SUCCESS; one that reports the truncation
        // (SQL_SUCCESS_WITH_INFO) makes the call raise instead.
        String value = "x".repeat(2100);
        db.execDirect("CREATE TABLE wide (k INT, c CHAR(3000))");
        db.execDirect("INSERT INTO wide VALUES (1, '" + value.substring(0, 2047) + "')");
        db.execDirect("INSERT INTO wide VALUES (2, '" + value + "')");
        db.execDirect("SELECT c FROM wide ORDER BY k");
        db.fetch();
        System.out.println("2047 bytes read: " + db.getDataString(1).length());
        db.fetch();
        System.out.println("2100 bytes read: " + db.getDataString(1).length());
        db.freeStmt(SQL_CLOSE);
        // SQL texts are copied whole, however long; the driver and the
        // server decide what is too long.
        String other = "y".repeat(20000);
        db.execDirect("SELECT k FROM wide WHERE c <> '" + other + "' AND k = 2");
        System.out.println("query of " + other.length() + "+ bytes: fetch " + db.fetch() + ", k "
                + db.getDataInteger(1));
        db.freeStmt(SQL_CLOSE);
        String tooLong = "y".repeat(40000);
        expectFailure("query of " + tooLong.length() + "+ bytes",
                () -> db.execDirect("SELECT k FROM wide WHERE c <> '" + tooLong + "'"));
        System.out.println("error(): " + db.error());
        // A zero character ends the text ODBC sees.
        db.execDirect("SELECT k FROM wide WHERE k = 1\u0000 garbage");
        System.out.println("text cut at a zero character: fetch " + db.fetch());
        db.freeStmt(SQL_CLOSE);
    }

    static void errors(KELPOJAV db) throws KELPOJAVException {
        expectFailure("execDirect", () -> db.execDirect("SELECT nothing FROM nowhere"));
        System.out.println("error(): " + db.error());
        expectFailure("error() again", () -> db.error());
        expectFailure("execDirect(null)", () -> db.execDirect(null));
    }

    static void handleKeys(KELPOJAV db) throws KELPOJAVException {
        int stmt = db.hstmt;
        int dbc = db.hdbc;
        int env = db.henv;
        System.out.println("keys are set: " + (stmt != 0 && dbc != 0 && env != 0));
        db.freeStmt(SQL_DROP);
        System.out.println("hstmt after freeStmt(SQL_DROP): " + db.hstmt);

        db.hstmt = stmt;  // freed
        expectFailure("freed statement key", () -> db.execDirect("SELECT short_name FROM names"));
        db.hstmt = dbc;  // a live key of another kind
        expectFailure("connection key as statement", () -> db.numResultCols());
        for (int key : new int[] {-1, 0x7fffffff, 0x8000_0000}) {
            db.hstmt = key;
            expectFailure("made-up key " + key, () -> db.fetch());
        }
        db.hstmt = 0;

        db.disconnect();
        db.freeConnect();
        db.freeEnv();
        System.out.println("after freeEnv: henv " + db.henv + ", hdbc " + db.hdbc);
        db.hdbc = dbc;
        expectFailure("freed connection key", () -> db.allocStmt());
        db.henv = env;
        expectFailure("freed environment key", () -> db.allocConnect());
        expectFailure("freeEnv of a freed key", () -> db.freeEnv());
        System.out.println("henv cleared anyway: " + db.henv);
    }

    /**
     * The library reads the fields by position: twelve, in this order, none
     * inherited. (HotSpot lists declared fields in declaration order.)
     */
    static void fieldLayout() {
        StringBuilder names = new StringBuilder();
        for (java.lang.reflect.Field f : KELPOJAV.class.getDeclaredFields()) {
            if (!java.lang.reflect.Modifier.isStatic(f.getModifiers())) {
                names.append(' ').append(f.getType().getSimpleName()).append(' ').append(f.getName());
            }
        }
        System.out.println("superclass " + KELPOJAV.class.getSuperclass().getName() + ", fields"
                + names);
    }

    public static void main(String[] args) throws KELPOJAVException {
        fieldLayout();
        KELPOJAV db = connect(args[0], args[1]);
        typedValues(db);
        describe(db);
        longTexts(db);
        errors(db);
        handleKeys(db);
        // A fresh object on the same data source still works.
        KELPOJAV again = connect(args[0], args[1]);
        again.execDirect("SELECT k FROM typed WHERE k = 3");
        System.out.println("fresh object reads: " + (again.fetch() ? again.getDataInteger(1) : -1));
        again.freeStmt(SQL_DROP);
        again.disconnect();
        again.freeConnect();
        again.freeEnv();
        System.out.println("done");
    }
}
