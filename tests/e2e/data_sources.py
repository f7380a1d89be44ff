#!/usr/bin/python3
"""Data sources in both forms, ports, and msql.conf, end to end.

Two msqlsrv servers run on two ports, each with one database (alpha on the
first, beta on the second) holding a table `origin` whose one row names
its database. msql.conf names a port where nothing listens, so a client
only reaches a server through the port its data source gives. odbc.ini
holds:
  [alpha]  Server, Port, Database and User keys
  [beta]   Server written host:port, Database
  [joe.alpha@127.0.0.1:PORT], [alpha@127.0.0.1:PORT]  the name as the data
           source text, with host:port; no keys
One case per run (--case), each with its own servers and directory:
  isql, iodbctest  both forms through the manager's own client, and the
                   installer library loaded is the manager's own, not the
                   other manager's (measured with LD_DEBUG=files)
  msql1            the 1.x driver with both forms and host:port
  pyodbc           four data sources (both forms, keys and keywords) on
                   two ports in one process
  broken_conf      a malformed msql.conf fails the connection with 08001
                   and the Config Error text; the program goes on
  port_source      a refused connect names its port and where it came from
                   (data source, msql.conf line N, MSQL_TCP_PORT, the
                   default), also when msql.conf names /dev/zero, a FIFO
                   or a directory, which are passed over without blocking
  pyodbc_timeout   pyodbc's Connection.timeout and a connection limit set
                   before connecting end a query that a silent server never
                   answers with HYT00, and connect(timeout=N) a login it
                   never greets; the server sees the client hang up
"""
import argparse
import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import traceback

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, HERE)
import harness  # noqa: E402  (puts scripts/ on the path)
from kelpo_testkit import (Failure, MsqlsrvProcess, free_port, is_error,  # noqa: E402
                           loopback_listener, packet, read_packet, write_msql_conf)

DRIVER_NAME = harness.DRIVER_NAME
USER = "joe"
CLIENT_DIR = os.path.join(HERE, "clients")
PYODBC_PROBE = ["/usr/bin/python3", "-c", "import pyodbc"]


def run_statements(port, database, statements):
    """Runs statements on the server with the bare protocol."""
    with socket.create_connection(("127.0.0.1", port), timeout=30) as s:
        for request in [None, "x_%s\n" % USER, "2:%s\n" % database] + \
                ["3:%s\n" % sql for sql in statements]:
            if request is not None:
                s.sendall(packet(request))
            reply = read_packet(s)
            if is_error(reply):
                raise Failure("%r failed: %r" % (request, reply))
        s.sendall(packet("1:\n"))


class Setup:
    """Servers, databases, driver registration and data sources."""

    def __init__(self, workdir):
        self.workdir = workdir
        self.odbc = None
        self.servers = []
        self.ports = {}

    def start(self, args):
        self.args = args
        workdir = self.workdir
        os.mkdir(os.path.join(workdir, "home"))
        for database in ("alpha", "beta"):
            server = MsqlsrvProcess(args.server, os.path.join(workdir, "data-" + database),
                                    os.path.join(workdir, "msqlsrv-%s.log" % database),
                                    ["--create-db", database])
            self.servers.append(server)
            run_statements(server.port, database, ["CREATE TABLE origin (name CHAR(10))",
                                                   "INSERT INTO origin VALUES ('%s')" % database])
            self.ports[database] = server.port
        self.msql_conf = os.path.join(workdir, "msql.conf")
        write_msql_conf(self.msql_conf, free_port())

        self.legacy_with_user = "%s.alpha@127.0.0.1:%d" % (USER, self.ports["alpha"])
        self.legacy = "alpha@127.0.0.1:%d" % self.ports["alpha"]
        self.odbc = harness.registered_config(os.path.join(workdir, "odbc"), args.odbcinst,
                                              workdir)
        sections = {
            "alpha": {"Server": "127.0.0.1", "Port": str(self.ports["alpha"]),
                      "Database": "alpha", "User": USER},
            "beta": {"Server": "127.0.0.1:%d" % self.ports["beta"], "Database": "beta"},
            self.legacy_with_user: {},
            self.legacy: {},
        }
        self.odbc.write_data_sources(
            {name: dict(Driver=DRIVER_NAME, **keys) for name, keys in sections.items()},
            listed=True)

    def env(self, manager, msql_conf=None):
        return self.odbc.env(None, manager,
                             drop=("LD_PRELOAD", "LD_DEBUG", "KELPO_", "MSQL_", "VOZEVEZ_"),
                             HOME=os.path.join(self.workdir, "home"), USER="e2e-nobody",
                             KELPO_MSQL_CONF=msql_conf or self.msql_conf)

    def stop(self):
        problems = []
        for server in self.servers:
            complaint = server.stop()
            if complaint:
                problems.append(complaint)
        return problems


def run(argv, env, workdir, stdin_text="", label="", timeout=120):
    harness.log("running: %s" % " ".join(argv))
    res = subprocess.run(argv, input=stdin_text.encode(), capture_output=True, env=env,
                         cwd=workdir, timeout=timeout)
    out = res.stdout.decode("utf-8", "replace")
    err = res.stderr.decode("utf-8", "replace")
    with open(os.path.join(workdir, "%s.out" % label), "w") as f:
        f.write(out + "\n==== stderr ====\n" + err)
    return res.returncode, out, err


def check_installer(problems, label, err, own, other):
    """LD_DEBUG=files lists every object the process loaded."""
    loaded = set(re.findall(r"file=(\S*lib\w*odbcinst\S*)", err))
    if not any(os.path.basename(name).startswith(own) for name in loaded):
        problems.append("%s: %s was not loaded (loaded: %s)" % (label, own, sorted(loaded)))
    if any(os.path.basename(name).startswith(other) for name in loaded):
        problems.append("%s: the other manager's %s was loaded" % (label, other))


def case_isql(setup, problems):
    for dsn, database in (("alpha", "alpha"), ("beta", "beta"),
                          (setup.legacy_with_user, "alpha")):
        env = setup.env("unixodbc")
        env["LD_DEBUG"] = "files"
        rc, out, err = run(["isql", dsn, "-b", "-v", "-d|", "-c"], env, setup.workdir,
                           "SELECT name FROM origin\n", "isql-" + dsn)
        if rc != 0 or out.split() != ["name", database]:
            problems.append("isql %s: status %d, output %r, errors %s"
                            % (dsn, rc, out, err[-2000:]))
        check_installer(problems, "isql " + dsn, err, "libodbcinst", "libiodbcinst")


def case_iodbctest(setup, problems):
    for dsn, database in (("alpha", "alpha"), ("beta", "beta"), (setup.legacy, "alpha")):
        env = setup.env("iodbc")
        env["LD_DEBUG"] = "files"
        rc, out, err = run(["iodbctest", "DSN=%s;UID=%s" % (dsn, USER)], env, setup.workdir,
                           "SELECT name FROM origin\nquit\n", "iodbctest-" + dsn)
        if rc != 0 or not re.search(r"^%s\s*$" % database, out, re.M):
            problems.append("iodbctest %s: status %d, output %r" % (dsn, rc, out))
        check_installer(problems, "iodbctest " + dsn, err, "libiodbcinst", "libodbcinst.")


def case_msql1(setup, problems):
    """The 1.x driver reads data sources the same way; MSQL_TCP_PORT names
    a dead port, so the port can only come from the data source."""
    server = MsqlsrvProcess(setup.args.server, os.path.join(setup.workdir, "data-gamma"),
                            os.path.join(setup.workdir, "msqlsrv-gamma.log"),
                            ["--protocol", "1", "--create-db", "gamma"])
    setup.servers.append(server)
    run_statements(server.port, "gamma", ["CREATE TABLE origin (name CHAR(10))",
                                          "INSERT INTO origin VALUES ('gamma')"])
    legacy = "joe.gamma@127.0.0.1:%d" % server.port
    setup.odbc.write_data_sources({
        "gamma": {"Driver": "Kelpo mSQL 1.x", "Server": "127.0.0.1", "Port": server.port,
                  "Database": "gamma"},
        legacy: {"Driver": "Kelpo mSQL 1.x"},
    }, append=True)
    for dsn in ("gamma", legacy):
        env = setup.env("unixodbc")
        env["MSQL_TCP_PORT"] = str(free_port())
        rc, out, err = run(["isql", dsn, "-b", "-v", "-d|", "-c"], env, setup.workdir,
                           "SELECT name FROM origin\n", "msql1-" + dsn)
        if rc != 0 or out.split() != ["name", "gamma"]:
            problems.append("isql %s (1.x): status %d, output %r, errors %s"
                            % (dsn, rc, out, err[-2000:]))


def case_pyodbc(setup, problems):
    sources = ["DSN=alpha", "DSN=beta",
               "DRIVER={%s};SERVER=127.0.0.1;PORT=%d;DATABASE=beta;UID=%s"
               % (DRIVER_NAME, setup.ports["beta"], USER),
               "DSN=%s;UID=%s" % (setup.legacy, USER)]
    rc, out, err = run(["/usr/bin/python3", os.path.join(CLIENT_DIR, "two_sources.py")]
                       + sources, setup.env("unixodbc"), setup.workdir, label="pyodbc")
    expected = ["0: alpha", "1: beta", "2: beta", "3: alpha"] * 2 + ["done"]
    if rc != 0 or out.splitlines() != expected:
        problems.append("pyodbc: status %d, output %r, errors %s" % (rc, out, err[-2000:]))


def case_broken_conf(setup, problems):
    broken = os.path.join(setup.workdir, "broken.conf")
    with open(broken, "w") as f:
        f.write("[General]\ntcp_prot = 1114\n")
    rc, out, err = run(["/usr/bin/python3", os.path.join(CLIENT_DIR, "broken_conf.py"),
                        "DRIVER={%s};SERVER=127.0.0.1;DATABASE=alpha" % DRIVER_NAME], setup.env("unixodbc", broken),
                       setup.workdir, label="broken_conf")
    failure = (r"^08001 .*\[SQLDriverConnect\] can't connect to server "
               r"\(Config Error : Unknown directive at line 2 of %s\)" % re.escape(broken))
    lines = out.splitlines()
    if rc != 0 or len(lines) != 3 or not all(re.search(failure, l) for l in lines[:2]) \
            or lines[2] != "still running":
        problems.append("broken msql.conf: status %d, output %r, errors %s"
                        % (rc, out, err[-2000:]))
    if "Config Error : Unknown directive at line 2 of %s" % broken not in err:
        problems.append("broken msql.conf: no Config Error line on standard error: %r" % err)


def port_is_free(port):
    with socket.socket() as s:
        return s.connect_ex(("127.0.0.1", port)) != 0


def case_port_source(setup, problems):
    workdir = setup.workdir
    dead = free_port()
    no_port_conf = os.path.join(workdir, "no-port.conf")
    with open(no_port_conf, "w") as f:
        f.write("[general]\n# no tcp_port here\n")
    fifo = os.path.join(workdir, "fifo.conf")
    os.mkfifo(fifo)
    conf_dir = os.path.join(workdir, "conf-dir")
    os.mkdir(conf_dir)
    v2 = "DRIVER={%s};SERVER=127.0.0.1;DATABASE=alpha" % DRIVER_NAME
    v1 = "DRIVER={Kelpo mSQL 1.x};SERVER=127.0.0.1;DATABASE=alpha"
    conf_port = re.search(r"tcp_port=(\d+)", open(setup.msql_conf).read()).group(1)
    refused = (r"Can't connect to MSQL server on 127\.0\.0\.1:%s \(Connection refused\); "
               r"port from %s\)")
    default = refused % (1114, "the default")
    # (label, connection string, environment, expected message, standard error)
    rows = [
        ("data source", "%s;PORT=%d" % (v2, dead), {}, refused % (dead, "the data source"), None),
        ("msql.conf", v2, {}, refused % (conf_port, "msql\\.conf line 2 of "
                                         + re.escape(setup.msql_conf)), None),
        ("MSQL_TCP_PORT", v1, {"MSQL_TCP_PORT": str(dead)},
         refused % (dead, "MSQL_TCP_PORT"), None),
        ("default", v2, {"KELPO_MSQL_CONF": no_port_conf}, default, None),
    ]
    for label, path in (("/dev/zero", "/dev/zero"), ("FIFO", fifo), ("directory", conf_dir)):
        rows.append((label, v2, {"KELPO_MSQL_CONF": path}, default,
                     "Failed to open config file: not a regular file (tried %s" % path))
    check_default = port_is_free(1114)
    if not check_default:
        harness.log("port 1114 is in use here: the default port's rows check only the return")
    for label, source, extra, message, stderr_text in rows:
        env = setup.env("unixodbc")
        env.update(extra)
        # A connect that blocks is cut off long after its 5 s login limit.
        try:
            rc, out, err = run(["/usr/bin/python3", os.path.join(CLIENT_DIR, "connect_error.py"),
                                source, "5"], env, workdir, label="port-" + label.replace("/", "-"),
                               timeout=60)
        except subprocess.TimeoutExpired:
            problems.append("%s: the connect did not return within 60 s" % label)
            continue
        lines = out.splitlines()
        if rc != 0 or len(lines) != 2 or lines[1] != "done":
            problems.append("%s: status %d, output %r, errors %s" % (label, rc, out, err[-2000:]))
            continue
        if (check_default or message is not default) and \
                not re.match(r"08001 .*can't connect to server \(%s" % message, lines[0]):
            problems.append("%s: %r does not match %r" % (label, lines[0], message))
        if stderr_text and stderr_text not in err:
            problems.append("%s: standard error lacks %r: %r" % (label, stderr_text, err[-2000:]))


class SilentServer:
    """Logs a client in and then answers nothing (greet=False: not even the
    greeting). Each connection's requests are recorded, and "hung up" once
    the client closes its end."""

    def __init__(self, greet):
        self.greet = greet
        self.listener, self.port = loopback_listener(8)
        self.connections = []
        threading.Thread(target=self._accept, daemon=True).start()

    def _accept(self):
        while True:
            conn, _ = self.listener.accept()
            seen = []
            self.connections.append(seen)
            threading.Thread(target=self._serve, args=(conn, seen), daemon=True).start()

    def _serve(self, conn, seen):
        with conn:
            try:
                if self.greet:
                    conn.sendall(packet("0:22:2.0.1-silent\n"))
                    for _ in ("login", "database"):
                        seen.append(read_packet(conn))
                        conn.sendall(packet("-100:\n"))
                    seen.append(read_packet(conn))
                while conn.recv(4096):
                    pass
                seen.append("hung up")
            except (Failure, OSError):
                seen.append("hung up")


def case_pyodbc_timeout(setup, problems):
    silent_query, silent_greeting = SilentServer(greet=True), SilentServer(greet=False)
    source = "DRIVER={%s};SERVER=127.0.0.1;PORT=%%d;DATABASE=alpha;UID=%s" % (DRIVER_NAME, USER)
    # A limit that does not hold leaves the client waiting for good: the run
    # is cut off then, well after the three 2 s limits.
    try:
        rc, out, err = run(["/usr/bin/python3", os.path.join(CLIENT_DIR, "pyodbc_timeout.py"),
                            source % silent_query.port, source % silent_greeting.port, "2"],
                           setup.env("unixodbc"), setup.workdir, label="pyodbc_timeout",
                           timeout=60)
    except subprocess.TimeoutExpired as e:
        problems.append("pyodbc timeout: the client still waits after 60 s: %r" % e.stdout)
        return
    timed_out = r"OperationalError HYT00 .*MSQL server did not answer in time"
    expected = [r"cnxn\.timeout = 2: " + timed_out, r"attrs_before: " + timed_out,
                r"connect\(timeout=N\): " + timed_out, r"done$"]
    lines = out.splitlines()
    if rc != 0 or len(lines) != len(expected) or \
            not all(re.match(e, l) for e, l in zip(expected, lines)):
        problems.append("pyodbc timeout: status %d, output %r, errors %s" % (rc, out, err[-2000:]))
    # The client gave up on the query (or the greeting) and hung up.
    query = "3:SELECT name FROM origin\n"
    if [c[2:] for c in silent_query.connections] != [[query, "hung up"]] * 2:
        problems.append("pyodbc timeout: the query server saw %r" % silent_query.connections)
    # pyodbc connects twice, wide and then narrow, when the first fails.
    if not silent_greeting.connections or \
            any(c != ["hung up"] for c in silent_greeting.connections):
        problems.append("pyodbc timeout: the greeting server saw %r" % silent_greeting.connections)


CASES = {
    "isql": (case_isql, ["isql"]),
    "iodbctest": (case_iodbctest, ["iodbctest"]),
    "msql1": (case_msql1, ["isql"]),
    "pyodbc": (case_pyodbc, PYODBC_PROBE),
    "broken_conf": (case_broken_conf, PYODBC_PROBE),
    "pyodbc_timeout": (case_pyodbc_timeout, PYODBC_PROBE),
    "port_source": (case_port_source, PYODBC_PROBE),
}


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--server", required=True)
    p.add_argument("--driver", required=True)
    p.add_argument("--odbcinst", required=True)
    p.add_argument("--case", required=True, choices=sorted(CASES))
    p.add_argument("--keep", action="store_true")
    args = p.parse_args()
    action, needs = CASES[args.case]
    if len(needs) == 1 and not shutil.which(needs[0]) or \
            len(needs) > 1 and subprocess.run(needs, capture_output=True).returncode:
        print("SKIPPED: %s: %s is missing (./kelpo test installs it)" % (args.case, needs[0]))
        return 77
    for path in (args.server, args.driver, args.odbcinst):
        if not os.path.exists(path):
            print("FAILED: %s does not exist (build it first)" % path)
            return 1
    workdir = tempfile.mkdtemp(prefix="kelpo-ds-%s-" % args.case)
    problems = []
    setup = Setup(workdir)
    try:
        setup.start(args)
        action(setup, problems)
    except Failure as e:
        problems.append(str(e))
    except Exception:
        problems.append(traceback.format_exc())
    finally:
        problems += setup.stop()
    if problems:
        print("FAILED: %s" % args.case)
        for problem in problems:
            print("- " + problem)
        print("(work directory kept: %s)" % workdir)
        return 1
    if not args.keep:
        shutil.rmtree(workdir, ignore_errors=True)
    harness.log("%s passed" % args.case)
    return 0


if __name__ == "__main__":
    sys.exit(main())
