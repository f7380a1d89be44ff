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
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import traceback

HERE = os.path.dirname(os.path.abspath(__file__))
CLIENT_DIR = os.path.join(HERE, "clients")
EXPECTED_DIR = os.path.join(HERE, "expected")
SOURCE_ROOT = os.path.dirname(os.path.dirname(HERE))

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.join(SOURCE_ROOT, "scripts"))
sys.path.insert(0, os.path.join(SOURCE_ROOT, "tests", "support"))
from cutting_proxy import CuttingProxy  # noqa: E402
from kelpo_testkit import Failure, MsqlsrvProcess, OdbcConfig, write_msql_conf  # noqa: E402
import sanitizer_report  # noqa: E402
import transcript  # noqa: E402

DRIVER_NAME = "Kelpo mSQL 2.x"      # the section name in odbcinst.ini.in
DATABASE = "e2edb"
USER = "joe"
# A data source name in the driver's own form: user "." database "@" host.
# SQLConnect gets it unchanged and splits it; keep it within unixODBC's 32.
DSN_WITH_USER = "%s.%s@127.0.0.1" % (USER, DATABASE)
# SQLDriverConnect's DSN keyword has no user part; its value names the database.
DSN_NO_USER = "%s@127.0.0.1" % DATABASE

# The SQLConnect trace shows how the driver split the data source name.
CONNECT_TRACE = [r"\[SQLConnect\] DB   = '%s'" % DATABASE,
                 r"host = '127\.0\.0\.1'",
                 r"user = '%s'" % USER]
DRIVER_CONNECT_TRACE = [r"\[SQLDriverConnect\] DB   = '%s'" % DATABASE,
                        r"host = '127\.0\.0\.1'",
                        r"user = '%s'" % USER]


def through_both_managers(name):
    """A program of ours that opens the manager library it is given, run as
    <name>_unixodbc and <name>_iodbc against expected/<name>.out."""
    return {
        name + "_unixodbc": dict(argv=["{program}", "libodbc.so.2", "{dsn}"], expected=name,
                                 manager="unixodbc", trace=CONNECT_TRACE),
        name + "_iodbc": dict(argv=["{program}", "libiodbc.so.2", "{dsn}"], expected=name,
                              manager="iodbc", trace=CONNECT_TRACE,
                              probe=["/usr/bin/python3", "-c",
                                     "import ctypes; ctypes.CDLL('libiodbc.so.2')"]),
    }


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
    # Eight threads with the driver manager's serialisation off: the driver's
    # own lock keeps them apart.
    "pyodbc_threads0": dict(argv=["/usr/bin/python3", "{clients}/pyodbc_threads.py",
                                  "DSN={dsn_nouser};UID={user}", "8", "100"],
                            manager="unixodbc", trace=DRIVER_CONNECT_TRACE, threading="0",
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
    # Written with parameters and read back by pandas and by SQLAlchemy's
    # pooled engine, both over pyodbc.
    "pandas": dict(argv=["/usr/bin/python3", "{clients}/pandas_client.py",
                         "DSN={dsn_nouser};UID={user}"],
                   manager="unixodbc", trace=DRIVER_CONNECT_TRACE,
                   probe=["/usr/bin/python3", "-c", "import pyodbc, pandas"]),
    "sqlalchemy": dict(argv=["/usr/bin/python3", "{clients}/sqlalchemy_client.py",
                             "DSN={dsn_nouser};UID={user}"],
                       manager="unixodbc", trace=DRIVER_CONNECT_TRACE,
                       probe=["/usr/bin/python3", "-c",
                              "import pyodbc, sqlalchemy; "
                              "assert sqlalchemy.__version__.startswith('1.4')"]),
    # Typed rows, the catalog, rollback and a syntax error through Qt's
    # QODBC, R's RODBC and Ruby's ruby-odbc.
    "qodbc": dict(argv=["/usr/bin/python3", "{clients}/qodbc_client.py", "{dsn_nouser}", "{user}"],
                  manager="unixodbc", trace=DRIVER_CONNECT_TRACE,
                  probe=["/usr/bin/python3", "-c", "from PyQt5.QtSql import QSqlDatabase; "
                         "assert 'QODBC' in QSqlDatabase.drivers()"]),
    "rodbc": dict(argv=["/usr/bin/Rscript", "{clients}/rodbc_client.R", "{dsn_nouser}", "{user}"],
                  manager="unixodbc", trace=DRIVER_CONNECT_TRACE,
                  probe=["/usr/bin/Rscript", "-e", "library(RODBC)"]),
    "ruby": dict(argv=["/usr/bin/ruby", "{clients}/ruby_client.rb", "{dsn}", "{user}"],
                 manager="unixodbc", trace=CONNECT_TRACE,
                 probe=["/usr/bin/ruby", "-rodbc", "-e", "exit 0"]),
    "iodbctest": dict(argv=["iodbctest", "DSN={dsn_nouser};UID={user}"],
                      stdin="iodbctest.sql", manager="iodbc", trace=DRIVER_CONNECT_TRACE),
    # Our own programs: parameters bound both ways, and the catalog calls
    # read like query results, through either manager.
    **through_both_managers("params"),
    **through_both_managers("catalog"),
    # The server dies while a result is on its way.
    "gone_away": dict(argv=["{program}", "{dsn}"], manager="unixodbc",
                      cut=dict(marker=b"cut_here", after=2048), trace=CONNECT_TRACE),
}


def log(msg):
    sys.stdout.write("e2e: %s\n" % msg)
    sys.stdout.flush()


def with_threading(odbcinst_template, threading, conf_dir):
    """A copy of the driver's registration with another Threading value."""
    with open(odbcinst_template) as f:
        text = f.read()
    text, count = re.subn(r"(?m)^Threading\s*=.*$", "Threading = %s" % threading, text)
    if count == 0:
        raise Failure("no Threading line in %s" % odbcinst_template)
    path = os.path.join(conf_dir, "odbcinst-threading.ini")
    with open(path, "w") as f:
        f.write(text)
    return path


def registered_config(conf_dir, odbcinst_template, workdir, base_env=None):
    """A private configuration in conf_dir with the driver registered from
    the template, as a user would with odbcinst; no data sources yet."""
    odbc = OdbcConfig(conf_dir)
    odbc.register_drivers(odbcinst_template, odbc.env(base_env, HOME=os.path.join(workdir, "home")),
                          expect=DRIVER_NAME)
    return odbc


def write_data_sources(odbc):
    odbc.write_data_sources(
        {dsn: {"Driver": DRIVER_NAME, "Description": "end-to-end test"}
         for dsn in (DSN_WITH_USER, DSN_NO_USER)}, listed=True)


def trace_driver_manager(odbc, trace_file):
    """Turns unixODBC's own tracing on in the private configuration, with
    trace_file (relative to the client's working directory) as its log."""
    with open(odbc.odbcinst_ini, "a") as f:
        f.write("\n[ODBC]\nTrace = Yes\nTraceFile = %s\n" % trace_file)


def client_env(base, workdir, odbc, client, asan_runtime, msql_conf):
    env = odbc.env(base, client["manager"], drop=("ASAN_", "LSAN_", "UBSAN_", "LD_PRELOAD"),
                   HOME=os.path.join(workdir, "home"), KELPO_MSQL_CONF=msql_conf,
                   KELPO_TRACE="2", USER="e2e-nobody")
    if asan_runtime:
        env.update(sanitizer_report.sanitizer_env(
            asan_runtime, client.get("asan_suppressions"), workdir))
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


def missing_client(client):
    """Names what this machine lacks to run the client, or None."""
    program = client["argv"][0]
    if not program.startswith("{") and not shutil.which(program):
        return "%s is not installed (./kelpo test installs the clients)" % program
    if "probe" in client and subprocess.run(client["probe"], capture_output=True).returncode:
        return "%s failed (./kelpo test installs the clients)" % " ".join(client["probe"])
    return None


def run_client(args, client, env, workdir):
    """Runs the client; returns its return code, standard output and error."""
    fields = dict(dsn=DSN_WITH_USER, dsn_nouser=DSN_NO_USER, user=USER,
                  clients=CLIENT_DIR, program=args.program or "")
    argv = args.wrapper.split() + [a.format(**fields) for a in client["argv"]]
    stdin = open(os.path.join(CLIENT_DIR, client["stdin"])) if "stdin" in client else None
    log("running: %s" % " ".join(argv))
    proc = subprocess.Popen(argv, stdin=stdin or subprocess.DEVNULL,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            env=env, cwd=workdir, start_new_session=True)
    timed_out = False
    try:
        out_b, err_b = proc.communicate(timeout=args.timeout)
    except subprocess.TimeoutExpired:
        os.killpg(proc.pid, signal.SIGKILL)
        out_b, err_b = proc.communicate()
        timed_out = True
    if stdin:
        stdin.close()
    for name, data in (("client.out", out_b), ("client.err", err_b)):
        with open(os.path.join(workdir, name), "wb") as f:
            f.write(data)
    return (None if timed_out else proc.returncode,
            out_b.decode("utf-8", "replace"), err_b.decode("utf-8", "replace"))


def judge(args, client, returncode, out, err):
    """Everything wrong with the client's run, as a list of texts."""
    problems = []
    if returncode is None:
        problems.append("the client did not finish within %d s" % args.timeout)
    if args.asan_runtime:
        marks = (os.path.basename(args.driver), os.path.join(SOURCE_ROOT, "driver") + os.sep)
        found, status_ok, foreign = sanitizer_report.judge(err, returncode, marks)
        problems += found
        if foreign and not found:
            log("ignored %d leak report(s) of the client's own code" % len(foreign))
        err = sanitizer_report.without_leak_reports(err)
    else:
        if sanitizer_report.ANY_REPORT.search(err):
            problems.append("a sanitizer reported a finding (see standard error)")
        status_ok = returncode in (0, None)
    if not status_ok and not problems:
        problems.append("the client ended with status %d" % returncode)

    exp_out, exp_err = transcript.split_expected(
        os.path.join(EXPECTED_DIR, client.get("expected", args.client) + ".out"))
    actual_out = transcript.normalise(out)
    if not transcript.matches(exp_out, actual_out):
        problems.append("standard output differs:\n"
                        + transcript.diff(exp_out, actual_out, "stdout"))
    err_lines = transcript.error_lines(err)
    if exp_err is not None and not transcript.matches(exp_err, err_lines):
        problems.append("standard error differs:\n"
                        + transcript.diff(exp_err, err_lines, "stderr"))
    trace = [l for l in err.splitlines() if transcript.TRACE_LINE.match(l)]
    for pattern in client.get("trace", []):
        if not any(re.search(pattern, l) for l in trace):
            problems.append("no trace line matches %r" % pattern)
    return problems


def report(args, problems, out, err, server, workdir):
    print("FAILED: %s" % args.client)
    for p in problems:
        print("- " + p)
    print("\n==== client standard output ====\n" + out)
    print("==== client standard error (trace lines included) ====")
    lines = err.splitlines()
    if len(lines) > args.max_lines:
        print("... %d lines left out (all in client.err) ..." % (len(lines) - args.max_lines))
        lines = lines[-args.max_lines:]
    print("\n".join(lines))
    if server:
        print("==== msqlsrv log ====\n" + server.log_text())
    print("(work directory kept: %s)" % workdir)


def run(args):
    client = CLIENTS[args.client]
    problem = build_problem(args)
    if problem:
        print("FAILED: %s: %s" % (args.client, problem))
        return 1
    lack = missing_client(client)
    if not lack and args.asan_runtime and "no_sanitizer" in client:
        lack = "cannot run under the sanitizer run-time: " + client["no_sanitizer"]
    if lack:
        print("SKIPPED: %s: %s" % (args.client, lack))
        return 77
    base_env = dict(os.environ)
    workdir = tempfile.mkdtemp(prefix="kelpo-e2e-%s-" % args.client)
    os.mkdir(os.path.join(workdir, "home"))
    server = proxy = None
    problems = []
    out = err = ""
    try:
        server_env = {k: v for k, v in base_env.items() if not k.startswith("LD_PRELOAD")}
        server = MsqlsrvProcess(args.server, os.path.join(workdir, "data"),
                                os.path.join(workdir, "msqlsrv.log"), ["--create-db", DATABASE],
                                env=server_env)
        log("msqlsrv listens on port %d (log %s)" % (server.port, server.log_path))

        port = server.port
        if "cut" in client:
            proxy = CuttingProxy(server, **client["cut"])
            port = proxy.port
        msql_conf = os.path.join(workdir, "msql.conf")
        write_msql_conf(msql_conf, port)

        template = args.odbcinst
        if "threading" in client:
            template = with_threading(template, client["threading"], workdir)
        odbc = registered_config(os.path.join(workdir, "odbc"), template, workdir, base_env)
        write_data_sources(odbc)
        if "manager_trace" in client:
            trace_driver_manager(odbc, client["manager_trace"])

        env = client_env(base_env, workdir, odbc, client, args.asan_runtime, msql_conf)
        returncode, out, err = run_client(args, client, env, workdir)
        problems += judge(args, client, returncode, out, err)
        if proxy and not proxy.cut_done.is_set():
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
            if sanitizer_report.ANY_REPORT.search(server.log_text()):
                problems.append("a sanitizer reported a finding in msqlsrv (see its log)")

    if problems:
        report(args, problems, out, err, server, workdir)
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
