"""Qt's QODBC through PyQt5: open, typed rows written with bound values come
back exactly through QSqlQuery, tables(), record() and primaryIndex()
describe the table, and a syntax error is a statement error with the
server's text. QODBC uses the driver manager's wide calls, sets the cursor
type with SQLSetStmtAttr and reads SQL_ATTR_CURSOR_SCROLLABLE to choose how
it fetches.

Qt itself keeps two things of the scenario from the driver: it asks
SQL_TXN_CAPABLE and answers rollback() without calling the driver, and its
errors carry no SQLSTATE (Qt 5 keeps the native code and the text)."""
import os
import sys

os.environ.setdefault("QT_QPA_PLATFORM", "offscreen")
from PyQt5.QtCore import QCoreApplication, QVariant  # noqa: E402
from PyQt5.QtSql import QSql, QSqlDatabase, QSqlField, QSqlQuery  # noqa: E402

from typed_rows import INSERT, ROWS, SELECT, row, same_rows  # noqa: E402

CREATE = "CREATE TABLE typed (id INT NOT NULL PRIMARY KEY, name CHAR(40), amount REAL)"


def fail(what, error):
    print("%s failed: %s" % (what, error.text()))
    sys.exit(1)


def run(query, sql, values=()):
    if values:
        if not query.prepare(sql):
            fail("prepare", query.lastError())
        for v in values:
            query.addBindValue(v)
        ok = query.exec_()
    else:
        ok = query.exec_(sql)
    if not ok:
        fail(sql.split()[0], query.lastError())
    return query


def plain(value):
    # unixODBC gives a wide value's length as twice the bytes the driver
    # returned, so UTF-8 text beyond ASCII comes with NULs behind it.
    return value.rstrip("\0") if isinstance(value, str) else value


def fetched(query):
    rows = []
    while query.next():
        r = query.record()
        rows.append(tuple(None if query.isNull(i) else plain(query.value(i))
                          for i in range(r.count())))
    return rows


app = QCoreApplication(sys.argv[:1])
db = QSqlDatabase.addDatabase("QODBC")
db.setDatabaseName(sys.argv[1])
db.setUserName(sys.argv[2])
if not db.open():
    fail("open", db.lastError())
print("opened, transactions: %s" % db.driver().hasFeature(db.driver().Transactions))

run(QSqlQuery(db), CREATE)
insert = QSqlQuery(db)
for values in ROWS:
    run(insert, INSERT, values)
print("inserted %d rows with parameters" % len(ROWS))

query = run(QSqlQuery(db), SELECT)
rows = fetched(query)
for r in rows:
    print(row(r))
print("read back: " + same_rows(rows))

by_name = QSqlQuery(db)
for name in ("naïve café", "O'Neil \\ back"):
    found = fetched(run(by_name, "SELECT id FROM typed WHERE name = ?", [name]))
    print("by name %s: %s" % (row([name]), " ".join(row(r) for r in found)))

print("tables: " + " ".join(db.tables(QSql.Tables)))
record = db.record("typed")
print("record: " + " ".join("%s:%s:%s" % (record.fieldName(i),
                                           QVariant.typeToName(record.field(i).type()),
                                           "required" if record.field(i).requiredStatus()
                                           == QSqlField.Required else "optional")
                            for i in range(record.count())))
primary = db.primaryIndex("typed")
print("primary index: " + " ".join(primary.fieldName(i) for i in range(primary.count())))

run(QSqlQuery(db), "INSERT INTO typed VALUES (4, 'kept', 4.0)")
print("rollback: %s" % ("done" if db.rollback() else "refused by Qt (no transactions)"))
left = fetched(run(QSqlQuery(db), "SELECT id FROM typed WHERE id = 4"))
print("row 4 %s" % ("still there" if len(left) == 1 else "gone"))

bad = QSqlQuery(db)
if bad.exec_("SELEC id FROM typed"):
    print("syntax error: none")
else:
    error = bad.lastError()
    kind = "statement error" if error.type() == error.StatementError else error.type()
    print("syntax error: %s: %s" % (kind, error.databaseText()))

del query, insert, by_name, bad
db.close()
print("closed")
