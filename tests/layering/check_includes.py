#!/usr/bin/env python3
"""Fails when an #include crosses a layer of the tree the wrong way.

Each directory that holds code may include headers of its own directory and
of the directories its row of the tree map (layers.json) names. Test code
(unit tests, fuzz targets, their support headers) may also include the test
fixtures in tests/support and any header of a directory its layer may use,
internal ones included. Directories whose tests start whole programs may
include anything. Quoted includes are resolved from the including file's
directory first (so "../x/y.h" counts as x's), then by name; angled includes
count when they name a header of ours.

usage: check_includes.py [--map layers.json] [top of the tree]
"""
import os
import re
import sys

import tree_map

SOURCE_SUFFIXES = (".cc", ".h", ".l")
TEST_FILE = re.compile(r"(_test|_fuzz)\.cc$|test_support\.h$|^test_")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.MULTILINE)


def source_files(top):
    for root, dirs, files in os.walk(top):
        dirs[:] = [d for d in dirs if not d.startswith((".", "build"))]
        for name in files:
            if name.endswith(SOURCE_SUFFIXES):
                yield os.path.relpath(os.path.join(root, name), top).replace(os.sep, "/")


class Headers:
    """Our headers, found by path relative to an includer or by the tail of their path."""

    def __init__(self, top, files, generated):
        self.top = top
        self.paths = {path for path in files if path.endswith(".h")}
        self.paths.update(f"{directory}/{name}" for name, directory in generated.items())

    def resolve(self, directory, included, quoted):
        """Paths of the headers an include may name; empty when none of ours."""
        if quoted:
            relative = os.path.normpath(os.path.join(directory, included)).replace(os.sep, "/")
            if relative in self.paths or (not relative.startswith("../") and
                                          os.path.isfile(os.path.join(self.top, relative))):
                return [relative]  # also a non-header file beside the includer
        tail = os.path.normpath(included).replace(os.sep, "/")
        if tail.startswith("../"):
            return []
        return sorted(p for p in self.paths if p == tail or p.endswith("/" + tail))


def check(top, tree):
    rules = tree.rules()
    unrestricted = tree.unrestricted()
    files = sorted(source_files(top))
    headers = Headers(top, files, tree.generated)
    problems = []
    for path in files:
        directory = os.path.dirname(path)
        if any(directory == u or directory.startswith(u + "/") for u in unrestricted):
            continue
        if directory not in rules:
            problems.append(f"{path}: directory {directory!r} has no place in the layer table")
            continue
        is_test = bool(TEST_FILE.search(os.path.basename(path)))
        with open(os.path.join(top, path), encoding="utf-8", errors="replace") as f:
            text = f.read()
        for bracket, included in INCLUDE.findall(text):
            quoted = bracket == '"'
            found = headers.resolve(directory, included, quoted)
            if not found:
                if quoted:
                    problems.append(f"{path}: includes {included!r}, which no directory holds")
                continue  # a system header
            if not any(allowed(rules, directory, os.path.dirname(header),
                               os.path.basename(header), is_test) for header in found):
                where = ", ".join(sorted({os.path.dirname(header) for header in found}))
                problems.append(f"{path}: includes {included!r} from {where}, "
                                f"which {directory} may not use")
    return problems


def allowed(rules, directory, owner, name, is_test):
    if owner == directory:
        return True
    if is_test and owner == "tests/support":
        return True
    for rule in rules[directory]:
        if rule == owner:
            return True
        if is_test and os.path.dirname(rule) == owner:
            return True  # tests may reach behind a layer's public header
        if rule == f"{owner}/{name}":
            return True
    return False


def main(argv):
    map_path = tree_map.MAP_FILE
    if len(argv) >= 2 and argv[0] == "--map":
        map_path, argv = argv[1], argv[2:]
    top = argv[0] if argv else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
    problems = check(top, tree_map.load(map_path))
    for problem in problems:
        print(problem)
    if problems:
        print(f"{len(problems)} problem(s) against the map of the tree, tests/layering/layers.json")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
