"""Expected transcripts and how a client's output is held against them."""
import difflib
import re

# Driver trace lines ("%c [driver name]text") are kept apart from the output.
TRACE_LINE = re.compile(r"^. \[mSQL 2\.x\]")


def split_expected(path):
    """An expected file holds standard output, then optionally a line
    '--- stderr' and the standard error lines (without trace lines).
    A line starting with '~ ' is a regular expression for the whole line."""
    with open(path) as f:
        lines = f.read().splitlines()
    if "--- stderr" in lines:
        i = lines.index("--- stderr")
        return lines[:i], lines[i + 1:]
    return lines, None


def normalise(text):
    lines = [l.rstrip() for l in text.splitlines()]
    while lines and not lines[-1]:
        lines.pop()
    return lines


def matches(expected, actual):
    if len(expected) != len(actual):
        return False
    for e, a in zip(expected, actual):
        if e.startswith("~ "):
            if not re.fullmatch(e[2:], a):
                return False
        elif e != a:
            return False
    return True


def diff(expected, actual, label):
    # Show a pattern line as the actual line it matches, so that the diff
    # points at the lines that really differ.
    shown, start = [], 0
    for e in expected:
        if e.startswith("~ "):
            for i in range(start, len(actual)):
                if re.fullmatch(e[2:], actual[i]):
                    e, start = actual[i], i + 1
                    break
        shown.append(e)
    return "\n".join(difflib.unified_diff(shown, actual, "expected " + label,
                                          "actual " + label, lineterm=""))


def error_lines(err):
    """Standard error without trace lines. Some trace texts end in a newline
    of their own, so blank lines go too."""
    return [l.rstrip() for l in err.splitlines() if l.strip() and not TRACE_LINE.match(l)]
