#!/usr/bin/env python3
"""tree_docs.py against a small tree: tables in step with the map pass; a
table edited by hand, a directory with sources the map lacks and a mapped
directory the tree lacks are each reported; --write puts the tables right."""
import json
import os
import subprocess
import sys
import tempfile
import unittest

TREE_DOCS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "tree_docs.py")

MAP = {
    "top": [{"dir": "lib", "holds": "the library"}, {"dir": "docs", "holds": "the guide"},
            {"dir": "tools", "holds": "the tools"}],
    "layers": [
        {"dir": "lib", "holds": "the code", "may_include": [], "namespace": "`lib`"},
        {"dir": "docs", "holds": "the guide", "may_include": None},
        {"dir": "tools/a", "holds": "tool a", "may_include": "anything"},
    ],
}
BEGIN = "<!-- generated from tests/layering/layers.json by tests/layering/tree_docs.py --write: {} -->\n"
END = "<!-- end of generated table -->\n"
DOCUMENTS = {"ARCHITECTURE.md": "layers", "CONTRIBUTING.md": "namespaces", "README.md": "layout"}


def write(top, path, text):
    os.makedirs(os.path.join(top, os.path.dirname(path)), exist_ok=True)
    with open(os.path.join(top, path), "w", encoding="utf-8") as f:
        f.write(text)


def read(top, path):
    with open(os.path.join(top, path), encoding="utf-8") as f:
        return f.read()


class TreeDocsTest(unittest.TestCase):
    def setUp(self):
        self.temp = tempfile.TemporaryDirectory()
        self.top = self.temp.name
        write(self.top, "layers.json", json.dumps(MAP))
        write(self.top, "lib/lib.cc", "")
        write(self.top, "docs/guide.txt", "")
        write(self.top, "tools/a/a.py", "")
        for document, table in DOCUMENTS.items():
            write(self.top, document, "# Title\n\n" + BEGIN.format(table) + END + "\nText after.\n")

    def tearDown(self):
        self.temp.cleanup()

    def run_tree_docs(self, *options):
        return subprocess.run([sys.executable, TREE_DOCS, *options, "--map",
                               os.path.join(self.top, "layers.json"), self.top],
                              capture_output=True, text=True, check=False)

    def test_write_fills_the_tables_and_then_the_check_passes(self):
        self.assertEqual(self.run_tree_docs().returncode, 1)  # empty tables
        self.assertEqual(self.run_tree_docs("--write").returncode, 0)
        self.assertIn("| `lib/` | the code | nothing of ours |\n", read(self.top, "ARCHITECTURE.md"))
        self.assertIn("| `lib/` | `lib` |\n", read(self.top, "CONTRIBUTING.md"))
        self.assertIn("| `docs` | the guide |\n", read(self.top, "README.md"))
        self.assertTrue(read(self.top, "README.md").endswith(END + "\nText after.\n"))
        result = self.run_tree_docs()
        self.assertEqual((result.returncode, result.stdout), (0, ""))

    def test_each_disagreement_is_reported(self):
        self.run_tree_docs("--write")
        cases = [
            ("a row edited by hand", lambda: write(self.top, "README.md", read(
                self.top, "README.md").replace("the guide", "the manual")), "README.md: "),
            ("a table's markers gone", lambda: write(self.top, "CONTRIBUTING.md", "# Title\n"),
             "CONTRIBUTING.md: "),
            ("sources the map lacks", lambda: write(self.top, "tools/b/b.py", ""), "tools/b/: "),
            ("a top directory the map lacks", lambda: write(self.top, "stray/x.py", ""), "stray/: "),
            ("a mapped directory gone", lambda: os.remove(os.path.join(self.top, "docs/guide.txt"))
             or os.rmdir(os.path.join(self.top, "docs")), "docs/: "),
        ]
        for name, breaking, reported in cases:
            with self.subTest(name):
                breaking()
                result = self.run_tree_docs()
                self.assertEqual(result.returncode, 1)
                self.assertTrue(any(line.startswith(reported) for line in result.stdout.splitlines()),
                                result.stdout)


if __name__ == "__main__":
    unittest.main()
