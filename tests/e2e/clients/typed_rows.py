"""The rows the pandas and SQLAlchemy clients write and read back, and how
they print them. Each value is one the driver must pass through unchanged:
a NULL, a quote and a backslash, UTF-8 text beyond ASCII, both ends of the
server's INT and REALs that need all 17 digits to read back the same."""
import math
import re

CREATE = "CREATE TABLE typed (id INT NOT NULL, name CHAR(40), amount REAL)"
INSERT = "INSERT INTO typed VALUES (?, ?, ?)"
SELECT = "SELECT id, name, amount FROM typed ORDER BY id"

ROWS = [
    (-2147483648, "Grüße, Ελλάδα, 東京", -1.7976931348623157e+308),
    (1, None, None),
    (2, "O'Neil \\ back", 0.30000000000000004),
    (2147483647, "naïve café", 2.2250738585072014e-308),
]


def text(value):
    if value is None or (isinstance(value, float) and math.isnan(value)):
        return "NULL"
    return repr(value)


def row(values):
    return "|".join(text(v) for v in values)


def same_rows(got):
    """'exact' when the rows read back are the rows written, else the rows."""
    def plain(v):
        return None if isinstance(v, float) and math.isnan(v) else v
    got = [tuple(plain(v) for v in r) for r in got]
    return "exact" if got == ROWS else "differ: %r" % (got,)


def driver_message(message):
    # pyodbc puts "[SQLSTATE] " in front and "(native error) (function)" behind.
    message = re.sub(r"^\[\w{5}\] ", "", message)
    return re.sub(r"( \(-?\d+\))? \(SQL\w+\)$", "", message)


def utf8(cn, pyodbc):
    """The settings the README gives: the driver passes UTF-8 bytes through."""
    cn.setdecoding(pyodbc.SQL_CHAR, encoding="utf-8")
    cn.setdecoding(pyodbc.SQL_WCHAR, encoding="utf-8")
    cn.setencoding(encoding="utf-8")
