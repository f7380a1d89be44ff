import Kelpo.sql.dll.KELPOJAV;
import Kelpo.sql.dll.KELPOJAVException;

/**
 * Two threads, each with its own KELPOJAV object and connection, write and
 * read their own rows at the same time. The handle table is shared by the
 * process; every row must come back whole and every key must stay its
 * object's.
 *
 * <p>usage: KelpoThreadsTest DSN USER
 */
public class KelpoThreadsTest {
    private static final int THREADS = 2;
    private static final int ROWS = 40;
    private static final int SQL_CLOSE = 0;
    private static final int SQL_DROP = 1;

    static String work(String dsn, String user, int n) throws KELPOJAVException {
        KELPOJAV db = new KELPOJAV();
        db.allocEnv();
        db.allocConnect();
        db.connect(dsn, user, "");
        db.allocStmt();
        String table = "load" + n;
        db.execDirect("CREATE TABLE " + table + " (seq INT, note CHAR(40))");
        for (int i = 0; i < ROWS; i++) {
            db.prepare("INSERT INTO " + table + " VALUES (" + i + ", 'thread " + n + " row " + i
                    + "')");
            db.execute();
        }
        db.execDirect("SELECT seq, note FROM " + table + " ORDER BY seq");
        int read = 0;
        while (db.fetch()) {
            int seq = db.getDataInteger(1);
            String note = db.getDataString(2);
            if (seq != read || !note.equals("thread " + n + " row " + read)) {
                return "thread " + n + " read " + seq + " '" + note + "' at row " + read;
            }
            read++;
        }
        db.freeStmt(SQL_CLOSE);
        // A failure on one thread's object is that thread's own.
        try {
            db.execDirect("SELECT seq FROM no_such_table");
        } catch (KELPOJAVException e) {
            if (!db.error().contains("no_such_table")) return "thread " + n + ": wrong error()";
        }
        db.freeStmt(SQL_DROP);
        db.disconnect();
        db.freeConnect();
        db.freeEnv();
        return "thread " + n + " read back " + read + " rows";
    }

    public static void main(String[] args) throws InterruptedException {
        String[] results = new String[THREADS];
        Thread[] threads = new Thread[THREADS];
        for (int n = 0; n < THREADS; n++) {
            final int id = n;
            threads[n] = new Thread(() -> {
                try {
                    results[id] = work(args[0], args[1], id);
                } catch (KELPOJAVException e) {
                    results[id] = "thread " + id + ": " + e.getMessage();
                }
            });
            threads[n].start();
        }
        for (Thread t : threads) {
            t.join();
        }
        for (String r : results) {
            System.out.println(r);
        }
    }
}
