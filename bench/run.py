#!/usr/bin/env python3
"""Kelpo benchmark: the same workload through Kelpo and through peer drivers.

Workload: a table t (id INT NOT NULL, name CHAR(32), value REAL) of 1,000,000
rows, fetched whole with every column bound (the bulk query), and
SELECT id FROM t WHERE id = 1 run 10,000 times (the small query).

Scenarios:
  kelpo-msqlsrv   the 2.x driver against msqlsrv
  kelpo-replay    the 2.x driver against a replay server that sends
                  pre-rendered reply bytes, so only the driver is measured
  roundtrip       the small query's bytes over loopback TCP, no driver; each
                  scenario's small query is also paired, query by query, with
                  such a round trip, and its ratio is taken against that
  postgresql, mariadb, sqlite   (with --peers) psqlODBC, MariaDB
                  Connector/ODBC and the SQLite ODBC driver on their servers

Servers run on loopback out of a temporary directory, as the current user
or, for root, as an unprivileged user; they are stopped at the end. Results
are kept in <build>/bench-results.json, so a run without --peers still
compares against the peers measured last. --callgrind counts the client's
instructions in one bulk query (execute and fetch) and keeps each profile in
<build>/bench-callgrind/<scenario>.out.

The bulk figures are those of the best of --runs runs, the latencies the
median and 99th percentile of --times queries; the load average at the start
is printed with the table, since other work on the machine shows in them.

Usage: run.py --build DIR [--peers] [--callgrind] [--only NAME,...]
              [--rows N] [--times N] [--runs N] [--keep]
"""

import argparse
import contextlib
import datetime
import json
import os
import pwd
import re
import shutil
import socket
import sqlite3
import subprocess
import sys
import tempfile
import threading
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                                "scripts"))
import msqlsrv_process  # noqa: E402

ODBC_DIR = "/usr/lib/x86_64-linux-gnu/odbc"
PEERS = ("postgresql", "mariadb", "sqlite")

# Targets the driver is held to; each is shown as met or missed.
TARGET_BULK_VS_MARIADB = 2.0
TARGET_INSTRUCTIONS_PER_ROW = 1600
TARGET_SMALL_VS_ROUNDTRIP = 1.2
TARGET_PEAK_RSS_MB = 60

# The SQL each server uses to build the same rows: the name is
# "kelpo-bench-row-" and the id in 16 zero-padded digits, the value id/4.
ROW_SQL = {
    "postgresql": "INSERT INTO t SELECT g, 'kelpo-bench-row-' || lpad(g::text, 16, '0'), "
                  "g * 0.25 FROM generate_series(1, {rows}) AS g",
    "mariadb": "INSERT INTO t SELECT seq, CONCAT('kelpo-bench-row-', LPAD(seq, 16, '0')), "
               "seq * 0.25 FROM seq_1_to_{rows}",
    "sqlite": "WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < {rows}) "
              "INSERT INTO t SELECT i, 'kelpo-bench-row-' || printf('%016d', i), i * 0.25 FROM s",
}


def log(message):
    print(f"bench: {message}", file=sys.stderr, flush=True)


class BenchError(Exception):
    pass


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_for_port(port, seconds=60, process=None):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if process is not None and process.poll() is not None:
            raise BenchError(f"server exited with status {process.returncode}")
        with contextlib.suppress(OSError), socket.create_connection(("127.0.0.1", port), 0.5):
            return
        time.sleep(0.1)
    raise BenchError(f"nothing listens on port {port}")


def run(command, **kwargs):
    """Runs a command; its output goes to the log only when it fails."""
    result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                            text=True, **kwargs)
    if result.returncode != 0:
        raise BenchError(f"{' '.join(command)} failed:\n{result.stdout.strip()}")
    return result.stdout


def read_listening_port(process, pattern, what):
    """Reads the server's first lines until one names its port; whatever it
    writes after that is read and dropped, so a full pipe never stalls it."""
    while True:
        line = process.stdout.readline()
        if not line:
            raise BenchError(f"{what} exited before it listened")
        match = re.search(pattern, line)
        if match:
            threading.Thread(target=process.stdout.read, daemon=True).start()
            return int(match.group(1))


class ServerUser:
    """Who the peer servers run as: ourselves, or 'nobody' when we are root."""

    def __init__(self):
        self.is_root = os.geteuid() == 0
        self.name = "nobody" if self.is_root else pwd.getpwuid(os.geteuid()).pw_name

    def wrap(self, command):
        return ["runuser", "-u", self.name, "--"] + command if self.is_root else command

    def own(self, path):
        if self.is_root:
            entry = pwd.getpwnam(self.name)
            os.chown(path, entry.pw_uid, entry.pw_gid)

    def make_dir(self, path):
        os.makedirs(path, mode=0o700)
        self.own(path)
        return path


@contextlib.contextmanager
def background(command, **kwargs):
    process = subprocess.Popen(command, **kwargs)
    try:
        yield process
    finally:
        if process.poll() is None:
            process.terminate()
            try:
                process.wait(30)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()


# ---------------------------------------------------------------- servers

@contextlib.contextmanager
def replay_server(build, rows):
    log(f"starting the replay server ({rows} rows)")
    with background([os.path.join(build, "bin", "kelpo_bench_replay"), "--rows", str(rows)],
                    stdout=subprocess.PIPE, text=True) as process:
        yield read_listening_port(process, r"listening on [\d.]+:(\d+)", "the replay server")


def write_msqlsrv_database(path, rows):
    """The file msqlsrv serves as database 'bench': a SQLite file whose
    declared column types are the mSQL ones."""
    log(f"writing {rows} rows into {path}")
    db = sqlite3.connect(path)
    with db:
        db.execute("CREATE TABLE t (id INT NOT NULL, name CHAR(32), value REAL)")
        db.execute(ROW_SQL["sqlite"].format(rows=rows))
        db.execute("CREATE UNIQUE INDEX t_id ON t (id)")
    db.close()


@contextlib.contextmanager
def msqlsrv(build, tmp, rows):
    data = os.path.join(tmp, "msqlsrv")
    os.makedirs(data)
    write_msqlsrv_database(msqlsrv_process.database_path(data, "bench"), rows)
    log("starting msqlsrv")
    try:
        server = msqlsrv_process.MsqlsrvProcess(os.path.join(build, "bin", "msqlsrv"), data,
                                                os.path.join(tmp, "msqlsrv.log"))
    except msqlsrv_process.Failure as error:
        raise BenchError(str(error)) from None
    with server:
        yield server.port


def kelpo_scenario(build, tmp, port):
    conf = os.path.join(tmp, f"msql-{port}.conf")
    msqlsrv_process.write_msql_conf(conf, port)
    driver = os.path.join(build, "lib", "libkelpodr2.so")
    return (f"DRIVER={driver};DSN=bench@127.0.0.1;UID=bench",
            {"KELPO_MSQL_CONF": conf})


@contextlib.contextmanager
def postgresql(tmp, user, rows):
    bindir = sorted(d for d in os.listdir("/usr/lib/postgresql"))[-1]
    bindir = os.path.join("/usr/lib/postgresql", bindir, "bin")
    data = user.make_dir(os.path.join(tmp, "pgdata"))
    sockets = user.make_dir(os.path.join(tmp, "pgsock"))
    port = free_port()
    log("initialising PostgreSQL")
    run(user.wrap([os.path.join(bindir, "initdb"), "-D", data, "-U", "bench",
                   "--auth=trust", "--no-sync", "-E", "UTF8", "--locale=C"]))
    log("starting PostgreSQL")
    run(user.wrap([os.path.join(bindir, "pg_ctl"), "-D", data, "-l",
                   os.path.join(data, "server.log"), "-w", "-o",
                   f"-c listen_addresses=127.0.0.1 -p {port} -k {sockets} -c fsync=off "
                   "-c shared_buffers=256MB -c synchronous_commit=off", "start"]))
    try:
        psql = ["psql", "-X", "-q", "-v", "ON_ERROR_STOP=1", "-h", "127.0.0.1",
                "-p", str(port), "-U", "bench"]
        run(psql + ["-d", "postgres", "-c", "CREATE DATABASE bench"])
        log(f"loading {rows} rows into PostgreSQL")
        run(psql + ["-d", "bench", "-c",
                    "CREATE TABLE t (id INT NOT NULL PRIMARY KEY, name CHAR(32), value REAL)",
                    "-c", ROW_SQL["postgresql"].format(rows=rows), "-c", "VACUUM ANALYZE t"])
        yield (f"DRIVER={ODBC_DIR}/psqlodbca.so;Servername=127.0.0.1;Port={port};"
               "Database=bench;UID=bench;PWD=;SSLmode=disable", {})
    finally:
        log("stopping PostgreSQL")
        subprocess.run(user.wrap([os.path.join(bindir, "pg_ctl"), "-D", data, "-m", "fast",
                                  "-w", "stop"]), stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)


@contextlib.contextmanager
def mariadb(tmp, user, rows):
    base = user.make_dir(os.path.join(tmp, "mariadb"))
    data = os.path.join(base, "data")
    sock = os.path.join(base, "mariadb.sock")
    port = free_port()
    log("initialising MariaDB")
    run(user.wrap(["mariadb-install-db", "--no-defaults", f"--datadir={data}",
                   "--auth-root-authentication-method=normal", "--skip-test-db",
                   "--skip-name-resolve"]))
    log("starting MariaDB")
    command = user.wrap(["mariadbd", "--no-defaults", f"--datadir={data}", f"--socket={sock}",
                         f"--port={port}", "--bind-address=127.0.0.1", "--skip-name-resolve",
                         f"--pid-file={base}/mariadb.pid", f"--log-error={base}/error.log",
                         "--innodb-buffer-pool-size=512M", "--innodb-flush-log-at-trx-commit=2",
                         "--skip-log-bin"])
    with background(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL) as process:
        wait_for_port(port, process=process)
        client = ["mariadb", "--no-defaults", f"--socket={sock}", "-u", "root"]
        run(client + ["-e", "CREATE DATABASE bench; CREATE USER bench@'127.0.0.1'; "
                            "GRANT ALL ON bench.* TO bench@'127.0.0.1'"])
        log(f"loading {rows} rows into MariaDB")
        run(client + ["bench", "-e",
                      "CREATE TABLE t (id INT NOT NULL PRIMARY KEY, name CHAR(32), value FLOAT) "
                      "ENGINE=InnoDB; " + ROW_SQL["mariadb"].format(rows=rows) + "; "
                      "ANALYZE TABLE t"])
        yield (f"DRIVER={ODBC_DIR}/libmaodbc.so;SERVER=127.0.0.1;PORT={port};DATABASE=bench;"
               "UID=bench;PWD=", {})
        log("stopping MariaDB")
        subprocess.run(["mariadb-admin", "--no-defaults", f"--socket={sock}", "-u", "root",
                        "shutdown"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        with contextlib.suppress(subprocess.TimeoutExpired):
            process.wait(60)


@contextlib.contextmanager
def sqlite(tmp, rows):
    path = os.path.join(tmp, "sqlite-bench.db")
    log(f"loading {rows} rows into SQLite")
    db = sqlite3.connect(path)
    with db:
        db.execute("CREATE TABLE t (id INT NOT NULL PRIMARY KEY, name CHAR(32), value REAL)")
        db.execute(ROW_SQL["sqlite"].format(rows=rows))
    db.close()
    yield f"DRIVER={ODBC_DIR}/libsqlite3odbc.so;Database={path}", {}


# ---------------------------------------------------------------- measuring

class Runner:
    def __init__(self, build, args, odbc_dir):
        self.build = build
        # Connections name their driver by path; an empty private
        # configuration keeps the driver manager out of $HOME and /etc.
        self.odbc_env = {"ODBCSYSINI": odbc_dir, "ODBCINI": os.path.join(odbc_dir, "odbc.ini")}
        # Each small query is paired with a bare round trip to the replay
        # server, so that their ratio does not depend on when it was taken.
        self.replay_port = None
        self.bench = os.path.join(build, "bin", "odbc_bench")
        self.args = args

    def odbc_bench(self, options, env_extra, prefix=()):
        env = dict(os.environ, **self.odbc_env, **env_extra)
        result = subprocess.run(list(prefix) + [self.bench] + options, env=env,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        if result.returncode != 0:
            raise BenchError(f"odbc_bench {' '.join(options[2:])} failed:\n"
                             f"{result.stderr.strip()}")
        fields = {}
        for line in result.stdout.splitlines():
            for key, value in re.findall(r"(\w+)=(\S+)", line):
                fields[key] = float(value) if re.fullmatch(r"-?[\d.]+", value) else value
        return fields

    def measure(self, name, connect, env):
        rows = self.args.rows
        log(f"{name}: bulk query, {self.args.runs} runs of {rows} rows")
        bulk = self.odbc_bench(["--connect", connect, "--bulk", "--runs", str(self.args.runs)],
                               env)
        expected_sum = rows * (rows + 1) // 2
        if bulk["rows"] != rows or bulk["id_sum"] != expected_sum:
            raise BenchError(f"{name}: fetched {bulk['rows']:.0f} rows (id sum "
                             f"{bulk['id_sum']:.0f}), expected {rows} ({expected_sum})")
        log(f"{name}: small query, {self.args.times} times")
        pair = ["--pair", f"127.0.0.1:{self.replay_port}"] if self.replay_port else []
        small = self.odbc_bench(["--connect", connect, "--small", "--times",
                                 str(self.args.times)] + pair, env)
        result = {
            "rows_per_s": bulk["best_rows_per_s"],
            "cpu_s": bulk["best_cpu_s"],
            "peak_rss_mb": bulk["peak_rss_kb"] / 1024,
            "small_p50_us": small["p50_us"],
            "small_p99_us": small["p99_us"],
            "small_cpu_us": small["cpu_us_per_query"],
        }
        if "rt_p50_us" in small:
            result["paired_roundtrip_p50_us"] = small["rt_p50_us"]
        if self.args.callgrind:
            result["instr_per_row"] = self.instructions_per_row(name, connect, env)
        return result

    def instructions_per_row(self, name, connect, env):
        """Client instructions of one bulk query (execute and fetch) under
        callgrind; the count does not depend on timing, so it repeats."""
        log(f"{name}: bulk query under callgrind (slow)")
        out_dir = os.path.join(self.build, "bench-callgrind")
        os.makedirs(out_dir, exist_ok=True)
        out = os.path.join(out_dir, f"{name}.out")
        self.odbc_bench(["--connect", connect, "--bulk", "--runs", "1"], env,
                        prefix=["valgrind", "--tool=callgrind", "--quiet",
                                f"--callgrind-out-file={out}",
                                "--toggle-collect=kelpo_bench_measured_query"])
        log(f"{name}: profile in {out} (callgrind_annotate --inclusive=yes {out})")
        with open(out) as f:
            text = f.read()
        match = re.search(r"^(?:summary|totals): (\d+)", text, re.M)
        if not match:
            raise BenchError(f"{name}: no instruction count in the callgrind output")
        return int(match.group(1)) / self.args.rows

    def roundtrip(self, port):
        log(f"bare loopback round trip, {self.args.times} times")
        fields = self.odbc_bench(["--roundtrip", f"127.0.0.1:{port}", "--times",
                                  str(self.args.times)], {})
        return {"small_p50_us": fields["p50_us"], "small_p99_us": fields["p99_us"]}


# ---------------------------------------------------------------- the table

LABELS = {
    "kelpo-msqlsrv": "Kelpo 2.x + msqlsrv",
    "kelpo-replay": "Kelpo 2.x + replay server",
    "postgresql": "psqlODBC + PostgreSQL",
    "mariadb": "MariaDB Connector/ODBC + MariaDB",
    "sqlite": "SQLite ODBC driver + SQLite",
    "roundtrip": "bare loopback round trip",
}


def fmt(value, pattern):
    return "-" if value is None else pattern.format(value)


def render_table(results, rows, times, load):
    now = datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%d %H:%M UTC")
    peers = {name: results[name] for name in PEERS if name in results}
    fastest_bulk = max((r["rows_per_s"] for r in peers.values()), default=None)
    fastest_small = min((r["small_p50_us"] for r in peers.values()), default=None)
    roundtrip = results.get("roundtrip", {}).get("small_p50_us")

    def vs_roundtrip(r):
        """A small query's p50 over the round trip taken beside it (else the
        round trip scenario's)."""
        base = r.get("paired_roundtrip_p50_us", roundtrip)
        p50 = r.get("small_p50_us")
        return p50 / base if p50 and base else None

    lines = [f"Kelpo benchmark, {now}: {rows:,} rows of (INT NOT NULL, CHAR(32), REAL) "
             f"fetched bound (best of the runs); small query {times:,} times; "
             f"{os.cpu_count()} CPUs, load average {load:.1f}.",
             "",
             "| scenario | rows/s | x fastest peer | client CPU s | peak RSS MB | "
             "small p50 us | small p99 us | small client CPU us | p50 x fastest peer | round trip p50 us (same time) | "
             "p50 x round trip | instr/row |",
             "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|"]
    for name in ("kelpo-msqlsrv", "kelpo-replay", *PEERS, "roundtrip"):
        r = results.get(name)
        if r is None:
            continue
        bulk = r.get("rows_per_s")
        p50 = r.get("small_p50_us")
        label = LABELS[name] + (f" ({r['measured']})" if r.get("measured") else "")
        lines.append("| " + " | ".join([
            label,
            fmt(bulk, "{:,.0f}"),
            fmt(bulk / fastest_bulk if bulk and fastest_bulk else None, "{:.2f}"),
            fmt(r.get("cpu_s"), "{:.2f}"),
            fmt(r.get("peak_rss_mb"), "{:.1f}"),
            fmt(p50, "{:.1f}"),
            fmt(r.get("small_p99_us"), "{:.1f}"),
            fmt(r.get("small_cpu_us"), "{:.1f}"),
            fmt(p50 / fastest_small if p50 and fastest_small else None, "{:.2f}"),
            fmt(r.get("paired_roundtrip_p50_us"), "{:.1f}"),
            fmt(vs_roundtrip(r), "{:.2f}"),
            fmt(r.get("instr_per_row"), "{:,.0f}"),
        ]) + " |")

    lines += ["",
              "rows/s and client CPU: the best of the bulk runs; peak RSS: the client "
              "process's high-water mark. Small query: SQLExecDirect, describe, bind, fetch, "
              "close; its p50 is set against a bare round trip of the same bytes taken "
              "right after each query. The SQLite ODBC driver runs its database inside the "
              "client process, with no network.",
              "", "Versions: " + package_versions(), "", "Targets:"]
    lines += [target_line(*t) for t in targets(results, vs_roundtrip)]
    return "\n".join(lines)


VERSIONED_PACKAGES = (("unixODBC", "unixodbc"), ("psqlODBC", "odbc-postgresql"),
                      ("PostgreSQL", "postgresql"), ("MariaDB Connector/ODBC", "odbc-mariadb"),
                      ("MariaDB", "mariadb-server"), ("SQLite ODBC", "libsqliteodbc"),
                      ("SQLite", "libsqlite3-0"))


def package_versions():
    """The Debian versions of the parts that are not ours."""
    found = []
    for label, package in VERSIONED_PACKAGES:
        result = subprocess.run(["dpkg-query", "-W", "-f=${Version}", package],
                                stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        if result.returncode == 0 and result.stdout:
            version = re.sub(r"^\d+:", "", result.stdout)  # no epoch
            found.append(f"{label} {version}")
    return ", ".join(found) or "unknown"


def targets(results, vs_roundtrip):
    kelpo = results.get("kelpo-msqlsrv", {})
    replay = results.get("kelpo-replay", {})
    maria = results.get("mariadb", {}).get("rows_per_s")

    def ratio(a, b):
        return a / b if a is not None and b else None

    bulk_ratio = ratio(kelpo.get("rows_per_s"), maria)
    yield (f"bound fetch of 1M rows >= {TARGET_BULK_VS_MARIADB:g}x MariaDB's rows/s "
           "(Kelpo + msqlsrv)", bulk_ratio, "{:.2f}x",
           None if bulk_ratio is None else bulk_ratio >= TARGET_BULK_VS_MARIADB)
    instr = replay.get("instr_per_row")
    yield (f"<= {TARGET_INSTRUCTIONS_PER_ROW:,} client instructions per row (replay)",
           instr, "{:,.0f}", None if instr is None else instr <= TARGET_INSTRUCTIONS_PER_ROW)
    for name, r in (("replay", replay), ("msqlsrv", kelpo)):
        small = vs_roundtrip(r)
        yield (f"small query p50 <= {TARGET_SMALL_VS_ROUNDTRIP:g}x the bare round trip "
               f"({name})", small, "{:.2f}x",
               None if small is None else small <= TARGET_SMALL_VS_ROUNDTRIP)
    rss = kelpo.get("peak_rss_mb", replay.get("peak_rss_mb"))
    yield (f"peak RSS with the cached 1M-row result <= {TARGET_PEAK_RSS_MB} MB", rss,
           "{:.1f} MB", None if rss is None else rss <= TARGET_PEAK_RSS_MB)


def target_line(text, value, pattern, met):
    verdict = "not measured" if met is None else ("met" if met else "missed")
    return f"- {text}: {fmt(value, pattern)} -> {verdict}"


# ---------------------------------------------------------------- main

def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", required=True, help="build directory (bin/, lib/)")
    parser.add_argument("--peers", action="store_true",
                        help="also measure psqlODBC, MariaDB Connector/ODBC, SQLite ODBC")
    parser.add_argument("--callgrind", action="store_true",
                        help="count client instructions per row with valgrind --tool=callgrind")
    parser.add_argument("--only", default="",
                        help="comma-separated scenarios: kelpo-msqlsrv,kelpo-replay,"
                             "roundtrip,postgresql,mariadb,sqlite")
    parser.add_argument("--rows", type=int, default=1000000)
    parser.add_argument("--times", type=int, default=10000, help="small query repetitions")
    parser.add_argument("--runs", type=int, default=5, help="bulk query runs (the best counts)")
    parser.add_argument("--keep", action="store_true", help="keep the temporary directory")
    args = parser.parse_args()

    build = os.path.abspath(args.build)
    load = os.getloadavg()[0]
    wanted = ["kelpo-msqlsrv", "kelpo-replay", "roundtrip"] + (list(PEERS) if args.peers else [])
    if args.only:
        wanted = [name for name in args.only.split(",") if name]
        unknown = set(wanted) - set(LABELS)
        if unknown:
            parser.error(f"unknown scenario {', '.join(sorted(unknown))}")

    store_path = os.path.join(build, "bench-results.json")
    stored = {}
    with contextlib.suppress(OSError, ValueError):
        with open(store_path) as f:
            stored = json.load(f)

    user = ServerUser()
    tmp = tempfile.mkdtemp(prefix="kelpo-bench-")
    os.chmod(tmp, 0o755)  # the unprivileged server user must reach its directories
    odbc_dir = os.path.join(tmp, "odbc")
    os.mkdir(odbc_dir)
    for name in ("odbcinst.ini", "odbc.ini"):
        open(os.path.join(odbc_dir, name), "w").close()
    runner = Runner(build, args, odbc_dir)
    results, failures, cleanups = {}, [], []
    today = datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%d %H:%M UTC")

    def attempt(name, body):
        if name not in wanted:
            return
        try:
            results[name] = body()
        except (BenchError, OSError) as error:
            failures.append(f"{name}: {error}")
            log(f"{name} failed: {error}")

    try:
        # The replay server runs throughout: it is a scenario of its own and
        # the partner of every small query's paired round trip.
        stack = contextlib.ExitStack()
        cleanups.append(stack.close)
        try:
            port = stack.enter_context(replay_server(build, args.rows))
            runner.replay_port = port
        except (BenchError, OSError) as error:
            failures.append(f"replay server: {error}")
            log(f"the replay server failed: {error}")
        if runner.replay_port:
            attempt("kelpo-replay",
                    lambda: runner.measure("kelpo-replay", *kelpo_scenario(build, tmp, port)))
            attempt("roundtrip", lambda: runner.roundtrip(port))

        def kelpo_msqlsrv():
            with msqlsrv(build, tmp, args.rows) as port:
                return runner.measure("kelpo-msqlsrv", *kelpo_scenario(build, tmp, port))
        attempt("kelpo-msqlsrv", kelpo_msqlsrv)

        def peer(name, server):
            def body():
                with server() as (connect, env):
                    return runner.measure(name, connect, env)
            attempt(name, body)
        peer("postgresql", lambda: postgresql(tmp, user, args.rows))
        peer("mariadb", lambda: mariadb(tmp, user, args.rows))
        peer("sqlite", lambda: sqlite(tmp, args.rows))
    finally:
        for cleanup in cleanups:
            cleanup()
        if args.keep:
            log(f"kept {tmp}")
        else:
            shutil.rmtree(tmp, ignore_errors=True)

    # Merge with what earlier runs measured; older figures carry their date.
    for name, r in results.items():
        r["date"] = today
    merged = {}
    for name, r in stored.items():
        if name in LABELS and name not in results and r.get("rows") == args.rows:
            merged[name] = dict(r, measured=r.get("date", "earlier"))
    merged.update(results)
    for name, r in results.items():
        stored[name] = dict(r, rows=args.rows)
    with contextlib.suppress(OSError):
        with open(store_path, "w") as f:
            json.dump(stored, f, indent=2)

    print(render_table(merged, args.rows, args.times, load))
    for failure in failures:
        print(f"\nfailed: {failure}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
