#!/usr/bin/env python3
"""Runs sqlpeek through unixODBC in a private configuration and compares
what it prints with a case file.

A case file starts with "key: value" lines (args, status), then sections
introduced by "--- <name>": stdin (fed as is), stdout, stderr and combined
(compared exactly), "stdout has" (lines that must appear in this order).
Expected output shows control characters as ^X and its end as <EOF>.
"""
import argparse
import difflib
import os
import re
import shutil
import subprocess
import sys
import tempfile

KELPO_DSN = "joe.test@127.0.0.1"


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
    data = os.path.join(workdir, "data")
    os.mkdir(data)
    open(os.path.join(data, "test.db"), "wb").close()
    server = subprocess.Popen([msqlsrv, "--data-dir", data, "--port", "0"],
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    line = server.stdout.readline().decode(errors="replace")
    match = re.search(r"listening on [^ ]*:(\d+)", line)
    if not match:
        server.kill()
        sys.exit("msqlsrv did not start: %r" % line)
    conf = os.path.join(workdir, "msql.conf")
    with open(conf, "w") as f:
        f.write("[general]\ntcp_port=%s\n" % match.group(1))
    return server, conf


def write_odbc_config(workdir, driver, kelpo):
    with open(os.path.join(workdir, "odbcinst.ini"), "w") as f:
        f.write("[PeekDriver]\nDriver=%s\n" % driver)
    with open(os.path.join(workdir, "odbc.ini"), "w") as f:
        if kelpo:
            f.write("[%s]\nDriver=PeekDriver\n" % KELPO_DSN)
        else:
            f.write("[peekdb]\nDriver=PeekDriver\nDatabase=%s\n"
                    % os.path.join(workdir, "peek.db"))


def run_in_fresh_setup(opts, args, stdin, combined):
    """One sqlpeek run in its own configuration, database and server."""
    workdir = tempfile.mkdtemp(prefix="sqlpeek-")
    server = None
    try:
        env = {k: v for k, v in os.environ.items() if not k.startswith("ODBC")}
        env.update(ODBCSYSINI=workdir, ODBCINI=os.path.join(workdir, "odbc.ini"),
                   HOME=workdir)
        if opts.msqlsrv:
            server, env["KELPO_MSQL_CONF"] = start_msqlsrv(opts.msqlsrv, workdir)
        write_odbc_config(workdir, opts.driver, bool(opts.msqlsrv))
        return subprocess.run([opts.sqlpeek] + args, input=stdin, env=env, timeout=60,
                              stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT if combined else subprocess.PIPE)
    finally:
        if server:
            server.kill()
            server.wait()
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
        sys.exit("no ODBC driver at %s (Debian: libsqliteodbc)" % opts.driver)
    header, sections = parse_case(opts.case)
    stdin = sections.get("stdin", "").encode()
    args = header.get("args", "").split()

    ok = True
    apart = run_in_fresh_setup(opts, args, stdin, combined=False)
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
    if "combined" in sections:
        together = run_in_fresh_setup(opts, args, stdin, combined=True)
        ok &= compare("combined", sections["combined"], visible(together.stdout))
    if not ok:
        print("--- stdout was\n" + out + "--- stderr was\n" + err)
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
