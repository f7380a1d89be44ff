import Kelpo.sql.dll.KELPOJAV;
import Kelpo.sql.dll.KELPOJAVException;

import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.List;
import java.util.stream.Stream;

/**
 * Call sequences that once took the JVM down, run with the driver manager's
 * tracing on (the harness configures a trace file): every connection and
 * statement option 0-129 read and set with both the number and the text
 * methods, sixteen threads on one object, frees the driver manager refuses
 * followed by a correct close, error() after a refused disconnect, and the
 * misuse that always held (null and 10 MB strings, calls after a disconnect,
 * handle cycles). It prints what it sees; the expected transcript is the
 * check, and a crash ends it early.
 *
 * <p>usage: KelpoMisuseTest DSN USER [options|threads|frees|error|held ...]
 */
public class KelpoMisuseTest {
    private static final int SQL_DROP = 1;
    private static final int SQL_GET_BOOKMARK = 13;
    private static final int SQL_DBMS_NAME = 17;
    private static final int SQL_OPT_TRACE = 104;
    private static final int SQL_OPT_TRACEFILE = 105;
    private static final int LAST_OPTION = 129;
    private static final int THREADS = 16;
    private static final int EXECUTES_PER_THREAD = 25;
    private static final int CYCLES = 2000;

    interface Call {
        void run() throws KELPOJAVException;
    }

    /** The exception a call raised, as "Class: message", or "ok". */
    static String outcome(Call call) {
        try {
            call.run();
            return "ok";
        } catch (KELPOJAVException | NullPointerException e) {
            return e.getClass().getSimpleName() + ": " + e.getMessage();
        }
    }

    static void close(KELPOJAV db) throws KELPOJAVException {
        db.freeStmt(SQL_DROP);
        db.disconnect();
        db.freeConnect();
        db.freeEnv();
    }

    /** The options a method refused for their kind, by the reason it gave. */
    static void printRefusals(String method, List<String> outcomes) {
        List<String> refused = new ArrayList<>();
        for (String kind : new String[] {"text", "a number", "an address"}) {
            StringBuilder options = new StringBuilder(kind + ":");
            for (int option = 0; option <= LAST_OPTION; option++) {
                if (outcomes.get(option).contains("takes " + kind)) {
                    options.append(' ').append(option);
                }
            }
            if (options.length() > kind.length() + 1) {
                refused.add(options.toString());
            }
        }
        System.out.println(method + " refuses " + String.join("; ", refused));
    }

    /**
     * Every option read and set with both kinds of method. The readers come
     * first, while the trace file is still the configured one.
     */
    static void optionSweep(String dsn, String user) throws KELPOJAVException {
        KELPOJAV db = KelpoBridgeTest.connect(dsn, user);
        System.out.println("getConnectOptionNum(105): "
                + outcome(() -> db.getConnectOptionNum(SQL_OPT_TRACEFILE)));
        System.out.println("getConnectOptionStr(105): " + db.getConnectOptionStr(SQL_OPT_TRACEFILE));
        System.out.println("setConnectOptionNum(105, 4096): "
                + outcome(() -> db.setConnectOptionNum(SQL_OPT_TRACEFILE, 4096)));

        List<String> connectNumbers = new ArrayList<>();
        List<String> connectTexts = new ArrayList<>();
        List<String> stmtNumbers = new ArrayList<>();
        List<String> stmtTexts = new ArrayList<>();
        for (int option = 0; option <= LAST_OPTION; option++) {
            final int o = option;
            connectNumbers.add(outcome(() -> db.getConnectOptionNum(o)));
            connectTexts.add(outcome(() -> db.getConnectOptionStr(o)));
            stmtNumbers.add(outcome(() -> db.getStmtOptionNum(o)));
            stmtTexts.add(outcome(() -> db.getStmtOptionStr(o)));
        }
        printRefusals("getConnectOptionNum", connectNumbers);
        printRefusals("getConnectOptionStr", connectTexts);
        printRefusals("getStmtOptionNum", stmtNumbers);
        printRefusals("getStmtOptionStr", stmtTexts);

        connectNumbers.clear();
        connectTexts.clear();
        stmtNumbers.clear();
        stmtTexts.clear();
        for (int option = 0; option <= LAST_OPTION; option++) {
            final int o = option;
            // Tracing stays as configured: turning it on or off is no misuse.
            connectNumbers.add(o == SQL_OPT_TRACE ? "skipped"
                    : outcome(() -> db.setConnectOptionNum(o, 4096)));
            connectTexts.add(outcome(() -> db.setConnectOptionStr(o, "kelpo-" + o + ".log")));
            stmtNumbers.add(outcome(() -> db.setStmtOptionNum(o, 4096)));
            stmtTexts.add(outcome(() -> db.setStmtOptionStr(o, "kelpo")));
        }
        printRefusals("setConnectOptionNum", connectNumbers);
        printRefusals("setConnectOptionStr", connectTexts);
        printRefusals("setStmtOptionNum", stmtNumbers);
        printRefusals("setStmtOptionStr", stmtTexts);
        System.out.println("trace file after setConnectOptionStr(105): "
                + db.getConnectOptionStr(SQL_OPT_TRACEFILE));
        System.out.println("options beyond 16 bits: "
                + outcome(() -> db.getConnectOptionNum(65536 + SQL_OPT_TRACEFILE)));
        close(db);
    }

    /** Sixteen threads prepare and execute on one object at once. */
    static void sharedObject(String dsn, String user) throws Exception {
        KELPOJAV db = KelpoBridgeTest.connect(dsn, user);
        db.execDirect("CREATE TABLE shared (thread INT, seq INT)");
        List<String> failures = java.util.Collections.synchronizedList(new ArrayList<>());
        Thread[] threads = new Thread[THREADS];
        for (int n = 0; n < THREADS; n++) {
            final int id = n;
            threads[n] = new Thread(() -> {
                for (int i = 0; i < EXECUTES_PER_THREAD; i++) {
                    try {
                        db.prepare("INSERT INTO shared VALUES (" + id + ", " + i + ")");
                        db.execute();
                        db.getInfoStr(SQL_DBMS_NAME);
                    } catch (KELPOJAVException e) {
                        failures.add(e.getMessage());
                    }
                    // A call that fails leaves a diagnostic, which the
                    // driver manager frees when the next call comes in.
                    outcome(() -> db.getStmtOptionNum(SQL_GET_BOOKMARK));
                }
            });
            threads[n].start();
        }
        for (Thread t : threads) {
            t.join();
        }
        db.execDirect("SELECT seq FROM shared");
        int rows = 0;
        while (db.fetch()) {
            rows++;
        }
        // Another thread's prepare may come between a prepare and its
        // execute; every execute still inserts one row.
        System.out.println(THREADS + " threads on one object: " + rows + " rows, failures "
                + failures);
        close(db);
    }

    /** Sockets this process has open. */
    static long openSockets() throws IOException {
        try (Stream<Path> fds = Files.list(Paths.get("/proc/self/fd"))) {
            return fds.filter(fd -> {
                try {
                    return Files.readSymbolicLink(fd).toString().startsWith("socket:");
                } catch (IOException e) {
                    return false;  // closed while listed
                }
            }).count();
        }
    }

    /** freeConnect and freeEnv refused while connected keep their keys. */
    static void refusedFrees(String dsn, String user) throws Exception {
        long before = openSockets();
        for (int round = 1; round <= 20; round++) {
            KELPOJAV db = new KELPOJAV();
            db.allocEnv();
            db.allocConnect();
            db.connect(dsn, user, "");
            int dbc = db.hdbc;
            int env = db.henv;
            String connect = outcome(db::freeConnect);
            String environment = outcome(db::freeEnv);
            if (round == 1) {
                System.out.println("freeConnect while connected: " + connect);
                System.out.println("freeEnv with a connection: " + environment);
                System.out.println("keys kept: " + (db.hdbc == dbc && db.henv == env));
            }
            String closing = outcome(() -> {
                db.disconnect();
                db.freeConnect();
                db.freeEnv();
            });
            if (round == 1) {
                System.out.println("then disconnect, freeConnect, freeEnv: " + closing);
            }
        }
        System.out.println("sockets left open after 20 rounds: " + (openSockets() - before));
    }

    /** The diagnostic of a refused disconnect waits on the connection. */
    static void errorAfterRefusedDisconnect(String dsn, String user) throws KELPOJAVException {
        KELPOJAV db = KelpoBridgeTest.connect(dsn, user);
        System.out.println("disconnect with a statement: " + outcome(db::disconnect));
        System.out.println("error(): " + db.error());
        System.out.println("error() again: " + outcome(db::error));
        close(db);
    }

    /** What held before must still hold. */
    static void heldBefore(String dsn, String user) throws KELPOJAVException {
        KELPOJAV db = KelpoBridgeTest.connect(dsn, user);
        String tenMegabytes = "x".repeat(10 * 1024 * 1024);
        System.out.println("setConnectOptionStr(109, null): "
                + outcome(() -> db.setConnectOptionStr(109, null)));
        System.out.println("setStmtOptionStr(1050, 10 MB): "
                + outcome(() -> db.setStmtOptionStr(1050, tenMegabytes)));
        System.out.println("prepare(10 MB): " + outcome(() -> db.prepare(tenMegabytes)));
        System.out.println("nativeSql(null): " + outcome(() -> db.nativeSql(null)));
        int stmt = db.hstmt;
        db.freeStmt(SQL_DROP);
        db.disconnect();
        db.hstmt = stmt;
        System.out.println("execDirect after disconnect: " + outcome(() -> db.execDirect("SELECT 1")));
        System.out.println("getConnectOptionStr(109) after disconnect: "
                + outcome(() -> db.getConnectOptionStr(109)));
        db.hstmt = 0;
        db.connect(dsn, user, "");
        String cycles = outcome(() -> {
            for (int i = 0; i < CYCLES; i++) {
                db.allocStmt();
                db.freeStmt(SQL_DROP);
            }
        });
        System.out.println(CYCLES + " allocStmt/freeStmt cycles: " + cycles);
        db.allocStmt();
        close(db);
    }

    interface Part {
        void run(String dsn, String user) throws Exception;
    }

    /** Runs every part, or the parts named after DSN and USER. */
    public static void main(String[] args) throws Exception {
        java.util.Map<String, Part> parts = new java.util.LinkedHashMap<>();
        parts.put("options", KelpoMisuseTest::optionSweep);
        parts.put("threads", KelpoMisuseTest::sharedObject);
        parts.put("frees", KelpoMisuseTest::refusedFrees);
        parts.put("error", KelpoMisuseTest::errorAfterRefusedDisconnect);
        parts.put("held", KelpoMisuseTest::heldBefore);
        List<String> chosen = args.length > 2
                ? java.util.Arrays.asList(args).subList(2, args.length)
                : new ArrayList<>(parts.keySet());
        for (String name : chosen) {
            parts.get(name).run(args[0], args[1]);
        }
        System.out.println("done");
    }
}
