#!/usr/bin/env python3
"""Runs the "Your own data source" recipe of README.md as written, and checks
that the HTML guide (--guide) shows the same commands.

The shell blocks that README.md marks with "<!-- recipe: KIND -->" run in
order in one bash, after the lines marked "# placeholder" get this test's
values (a private HOME, data directory and free port, the build tree under
test). KIND is "run" (run as it is), "server" (starts msqlsrv in the
background; the test waits for its listening line) or "keys" (the odbc.ini
keys form of a data source, run as it is; the mark keeps that form in the
recipe). Exit status 0 passed, 1 failed, 77 skipped (no isql or odbcinst).
"""
import argparse
import html
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                                "support"))
from kelpo_testkit import free_port  # noqa: E402

MARK = re.compile(r"^<!-- recipe: (\w+) -->\n```sh\n(.*?)^```\n", re.MULTILINE | re.DOTALL)
PLACEHOLDER = re.compile(r"^(\w+)=.*?(\s+# placeholder\b.*)$", re.MULTILINE)
GREETING = "Hello from my own data source"
GREETING_ROWS = 2  # the name form's SELECT and the keys form's


def recipe_blocks(readme):
    blocks = [(kind, body) for kind, body in MARK.findall(readme)]
    kinds = [kind for kind, _ in blocks]
    for needed in ("run", "server", "keys"):
        if needed not in kinds:
            sys.exit(f"README.md has no recipe block of kind {needed!r}")
    unknown = set(kinds) - {"run", "server", "keys"}
    if unknown:
        sys.exit(f"README.md has recipe blocks of unknown kinds {sorted(unknown)}")
    return blocks


def substitute(body, values, used):
    def replace(match):
        name = match.group(1)
        if name not in values:
            sys.exit(f"README.md has a placeholder {name} this test gives no value")
        used.add(name)
        return f"{name}={shlex.quote(values[name])}{match.group(2)}"

    return PLACEHOLDER.sub(replace, body)


def guide_lacks(guide_page, blocks):
    """The recipe lines the guide does not show, in its code blocks."""
    with open(guide_page, encoding="utf-8") as f:
        shown = html.unescape(f.read())
    return [line for _, body in blocks for line in body.splitlines()
            if line.strip() and line not in shown]


def script_for(blocks, values, work):
    used = set()
    lines = [
        "set -euo pipefail",
        # Whatever the recipe started in the background ends with the test.
        "trap 'kill $(jobs -p) 2>/dev/null || true' EXIT",
    ]
    for kind, body in blocks:
        body = substitute(body, values, used)
        if kind in ("run", "keys"):
            lines.append(body)
        else:  # server
            log = shlex.quote(os.path.join(work, "server.log"))
            lines += [
                "{", body, "} >" + log + " 2>&1",
                # Bounded: a server that never listens fails the test.
                "for _ in $(seq 600); do grep -q 'listening on' " + log + " && break; sleep 0.1; done",
                "cat " + log,
                "grep -q 'listening on' " + log,
            ]
    lines.append("wait")  # the recipe's last step stops the server
    missing = set(values) - used
    if missing:
        sys.exit(f"README.md lost the placeholders {sorted(missing)}")
    return "\n".join(lines) + "\n"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--readme", required=True)
    parser.add_argument("--build", required=True)
    parser.add_argument("--guide", required=True, help="the built HTML guide")
    args = parser.parse_args()
    for tool in ("isql", "odbcinst"):
        if shutil.which(tool) is None:
            print(f"readme_recipe: {tool} is not installed", file=sys.stderr)
            return 77
    with open(args.readme, encoding="utf-8") as f:
        blocks = recipe_blocks(f.read())
    lacking = guide_lacks(args.guide, blocks)
    if lacking:
        print("readme_recipe: the guide lacks these recipe lines:\n  " + "\n  ".join(lacking),
              file=sys.stderr)
        return 1

    with tempfile.TemporaryDirectory(prefix="readme_recipe.") as work:
        home = os.path.join(work, "home")
        os.mkdir(home)
        values = {
            "BUILD": os.path.abspath(args.build),
            "DATA": os.path.join(work, "data"),
            "PORT": str(free_port()),
            "DB": "recipe_db",
            "ME": "recipe_user",
        }
        script = script_for(blocks, values, work)
        env = {k: v for k, v in os.environ.items()
               if not k.startswith(("ODBC", "KELPO_MSQL_CONF", "MSQL_"))}
        env["HOME"] = home
        run = subprocess.run(["bash", "-c", script], cwd=work, env=env, stdin=subprocess.DEVNULL,
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                             errors="replace", timeout=300)
    print(run.stdout)
    if run.returncode != 0:
        print(f"readme_recipe: the recipe ended with status {run.returncode}", file=sys.stderr)
        return 1
    rows = [line for line in run.stdout.splitlines() if GREETING in line and "INSERT" not in line]
    if len(rows) != GREETING_ROWS:
        print(f"readme_recipe: expected the greeting row {GREETING_ROWS} times, saw {len(rows)}",
              file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
