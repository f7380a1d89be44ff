"""The map of the tree (layers.json), read once for the include checker and
for the tables the documents carry."""
import json
import os

MAP_FILE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "layers.json")

# may_include of a directory whose tests start whole programs.
ANYTHING = "anything"


class TreeMap:
    def __init__(self, record):
        self.top = record["top"]          # [{"dir", "holds"}], README's rows
        self.layers = record["layers"]    # [{"dir", "holds", "may_include"[, "namespace"]}]
        self.generated = record.get("generated_headers", {})  # header -> directory

    def rules(self):
        """Directory -> what its code may include, for directories with C++ code."""
        return {layer["dir"]: layer["may_include"] for layer in self.layers
                if isinstance(layer["may_include"], list)}

    def unrestricted(self):
        return [layer["dir"] for layer in self.layers if layer["may_include"] == ANYTHING]

    def covers(self, directory):
        """Whether a map entry is the directory or one above it."""
        return any(directory == layer["dir"] or directory.startswith(layer["dir"] + "/")
                   for layer in self.layers)


def load(path=MAP_FILE):
    with open(path, encoding="utf-8") as f:
        return TreeMap(json.load(f))
