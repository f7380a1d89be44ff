#!/usr/bin/python3
"""The memory limit of a result, end to end through unixODBC and pyodbc.

A server that answers every query with rows that never end
(scripts/endless_server.py); odbc.ini holds [capped] with MaxResultMB and
[uncapped] without. Each client must end with S1001 (HY001 once unixODBC
maps it for pyodbc) and a message naming MaxResultMB and the limit in
force: the data source key over KELPO_MAX_RESULT_MB, a connection string
keyword over both, and without either the default, here under an address
space limit (prlimit), where a limit beyond that space ends in a failed
allocation instead: the call still returns instead of reading on. The
server must see every client go while it is still sending.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time
import traceback

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, HERE)
import harness  # noqa: E402  (puts scripts/ on the path)
from endless_server import EndlessServer  # noqa: E402

DRIVER_NAME = harness.DRIVER_NAME
CLIENT = os.path.join(HERE, "clients", "endless_client.py")
ADDRESS_SPACE = 1 << 30  # for prlimit: the default limit is half of it

# (label, connection string, KELPO_MAX_RESULT_MB, address space, expected text)
CASES = [
    ("key over variable", "DSN=capped", "64", None, "result larger than MaxResultMB (4 MB)"),
    ("variable", "DSN=uncapped", "5", None, "result larger than MaxResultMB (5 MB)"),
    ("keyword over key", "DSN=capped;MaxResultMB=6", "64", None,
     "result larger than MaxResultMB (6 MB)"),
    ("default under prlimit", "DSN=uncapped", None, ADDRESS_SPACE,
     "result larger than MaxResultMB (%d MB)" % (ADDRESS_SPACE // 2 >> 20)),
    ("allocation fails under prlimit", "DSN=uncapped;MAXRESULTMB=100000", None, ADDRESS_SPACE,
     "memory allocation error"),
]


def write_data_sources(odbc, port):
    keys = {"Driver": DRIVER_NAME, "Server": "127.0.0.1", "Port": port, "Database": "db",
            "User": "joe"}
    odbc.write_data_sources({"capped": dict(keys, MaxResultMB=4), "uncapped": keys},
                            listed=True)


def run_case(workdir, odbc, case):
    label, connection, variable, address_space, expected = case
    env = odbc.env(drop=("LD_PRELOAD", "KELPO_", "MSQL_"), HOME=os.path.join(workdir, "home"))
    if variable is not None:
        env["KELPO_MAX_RESULT_MB"] = variable
    argv = ["/usr/bin/python3", CLIENT, connection + ";UID=joe"]
    if address_space is not None:
        argv = ["prlimit", "--as=%d" % address_space, "--"] + argv
    harness.log("%s: %s" % (label, " ".join(argv)))
    try:
        res = subprocess.run(argv, capture_output=True, env=env, cwd=workdir, timeout=120)
    except subprocess.TimeoutExpired:
        return ["%s: the query did not end" % label]
    out = res.stdout.decode("utf-8", "replace").strip()
    err = res.stderr.decode("utf-8", "replace")
    state = out.split(" ", 1)[0]
    if res.returncode != 0 or state not in ("HY001", "S1001") or expected not in out:
        return ["%s: status %d, output %r (wanted HY001/S1001 and %r), errors %s"
                % (label, res.returncode, out, expected, err[-2000:])]
    return []


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--driver", required=True)
    parser.add_argument("--odbcinst", required=True)
    args = parser.parse_args()
    if subprocess.run(["/usr/bin/python3", "-c", "import pyodbc"],
                      capture_output=True).returncode != 0:
        harness.log("pyodbc is not installed; skipped")
        return 77
    workdir = tempfile.mkdtemp(prefix="kelpo-result-limits.")
    server = EndlessServer()
    problems = []
    try:
        os.mkdir(os.path.join(workdir, "home"))
        odbc = harness.registered_config(os.path.join(workdir, "odbc"), args.odbcinst, workdir)
        write_data_sources(odbc, server.port)
        for case in CASES:
            problems += run_case(workdir, odbc, case)
        # Every client hung up while rows were still coming.
        for _ in range(300):
            if server.cut() >= len(CASES):
                break
            time.sleep(0.1)
        if server.cut() != len(CASES):
            problems.append("the server saw %d of %d clients go while sending"
                            % (server.cut(), len(CASES)))
    except Exception:
        problems.append(traceback.format_exc())
    finally:
        server.stop()
        shutil.rmtree(workdir, ignore_errors=True)
    for problem in problems:
        harness.log("FAIL " + problem)
    if not problems:
        harness.log("result limits: %d cases passed" % len(CASES))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
