#!/usr/bin/python3
"""Runs one ODBC client against a private msqlsrv and checks its transcript.

Each run gets its own temporary directory with the server's data, an
msql.conf naming the server's port, and a private driver-manager
configuration: the driver is registered with `odbcinst -i -d -f` from the
build tree's odbcinst.ini, and odbc.ini holds the data sources. Nothing
under /etc or $HOME is read or written; HOME points into the directory.

The client runs with KELPO_TRACE=2. Trace lines are kept apart from the
transcript and shown, with the client's output and the server log, when
the run fails. The server is always stopped, also when this script dies.
"""
import argparse
import ctypes
import difflib
import os
import re
import select
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time
import traceback

HERE = os.path.dirname(os.path.abspath(__file__))
CLIENT_DIR = os.path.join(HERE, "clients")
EXPECTED_DIR = os.path.join(HERE, "expected")

DRIVER_NAME = "Kelpo mSQL 2.x"      # the section name in odbcinst.ini.in
DATABASE = "e2edb"
ADMIN = "kelpo"
USER = "joe"
# A data source name in the driver's own form: user "." database "@" host.
# SQLConnect gets it unchanged and splits it; keep it within unixODBC's 32.
DSN_WITH_USER = "%s.%s@127.0.0.1" % (USER, DATABASE)
# SQLDriverConnect's DSN keyword has no user part; its value names the database.
DSN_NO_USER = "%s@127.0.0.1" % DATABASE

TRACE_LINE = re.compile(r"^. \[mSQL 2\.x\]")
SANITIZER_REPORT = re.compile(
    r"ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:|SUMMARY: UndefinedBehaviorSanitizer")

# The SQLConnect trace shows how the driver split the data source name.
CONNECT_TRACE = [r"\[SQLConnect\] DB   = '%s'" % DATABASE,
                 r"host = '127\.0\.0\.1'",
                 r"user = '%s'" % USER]
DRIVER_CONNECT_TRACE = [r"\[SQLDriverConnect\] DB   = '%s'" % DATABASE,
                        r"host = '127\.0\.0\.1'",
                        r"user = '%s'" % USER]

# name -> how to run the client. argv may use {dsn}, {dsn_nouser}, {user},
# {clients} and {program}; stdin names a file in clients/.
CLIENTS = {
    "isql": dict(argv=["isql", "{dsn}", "-b", "-v", "-d|", "-c"],
                 stdin="batch.sql", manager="unixodbc", trace=CONNECT_TRACE),
    # iusql connects with SQLDriverConnect, whose DSN keyword has no user part.
    "iusql": dict(argv=["iusql", "{dsn_nouser}", "{user}", "-b", "-v", "-d|", "-c"],
                  stdin="batch.sql", manager="unixodbc", trace=DRIVER_CONNECT_TRACE,
                  # iusql's own strncpy of a buffer onto itself, not ours.
                  asan_suppressions=["interceptor_via_lib:iusql"]),
    "pyodbc": dict(argv=["/usr/bin/python3", "{clients}/pyodbc_client.py",
                         "DSN={dsn_nouser};UID={user}"],
                   expected="scenario", manager="unixodbc", trace=DRIVER_CONNECT_TRACE,
                   probe=["/usr/bin/python3", "-c", "import pyodbc"]),
    "pyodbc_threads": dict(argv=["/usr/bin/python3", "{clients}/pyodbc_threads.py",
                                 "DSN={dsn_nouser};UID={user}"],
                           manager="unixodbc", trace=DRIVER_CONNECT_TRACE,
                           probe=["/usr/bin/python3", "-c", "import pyodbc"]),
    "perl": dict(argv=["/usr/bin/perl", "{clients}/dbi_client.pl", "dbi:ODBC:{dsn}", "{user}"],
                 expected="scenario", manager="unixodbc", trace=CONNECT_TRACE,
                 probe=["/usr/bin/perl", "-MDBD::ODBC", "-e1"]),
    "php": dict(argv=["/usr/bin/php", "-n", "-d", "extension=odbc",
                      "{clients}/php_client.php", "{dsn}", "{user}"],
                expected="scenario", manager="unixodbc", trace=CONNECT_TRACE,
                probe=["/usr/bin/php", "-n", "-d", "extension=odbc", "-r",
                       "exit(function_exists('odbc_connect') ? 0 : 1);"],
                # PHP opens its extensions with RTLD_DEEPBIND, which the
                # preloaded sanitizer run-time refuses.
                no_sanitizer="php loads extensions with RTLD_DEEPBIND"),
    "iodbctest": dict(argv=["iodbctest", "DSN={dsn_nouser};UID={user}"],
                      stdin="iodbctest.sql", manager="iodbc", trace=DRIVER_CONNECT_TRACE),
    # Our own programs. Parameters bound both ways through either manager:
    "params_unixodbc": dict(argv=["{program}", "libodbc.so.2", "{dsn}"], expected="params",
                            manager="unixodbc", trace=CONNECT_TRACE),
    "params_iodbc": dict(argv=["{program}", "libiodbc.so.2", "{dsn}"], expected="params",
                         manager="iodbc", trace=CONNECT_TRACE,
                         probe=["/usr/bin/python3", "-c",
                                "import ctypes; ctypes.CDLL('libiodbc.so.2')"]),
    # The server dies while a result is on its way.
    "gone_away": dict(argv=["{program}", "{dsn}"], manager="unixodbc",
                      cut=dict(marker=b"cut_here", after=2048), trace=CONNECT_TRACE),
}


class Failure(Exception):
    pass


def log(msg):
    sys.stdout.write("e2e: %s\n" % msg)
    sys.stdout.flush()


# --- the server -------------------------------------------------------------

def _die_with_parent():
    # The server must not outlive this script, even when ctest kills it.
    libc = ctypes.CDLL("libc.so.6", use_errno=True)
    libc.prctl(1, signal.SIGKILL)  # PR_SET_PDEATHSIG


class Server:
    def __init__(self, binary, workdir, env):
        self.log_path = os.path.join(workdir, "msqlsrv.log")
        self.data_dir = os.path.join(workdir, "data")
        os.mkdir(self.data_dir)
        self.log_file = open(self.log_path, "wb")
        self.proc = subprocess.Popen(
            [binary, "--data-dir", self.data_dir, "--port", "0", "--admin", ADMIN],
            stdout=subprocess.PIPE, stderr=self.log_file, stdin=subprocess.DEVNULL,
            env=env, preexec_fn=_die_with_parent)
        self.killed = False
        self.port = self._read_port()
        threading.Thread(target=self._drain, daemon=True).start()

    def _read_port(self):
        deadline = time.monotonic() + 30
        line = b""
        while not line.endswith(b"\n"):
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([self.proc.stdout], [], [], left)[0]:
                raise Failure("msqlsrv printed no listening line within 30 s")
            chunk = os.read(self.proc.stdout.fileno(), 1)
            if not chunk:
                raise Failure("msqlsrv ended before listening (status %s)" % self.proc.wait())
            line += chunk
        self.log_file.write(line)
        self.log_file.flush()
        m = re.match(rb"msqlsrv: listening on [^:]+:(\d+) \(protocol level (\d+)\)", line)
        if not m:
            raise Failure("unexpected first line from msqlsrv: %r" % line)
        return int(m.group(1))

    def _drain(self):
        for line in self.proc.stdout:
            self.log_file.write(line)
            self.log_file.flush()

    def kill(self):
        self.killed = True
        self.proc.kill()

    def stop(self):
        """Stops the server; returns a complaint about how it ended, or None."""
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
                return "msqlsrv did not stop within 10 s of SIGTERM"
        if self.killed:
            return None
        if self.proc.returncode != 0:
            return "msqlsrv ended with status %d" % self.proc.returncode
        return None

    def log_text(self):
        self.log_file.flush()
        with open(self.log_path, "rb") as f:
            return f.read().decode("utf-8", "replace")


def _packet(text):
    data = text.encode()
    return struct.pack("<I", len(data)) + data


def _read_packet(sock):
    def exactly(n):
        buf = b""
        while len(buf) < n:
            chunk = sock.recv(n - len(buf))
            if not chunk:
                raise Failure("msqlsrv closed the connection during set-up")
            buf += chunk
        return buf
    (n,) = struct.unpack("<I", exactly(4))
    return exactly(n).decode("utf-8", "replace")


def is_error(reply):
    m = re.match(r"\s*([+-]?\d+)", reply)
    return bool(m) and int(m.group(1)) == -1


def create_database(port, name):
    """Creates the test database with a raw create-db request as the admin."""
    with socket.create_connection(("127.0.0.1", port), timeout=30) as s:
        greeting = _read_packet(s)
        if is_error(greeting):
            raise Failure("msqlsrv refused the connection: %r" % greeting)
        s.sendall(_packet("x_%s\n" % ADMIN))
        reply = _read_packet(s)
        if is_error(reply):
            raise Failure("msqlsrv refused the login: %r" % reply)
        s.sendall(_packet("7:%s\n" % name))
        reply = _read_packet(s)
        if is_error(reply):
            raise Failure("creating database %s failed: %r" % (name, reply))
        s.sendall(_packet("1:\n"))


# --- a proxy that cuts a reply short and kills the server -----------------

class CuttingProxy:
    """Forwards connections to the server. When a request carries the
    marker, it passes on the first `after` bytes of the reply, then kills
    the server and closes the client's connection: the server dies while a
    result is on its way."""

    def __init__(self, server, marker, after):
        self.server, self.marker, self.after = server, marker, after
        self.listener = socket.socket()
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(8)
        self.port = self.listener.getsockname()[1]
        self.cut_done = threading.Event()
        threading.Thread(target=self._accept, daemon=True).start()

    def _accept(self):
        while True:
            try:
                client, _ = self.listener.accept()
            except OSError:
                return
            try:
                upstream = socket.create_connection(("127.0.0.1", self.server.port))
            except OSError:
                client.close()
                continue
            state = {"armed": False}
            threading.Thread(target=self._pump_up, args=(client, upstream, state),
                             daemon=True).start()
            threading.Thread(target=self._pump_down, args=(upstream, client, state),
                             daemon=True).start()

    def _pump_up(self, client, upstream, state):
        tail = b""
        try:
            while True:
                data = client.recv(65536)
                if not data:
                    break
                seen = tail + data
                if self.marker in seen:
                    state["armed"] = True
                tail = seen[-len(self.marker):]
                upstream.sendall(data)
        except OSError:
            pass
        finally:
            try:
                upstream.shutdown(socket.SHUT_WR)
            except OSError:
                pass

    def _pump_down(self, upstream, client, state):
        passed = 0
        try:
            while True:
                data = upstream.recv(65536)
                if not data:
                    break
                if state["armed"]:
                    room = self.after - passed
                    client.sendall(data[:room])
                    passed += min(room, len(data))
                    if passed >= self.after:
                        # Later connections are refused, as by a dead server
                        # (shutdown also wakes the thread blocked in accept).
                        try:
                            self.listener.shutdown(socket.SHUT_RDWR)
                        except OSError:
                            pass
                        self.listener.close()
                        self.server.kill()
                        self.cut_done.set()
                        break
                else:
                    client.sendall(data)
        except OSError:
            pass
        finally:
            for s in (client, upstream):
                try:
                    s.shutdown(socket.SHUT_RDWR)
                except OSError:
                    pass
                s.close()

    def close(self):
        self.listener.close()


# --- the private configuration --------------------------------------------

def register_driver(odbcinst_template, conf_dir, env):
    res = subprocess.run(["odbcinst", "-i", "-d", "-f", odbcinst_template],
                         env=env, capture_output=True, text=True)
    if res.returncode != 0:
        raise Failure("odbcinst -i -d -f %s failed (%d):\n%s%s"
                      % (odbcinst_template, res.returncode, res.stdout, res.stderr))
    res = subprocess.run(["odbcinst", "-q", "-d", "-n", DRIVER_NAME],
                         env=env, capture_output=True, text=True)
    if res.returncode != 0 or "Driver" not in res.stdout:
        raise Failure("the driver is not registered after odbcinst -i:\n%s%s"
                      % (res.stdout, res.stderr))
    with open(os.path.join(conf_dir, "odbc.ini"), "w") as f:
        f.write("[ODBC Data Sources]\n")
        for dsn in (DSN_WITH_USER, DSN_NO_USER):
            f.write("%s = %s\n" % (dsn, DRIVER_NAME))
        for dsn in (DSN_WITH_USER, DSN_NO_USER):
            f.write("\n[%s]\nDriver = %s\nDescription = end-to-end test\n"
                    % (dsn, DRIVER_NAME))


# --- transcripts ----------------------------------------------------------

def split_expected(path):
    """An expected file holds standard output, then optionally a line
    '--- stderr' and the standard error lines (without trace lines).
    A line starting with '~ ' is a regular expression for the whole line."""
    with open(path) as f:
        lines = f.read().splitlines()
    if "--- stderr" in lines:
        i = lines.index("--- stderr")
        return lines[:i], lines[i + 1:]
    return lines, None


def normalise(text):
    lines = [l.rstrip() for l in text.splitlines()]
    while lines and not lines[-1]:
        lines.pop()
    return lines


def matches(expected, actual):
    if len(expected) != len(actual):
        return False
    for e, a in zip(expected, actual):
        if e.startswith("~ "):
            if not re.fullmatch(e[2:], a):
                return False
        elif e != a:
            return False
    return True


def diff(expected, actual, label):
    # Show a pattern line as the actual line it matches, so that the diff
    # points at the lines that really differ.
    shown, start = [], 0
    for e in expected:
        if e.startswith("~ "):
            for i in range(start, len(actual)):
                if re.fullmatch(e[2:], actual[i]):
                    e, start = actual[i], i + 1
                    break
        shown.append(e)
    return "\n".join(difflib.unified_diff(shown, actual, "expected " + label,
                                          "actual " + label, lineterm=""))


# --- one run --------------------------------------------------------------

ASAN_EXIT = 86
LEAK_REPORT = re.compile(r"^=+\n==\d+==ERROR: LeakSanitizer.*?^SUMMARY: AddressSanitizer: "
                         r"[^\n]*leaked[^\n]*\n", re.M | re.S)
SOURCE_ROOT = os.path.dirname(os.path.dirname(HERE))


def split_leaks(err, driver):
    """Splits LeakSanitizer's records into those with a frame in the driver
    (or in our sources) and the others: the clients do not free everything
    at exit, and only our leaks count."""
    marks = (os.path.basename(driver), os.path.join(SOURCE_ROOT, "driver") + os.sep)
    ours, foreign = [], []
    block = None
    for line in err.splitlines() + [""]:
        if re.match(r"(Direct|Indirect) leak of ", line):
            block = [line]
        elif block is not None:
            if line.strip():
                block.append(line)
                continue
            text = "\n".join(block)
            (ours if any(m in text for m in marks) else foreign).append(text)
            block = None
    return ours, foreign


def client_env(base, workdir, conf_dir, spec, asan_runtime, msql_conf):
    env = {k: v for k, v in base.items()
           if not k.startswith(("ODBC", "ASAN_", "LSAN_", "UBSAN_", "LD_PRELOAD"))}
    env["HOME"] = os.path.join(workdir, "home")
    env["KELPO_MSQL_CONF"] = msql_conf
    env["KELPO_TRACE"] = "2"
    env["USER"] = "e2e-nobody"
    if spec["manager"] == "iodbc":
        env["ODBCINI"] = os.path.join(conf_dir, "odbc.ini")
        env["ODBCINSTINI"] = os.path.join(conf_dir, "odbcinst.ini")
    else:
        env["ODBCSYSINI"] = conf_dir
        env["ODBCINI"] = os.path.join(conf_dir, "odbc.ini")
    if asan_runtime:
        # The hosts are not instrumented; the run-time must come first.
        env["LD_PRELOAD"] = asan_runtime
        env["ASAN_OPTIONS"] = ("halt_on_error=1:abort_on_error=0:exitcode=%d:"
                               "detect_leaks=1:malloc_context_size=30" % ASAN_EXIT)
        if spec.get("asan_suppressions"):
            path = os.path.join(workdir, "asan.supp")
            with open(path, "w") as f:
                f.write("\n".join(spec["asan_suppressions"]) + "\n")
            env["ASAN_OPTIONS"] += ":suppressions=" + path
        env["UBSAN_OPTIONS"] = "print_stacktrace=1:halt_on_error=1"
    return env


def build_problem(args):
    for path in (args.driver, args.server, args.odbcinst, args.program):
        if path is None:
            continue
        if not os.path.exists(path):
            return "%s does not exist (build it first)" % path
    with open(args.odbcinst) as f:
        if "Driver = %s\n" % args.driver not in f.read():
            return "%s does not name %s" % (args.odbcinst, args.driver)
    return None


def missing_client(spec):
    """Names what this machine lacks to run the client, or None."""
    program = spec["argv"][0]
    if not program.startswith("{") and not shutil.which(program):
        return "%s is not installed (./kelpo test installs the clients)" % program
    if "probe" in spec and subprocess.run(spec["probe"], capture_output=True).returncode:
        return "%s failed (./kelpo test installs the clients)" % " ".join(spec["probe"])
    return None


def run(args):
    spec = CLIENTS[args.client]
    problem = build_problem(args)
    if problem:
        print("FAILED: %s: %s" % (args.client, problem))
        return 1
    lack = missing_client(spec)
    if not lack and args.asan_runtime and "no_sanitizer" in spec:
        lack = "cannot run under the sanitizer run-time: " + spec["no_sanitizer"]
    if lack:
        print("SKIPPED: %s: %s" % (args.client, lack))
        return 77
    base_env = dict(os.environ)
    workdir = tempfile.mkdtemp(prefix="kelpo-e2e-%s-" % args.client)
    conf_dir = os.path.join(workdir, "odbc")
    os.mkdir(conf_dir)
    os.mkdir(os.path.join(workdir, "home"))
    server = proxy = None
    problems = []
    out = err = ""
    try:
        server_env = {k: v for k, v in base_env.items() if not k.startswith("LD_PRELOAD")}
        server = Server(args.server, workdir, server_env)
        log("msqlsrv listens on port %d (log %s)" % (server.port, server.log_path))
        create_database(server.port, DATABASE)

        port = server.port
        if "cut" in spec:
            proxy = CuttingProxy(server, **spec["cut"])
            port = proxy.port
        msql_conf = os.path.join(workdir, "msql.conf")
        with open(msql_conf, "w") as f:
            f.write("[general]\ntcp_port=%d\n" % port)

        reg_env = {k: v for k, v in base_env.items() if not k.startswith("ODBC")}
        reg_env.update(HOME=os.path.join(workdir, "home"), ODBCSYSINI=conf_dir,
                       ODBCINI=os.path.join(conf_dir, "odbc.ini"))
        register_driver(args.odbcinst, conf_dir, reg_env)

        env = client_env(base_env, workdir, conf_dir, spec,
                         args.asan_runtime, msql_conf)
        env["KELPO_E2E_SERVER_PID"] = str(server.proc.pid)
        fields = dict(dsn=DSN_WITH_USER, dsn_nouser=DSN_NO_USER, user=USER,
                      clients=CLIENT_DIR, program=args.program or "")
        argv = args.wrapper.split() + [a.format(**fields) for a in spec["argv"]]
        stdin = open(os.path.join(CLIENT_DIR, spec["stdin"])) if "stdin" in spec else None
        log("running: %s" % " ".join(argv))
        proc = subprocess.Popen(argv, stdin=stdin or subprocess.DEVNULL,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                env=env, cwd=workdir, start_new_session=True)
        try:
            out_b, err_b = proc.communicate(timeout=args.timeout)
        except subprocess.TimeoutExpired:
            os.killpg(proc.pid, signal.SIGKILL)
            out_b, err_b = proc.communicate()
            problems.append("the client did not finish within %d s" % args.timeout)
        if stdin:
            stdin.close()
        out = out_b.decode("utf-8", "replace")
        err = err_b.decode("utf-8", "replace")
        for name, data in (("client.out", out_b), ("client.err", err_b)):
            with open(os.path.join(workdir, name), "wb") as f:
                f.write(data)
        trace = [l for l in err.splitlines() if TRACE_LINE.match(l)]
        # Some trace texts end in a newline of their own: blank lines go too,
        # and so does a leak report, judged on its own below.
        err_lines = [l.rstrip() for l in LEAK_REPORT.sub("", err).splitlines()
                     if l.strip() and not TRACE_LINE.match(l)]

        foreign_only = False
        if args.asan_runtime:
            ours, foreign = split_leaks(err, args.driver)
            if SANITIZER_REPORT.search(err.replace("ERROR: LeakSanitizer", "")):
                problems.append("a sanitizer reported an error (see standard error)")
            elif ours:
                problems.append("leaks that involve the driver:\n" + "\n\n".join(ours))
            elif foreign:
                foreign_only = True
                log("ignored %d leak report(s) of the client's own code" % len(foreign))
        elif SANITIZER_REPORT.search(err):
            problems.append("a sanitizer reported a finding (see standard error)")
        status_ok = proc.returncode in (0, None) or (foreign_only and proc.returncode == ASAN_EXIT)
        if not status_ok and not problems:
            problems.append("the client ended with status %d" % proc.returncode)

        exp_out, exp_err = split_expected(
            os.path.join(EXPECTED_DIR, spec.get("expected", args.client) + ".out"))
        actual_out = normalise(out)
        if not matches(exp_out, actual_out):
            problems.append("standard output differs:\n" + diff(exp_out, actual_out, "stdout"))
        if exp_err is not None and not matches(exp_err, err_lines):
            problems.append("standard error differs:\n" + diff(exp_err, err_lines, "stderr"))
        for pattern in spec.get("trace", []):
            if not any(re.search(pattern, l) for l in trace):
                problems.append("no trace line matches %r" % pattern)
        if "cut" in spec and not proxy.cut_done.is_set():
            problems.append("the reply was never cut: the marked query did not reach the server")
    except Failure as e:
        problems.append(str(e))
    except Exception:  # a fault of the harness itself still gets the full report
        problems.append(traceback.format_exc())
    finally:
        if proxy:
            proxy.close()
        if server:
            complaint = server.stop()
            if complaint:
                problems.append(complaint)
            if SANITIZER_REPORT.search(server.log_text()):
                problems.append("a sanitizer reported a finding in msqlsrv (see its log)")

    if problems:
        print("FAILED: %s" % args.client)
        for p in problems:
            print("- " + p)
        print("\n==== client standard output ====\n" + out)
        print("==== client standard error (trace lines included) ====")
        lines = err.splitlines()
        if len(lines) > args.max_lines:
            print("... %d lines left out ..." % (len(lines) - args.max_lines))
            lines = lines[-args.max_lines:]
        print("\n".join(lines))
        if server:
            print("==== msqlsrv log ====\n" + server.log_text())
        print("(work directory kept: %s)" % workdir)
        return 1
    if args.keep:
        log("work directory kept: %s" % workdir)
    else:
        shutil.rmtree(workdir, ignore_errors=True)
    log("%s passed" % args.client)
    return 0


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--server", required=True, help="msqlsrv binary")
    p.add_argument("--driver", required=True, help="the driver library")
    p.add_argument("--odbcinst", required=True, help="configured odbcinst.ini")
    p.add_argument("--client", required=True, choices=sorted(CLIENTS))
    p.add_argument("--program", help="test program for clients that need one")
    p.add_argument("--asan-runtime", help="preload this run-time into the client")
    p.add_argument("--wrapper", default="",
                   help="command put in front of the client, e.g. 'valgrind -q'")
    p.add_argument("--keep", action="store_true",
                   help="keep the work directory (client output, trace, server log)")
    p.add_argument("--timeout", type=int, default=120)
    p.add_argument("--max-lines", type=int, default=400,
                   help="standard error lines shown on failure")
    return run(p.parse_args())


if __name__ == "__main__":
    sys.exit(main())
