#!/usr/bin/env python3
"""Keeps the documents' tables of the tree true to its map (layers.json).

The tables of directories in ARCHITECTURE.md, CONTRIBUTING.md and README.md
sit between markers and are written from the map; this program fails when a
table differs from what the map gives, when a directory with sources has no
place in the map, or when the map names a directory the tree lacks.

usage: tree_docs.py [--write] [--map layers.json] [top of the tree]
  --write   rewrite the tables from the map instead of checking them
"""
import os
import re
import sys

import tree_map

BEGIN = "<!-- generated from tests/layering/layers.json by tests/layering/tree_docs.py --write: {} -->"
END = "<!-- end of generated table -->"
SECTION = re.compile(re.escape(BEGIN).replace(r"\{\}", r"(\w+)") + r"\n(.*?)" + re.escape(END),
                     re.DOTALL)
SOURCE_SUFFIXES = (".cc", ".h", ".c", ".l", ".py", ".java", ".sh", ".cmake")


def code(text):
    return f"`{text}`"


def may_include(rule):
    if rule is None:
        return "—"
    if rule == tree_map.ANYTHING:
        return "anything"
    return ", ".join(code(r) for r in rule) if rule else "nothing of ours"


def table(header, rows):
    lines = ["| " + " | ".join(header) + " |", "|" + "---|" * len(header)]
    lines += ["| " + " | ".join(row) + " |" for row in rows]
    return "\n".join(lines) + "\n"


def tables(tree):
    return {
        "layers": table(["directory", "holds", "may include"],
                        [[code(l["dir"] + "/"), l["holds"], may_include(l["may_include"])]
                         for l in tree.layers]),
        "namespaces": table(["directory", "namespace"],
                            [[code(l["dir"] + "/"), l["namespace"]]
                             for l in tree.layers if "namespace" in l]),
        "layout": table(["directory", "what it holds"],
                        [[code(t["dir"]), t["holds"]] for t in tree.top]),
    }


DOCUMENTS = {"ARCHITECTURE.md": ["layers"], "CONTRIBUTING.md": ["namespaces"], "README.md": ["layout"]}


def kept(name):
    return not name.startswith((".", "build", "__"))


def tree_problems(top, tree):
    problems = []
    top_dirs = {t["dir"] for t in tree.top}
    present = {name for name in os.listdir(top) if kept(name) and os.path.isdir(os.path.join(top, name))}
    problems += [f"{d}/: a directory of the tree the map's top list lacks" for d in sorted(present - top_dirs)]
    problems += [f"{d}/: in the map's top list, missing from the tree" for d in sorted(top_dirs - present)]
    for layer in tree.layers:
        if not os.path.isdir(os.path.join(top, layer["dir"])):
            problems.append(f"{layer['dir']}/: in the map, missing from the tree")
        if layer["dir"].split("/")[0] not in top_dirs:
            problems.append(f"{layer['dir']}/: in the map, under no directory of its top list")
    for root, dirs, files in os.walk(top):
        dirs[:] = [d for d in dirs if kept(d)]
        directory = os.path.relpath(root, top).replace(os.sep, "/")
        if directory == "." or not any(f.endswith(SOURCE_SUFFIXES) for f in files):
            continue
        if not tree.covers(directory):
            problems.append(f"{directory}/: holds sources but has no place in the map")
    return problems


def document_problems(top, tree, write):
    problems = []
    wanted = tables(tree)
    for document, names in DOCUMENTS.items():
        path = os.path.join(top, document)
        with open(path, encoding="utf-8") as f:
            text = f.read()
        found = [m.group(1) for m in SECTION.finditer(text)]
        if sorted(found) != sorted(names):
            problems.append(f"{document}: holds the generated tables {found}, not {names}")
            continue
        fresh = SECTION.sub(lambda m: BEGIN.format(m.group(1)) + "\n" + wanted[m.group(1)] + END, text)
        if fresh == text:
            continue
        if write:
            with open(path, "w", encoding="utf-8") as f:
                f.write(fresh)
        else:
            problems.append(f"{document}: a table of directories differs from the map "
                            f"(run tests/layering/tree_docs.py --write)")
    return problems


def main(argv):
    if "-h" in argv or "--help" in argv:
        print(__doc__.split("\n\n", 1)[1].strip())
        return 0
    write = "--write" in argv
    argv = [a for a in argv if a != "--write"]
    map_path = tree_map.MAP_FILE
    if len(argv) >= 2 and argv[0] == "--map":
        map_path, argv = argv[1], argv[2:]
    top = argv[0] if argv else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
    tree = tree_map.load(map_path)
    problems = tree_problems(top, tree) + document_problems(top, tree, write)
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
