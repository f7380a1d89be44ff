#!/usr/bin/env python3
"""The demo: a sample mSQL server, the driver registered with unixODBC in a
private configuration, and the query tool talking to it.

  scripts/demo.py BUILD_DIR [--msql1]      (./kelpo demo [--msql1] runs it with build/)

With a terminal on standard input the query tool is interactive; otherwise
it runs the statements given on standard input, or a built-in sample
session when there are none. --msql1 serves the 1.x protocol and uses the
1.x driver.

Everything lives in a temporary directory that is removed at the end;
nothing under /etc or $HOME is read or written. The server is stopped on
every way out.
"""
import os
import shutil
import signal
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                                "tests", "support"))
from kelpo_testkit import Failure, MsqlsrvProcess, OdbcConfig, write_msql_conf  # noqa: E402

USAGE = "usage: demo.py BUILD_DIR [--msql1]"
DATABASE = "sample"
USER = "demo"
DSN = DATABASE + "@localhost"  # database "@" host (a host with dots would need a user part)

SAMPLE_DATA = """\
CREATE TABLE dept (id INT NOT NULL, name CHAR(20) NOT NULL)
CREATE TABLE staff (id INT NOT NULL, name CHAR(30) NOT NULL, dept INT, salary REAL, phone CHAR(12))
INSERT INTO dept VALUES (1, 'Engineering')
INSERT INTO dept VALUES (2, 'Sales')
INSERT INTO staff VALUES (1, 'Ada Lovelace', 1, 5200.5, '555-0101')
INSERT INTO staff VALUES (2, 'Charles Babbage', 1, 4800, NULL)
INSERT INTO staff VALUES (3, 'Grace Hopper', 2, NULL, '555-0103')
INSERT INTO staff VALUES (4, 'Alan Turing', NULL, 5100.25, NULL)
"""

SAMPLE_QUERIES = [
    "SELECT id, name, dept, salary, phone FROM staff ORDER BY id",
    "SELECT staff.name, dept.name FROM staff, dept WHERE staff.dept = dept.id ORDER BY staff.name",
    "SELECT name, salary FROM staff WHERE salary > 5000 ORDER BY salary",
]


class Exit(Exception):
    """Ends the demo with `status` once everything is cleaned up."""

    def __init__(self, status):
        super().__init__(status)
        self.status = status


def say(text):
    sys.stdout.write("demo: %s\n" % text)
    sys.stdout.flush()  # before the output of the programs started next


def die(text):
    sys.stdout.flush()
    sys.stderr.write("demo: %s\n" % text)
    raise Exit(1)


def run(argv, env, stdin=None, stdout=None):
    """Runs a program on our terminal or standard streams; a failure ends
    the demo with its status."""
    status = subprocess.run(argv, env=env, input=stdin, stdout=stdout).returncode
    if status != 0:
        raise Exit(128 - status if status < 0 else status)


def parse_args(argv):
    """The build directory and protocol (1 or 2) from the command line."""
    if not argv:
        sys.stderr.write(USAGE + "\n")
        raise Exit(1)
    if not os.path.isdir(argv[0]):
        sys.stderr.write("demo: %s: no such directory\n" % argv[0])
        raise Exit(1)
    option = argv[1] if len(argv) > 1 else ""
    if option not in ("", "--msql1"):
        sys.stderr.write(USAGE + "\n")
        raise Exit(2)
    return os.path.abspath(argv[0]), 1 if option else 2


def given_statements():
    """Non-empty lines piped in on standard input (none from a terminal)."""
    if os.isatty(0):
        return []
    return [line for line in sys.stdin.buffer.read().split(b"\n") if line]


def start_server(server_bin, work, protocol):
    """The server, listening with the sample database made."""
    try:
        server = MsqlsrvProcess(server_bin, os.path.join(work, "data"),
                                os.path.join(work, "msqlsrv.log"),
                                ["--protocol", str(protocol), "--admin", USER,
                                 "--create-db", DATABASE])
    except Failure as e:
        sys.stderr.write(e.output)
        die("msqlsrv did not start")
    say(server.listening_line)
    say("created database '%s'" % DATABASE)
    return server


def register_driver(work, port, odbcinst_template, driver_name, driver_lib):
    """The environment of a private unixODBC configuration with the driver
    and the data source in it."""
    odbc = OdbcConfig(os.path.join(work, "odbc"))
    os.mkdir(os.path.join(work, "home"))
    # The 2.x client takes the server port from msql.conf, the 1.x client
    # from MSQL_TCP_PORT.
    env = odbc.env(HOME=os.path.join(work, "home"),
                   KELPO_MSQL_CONF=os.path.join(work, "msql.conf"), MSQL_TCP_PORT=str(port))
    write_msql_conf(env["KELPO_MSQL_CONF"], port)
    try:
        odbc.register_drivers(odbcinst_template, env)
    except Failure as e:
        die(str(e))
    odbc.write_data_sources(
        {DSN: {"Driver": driver_name, "Description": "Kelpo demo database"}})
    say("registered '%s' (%s) and data source '%s' in %s"
        % (driver_name, driver_lib, DSN, odbc.directory))
    return env


def load_sample_data(work, env):
    load_log = os.path.join(work, "load.log")
    with open(load_log, "wb") as log:
        status = subprocess.run(["isql", DSN, USER, "-b", "-v"], env=env,
                                input=SAMPLE_DATA.encode(), stdout=log,
                                stderr=subprocess.STDOUT).returncode
    with open(load_log, "rb") as log:
        output = log.read()
    if status != 0 or b"ERROR" in output:
        sys.stdout.flush()
        sys.stderr.buffer.write(output)
        sys.stderr.flush()
        die("loading the sample data failed")
    say("loaded tables dept and staff (some values are NULL)")


def lines(statements):
    """Statements one a line, and the empty line that ends the session."""
    return b"".join(s + b"\n" for s in statements) + b"\n"


def run_sqlpeek(sqlpeek_bin, env, given):
    argv = [sqlpeek_bin, DSN, USER]
    if os.isatty(0):
        say("sqlpeek on '%s': one SQL statement per line, an empty line ends. Try:" % DSN)
        sys.stdout.write("".join("  %s\n" % q for q in SAMPLE_QUERIES))
        sys.stdout.flush()
        run(argv, env)
    else:
        run(argv, env, stdin=lines(given or [q.encode() for q in SAMPLE_QUERIES]))


def run_isql(env, given):
    say("sqlpeek is not built; showing the queries with unixODBC's isql")
    if os.isatty(0):
        run(["isql", DSN, USER, "-v"], env)
        return
    for query in given or [q.encode() for q in SAMPLE_QUERIES]:
        sys.stdout.buffer.write(b"\nSQL> " + query + b"\n")
        sys.stdout.flush()
        run(["isql", DSN, USER, "-b", "-v"], env, stdin=query + b"\n")


def demo(argv, work):
    build, protocol = parse_args(argv)
    server_bin = os.path.join(build, "bin", "msqlsrv")
    driver_lib = os.path.join(build, "lib", "libkelpodr%d.so" % protocol)
    odbcinst_template = os.path.join(build, "odbcinst.ini")
    sqlpeek_bin = os.path.join(build, "bin", "sqlpeek")
    driver_name = "Kelpo mSQL %d.x" % protocol  # the section in odbcinst.ini

    for path in (server_bin, driver_lib, odbcinst_template):
        if not os.path.exists(path):
            die("%s is missing; build first (./kelpo build)" % path)
    if not shutil.which("isql") or not shutil.which("odbcinst"):
        die("unixODBC's isql and odbcinst are needed (Debian: unixodbc, odbcinst)")

    with start_server(server_bin, work, protocol) as server:
        env = register_driver(work, server.port, odbcinst_template, driver_name, driver_lib)
        load_sample_data(work, env)
        # Statements piped in run instead of the sample session; a terminal
        # gets the query tool itself.
        given = given_statements()
        if os.access(sqlpeek_bin, os.X_OK):
            run_sqlpeek(sqlpeek_bin, env, given)
        else:
            run_isql(env, given)
        say("stopping msqlsrv")


def on_signal(signum, frame):
    raise Exit(130)


def main():
    signal.signal(signal.SIGTERM, on_signal)
    signal.signal(signal.SIGINT, on_signal)
    work = tempfile.mkdtemp(prefix="kelpo-demo.")
    try:
        demo(sys.argv[1:], work)
        return 0
    except Exit as e:
        return e.status
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
