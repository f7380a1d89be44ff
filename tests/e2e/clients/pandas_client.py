"""pandas read_sql over pyodbc: typed rows written with parameters come back
exactly; a rollback in auto-commit succeeds; a syntax error shows its
SQLSTATE (pandas rolls back before it reports an error, so a failing
rollback would hide it)."""
import sys
import warnings

import pandas as pd
import pyodbc

from typed_rows import CREATE, INSERT, ROWS, SELECT, driver_message, row, same_rows, utf8

# pandas tests other DBAPI connections than SQLite's less and says so; the
# transcript checks what it does with this one.
warnings.filterwarnings("ignore", message="pandas only supports SQLAlchemy")


def plain(value):
    return value.item() if hasattr(value, "item") else value  # numpy scalars


def frame_rows(frame):
    return [tuple(plain(v) for v in r) for r in frame.itertuples(index=False)]


cn = pyodbc.connect(sys.argv[1])
utf8(cn, pyodbc)
print("connected")
cur = cn.cursor()
cur.execute(CREATE)
for values in ROWS:
    cur.execute(INSERT, *values)
print("inserted %d rows with parameters" % len(ROWS))

frame = pd.read_sql(SELECT, cn)
print("columns: " + " ".join(frame.columns))
print("types: " + " ".join(str(t) for t in frame.dtypes))
rows = frame_rows(frame)
for r in rows:
    print(row(r))
print("read back: " + same_rows(rows))

for name in ("naïve café", "O'Neil \\ back"):
    frame = pd.read_sql("SELECT id FROM typed WHERE name = ?", cn, params=[name])
    print("by name %s: %s" % (row([name]), " ".join(row(r) for r in frame_rows(frame))))

# Statement text through the wide API: pyodbc's default sends it as UTF-16,
# and the driver manager converts it for this ANSI driver.
wide = pyodbc.connect(sys.argv[1])
wide.cursor().execute("INSERT INTO typed VALUES (3, 'wide: Ωμέγα ñ', 0.1)")
frame = pd.read_sql("SELECT name FROM typed WHERE id = 3", cn)
print("wide insert read back: " + " ".join(row(r) for r in frame_rows(frame)))
wide.close()

cur.execute(INSERT, 4, "kept", 4.0)
cn.rollback()
frame = pd.read_sql("SELECT id FROM typed WHERE id = 4", cn)
print("rollback in auto-commit: succeeded, row 4 %s"
      % ("still there" if len(frame) == 1 else "gone"))

try:
    pd.read_sql("SELEC id FROM typed", cn)
    print("syntax error: none")
except pd.errors.DatabaseError as e:
    cause = e.__cause__
    if isinstance(cause, pyodbc.Error):
        print("syntax error: %s %s" % (cause.args[0], driver_message(cause.args[1])))
    else:
        print("syntax error hidden: %s" % e)

cur.close()
cn.close()
print("closed")
