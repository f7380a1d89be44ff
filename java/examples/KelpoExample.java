import Kelpo.sql.dll.KELPOJAV;
import Kelpo.sql.dll.KELPOJAVException;

/**
 * A Java program on an ODBC data source through libkelpojav: connect, create
 * a table, insert rows with prepare and execute, read them back with NULLs
 * shown, and catch a failing statement through its exception.
 *
 * <pre>
 * java -Djava.library.path=build/lib -cp build/lib/kelpojav.jar:build/java/examples/kelpojav_example.jar \
 *     KelpoExample DSN [USER [PASSWORD]]
 * </pre>
 */
public class KelpoExample {
    private static final int SQL_CLOSE = 0;
    private static final int SQL_DROP = 1;

    private static final String[] ROWS = {
        "INSERT INTO fruit VALUES (1, 'apple', 0.5, 120)",
        "INSERT INTO fruit VALUES (2, 'pear', NULL, 40)",
        "INSERT INTO fruit VALUES (3, 'quince', 2.25, NULL)",
        "INSERT INTO fruit VALUES (4, NULL, 1.75, 8)",
    };

    public static void main(String[] args) throws KELPOJAVException {
        if (args.length < 1 || args.length > 3) {
            System.err.println("usage: KelpoExample DSN [USER [PASSWORD]]");
            System.exit(2);
        }
        String dsn = args[0];
        String user = args.length > 1 ? args[1] : "";
        String password = args.length > 2 ? args[2] : "";

        KELPOJAV db = new KELPOJAV();
        db.allocEnv();
        db.allocConnect();
        try {
            db.connect(dsn, user, password);
        } catch (KELPOJAVException e) {
            System.err.println(e.getMessage() + ": " + db.error());
            System.exit(1);
        }
        System.out.println("connected to " + dsn);
        db.allocStmt();

        db.execDirect("CREATE TABLE fruit (id INT NOT NULL, name CHAR(20), price REAL, stock INT)");
        System.out.println("created table fruit");
        // Each statement is prepared and then executed; the bridge binds no
        // parameters, so the values are part of the text.
        for (String insert : ROWS) {
            db.prepare(insert);
            db.execute();
        }
        System.out.println("inserted " + ROWS.length + " rows");

        printQuery(db, "SELECT id, name, price, stock FROM fruit ORDER BY id");

        // A failure raises KELPOJAVException; error() has the driver's text.
        try {
            db.execDirect("SELECT colour FROM fruit");
            System.out.println("unexpected: the query ran");
        } catch (KELPOJAVException e) {
            System.out.println("caught: " + e.getMessage());
            System.out.println("error(): " + db.error());
        }

        db.freeStmt(SQL_DROP);
        db.disconnect();
        db.freeConnect();
        db.freeEnv();
        System.out.println("disconnected");
    }

    /** Runs a query and prints its rows, one a line, with NULL for NULLs. */
    private static void printQuery(KELPOJAV db, String sql) throws KELPOJAVException {
        db.execDirect(sql);
        int columns = db.numResultCols();
        StringBuilder line = new StringBuilder();
        for (int col = 1; col <= columns; col++) {
            db.describeCol(col);
            line.append(col > 1 ? " | " : "").append(db.colName);
        }
        System.out.println(line);
        while (db.fetch()) {
            line.setLength(0);
            for (int col = 1; col <= columns; col++) {
                String value = db.getDataString(col);
                line.append(col > 1 ? " | " : "").append(db.wasNull != 0 ? "NULL" : value);
            }
            System.out.println(line);
        }
        db.freeStmt(SQL_CLOSE);
    }
}
