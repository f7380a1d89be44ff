"""Several threads, each with its own connection, write and read at once.

The client library keeps one packet buffer and one error text per process;
the driver lets one thread at a time in, whatever the driver manager's
Threading setting. Every row must come back whole. The number of threads
and of rows per thread may follow the connection string (4 and 25 by
default)."""
import sys
import threading

import pyodbc

THREADS = int(sys.argv[2]) if len(sys.argv) > 2 else 4
ROWS = int(sys.argv[3]) if len(sys.argv) > 3 else 25
connstr = sys.argv[1]
failures = []


def worker(n):
    try:
        cn = pyodbc.connect(connstr)
        cur = cn.cursor()
        for i in range(ROWS):
            # A new text each time: re-executing is another test's business.
            cur.execute("INSERT INTO load VALUES (%d, %d, 'thread %d row %d')" % (n, i, n, i))
        cur.execute("SELECT seq, note FROM load WHERE worker = ? ORDER BY seq", n)
        got = [tuple(r) for r in cur.fetchall()]
        want = [(i, "thread %d row %d" % (n, i)) for i in range(ROWS)]
        if got != want:
            failures.append("thread %d read back %r" % (n, got))
        cur.close()
        cn.close()
    except pyodbc.Error as e:
        failures.append("thread %d: %s" % (n, e))


setup = pyodbc.connect(connstr)
cur = setup.cursor()
cur.execute("CREATE TABLE load (worker INT, seq INT, note CHAR(40))")
threads = [threading.Thread(target=worker, args=(n,)) for n in range(THREADS)]
for t in threads:
    t.start()
for t in threads:
    t.join()
count = cur.execute("SELECT worker FROM load").fetchall()
cur.close()
setup.close()
for f in failures:
    print(f)
print("%d threads wrote %d rows, %d rows in the table" % (THREADS, THREADS * ROWS, len(count)))
