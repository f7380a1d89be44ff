#!/usr/bin/env python3
"""Fails when an #include crosses a layer of the tree the wrong way.

Each directory that holds code may include headers of its own directory and
of the directories LAYERS names for it. Test code (unit tests, fuzz targets,
their support headers) may also include the test fixtures in tests/support
and any header of a directory its layer may use, internal ones included.
ARCHITECTURE.md explains the layers; this table is its executable form.
"""
import os
import re
import sys

# directory -> what its code may include; "dir/header.h" allows one header
# of a directory (its public interface), "dir" every header in it.
LAYERS = {
    "wire": [],
    "common": [],
    "driver/msql2": ["wire", "common/regular_file.h"],
    "driver/msql1": ["driver/msql2", "wire"],
    "driver/core": ["driver/msql2/msql.h", "wire", "common", "platform/pm/pm.h",
                    "platform/dos/dos.h"],
    "platform/dos": [],
    "platform/pm": ["platform/dos", "common/regular_file.h"],
    "manager": ["platform/pm/pm.h", "platform/dos/dos.h", "common"],
    "server": ["wire", "common"],
    "tools/sqlpeek": ["common"],
    "tools/helpxlat": ["common"],
    "tools/lvlstamp": ["common"],
    "tools/msqladm": ["driver/msql2/msql.h", "wire", "common"],
    "bench": ["wire", "common"],
    "tests/support": ["wire", "common"],
    "platform/javai": [],
    "java/bridge": [],
    "java/jdk10": ["java/bridge/java_call.h", "java/bridge/workers.h", "platform/javai/javai.h"],
    "java/jni": ["java/bridge/java_call.h", "java/bridge/workers.h"],
}
# End-to-end tests drive whole programs and may use anything.
UNRESTRICTED = ("tests/",)
# Headers generated into the build tree, and the directory they belong to.
GENERATED = {"kelpo_version.h": "common",
             "Kelpo_sql_dll_KELPOJAV.h": "java/jni"}  # javac -h, from java/src

SOURCE_SUFFIXES = (".cc", ".h", ".l")
TEST_FILE = re.compile(r"(_test|_fuzz)\.cc$|test_support\.h$|^test_")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def source_files(top):
    for root, dirs, files in os.walk(top):
        dirs[:] = [d for d in dirs if not d.startswith((".", "build"))]
        for name in files:
            if name.endswith(SOURCE_SUFFIXES):
                yield os.path.relpath(os.path.join(root, name), top)


def main(top):
    files = sorted(source_files(top))
    headers = {}  # file name -> directories holding a header of that name
    for path in files:
        if path.endswith(".h"):
            headers.setdefault(os.path.basename(path), set()).add(os.path.dirname(path))
    for name, directory in GENERATED.items():
        headers.setdefault(name, set()).add(directory)

    problems = []
    for path in files:
        directory = os.path.dirname(path)
        if directory.startswith(UNRESTRICTED) and directory != "tests/support":
            continue
        if directory not in LAYERS:
            problems.append(f"{path}: directory {directory!r} has no place in the layer table")
            continue
        is_test = bool(TEST_FILE.search(os.path.basename(path)))
        with open(os.path.join(top, path), encoding="utf-8", errors="replace") as f:
            text = f.read()
        for included in INCLUDE.findall(text):
            if os.path.exists(os.path.join(top, directory, included)):
                continue  # its own directory
            name = os.path.basename(included)
            owners = headers.get(name)
            if not owners:
                problems.append(f"{path}: includes {included!r}, which no directory holds")
                continue
            if not any(allowed(directory, owner, name, is_test) for owner in owners):
                where = ", ".join(sorted(owners))
                problems.append(f"{path}: includes {included!r} from {where}, "
                                f"which {directory} may not use")
    for problem in problems:
        print(problem)
    if problems:
        print(f"{len(problems)} include(s) cross a layer the wrong way (see ARCHITECTURE.md)")
        return 1
    return 0


def allowed(directory, owner, name, is_test):
    if owner == directory:
        return True
    if is_test and owner == "tests/support":
        return True
    for rule in LAYERS[directory]:
        if rule == owner:
            return True
        if is_test and os.path.dirname(rule) == owner:
            return True  # tests may reach behind a layer's public header
        if rule == f"{owner}/{name}":
            return True
    return False


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else
                  os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")))
