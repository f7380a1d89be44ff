#!/usr/bin/env python3
"""Runs sqlpeek through unixODBC in a private configuration and compares
what it prints with a case file.

A case file starts with "key: value" lines (args, status), then sections
introduced by "--- <name>": stdin (fed as is), stdout, stderr and combined
(compared exactly), "stdout has" (lines that must appear in this order);
"stdin afterwards" and "stdout afterwards has" for a second run against
what the first one left behind.
Expected output shows control characters as ^X and its end as <EOF>.
"""
import argparse
import difflib
import os
import re
import resource
import shutil
import subprocess
import sys
import tempfile

SOURCE_ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.join(SOURCE_ROOT, "tests", "support"))
from kelpo_testkit import (Failure, MsqlsrvProcess, OdbcConfig,  # noqa: E402
                           create_empty_database, write_msql_conf)

KELPO_DSN = "joe.test@127.0.0.1"
OUTPUT_LIMIT = 16 << 20
LSAN_SUPPRESSIONS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "lsan.supp")


def parse_case(path):
    header, sections, current = {}, {}, None
    with open(path, encoding="utf-8", newline="") as f:
        for line in f:
            if line.startswith("--- "):
                current = line[4:].rstrip("\n")
                sections[current] = ""
            elif current is not None:
                sections[current] += line
            elif line.strip() and not line.startswith("#"):
                key, _, value = line.partition(":")
                header[key.strip()] = value.strip()
    return header, sections


def visible(data):
    text = data.decode("utf-8", "replace")
    text = re.sub(r"[\x00-\x08\x0b-\x1f\x7f]",
                  lambda m: "^" + chr((ord(m.group()) + 64) % 128), text)
    return text + "<EOF>\n"


def start_msqlsrv(msqlsrv, workdir):
    """msqlsrv serving an empty database "test", and the msql.conf that
    names its port."""
    data = os.path.join(workdir, "data")
    create_empty_database(data, "test")
    try:
        server = MsqlsrvProcess(msqlsrv, data, os.path.join(workdir, "msqlsrv.log"))
    except Failure as e:
        sys.exit("msqlsrv did not start: %s" % e)
    conf = os.path.join(workdir, "msql.conf")
    write_msql_conf(conf, server.port)
    return server, conf


def write_odbc_config(odbc, workdir, driver, kelpo):
    # Kept loaded to the end, so that a leak report can name the library.
    odbc.write_drivers({"PeekDriver": {"Driver": driver, "DontDLClose": 1}})
    if kelpo:
        odbc.write_data_sources({KELPO_DSN: {"Driver": "PeekDriver"}})
    else:
        odbc.write_data_sources(
            {"peekdb": {"Driver": "PeekDriver", "Database": os.path.join(workdir, "peek.db")}})


def limit_output():
    resource.setrlimit(resource.RLIMIT_FSIZE, (OUTPUT_LIMIT, OUTPUT_LIMIT))


def run_in_fresh_setup(opts, args, stdins, combined):
    """sqlpeek runs, one per input, in a configuration, database and server
    of their own."""
    workdir = tempfile.mkdtemp(prefix="sqlpeek-")
    server = None
    try:
        odbc = OdbcConfig(workdir)
        env = odbc.env(HOME=workdir)
        # Under the sanitizers: whole stacks, so that the suppressions for
        # drivers that are not ours can match through them.
        env["ASAN_OPTIONS"] = ":".join(
            filter(None, [env.get("ASAN_OPTIONS"), "fast_unwind_on_malloc=0"]))
        env["LSAN_OPTIONS"] = ":".join(
            filter(None, [env.get("LSAN_OPTIONS"), "suppressions=" + LSAN_SUPPRESSIONS,
                          "print_suppressions=0"]))
        if opts.msqlsrv:
            server, env["KELPO_MSQL_CONF"] = start_msqlsrv(opts.msqlsrv, workdir)
        write_odbc_config(odbc, workdir, opts.driver, bool(opts.msqlsrv))
        # Output goes to files of bounded size: a driver that never stops
        # delivering rows must end the run, not fill the disk or memory.
        out_path, err_path = os.path.join(workdir, "out"), os.path.join(workdir, "err")
        runs = []
        for stdin in stdins:
            with open(out_path, "wb") as out, open(err_path, "wb") as err:
                done = subprocess.run([opts.sqlpeek] + args, input=stdin, env=env,
                                      timeout=60, stdout=out,
                                      stderr=out if combined else err,
                                      preexec_fn=limit_output)
            with open(out_path, "rb") as out, open(err_path, "rb") as err:
                done.stdout, done.stderr = out.read(), err.read()
            runs.append(done)
        return runs
    finally:
        if server:
            server.stop()
        shutil.rmtree(workdir, ignore_errors=True)


def compare(name, expected, actual):
    if expected == actual:
        return True
    sys.stdout.write("%s differs:\n" % name)
    sys.stdout.writelines(difflib.unified_diff(
        expected.splitlines(True), actual.splitlines(True), "expected", "actual"))
    return False


def has_in_order(name, wanted, actual):
    lines = actual.splitlines()
    at = 0
    for want in wanted.splitlines():
        try:
            at = lines.index(want, at) + 1
        except ValueError:
            sys.stdout.write("%s: missing (in this order) %r\n" % (name, want))
            return False
    return True


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--sqlpeek", required=True)
    parser.add_argument("--driver", required=True)
    parser.add_argument("--case", required=True)
    parser.add_argument("--msqlsrv")
    opts = parser.parse_args()

    if not os.path.exists(opts.driver):
        sys.exit("no ODBC driver at %s" % opts.driver)
    header, sections = parse_case(opts.case)
    stdin = sections.get("stdin", "").encode()
    args = header.get("args", "").split()

    # "stdin afterwards" is a second run against what the first one left.
    stdins = [stdin]
    if "stdin afterwards" in sections:
        stdins.append(sections["stdin afterwards"].encode())

    ok = True
    runs = run_in_fresh_setup(opts, args, stdins, combined=False)
    apart = runs[0]
    status = int(header.get("status", "0"))
    if apart.returncode != status:
        print("exit status %d, expected %d" % (apart.returncode, status))
        ok = False
    out, err = visible(apart.stdout), visible(apart.stderr)
    if "stdout" in sections:
        ok &= compare("stdout", sections["stdout"], out)
    if "stderr" in sections:
        ok &= compare("stderr", sections["stderr"], err)
    if "stdout has" in sections:
        ok &= has_in_order("stdout", sections["stdout has"], out)
    if "stdout afterwards has" in sections:
        ok &= has_in_order("stdout afterwards", sections["stdout afterwards has"],
                           visible(runs[1].stdout))
    if "combined" in sections:
        together = run_in_fresh_setup(opts, args, [stdin], combined=True)[0]
        ok &= compare("combined", sections["combined"], visible(together.stdout))
    if not ok:
        print("--- stdout was\n" + out + "--- stderr was\n" + err)
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
