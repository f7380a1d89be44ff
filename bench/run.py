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
or, for root, as an unprivileged user; all of them are up for the whole run
and stopped at the end. The run is --passes interleaved passes: each pass
takes every scenario in turn (starting with another one each time), runs the
bulk query once in a fresh client process and the small query --times times.
Every figure and every ratio (taken pass by pass against what was measured
in the same pass) is printed as the median and the min-max of the passes.
The load average is read at the start and at the end and printed with the
table; a warning says when it is above the core count.

No cache makes a repetition cheaper: every small query asks for an id of its
own (odbc_bench --vary), so no text-keyed cache (of replies, translations or
statements) can answer it. msqlsrv keeps a prepared statement by its shape,
with the integers and strings of the text as parameters, so a query with
another id skips SQLite's prepare, as it would for any application that runs
a query again with other values; it is still translated, bound, stepped and
encoded every time. The bulk query's text repeats; a kept statement saves it
one prepare, microseconds against a second, and no server keeps the rows.

Results are kept in <build>/bench-results.json, so a run without --peers
still compares against the peers measured last (their date is shown).
--callgrind counts the instructions of one bulk query: the client's (execute
and fetch) and msqlsrv's (a server of its own under callgrind); the profiles
are kept in <build>/bench-callgrind/<name>.out.

--scale makes the scaling table instead (see scale.py).

Usage: run.py --build DIR [--peers] [--callgrind] [--only NAME,...]
              [--rows N] [--times N] [--passes N] [--keep]
       run.py --build DIR --scale [--passes N] [--keep]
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
                                "tests", "support"))
import kelpo_testkit  # noqa: E402

ODBC_DIR = "/usr/lib/x86_64-linux-gnu/odbc"
PEERS = ("postgresql", "mariadb", "sqlite")

# Targets the driver is held to; each is shown as met or missed.
TARGET_BULK_VS_MARIADB = 2.0
TARGET_INSTRUCTIONS_PER_ROW = 1200
TARGET_SERVER_INSTRUCTIONS_PER_ROW = 1600
TARGET_SMALL_VS_ROUNDTRIP = 1.25
TARGET_PEAK_RSS_MB = 60

TARGET_SMALL_RESULT_VS_BULK = 0.75

# Fewer passes give no median worth the name. The scaling table has many
# cells and looks for trends, not for small differences: 3 suffice there.
MIN_PASSES = 5
MIN_SCALE_PASSES = 3

# The small result: its rows, and how many times each pass fetches it.
SMALL_RESULT_ROWS = 1000
SMALL_RESULT_RUNS = 50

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


def write_msqlsrv_database(path, rows, tables=()):
    """The file msqlsrv serves as database 'bench': a SQLite file whose
    declared column types are the mSQL ones. `tables` are more tables, as
    objects whose sql("sqlite") gives the statements that make them."""
    log(f"writing {rows} rows into {path}")
    db = sqlite3.connect(path)
    with db:
        db.execute("CREATE TABLE t (id INT NOT NULL, name CHAR(32), value REAL)")
        db.execute(ROW_SQL["sqlite"].format(rows=rows))
        db.execute("CREATE UNIQUE INDEX t_id ON t (id)")
        for table in tables:
            for statement in table.sql("sqlite"):
                db.execute(statement)
    db.close()


@contextlib.contextmanager
def msqlsrv(build, tmp, rows, tables=()):
    data = os.path.join(tmp, "msqlsrv")
    os.makedirs(data)
    write_msqlsrv_database(kelpo_testkit.database_path(data, "bench"), rows, tables)
    log("starting msqlsrv")
    try:
        server = kelpo_testkit.MsqlsrvProcess(os.path.join(build, "bin", "msqlsrv"), data,
                                                os.path.join(tmp, "msqlsrv.log"))
    except kelpo_testkit.Failure as error:
        raise BenchError(str(error)) from None
    with server:
        yield (*kelpo_scenario(build, tmp, server.port), data)


def kelpo_scenario(build, tmp, port):
    conf = os.path.join(tmp, f"msql-{port}.conf")
    kelpo_testkit.write_msql_conf(conf, port)
    driver = os.path.join(build, "lib", "libkelpodr2.so")
    return (f"DRIVER={driver};DSN=bench@127.0.0.1;UID=bench",
            {"KELPO_MSQL_CONF": conf})


@contextlib.contextmanager
def postgresql(tmp, user, rows):
    bindir = sorted(d for d in os.listdir("/usr/lib/postgresql"))[-1]
    bindir = os.path.join("/usr/lib/postgresql", bindir, "bin")
    data = user.make_dir(os.path.join(tmp, "pgdata"))
    sockets = user.make_dir(os.path.join(tmp, "pgsock"))
    port = kelpo_testkit.free_port()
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
               "Database=bench;UID=bench;PWD=;SSLmode=disable", {}, None)
    finally:
        log("stopping PostgreSQL")
        subprocess.run(user.wrap([os.path.join(bindir, "pg_ctl"), "-D", data, "-m", "fast",
                                  "-w", "stop"]), stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)


@contextlib.contextmanager
def mariadb(tmp, user, rows, tables=()):
    base = user.make_dir(os.path.join(tmp, "mariadb"))
    data = os.path.join(base, "data")
    sock = os.path.join(base, "mariadb.sock")
    port = kelpo_testkit.free_port()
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
                      "ANALYZE TABLE t; " + "".join(
                          statement + "; " for table in tables
                          for statement in table.sql("mariadb"))])
        yield (f"DRIVER={ODBC_DIR}/libmaodbc.so;SERVER=127.0.0.1;PORT={port};DATABASE=bench;"
               "UID=bench;PWD=", {}, None)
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
    yield f"DRIVER={ODBC_DIR}/libsqlite3odbc.so;Database={path}", {}, None


# ---------------------------------------------------------------- measuring

class Runner:
    def __init__(self, build, args, odbc_dir):
        self.build = build
        # Connections name their driver by path; an empty private
        # configuration keeps the driver manager out of $HOME and /etc.
        self.odbc_env = kelpo_testkit.OdbcConfig(odbc_dir).variables()
        # Each small query is paired with a bare round trip to the replay
        # server, so that their ratio does not depend on when it was taken.
        self.replay_port = None
        self.bench = os.path.join(build, "bin", "odbc_bench")
        self.args = args

    def odbc_bench(self, options, env_extra, prefix=()):
        return self.odbc_bench_together([options], env_extra, prefix)[0]

    def odbc_bench_together(self, option_lists, env_extra, prefix=()):
        """Runs one odbc_bench per option list, all at the same time, and
        returns the key=value fields each printed."""
        env = dict(os.environ, **self.odbc_env, **env_extra)
        processes = [subprocess.Popen(list(prefix) + [self.bench] + options, env=env,
                                      stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
                     for options in option_lists]
        outputs = [process.communicate() for process in processes]
        for options, process, (_, stderr) in zip(option_lists, processes, outputs):
            if process.returncode != 0:
                raise BenchError(f"odbc_bench {' '.join(options[2:])} failed:\n{stderr.strip()}")
        results = []
        for stdout, _ in outputs:
            fields = {}
            for line in stdout.splitlines():
                for key, value in re.findall(r"(\w+)=(\S+)", line):
                    fields[key] = float(value) if re.fullmatch(r"-?[\d.]+", value) else value
            results.append(fields)
        return results

    def measure_pass(self, name, connect, env):
        """One bulk query in a fresh client process, then the small query
        --times times, each for an id of its own (--vary)."""
        rows = self.args.rows
        bulk = self.odbc_bench(["--connect", connect, "--bulk", "--runs", "1"], env)
        expected_sum = rows * (rows + 1) // 2
        if bulk["rows"] != rows or bulk["id_sum"] != expected_sum:
            raise BenchError(f"{name}: fetched {bulk['rows']:.0f} rows (id sum "
                             f"{bulk['id_sum']:.0f}), expected {rows} ({expected_sum})")
        part = None
        if name != "kelpo-replay":  # it knows only the whole table
            part = self.odbc_bench(["--connect", connect, "--bulk", "--limit",
                                    str(SMALL_RESULT_ROWS), "--runs", str(SMALL_RESULT_RUNS)],
                                   env)
            if part["rows"] != min(SMALL_RESULT_ROWS, rows):
                raise BenchError(f"{name}: the small result had {part['rows']:.0f} rows")
        pair = ["--pair", f"127.0.0.1:{self.replay_port}"] if self.replay_port else []
        small = self.odbc_bench(["--connect", connect, "--small", "--times",
                                 str(self.args.times), "--vary", str(rows)] + pair, env)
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
        if part:
            result["small_result_rows_per_s"] = part["rows_per_s"]  # median of its runs
        return result

    def roundtrip_pass(self, port):
        fields = self.odbc_bench(["--roundtrip", f"127.0.0.1:{port}", "--times",
                                  str(self.args.times)], {})
        return {"small_p50_us": fields["p50_us"], "small_p99_us": fields["p99_us"]}

    def callgrind_count(self, name, command_prefix, body):
        """Runs body() with callgrind in front of a process; the count does
        not depend on timing, so one run is enough."""
        out_dir = os.path.join(self.build, "bench-callgrind")
        os.makedirs(out_dir, exist_ok=True)
        out = os.path.join(out_dir, f"{name}.out")
        with contextlib.suppress(FileNotFoundError):
            os.remove(out)
        body(["valgrind", "--tool=callgrind", "--quiet", f"--callgrind-out-file={out}"]
             + command_prefix)
        log(f"{name}: profile in {out} (callgrind_annotate --inclusive=yes {out})")
        with open(out) as f:
            text = f.read()
        match = re.search(r"^(?:summary|totals): (\d+)", text, re.M)
        if not match:
            raise BenchError(f"{name}: no instruction count in the callgrind output")
        return int(match.group(1)) / self.args.rows

    def client_instructions_per_row(self, name, connect, env):
        """Client instructions of one bulk query (execute and fetch)."""
        log(f"{name}: bulk query under callgrind (slow)")
        return self.callgrind_count(
            name, ["--toggle-collect=kelpo_bench_measured_query"],
            lambda prefix: self.odbc_bench(["--connect", connect, "--bulk", "--runs", "1"],
                                           env, prefix=prefix))

    def server_instructions_per_row(self, tmp, data):
        """msqlsrv's instructions for one bulk query (translation, statement,
        stepping, encoding, sending), in a server of its own under callgrind
        serving a copy of the same database."""
        log("msqlsrv: bulk query against msqlsrv under callgrind (slow)")
        copy = os.path.join(tmp, "msqlsrv-callgrind")
        os.makedirs(copy)
        shutil.copy(kelpo_testkit.database_path(data, "bench"),
                    kelpo_testkit.database_path(copy, "bench"))
        wrapper = os.path.join(tmp, "msqlsrv-under-callgrind")

        def body(prefix):
            with open(wrapper, "w") as f:
                f.write("#!/bin/sh\nexec " + " ".join(prefix + [
                    "--toggle-collect=msqlsrv::Database::run*",
                    os.path.join(self.build, "bin", "msqlsrv")]) + ' "$@"\n')
            os.chmod(wrapper, 0o755)
            try:
                server = kelpo_testkit.MsqlsrvProcess(wrapper, copy,
                                                        os.path.join(tmp, "msqlsrv-cg.log"))
            except kelpo_testkit.Failure as error:
                raise BenchError(str(error)) from None
            with server:
                self.odbc_bench(["--connect", kelpo_scenario(self.build, tmp, server.port)[0],
                                 "--bulk", "--runs", "1"],
                                kelpo_scenario(self.build, tmp, server.port)[1])
        return self.callgrind_count("msqlsrv-server", [], body)


# ---------------------------------------------------------------- figures

def median(values):
    ordered = sorted(values)
    middle = len(ordered) // 2
    return ordered[middle] if len(ordered) % 2 else (ordered[middle - 1] + ordered[middle]) / 2


def spread(values):
    """(median, min, max) of the passes' values, or None when there are none."""
    values = [v for v in values if v is not None]
    return (median(values), min(values), max(values)) if values else None


def per_pass(results, name, key):
    return [p.get(key) for p in results.get(name, {}).get("passes", [])]


def ratio_series(a, b):
    """Pass by pass when both were measured in the same passes, else the
    ratio of the medians (a figure kept from an earlier run)."""
    if len(a) == len(b) and all(x is not None for x in a + b):
        return [x / y for x, y in zip(a, b) if y]
    ma, mb = spread(a), spread(b)
    return [ma[0] / mb[0]] if ma and mb and mb[0] else []


def best_peer_series(results, key, pick):
    """For each pass, the fastest peer's value of `key`."""
    series = [per_pass(results, name, key) for name in PEERS if name in results]
    series = [s for s in series if s and all(v is not None for v in s)]
    if not series:
        return []
    if len({len(s) for s in series}) != 1:
        return [pick(spread(s)[0] for s in series)]
    return [pick(values) for values in zip(*series)]


def figures(results):
    """Every figure of every scenario as (median, min, max), the ratios
    taken pass by pass."""
    fastest_bulk = best_peer_series(results, "rows_per_s", max)
    fastest_small = best_peer_series(results, "small_p50_us", min)
    roundtrip = per_pass(results, "roundtrip", "small_p50_us")
    table = {}
    for name, r in results.items():
        f = {key: spread(per_pass(results, name, key))
             for key in ("rows_per_s", "cpu_s", "peak_rss_mb", "small_p50_us", "small_p99_us",
                         "small_cpu_us", "paired_roundtrip_p50_us", "small_result_rows_per_s")}
        bulk = per_pass(results, name, "rows_per_s")
        p50 = per_pass(results, name, "small_p50_us")
        part = per_pass(results, name, "small_result_rows_per_s")
        f["small_result_vs_bulk"] = spread(ratio_series(part, bulk)) if part else None
        f["bulk_vs_peer"] = spread(ratio_series(bulk, fastest_bulk)) if fastest_bulk else None
        f["small_vs_peer"] = spread(ratio_series(p50, fastest_small)) if fastest_small else None
        paired = per_pass(results, name, "paired_roundtrip_p50_us")
        base = paired if paired and all(v is not None for v in paired) else roundtrip
        f["small_vs_roundtrip"] = spread(ratio_series(p50, base)) if base else None
        for key in ("instr_per_row", "server_instr_per_row"):
            f[key] = (r[key],) * 3 if r.get(key) is not None else None
        table[name] = f
    return table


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


def fmt_spread(s, pattern):
    """"median (min-max)"; a single figure (callgrind) alone."""
    if s is None:
        return "-"
    if s[1] == s[2]:
        return pattern.format(s[0])
    return f"{pattern.format(s[0])} ({pattern.format(s[1])}-{pattern.format(s[2])})"


def read_load(when):
    """The 1, 5 and 15 minute load averages now, with a warning when the
    first is above the core count."""
    load = os.getloadavg()
    cpus = os.cpu_count() or 1
    if load[0] > cpus:
        log(f"warning: load average {load[0]:.1f} at the {when} is above the {cpus} CPUs; "
            "the timings will be unreliable")
    return load


def scratch_directory():
    """A temporary directory the unprivileged server user can reach, with an
    empty private ODBC configuration in <tmp>/odbc: (tmp, odbc_dir)."""
    tmp = tempfile.mkdtemp(prefix="kelpo-bench-")
    os.chmod(tmp, 0o755)
    odbc_dir = kelpo_testkit.OdbcConfig(os.path.join(tmp, "odbc")).directory
    return tmp, odbc_dir


def load_text(load, with_callgrind=True):
    cpus = os.cpu_count() or 1
    text = (f"{cpus} CPUs, load average (1 min) {load['start'][0]:.1f} at the start and "
            f"{load['end'][0]:.1f} at the end")
    if max(load["start"][0], load["end"][0]) > cpus:
        text += (" - ABOVE THE CORE COUNT: other work competed for the CPUs, the timings "
                 "are unreliable")
        if with_callgrind:
            text += "; trust the callgrind counts"
    return text


def render_table(results, rows, times, passes, load):
    now = datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%d %H:%M UTC")
    table = figures(results)
    lines = [f"Kelpo benchmark, {now}: {passes} interleaved passes; each pass fetches "
             f"{rows:,} rows of (INT NOT NULL, CHAR(32), REAL) bound, once per scenario, and "
             f"runs the small query {times:,} times, each for another id; {load_text(load)}.",
             "",
             "Every timed figure and ratio is the median of the passes (min-max). Ratios are "
             "taken pass by pass against the peer, or the round trip, measured in that pass.",
             "",
             "| scenario | M rows/s | x fastest peer | client CPU s | peak RSS MB | "
             f"{SMALL_RESULT_ROWS:,}-row result M rows/s | x the bulk rate | "
             "small p50 us | small p99 us | small client CPU us | p50 x fastest peer | "
             "round trip p50 us (same time) | p50 x round trip | client instr/row | "
             "server instr/row |",
             "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|"]
    for name in ("kelpo-msqlsrv", "kelpo-replay", *PEERS, "roundtrip"):
        if name not in table:
            continue
        f, r = table[name], results[name]
        label = LABELS[name] + (f" ({r['measured']})" if r.get("measured") else "")
        mrows = f["rows_per_s"] and tuple(v / 1e6 for v in f["rows_per_s"])
        mpart = f["small_result_rows_per_s"] and tuple(
            v / 1e6 for v in f["small_result_rows_per_s"])
        lines.append("| " + " | ".join([
            label,
            fmt_spread(mrows, "{:.2f}"),
            fmt_spread(f["bulk_vs_peer"], "{:.2f}"),
            fmt_spread(f["cpu_s"], "{:.2f}"),
            fmt_spread(f["peak_rss_mb"], "{:.1f}"),
            fmt_spread(mpart, "{:.2f}"),
            fmt_spread(f["small_result_vs_bulk"], "{:.2f}"),
            fmt_spread(f["small_p50_us"], "{:.1f}"),
            fmt_spread(f["small_p99_us"], "{:.1f}"),
            fmt_spread(f["small_cpu_us"], "{:.1f}"),
            fmt_spread(f["small_vs_peer"], "{:.2f}"),
            fmt_spread(f["paired_roundtrip_p50_us"], "{:.1f}"),
            fmt_spread(f["small_vs_roundtrip"], "{:.2f}"),
            fmt_spread(f["instr_per_row"], "{:,.0f}"),
            fmt_spread(f["server_instr_per_row"], "{:,.0f}"),
        ]) + " |")

    lines += ["",
              "Bulk: one query per pass in a fresh client process; client CPU and peak RSS "
              "(its high-water mark) are that process's. Small result: the first "
              f"{SMALL_RESULT_ROWS:,} rows, {SMALL_RESULT_RUNS} times a pass, each time behind "
              "a filter with another constant (the median of the runs; the replay server "
              "does not answer it). Small query: SQLExecDirect, describe, "
              "bind, fetch, close, for a different id every time, so that no cache keyed by "
              "the text (replies, translations, statements) makes it cheaper than a first "
              "run (statements kept by their shape, with the id a parameter, do serve it, "
              "as they would any application); its p50 is set against a bare round trip of the same bytes taken right "
              "after each query. Instructions: callgrind, one bulk query, client side "
              "(execute and fetch) and msqlsrv side (the whole query). The SQLite ODBC driver "
              "runs its database inside the client process, with no network.",
              "", "Versions: " + package_versions(), "", "Targets (medians):"]
    lines += [target_line(*t) for t in targets(results, table)]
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


def targets(results, table):
    kelpo = table.get("kelpo-msqlsrv", {})
    replay = table.get("kelpo-replay", {})
    maria = table.get("mariadb")

    def med(s):
        return None if s is None else s[0]

    def verdict(value, good):
        return None if value is None else good(value)

    bulk = None
    if maria and kelpo:
        # Against MariaDB itself, pass by pass, not against the fastest peer.
        bulk = med(spread(ratio_series(per_pass(results, "kelpo-msqlsrv", "rows_per_s"),
                                       per_pass(results, "mariadb", "rows_per_s"))))
    yield (f"bound fetch of 1M rows >= {TARGET_BULK_VS_MARIADB:g}x MariaDB's rows/s "
           "(Kelpo + msqlsrv)", bulk, "{:.2f}x",
           verdict(bulk, lambda v: v >= TARGET_BULK_VS_MARIADB))
    server = med(kelpo.get("server_instr_per_row"))
    yield (f"<= {TARGET_SERVER_INSTRUCTIONS_PER_ROW:,} msqlsrv instructions per row", server,
           "{:,.0f}", verdict(server, lambda v: v <= TARGET_SERVER_INSTRUCTIONS_PER_ROW))
    instr = med(replay.get("instr_per_row"))
    yield (f"<= {TARGET_INSTRUCTIONS_PER_ROW:,} client instructions per row (replay)",
           instr, "{:,.0f}", verdict(instr, lambda v: v <= TARGET_INSTRUCTIONS_PER_ROW))
    for name, f in (("replay", replay), ("msqlsrv", kelpo)):
        small = med(f.get("small_vs_roundtrip"))
        yield (f"small query p50 <= {TARGET_SMALL_VS_ROUNDTRIP:g}x the bare round trip "
               f"({name})", small, "{:.2f}x",
               verdict(small, lambda v: v <= TARGET_SMALL_VS_ROUNDTRIP))
    part = med(kelpo.get("small_result_vs_bulk"))
    yield (f"a {SMALL_RESULT_ROWS:,}-row result at >= {TARGET_SMALL_RESULT_VS_BULK:.0%} of the "
           "1M-row rate in rows/s (msqlsrv)", part, "{:.0%}",
           verdict(part, lambda v: v >= TARGET_SMALL_RESULT_VS_BULK))
    rss = med(kelpo.get("peak_rss_mb") or replay.get("peak_rss_mb"))
    yield (f"peak RSS with the cached 1M-row result <= {TARGET_PEAK_RSS_MB} MB", rss,
           "{:.1f} MB", verdict(rss, lambda v: v <= TARGET_PEAK_RSS_MB))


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
                        help="count client and msqlsrv instructions per row with callgrind")
    parser.add_argument("--only", default="",
                        help="comma-separated scenarios: kelpo-msqlsrv,kelpo-replay,"
                             "roundtrip,postgresql,mariadb,sqlite")
    parser.add_argument("--rows", type=int, default=1000000)
    parser.add_argument("--times", type=int, default=2000,
                        help="small query repetitions in each pass")
    parser.add_argument("--passes", type=int, default=None,
                        help=f"interleaved passes (default and least {MIN_PASSES}; with "
                             f"--scale at least {MIN_SCALE_PASSES})")
    parser.add_argument("--scale", action="store_true",
                        help="the scaling table instead: rows, columns, text width and "
                             "clients, one at a time, Kelpo + msqlsrv beside MariaDB")
    parser.add_argument("--keep", action="store_true", help="keep the temporary directory")
    args = parser.parse_args()
    least = MIN_SCALE_PASSES if args.scale else MIN_PASSES
    if args.passes is None:
        args.passes = MIN_PASSES
    if args.passes < least:
        parser.error(f"--passes must be at least {least}: a median needs them")
    if args.scale:
        import scale  # it uses this file's servers and runner
        return scale.main(os.path.abspath(args.build), args.passes, args.keep)
    if args.rows < 1:
        parser.error("--rows must be at least 1")

    build = os.path.abspath(args.build)
    load = {"start": read_load("start")}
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
    tmp, odbc_dir = scratch_directory()
    runner = Runner(build, args, odbc_dir)
    results, failures = {}, []
    today = datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%d %H:%M UTC")

    def fail(name, error):
        failures.append(f"{name}: {error}")
        log(f"{name} failed: {error}")

    with contextlib.ExitStack() as stack:
        try:
            # Every server is up for the whole run, so that the passes can
            # take the scenarios in turn: a burst of load on the machine then
            # touches every scenario alike instead of one.
            scenarios = {}  # name -> (connect, env), in the order of the table
            msqlsrv_data = None
            try:
                # The replay server is a scenario of its own and the partner of
                # every small query's paired round trip.
                port = stack.enter_context(replay_server(build, args.rows))
                runner.replay_port = port
                if "kelpo-replay" in wanted:
                    scenarios["kelpo-replay"] = kelpo_scenario(build, tmp, port)
                if "roundtrip" in wanted:
                    scenarios["roundtrip"] = None
            except (BenchError, OSError) as error:
                fail("replay server", error)
            starters = {
                "kelpo-msqlsrv": lambda: msqlsrv(build, tmp, args.rows),
                "postgresql": lambda: postgresql(tmp, user, args.rows),
                "mariadb": lambda: mariadb(tmp, user, args.rows),
                "sqlite": lambda: sqlite(tmp, args.rows),
            }
            for name, start in starters.items():
                if name not in wanted:
                    continue
                try:
                    connect, env, data = stack.enter_context(start())
                    scenarios[name] = (connect, env)
                    if name == "kelpo-msqlsrv":
                        msqlsrv_data = data
                except (BenchError, OSError) as error:
                    fail(name, error)

            order = list(scenarios)
            for number in range(args.passes):
                # Each pass starts with another scenario, so that none is
                # always the first after a pause or the last of a busy spell.
                turn = order[number % len(order):] + order[:number % len(order)] if order else []
                log(f"pass {number + 1} of {args.passes}: {', '.join(turn)}")
                for name in turn:
                    if name not in scenarios:
                        continue  # failed in an earlier pass
                    try:
                        if name == "roundtrip":
                            figure = runner.roundtrip_pass(runner.replay_port)
                        else:
                            figure = runner.measure_pass(name, *scenarios[name])
                    except (BenchError, OSError) as error:
                        fail(name, error)
                        scenarios.pop(name)
                        results.pop(name, None)
                        continue
                    results.setdefault(name, {"passes": []})["passes"].append(figure)

            if args.callgrind:
                for name in ("kelpo-replay", "kelpo-msqlsrv"):
                    if name in results:
                        try:
                            results[name]["instr_per_row"] = runner.client_instructions_per_row(
                                name, *scenarios[name])
                        except (BenchError, OSError) as error:
                            fail(f"{name} under callgrind", error)
                if "kelpo-msqlsrv" in results and msqlsrv_data:
                    try:
                        results["kelpo-msqlsrv"]["server_instr_per_row"] = (
                            runner.server_instructions_per_row(tmp, msqlsrv_data))
                    except (BenchError, OSError) as error:
                        fail("msqlsrv under callgrind", error)
        finally:
            stack.close()
            if args.keep:
                log(f"kept {tmp}")
            else:
                shutil.rmtree(tmp, ignore_errors=True)
    load["end"] = read_load("end")

    # Merge with what earlier runs measured; older figures carry their date.
    for name, r in results.items():
        r["date"] = today
    merged = {}
    for name, r in stored.items():
        if (name in LABELS and name not in results and r.get("rows") == args.rows
                and "passes" in r):
            merged[name] = dict(r, measured=r.get("date", "earlier"))
    merged.update(results)
    for name, r in results.items():
        stored[name] = dict(r, rows=args.rows)
    with contextlib.suppress(OSError):
        with open(store_path, "w") as f:
            json.dump(stored, f, indent=2)

    print(render_table(merged, args.rows, args.times, args.passes, load))
    for failure in failures:
        print(f"\nfailed: {failure}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
