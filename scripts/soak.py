#!/usr/bin/env python3
"""The soak: msqlsrv and the 2.x driver under load for a while, with
everything that went wrong with them before thrown in, then a count of what
was lost.

  scripts/soak.py BUILD_DIR [--minutes N]     (./kelpo soak [--minutes N])

Writers insert numbered rows through the driver and note each insert the
server acknowledged; readers query; a churner connects and disconnects;
hostile raw clients send half packets, garbage lengths and hang up mid-way;
an admin drops and re-creates a second database that other clients use; a
disk filler sends an endless recursive query and a sort far larger than a
statement's temporary space, each of which must be stopped with a one-line
error while the server's temporary files stay in the data directory and
within --temp-space; and every little while the server is killed with
SIGKILL and started again on the same port. Beside it a streamer, in a
process of its own, queries with a query time limit a server whose rows
never end (endless_server.py): each query must end with S1T00 while that
server is still sending. At the end the server is restarted once more and
every acknowledged row must be there. Prints a summary; exits 1 when a row
is missing, the server died other than by our hand, the disk filler got
through, or a streamed query ended any other way.
"""
import argparse
import ctypes
import json
import os
import random
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                                "tests", "support"))
from endless_server import EndlessServer  # noqa: E402
from kelpo_testkit import (Failure, MsqlsrvProcess, OdbcConfig, packet, read_packet,  # noqa: E402
                           write_msql_conf)

ADMIN = "soak"
DATABASE = "soak"
CHURNED = "churned"  # the database dropped and created again and again
DSN = DATABASE + "@localhost"
WRITERS = 4
READERS = 2
KILL_EVERY = (15, 30)  # seconds between two kills, at random in this range
DRIVER_NAME = "Kelpo mSQL 2.x"
TEMP_SPACE_MB = 64  # --temp-space; one statement may use a quarter
DISK_SLACK = 1 << 20  # what files take on disk beyond what was written
# What the disk filler sends: recursion without end in a subquery, sorted;
# and a set of distinct rows that outgrows a statement's temporary space
# once the table has a few thousand rows.
ENDLESS_CTE = ("SELECT x FROM (WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c)"
               " SELECT x FROM c) ORDER BY x")
BIG_SORT = "SELECT count(*) FROM (SELECT DISTINCT a.note, b.seq FROM acked a, acked b)"
STOPPED = ("-1:WITH is not supported", "-1:Query stopped: it needed more temporary space",
           "-1:Query stopped: the server's temporary space is used up")
ENDLESS_DSN = "endless"  # the data source of the server whose rows never end
STREAM_TIMEOUT = 2  # SQL_QUERY_TIMEOUT of the streamer's queries, seconds
# Stands behind the time limit: should it fail, the query ends in S1001 (and
# is counted) instead of taking the machine's memory.
BACKSTOP_RESULT_MB = "1024"


class Odbc:
    """The few ODBC calls the soak makes, through unixODBC's libodbc."""
    SQL_HANDLE_ENV, SQL_HANDLE_DBC, SQL_HANDLE_STMT = 1, 2, 3
    SQL_NTS = -3
    SQL_C_CHAR = 1
    SQL_NO_DATA = 100

    def __init__(self):
        self.lib = ctypes.CDLL("libodbc.so.2")
        h, p, i16, ln = ctypes.c_void_p, ctypes.c_char_p, ctypes.c_short, ctypes.c_long
        signatures = {
            "SQLAllocHandle": [i16, h, ctypes.POINTER(h)],
            "SQLSetEnvAttr": [h, ctypes.c_int, h, ctypes.c_int],
            "SQLConnect": [h, p, i16, p, i16, p, i16],
            "SQLExecDirect": [h, p, ctypes.c_int],
            "SQLSetStmtOption": [h, ctypes.c_ushort, ctypes.c_ulong],
            "SQLError": [h, h, h, p, ctypes.POINTER(ctypes.c_int), p, i16, ctypes.POINTER(i16)],
            "SQLNumResultCols": [h, ctypes.POINTER(i16)],
            "SQLFetch": [h],
            "SQLGetData": [h, ctypes.c_ushort, i16, ctypes.c_char_p, ln, ctypes.POINTER(ln)],
            "SQLFreeStmt": [h, ctypes.c_ushort],
            "SQLDisconnect": [h],
            "SQLFreeHandle": [i16, h],
        }
        for name, argtypes in signatures.items():
            function = getattr(self.lib, name)
            function.argtypes = argtypes
            function.restype = i16  # SQLRETURN
        self.env = ctypes.c_void_p()
        self.lib.SQLAllocHandle(self.SQL_HANDLE_ENV, None, ctypes.byref(self.env))
        self.lib.SQLSetEnvAttr(self.env, 200, ctypes.c_void_p(2), 0)  # ODBC 2 behaviour

    @staticmethod
    def ok(rc):
        return rc in (0, 1)


class Connection:
    """One driver connection; any failure raises OSError."""

    def __init__(self, odbc, dsn=DSN):
        self.odbc = odbc
        self.lib = odbc.lib
        self.dbc = ctypes.c_void_p()
        self.lib.SQLAllocHandle(Odbc.SQL_HANDLE_DBC, odbc.env, ctypes.byref(self.dbc))
        rc = self.lib.SQLConnect(self.dbc, dsn.encode(), Odbc.SQL_NTS, b"soaker", Odbc.SQL_NTS,
                                 b"", Odbc.SQL_NTS)
        if not Odbc.ok(rc):
            self.lib.SQLFreeHandle(Odbc.SQL_HANDLE_DBC, self.dbc)
            raise OSError("connect failed")
        self.stmt = ctypes.c_void_p()
        self.lib.SQLAllocHandle(Odbc.SQL_HANDLE_STMT, self.dbc, ctypes.byref(self.stmt))

    def execute(self, sql):
        """Runs `sql`; the rows of a query as lists of text (None for NULL)."""
        rc = self.lib.SQLExecDirect(self.stmt, sql.encode(), Odbc.SQL_NTS)
        if not Odbc.ok(rc):
            self.lib.SQLFreeStmt(self.stmt, 0)
            raise OSError("statement failed")
        columns = ctypes.c_short()
        self.lib.SQLNumResultCols(self.stmt, ctypes.byref(columns))
        rows = []
        buffer = ctypes.create_string_buffer(256)
        length = ctypes.c_long()
        while columns.value > 0:
            rc = self.lib.SQLFetch(self.stmt)
            if rc == Odbc.SQL_NO_DATA:
                break
            if not Odbc.ok(rc):
                self.lib.SQLFreeStmt(self.stmt, 0)
                raise OSError("fetch failed")
            row = []
            for c in range(1, columns.value + 1):
                self.lib.SQLGetData(self.stmt, c, Odbc.SQL_C_CHAR, buffer, 256,
                                    ctypes.byref(length))
                row.append(None if length.value < 0 else buffer.value.decode())
            rows.append(row)
        self.lib.SQLFreeStmt(self.stmt, 0)
        return rows

    def failing_state(self, sql, timeout):
        """Runs `sql` under a query time limit; the SQLSTATE it failed with,
        or None when it succeeded."""
        self.lib.SQLSetStmtOption(self.stmt, 0, timeout)  # SQL_QUERY_TIMEOUT
        if Odbc.ok(self.lib.SQLExecDirect(self.stmt, sql.encode(), Odbc.SQL_NTS)):
            self.lib.SQLFreeStmt(self.stmt, 0)
            return None
        state = ctypes.create_string_buffer(6)
        message = ctypes.create_string_buffer(512)
        native, length = ctypes.c_int(), ctypes.c_short()
        self.lib.SQLError(None, None, self.stmt, state, ctypes.byref(native), message,
                          len(message), ctypes.byref(length))
        return state.value.decode()

    def close(self):
        self.lib.SQLFreeHandle(Odbc.SQL_HANDLE_STMT, self.stmt)
        self.lib.SQLDisconnect(self.dbc)
        self.lib.SQLFreeHandle(Odbc.SQL_HANDLE_DBC, self.dbc)


def ask(sock, payload):
    """Sends one request and returns the first packet of its reply."""
    sock.sendall(packet(payload))
    return read_packet(sock)


def login(port, user):
    """A raw connection past the greeting and the login."""
    sock = socket.create_connection(("127.0.0.1", port), timeout=10)
    read_packet(sock)
    ask(sock, "x_%s\n" % user)
    return sock


class Soak:
    def __init__(self, build, work, minutes):
        self.build = build
        self.work = work
        self.deadline = time.monotonic() + minutes * 60
        self.minutes = minutes
        self.lock = threading.Lock()
        self.counts = dict(acknowledged=0, write_failures=0, reads=0, read_failures=0,
                           churn_connects=0, hostile_clients=0, drops=0, drops_refused=0,
                           kills=0, unexpected_exits=0, fillers_stopped=0, fillers_answered=0,
                           fillers_through=0, streams_timed_out=0,
                           streams_wrong=0)
        self.filler_replies = []  # what got through, for the summary
        self.peak_temp = 0  # bytes of temporary files seen in the data directory at once
        self.outside_files = 0  # temporary files seen open under TMPDIR
        self.tmpdir = os.path.join(work, "tmpdir")  # the server's TMPDIR: must stay unused
        os.mkdir(self.tmpdir)
        self.acknowledged = {w: [] for w in range(WRITERS)}
        self.server = None
        self.endless = None  # the server whose rows never end
        self.stream_states = {}  # how streamed queries ended otherwise: count by SQLSTATE
        self.port = 0
        self.death_logs = []  # the end of the server's log each time it died by itself

    def count(self, name, n=1):
        with self.lock:
            self.counts[name] += n

    def running(self):
        return time.monotonic() < self.deadline

    # ---- the server --------------------------------------------------------

    def start_server(self):
        args = ["--admin", ADMIN, "--create-db", DATABASE, "--login-timeout", "2s",
                "--send-timeout", "10s", "--temp-space", str(TEMP_SPACE_MB)]
        env = dict(os.environ, TMPDIR=self.tmpdir, SQLITE_TMPDIR=self.tmpdir)
        if self.port:
            args += ["--port", str(self.port)]  # the later --port wins
        for _ in range(100):  # the old port may take a moment to be free
            try:
                self.server = MsqlsrvProcess(os.path.join(self.build, "bin", "msqlsrv"),
                                             os.path.join(self.work, "data"),
                                             os.path.join(self.work, "msqlsrv.log"), args,
                                             env)
                self.port = self.server.port
                return
            except Failure:
                time.sleep(0.1)
        raise Failure("msqlsrv would not start again", self.server_log())

    def server_log(self):
        with open(os.path.join(self.work, "msqlsrv.log"), "rb") as f:
            return f.read().decode("utf-8", "replace")

    def killer(self):
        while self.running():
            time.sleep(random.uniform(*KILL_EVERY))
            if not self.running():
                break
            if self.server.proc.poll() is not None:
                self.count("unexpected_exits")
                self.death_logs.append(self.server_log()[-2000:])
            self.server.kill()
            self.server.proc.wait()
            self.count("kills")
            self.start_server()

    # ---- the clients -------------------------------------------------------

    def with_connection(self, body, failure):
        """Runs body(connection) over and over through reconnections."""
        odbc = Odbc()
        while self.running():
            try:
                conn = Connection(odbc)
            except OSError:
                self.count(failure)
                time.sleep(0.2)
                continue
            try:
                while self.running():
                    body(conn)
            except OSError:
                self.count(failure)
            finally:
                conn.close()

    def writer(self, w):
        seq = [0]

        def write(conn):
            n = seq[0]
            seq[0] += 1
            conn.execute("INSERT INTO acked VALUES (%d, %d, 'row %d of writer %d')" % (w, n, n, w))
            self.acknowledged[w].append(n)  # only once the server has answered
            self.count("acknowledged")
        self.with_connection(write, "write_failures")

    def reader(self):
        def read(conn):
            w = random.randrange(WRITERS)
            conn.execute("SELECT count(*), max(seq) FROM acked WHERE writer = %d" % w)
            conn.execute("SELECT seq, note FROM acked WHERE writer = %d AND seq < 50" % w)
            self.count("reads")
        self.with_connection(read, "read_failures")

    def churner(self):
        odbc = Odbc()
        while self.running():
            try:
                Connection(odbc).close()
                self.count("churn_connects")
            except OSError:
                time.sleep(0.2)

    def hostile(self):
        attacks = [
            b"",  # connect and hang up
            b"\x10\x00",  # half a header
            struct.pack("<I", 100) + b"x_half",  # half a login
            b"\xff\xff\xff\xff" * 4,  # garbage lengths
            packet("x_intruder\n") + packet("8:" + DATABASE + "\n") + packet("10:\n"),
            packet("x_" + ADMIN + "\n") + packet("2:" + DATABASE + "\n") +
            packet("3:SELECT count(*) FROM acked a, acked b\n"),  # and hangs up
        ]
        while self.running():
            try:
                with socket.create_connection(("127.0.0.1", self.port), timeout=5) as s:
                    s.sendall(random.choice(attacks))
                    time.sleep(random.uniform(0, 0.3))
                self.count("hostile_clients")
            except OSError:
                time.sleep(0.2)

    def dropper(self):
        """Creates CHURNED, has a client use it, drops it while used (refused)
        and when free; the drop/re-create race that once crashed the server."""
        while self.running():
            try:
                with login(self.port, ADMIN) as admin, login(self.port, "user") as user:
                    ask(admin, "7:" + CHURNED + "\n")
                    ask(user, "2:" + CHURNED + "\n")
                    if "in use" in ask(admin, "8:" + CHURNED + "\n"):
                        self.count("drops_refused")
                    user.close()
                    time.sleep(0.05)
                    reply = ask(admin, "8:" + CHURNED + "\n")
                    self.count("drops" if reply.startswith("-100") else "drops_refused")
            except (OSError, struct.error):
                time.sleep(0.2)

    def disk_filler(self):
        """Sends what would fill the disk, each on a connection of its own;
        a reply other than the one-line refusal counts as getting through,
        except the sort's count while the table is still small."""
        while self.running():
            for query in (ENDLESS_CTE, BIG_SORT):
                try:
                    with login(self.port, "filler") as s:
                        ask(s, "2:" + DATABASE + "\n")
                        s.settimeout(60)
                        reply = ask(s, "3:" + query + "\n")
                except (OSError, struct.error):
                    time.sleep(0.2)
                    continue
                if reply.startswith(STOPPED) and reply.count("\n") == 1:
                    self.count("fillers_stopped")
                elif query == BIG_SORT and not reply.startswith("-1:"):
                    self.count("fillers_answered")
                else:
                    self.count("fillers_through")
                    with self.lock:
                        self.filler_replies.append(reply[:200])

    def disk_watcher(self):
        """Keeps the most temporary space the server's open files take in
        the data directory, and counts its files open under TMPDIR."""
        data = os.path.join(self.work, "data") + "/"
        while self.running():
            fds = "/proc/%d/fd" % self.server.proc.pid
            temp = 0
            try:
                for fd in os.listdir(fds):
                    path = os.readlink(os.path.join(fds, fd))
                    if path.startswith(self.tmpdir + "/"):
                        self.outside_files += 1
                    name = path[len(data):]
                    if path.startswith(data) and ".db" not in name and name != "msqlsrv.lock":
                        temp += os.stat(os.path.join(fds, fd)).st_blocks * 512
            except OSError:
                pass  # the server or a file went meanwhile
            self.peak_temp = max(self.peak_temp, temp)
            time.sleep(0.05)

    def streamer(self):
        """Runs the streamer in a process of its own: the driver serialises
        the calls of one process, so a query held for the whole time limit
        would hold up every writer and reader of this one."""
        seconds = max(self.deadline - time.monotonic(), 0)
        child = subprocess.run([sys.executable, os.path.abspath(__file__), self.build,
                                "--stream-seconds", "%.1f" % seconds],
                               stdout=subprocess.PIPE, text=True)
        try:
            states = json.loads(child.stdout.strip().splitlines()[-1])
        except (IndexError, ValueError):
            states = {"streamer exit %d" % child.returncode: 1}
        self.count("streams_timed_out", states.pop("S1T00", 0))
        self.count("streams_wrong", sum(states.values()))
        with self.lock:
            self.stream_states.update(states)

    # ---- the run -----------------------------------------------------------

    def register_driver(self):
        odbc = OdbcConfig(os.path.join(self.work, "odbc"))
        # The driver is loaded into this process: its environment is the one.
        os.environ.update(odbc.variables(),
                          KELPO_MSQL_CONF=os.path.join(self.work, "msql.conf"),
                          KELPO_MAX_RESULT_MB=BACKSTOP_RESULT_MB)
        write_msql_conf(os.environ["KELPO_MSQL_CONF"], self.port)
        odbc.register_drivers(os.path.join(self.build, "odbcinst.ini"), dict(os.environ))
        odbc.write_data_sources({
            DSN: {"Driver": DRIVER_NAME},
            ENDLESS_DSN: {"Driver": DRIVER_NAME, "Server": "127.0.0.1",
                          "Port": self.endless.port, "Database": "endless"},
        })

    def check(self):
        """The acknowledged rows missing after a clean restart."""
        self.server.stop()
        self.start_server()
        conn = Connection(Odbc())
        present = set((int(w), int(s)) for w, s in conn.execute("SELECT writer, seq FROM acked"))
        conn.close()
        return [(w, s) for w in self.acknowledged for s in self.acknowledged[w]
                if (w, s) not in present]

    def run(self):
        self.start_server()
        self.endless = EndlessServer(value_bytes=1)  # many small rows: less memory per second
        self.register_driver()
        conn = Connection(Odbc())
        conn.execute("CREATE TABLE acked (writer INT, seq INT, note CHAR(40))")
        conn.close()
        threads = [threading.Thread(target=self.writer, args=(w,)) for w in range(WRITERS)]
        threads += [threading.Thread(target=self.reader) for _ in range(READERS)]
        threads += [threading.Thread(target=f) for f in (self.churner, self.hostile,
                                                          self.hostile, self.dropper, self.killer,
                                                          self.disk_filler, self.disk_watcher,
                                                          self.streamer)]
        # The client library says on standard error why each connect failed
        # while the server was down: into a log, not the summary.
        saved_stderr = os.dup(2)
        with open(os.path.join(self.work, "clients.log"), "wb") as log:
            os.dup2(log.fileno(), 2)
        try:
            for t in threads:
                t.daemon = True
                t.start()
            for t in threads:
                t.join()
        finally:
            os.dup2(saved_stderr, 2)
            os.close(saved_stderr)
        if self.server.proc.poll() is not None and not self.server.killed:
            self.count("unexpected_exits")
        missing = self.check()
        self.server.stop()
        self.endless.stop()
        c = self.counts
        print("soak: %d min; %d acknowledged writes, %d missing after restart; %d reads;"
              % (self.minutes, c["acknowledged"], len(missing), c["reads"]))
        print("soak: %d connect/disconnect cycles, %d hostile clients, %d drops (%d refused while"
              " in use), %d kill -9 and restarts, %d server deaths not ours"
              % (c["churn_connects"], c["hostile_clients"], c["drops"], c["drops_refused"],
                 c["kills"], c["unexpected_exits"]))
        print("soak: statements failed around the kills: %d writes, %d reads"
              % (c["write_failures"], c["read_failures"]))
        disk_bound = TEMP_SPACE_MB * 1024 * 1024 + DISK_SLACK
        disk_bad = (c["fillers_through"] or self.outside_files or os.listdir(self.tmpdir) or
                    self.peak_temp > disk_bound)
        print("soak: disk fillers: %d stopped with a one-line error, %d answered while the table"
              " was small, %d got through; temporary files at most %.1f MB (limit %d MB),"
              " %d seen open in TMPDIR"
              % (c["fillers_stopped"], c["fillers_answered"], c["fillers_through"],
                 self.peak_temp / 1048576.0, TEMP_SPACE_MB, self.outside_files))
        for reply in self.filler_replies[:5]:
            print("soak: a disk filler got through: %r" % reply)
        print("soak: %d endless results ended by the query time limit (S1T00), %d otherwise%s;"
              " the endless server saw %d clients go mid-stream"
              % (c["streams_timed_out"], c["streams_wrong"],
                 " %s" % self.stream_states if self.stream_states else "", self.endless.cut()))
        for text in self.death_logs:
            print("soak: the server died by itself; the end of its log:\n" + text)
        if missing:
            print("soak: missing (writer, seq): %s" % missing[:20])
        failed = missing or c["unexpected_exits"] or disk_bad or c["streams_wrong"]
        return 1 if failed or not c["streams_timed_out"] else 0


def stream_queries(seconds):
    """The streamer's process: queries the endless server under a time limit
    until `seconds` have passed; each query must end with S1T00, the server
    seeing the client go mid-stream. Prints how the queries ended, a count
    by SQLSTATE, as one line of JSON."""
    odbc = Odbc()
    states = {}
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        try:
            conn = Connection(odbc, ENDLESS_DSN)
        except OSError:
            states["connect"] = states.get("connect", 0) + 1
            time.sleep(0.2)
            continue
        state = conn.failing_state("SELECT a FROM endless", STREAM_TIMEOUT)
        conn.close()  # the connection is lost after a time-out
        states[state or "success"] = states.get(state or "success", 0) + 1
    print(json.dumps(states))
    return 0


def main():
    parser = argparse.ArgumentParser(description="soak msqlsrv and the driver")
    parser.add_argument("build")
    parser.add_argument("--minutes", type=float, default=10)
    # The streamer's own process, started by the soak.
    parser.add_argument("--stream-seconds", type=float, help=argparse.SUPPRESS)
    args = parser.parse_args()
    if args.stream_seconds is not None:
        return stream_queries(args.stream_seconds)
    work = tempfile.mkdtemp(prefix="kelpo-soak.")
    try:
        return Soak(os.path.abspath(args.build), work, args.minutes).run()
    except Failure as e:
        sys.stderr.write("soak: %s\n" % e)
        return 1
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
