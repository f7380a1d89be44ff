#!/usr/bin/env python3
"""The 1.x driver end to end: msqlsrv speaking protocol level 6, the driver
registered with unixODBC in a private configuration from the build tree's
odbcinst.ini, then isql (and sqlpeek, when given) run a short session
through it.

Checked: isql's transcript (tests/msql1/isql.out); every trace line is
tagged "mSQL 1.x" and SQLError texts begin with "[mSQL 1.x]"; the port
comes from MSQL_TCP_PORT (no msql.conf exists); sqlpeek sees a row count of
0 after an insert, the row count after a select, and the real column as
DOUBLE with precision 16. Nothing under /etc or $HOME is used.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "support"))
from kelpo_testkit import Failure, MsqlsrvProcess, OdbcConfig  # noqa: E402

DRIVER_NAME = "Kelpo mSQL 1.x"
DATABASE = "olddb"
DSN = "joe.%s@127.0.0.1" % DATABASE  # user "." database "@" host
TRACE_LINE = re.compile(r"^[ +o>!<] \[")
OUR_TRACE_LINE = re.compile(r"^[ +o>!<] \[mSQL 1\.x\]")

ISQL_INPUT = """CREATE TABLE item (id INT, name CHAR(12), price REAL)
INSERT INTO item VALUES (1, 'lamp', 19.5)
INSERT INTO item VALUES (2, 'rope', NULL)
UPDATE item SET price = 4.25 WHERE id = 2
SELECT id, name, price FROM item ORDER BY id
SELECT * FROM nowhere
"""

SQLPEEK_INPUT = """INSERT INTO item VALUES (3, 'oar', 7.0)
SELECT id, price FROM item ORDER BY id

"""
# Lines sqlpeek must print, in this order.
SQLPEEK_EXPECTED = [
    "SQL> number of rows affected    : 0",   # the 1.x server's count is not passed on
    "SQL> number of rows affected    : 3",   # the rows of the result set
    "  [002] price type=DOUBLE precision=16 scaling=0 nullable=YES",
]


def start_server(binary, workdir):
    server = MsqlsrvProcess(binary, os.path.join(workdir, "data"),
                            os.path.join(workdir, "msqlsrv.log"),
                            ["--protocol", "1", "--create-db", DATABASE])
    if server.level != 6:
        server.stop()
        raise Failure("msqlsrv speaks level %d, not 6" % server.level)
    return server


def configure(workdir, odbcinst_template):
    """Registers the drivers from the build tree's odbcinst.ini in a private
    unixODBC configuration and adds the data source."""
    odbc = OdbcConfig(os.path.join(workdir, "odbc"))
    odbc.register_drivers(odbcinst_template, odbc.env(HOME=workdir), expect=DRIVER_NAME)
    odbc.write_data_sources({DSN: {"Driver": DRIVER_NAME}})
    return odbc


def client_env(workdir, odbc, port, asan_runtime):
    home = os.path.join(workdir, "home")
    os.mkdir(home)
    env = odbc.env(drop=("ASAN_", "LSAN_", "UBSAN_", "LD_PRELOAD", "KELPO_", "MSQL_",
                         "VOZEVEZ_"),
                   HOME=home, MSQL_TCP_PORT=str(port), KELPO_TRACE="2", USER="e2e-nobody")
    if asan_runtime:
        # The clients are not instrumented and do not free everything at
        # exit; the driver's own leaks are the unit tests' business.
        env["LD_PRELOAD"] = asan_runtime
        env["ASAN_OPTIONS"] = "detect_leaks=0:halt_on_error=1"
        env["UBSAN_OPTIONS"] = "print_stacktrace=1:halt_on_error=1"
    return env


def run(argv, stdin, env):
    proc = subprocess.run(argv, input=stdin, env=env, capture_output=True, text=True,
                          timeout=120)
    trace = [l for l in proc.stderr.splitlines() if TRACE_LINE.match(l)]
    other = [l for l in proc.stderr.splitlines() if l.strip() and not TRACE_LINE.match(l)]
    return proc, trace, other


def check_trace(name, trace, problems):
    if not trace:
        problems.append("%s: no trace lines" % name)
    strangers = [l for l in trace if not OUR_TRACE_LINE.match(l)]
    if strangers:
        problems.append("%s: trace lines without the 1.x tag:\n  %s"
                        % (name, "\n  ".join(strangers[:5])))


def run_isql(env, problems):
    proc, trace, other = run(["isql", DSN, "-b", "-v", "-d|", "-c"], ISQL_INPUT, env)
    with open(os.path.join(HERE, "isql.out")) as f:
        expected = f.read().splitlines()
    actual = [l.rstrip() for l in proc.stdout.splitlines()]
    if actual != expected:
        problems.append("isql transcript differs:\n--- expected\n%s\n--- actual\n%s"
                        % ("\n".join(expected), "\n".join(actual)))
    if other != ["[ISQL]ERROR: Could not SQLExecute"]:
        problems.append("isql standard error:\n%s" % "\n".join(other))
    check_trace("isql", trace, problems)
    # The port came from MSQL_TCP_PORT; the trace shows the level-6 login.
    if not any("[SQLConnect]" in l for l in trace):
        problems.append("isql: SQLConnect is not in the trace")


def run_sqlpeek(sqlpeek, env, problems):
    proc, trace, _ = run([sqlpeek, DSN, "joe"], SQLPEEK_INPUT, env)
    lines = proc.stdout.splitlines()
    at = 0
    for want in SQLPEEK_EXPECTED:
        try:
            at = lines.index(want, at) + 1
        except ValueError:
            problems.append("sqlpeek did not print %r (in order):\n%s" % (want, proc.stdout))
            break
    if proc.returncode != 0:
        problems.append("sqlpeek ended with status %d" % proc.returncode)
    check_trace("sqlpeek", trace, problems)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--server", required=True)
    p.add_argument("--odbcinst", required=True, help="the build tree's odbcinst.ini")
    p.add_argument("--sqlpeek")
    p.add_argument("--asan-runtime")
    args = p.parse_args()
    if shutil.which("isql") is None:
        print("isql (unixODBC) is not installed")
        return 77
    workdir = tempfile.mkdtemp(prefix="kelpo-msql1-")
    server = None
    problems = []
    try:
        server = start_server(args.server, workdir)
        env = client_env(workdir, configure(workdir, args.odbcinst), server.port,
                         args.asan_runtime)
        run_isql(env, problems)
        if args.sqlpeek:
            run_sqlpeek(args.sqlpeek, env, problems)
    except Failure as e:
        problems.append(str(e))
    finally:
        if server is not None:
            server.stop()
            if problems:
                problems.append("msqlsrv log:\n" + server.log_text())
        shutil.rmtree(workdir, ignore_errors=True)
    for problem in problems:
        print("msql1 e2e: " + problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
