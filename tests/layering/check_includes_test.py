#!/usr/bin/env python3
"""The include checker against a small tree that breaks each of its rules once,
beside includes it must let pass."""
import json
import os
import subprocess
import sys
import tempfile
import unittest

CHECKER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check_includes.py")

MAP = {
    "top": [],
    "layers": [
        {"dir": "low", "holds": "", "may_include": []},
        {"dir": "mid", "holds": "", "may_include": ["low/api.h"]},
        {"dir": "high", "holds": "", "may_include": ["mid"]},
        {"dir": "tests/support", "holds": "", "may_include": []},
        {"dir": "tests/e2e", "holds": "", "may_include": "anything"},
        {"dir": "notes", "holds": "", "may_include": None},
    ],
    "generated_headers": {"gen.h": "low"},
}

HEADERS = ["low/api.h", "low/internal.h", "mid/mid.h", "high/high.h", "tests/support/fixture.h"]

# file -> (its include line, whether the checker must report it)
CASES = {
    "mid/own.cc": ('#include "mid.h"', False),
    "mid/public.cc": ('#include "api.h"', False),
    "mid/system.cc": ("#include <stdio.h>", False),
    "high/relative_down.cc": ('#include "../mid/mid.h"', False),
    "high/angled_down.cc": ("#include <mid.h>", False),
    "mid/mid_test.cc": ('#include "fixture.h"\n#include "internal.h"', False),
    "tests/e2e/whole.cc": ('#include "../../high/high.h"', False),
    "tests/e2e/clients/deeper.cc": ('#include "internal.h"', False),
    # Each of these breaks one rule.
    "mid/upward.cc": ('#include "high.h"', True),
    "mid/relative_up.cc": ('#include "../high/high.h"', True),
    "mid/angled_up.cc": ("#include <high.h>", True),
    "mid/behind_public.cc": ('#include "internal.h"', True),
    "mid/relative_behind_public.cc": ('#include "../low/internal.h"', True),
    "mid/generated.cc": ('#include "gen.h"', True),
    "mid/fixture_outside_tests.cc": ('#include "fixture.h"', True),
    "mid/nowhere.cc": ('#include "nowhere.h"', True),
    "low/relative_out_of_tree.cc": ('#include "../../elsewhere/x.h"', True),
    "stray/unmapped.cc": ("", True),
    "notes/code_where_none_belongs.cc": ("", True),
}


def write(top, path, text):
    os.makedirs(os.path.join(top, os.path.dirname(path)), exist_ok=True)
    with open(os.path.join(top, path), "w", encoding="utf-8") as f:
        f.write(text + "\n")


class CheckIncludesTest(unittest.TestCase):
    def run_checker(self, top):
        map_path = os.path.join(top, "layers.json")
        with open(map_path, "w", encoding="utf-8") as f:
            json.dump(MAP, f)
        return subprocess.run([sys.executable, CHECKER, "--map", map_path, top],
                              capture_output=True, text=True, check=False)

    def test_reports_each_break_and_nothing_else(self):
        with tempfile.TemporaryDirectory() as top:
            for header in HEADERS:
                write(top, header, "#pragma once")
            for path, (line, _) in CASES.items():
                write(top, path, line)
            result = self.run_checker(top)
        reported = {line.split(":", 1)[0] for line in result.stdout.splitlines()
                    if "problem(s) against the map" not in line}
        expected = {path for path, (_, broken) in CASES.items() if broken}
        self.assertEqual(reported, expected, result.stdout)
        self.assertEqual(result.returncode, 1)

    def test_a_tree_that_keeps_the_rules_passes(self):
        with tempfile.TemporaryDirectory() as top:
            for header in HEADERS:
                write(top, header, "#pragma once")
            for path, (line, broken) in CASES.items():
                if not broken:
                    write(top, path, line)
            result = self.run_checker(top)
        self.assertEqual((result.returncode, result.stdout), (0, ""))


if __name__ == "__main__":
    unittest.main()
