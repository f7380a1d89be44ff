"""The scaling table (run.py --scale): bound fetches through the 2.x driver
against msqlsrv and through MariaDB Connector/ODBC against MariaDB, varying
one dimension at a time from a base point:

  rows      1k, 10k, 100k, 1M, 4M        (3 columns, 32-byte text, 1 client)
  columns   1, 3, 10, 30, 60             (100k rows, 32-byte text, 1 client)
  width     10, 32, 100, 1,000 bytes     (100k rows, 3 columns, 1 client)
  clients   1, 4, 16, 32                 (100k rows each, 3 columns, 32 bytes)

A table of K columns is id INT NOT NULL followed by text and REAL columns in
turn; every text is the id zero-padded to the full width, so no server pads
or trims it. The rows dimension reads the first N rows of run.py's table t
(4M rows), with a filter of another constant every time. Clients are
separate processes that connect first and start their query at the same
moment; their figure is all the rows they fetched over the time from that
moment until the last of them finished.

Both servers are up for the whole run; each pass measures every cell once
for both, in a turn that starts somewhere else each pass, the two drivers
taking turns to go first. Cells are the median of the passes (min-max);
the ratio is taken pass by pass.
"""

import contextlib
import datetime
import os
import shutil
import time

import run as bench

BASE_ROWS = 100_000
BASE_COLUMNS = 3
BASE_WIDTH = 32  # t's name column, CHAR(32)
ROW_STEPS = (1_000, 10_000, 100_000, 1_000_000, 4_000_000)
COLUMN_STEPS = (1, 3, 10, 30, 60)
WIDTH_STEPS = (10, 32, 100, 1_000)
CLIENT_STEPS = (1, 4, 16, 32)

# Results this small are fetched several times in one process (a text of
# their own each time) and the median taken, so that one scheduling hiccup
# of a millisecond does not make the figure.
REPEATED_BELOW_ROWS = 100_000
REPEATS = 10


class Table:
    """id INT NOT NULL, then CHAR(width) and REAL columns in turn."""

    def __init__(self, columns, width, rows):
        self.columns, self.width, self.rows = columns, width, rows
        self.name = f"s{columns}x{width}"

    def column_names(self):
        return ["id"] + [f"c{i}" for i in range(2, self.columns + 1)]

    def sql(self, dialect):
        real = {"sqlite": "REAL", "mariadb": "FLOAT"}[dialect]  # as t's value column
        # MariaDB's CHAR stops at 255; every text fills its width anyway.
        char = "VARCHAR" if dialect == "mariadb" and self.width > 255 else "CHAR"
        types = ["INT NOT NULL"] + [f"{char}({self.width})" if i % 2 == 0 else real
                                    for i in range(2, self.columns + 1)]
        if dialect == "sqlite":
            key, text = "i", f"printf('%0{self.width}d', i)"
            source = (f"WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s "
                      f"WHERE i < {self.rows}) ")
            tail = " FROM s"
        else:
            key, text = "seq", f"LPAD(seq, {self.width}, '0')"
            source, tail = "", f" FROM seq_1_to_{self.rows}"
        values = [key] + [text if i % 2 == 0 else f"{key} * 0.25"
                          for i in range(2, self.columns + 1)]
        create = (f"CREATE TABLE {self.name} (" + ", ".join(
            f"{n} {t}" for n, t in zip(self.column_names(), types)) + ")")
        if dialect == "mariadb":
            create += " ENGINE=InnoDB"
        return [create, f"{source}INSERT INTO {self.name} SELECT {', '.join(values)}{tail}"]

    def query(self):
        return f"SELECT {', '.join(self.column_names())} FROM {self.name}"


class Cell:
    """One measurement: a table read whole or its first rows, by clients."""

    def __init__(self, rows, table=None, clients=1):
        self.rows, self.table, self.clients = rows, table, clients

    def key(self):
        return (self.rows, self.table.name if self.table else "t", self.clients)

    def options(self, connect, start_at=None):
        options = ["--connect", connect, "--bulk"]
        if self.table:
            options += ["--query", self.table.query(), "--runs", "1"]
        else:
            repeats = REPEATS if self.rows < REPEATED_BELOW_ROWS else 1
            options += ["--limit", str(self.rows), "--runs", str(repeats)]
        if start_at is not None:
            options += ["--start-at", f"{start_at:.3f}"]
        return options


def layout():
    """[(dimension, unit, [(step, cell)])] and the tables beyond t."""
    tables = {}

    def table(columns, width):
        if (columns, width) == (BASE_COLUMNS, BASE_WIDTH):
            return None  # t itself
        return tables.setdefault((columns, width), Table(columns, width, BASE_ROWS))

    dimensions = [
        ("rows", "rows", [(n, Cell(n)) for n in ROW_STEPS]),
        ("columns", "columns", [(c, Cell(BASE_ROWS, table(c, BASE_WIDTH)))
                                for c in COLUMN_STEPS]),
        ("text width", "bytes", [(w, Cell(BASE_ROWS, table(BASE_COLUMNS, w)))
                                 for w in WIDTH_STEPS]),
        ("clients", "clients", [(n, Cell(BASE_ROWS, clients=n)) for n in CLIENT_STEPS]),
    ]
    return dimensions, list(tables.values())


def measure(runner, cell, connect, env):
    """Rows per second of one cell, checked against the rows expected."""
    if cell.clients == 1:
        fields = runner.odbc_bench(cell.options(connect), env)
        results, rate = [fields], fields["rows_per_s"]
    else:
        # Time enough for every client to start and connect first.
        start_at = time.time() + 0.5 + 0.05 * cell.clients
        results = runner.odbc_bench_together(
            [cell.options(connect, start_at) for _ in range(cell.clients)], env)
        span = (max(r["end_epoch_s"] for r in results)
                - min(r["start_epoch_s"] for r in results))
        rate = sum(r["rows"] for r in results) / span
    for fields in results:
        if fields["rows"] != cell.rows or fields["id_sum"] != cell.rows * (cell.rows + 1) // 2:
            raise bench.BenchError(f"{cell.key()}: fetched {fields['rows']:.0f} rows, "
                                   f"expected {cell.rows}")
    return rate


def render(dimensions, rates, passes, load):
    now = datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%d %H:%M UTC")
    lines = [f"Kelpo scaling, {now}: {passes} interleaved passes; {bench.load_text(load, with_callgrind=False)}.",
             "",
             f"Base: {BASE_ROWS:,} rows of {BASE_COLUMNS} columns, {BASE_WIDTH}-byte text, "
             "1 client; each block varies one of them. Figures are M rows/s, the median of "
             "the passes (min-max); the ratio is Kelpo's over MariaDB's, pass by pass.",
             ""]
    for dimension, unit, steps in dimensions:
        lines += [f"| {dimension} | Kelpo 2.x + msqlsrv | MariaDB Connector/ODBC + MariaDB "
                  "| Kelpo / MariaDB |", "|---:|---:|---:|---:|"]
        for step, cell in steps:
            kelpo = rates["kelpo"].get(cell.key(), [])
            maria = rates["mariadb"].get(cell.key(), [])
            ratios = [k / m for k, m in zip(kelpo, maria) if m] if len(kelpo) == len(maria) \
                else []
            lines.append("| " + " | ".join([
                f"{step:,} {unit}",
                bench.fmt_spread(bench.spread([v / 1e6 for v in kelpo]), "{:.2f}"),
                bench.fmt_spread(bench.spread([v / 1e6 for v in maria]), "{:.2f}"),
                bench.fmt_spread(bench.spread(ratios), "{:.2f}"),
            ]) + " |")
        lines.append("")
    lines += ["Clients: rows/s of all clients together, from the moment they all start "
              "until the last one is done. Results under "
              f"{REPEATED_BELOW_ROWS:,} rows: the median of {REPEATS} fetches in one process.",
              "", "Versions: " + bench.package_versions()]
    return "\n".join(lines)


def main(build, passes, keep):
    load = {"start": bench.read_load("start")}
    dimensions, tables = layout()
    cells = {}
    for _, _, steps in dimensions:
        for _, cell in steps:
            cells.setdefault(cell.key(), cell)
    cells = list(cells.values())
    user = bench.ServerUser()
    tmp, odbc_dir = bench.scratch_directory()
    runner = bench.Runner(build, None, odbc_dir)
    rates = {"kelpo": {}, "mariadb": {}}
    failures = []
    try:
        with contextlib.ExitStack() as stack:
            servers = {
                "kelpo": stack.enter_context(bench.msqlsrv(build, tmp, max(ROW_STEPS), tables)),
                "mariadb": stack.enter_context(bench.mariadb(tmp, user, max(ROW_STEPS), tables)),
            }
            for number in range(passes):
                turn = cells[number % len(cells):] + cells[:number % len(cells)]
                bench.log(f"scale pass {number + 1} of {passes}: {len(turn)} cells")
                for index, cell in enumerate(turn):
                    names = ["kelpo", "mariadb"]
                    if (number + index) % 2:
                        names.reverse()
                    for name in names:
                        connect, env, _ = servers[name]
                        try:
                            rate = measure(runner, cell, connect, env)
                        except (bench.BenchError, OSError) as error:
                            failures.append(f"{name} {cell.key()}: {error}")
                            bench.log(f"{name} {cell.key()} failed: {error}")
                            continue
                        rates[name].setdefault(cell.key(), []).append(rate)
    except (bench.BenchError, OSError) as error:
        failures.append(str(error))
    finally:
        if keep:
            bench.log(f"kept {tmp}")
        else:
            shutil.rmtree(tmp, ignore_errors=True)
    load["end"] = bench.read_load("end")
    print(render(dimensions, rates, passes, load))
    for failure in failures:
        print(f"\nfailed: {failure}")
    return 1 if failures else 0
