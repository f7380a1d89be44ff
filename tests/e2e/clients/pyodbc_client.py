"""The shared scenario through pyodbc (see scenario.txt)."""
import re
import sys

import pyodbc


def text(value):
    if value is None:
        return "NULL"
    if isinstance(value, float):
        return "%g" % value
    return str(value)


def row(values):
    return "|".join(text(v) for v in values) if values is not None else "no row"


def driver_message(message):
    # pyodbc puts "[SQLSTATE] " in front and "(native error) (function)" behind.
    message = re.sub(r"^\[\w{5}\] ", "", message)
    return re.sub(r"( \(-?\d+\))? \(SQL\w+\)$", "", message)


def step(label, action):
    """Runs one step; a failure is printed and the scenario goes on."""
    try:
        action()
    except pyodbc.Error as e:
        print("%s failed: %s %s" % (label, e.args[0], driver_message(e.args[1])))


cn = pyodbc.connect(sys.argv[1])
print("connected")
cur = cn.cursor()
BY_ID = "SELECT name, price FROM items WHERE id = ?"
ALL = "SELECT id, name, price, qty FROM items ORDER BY id"


def create():
    cur.execute("CREATE TABLE items (id INT NOT NULL PRIMARY KEY, name CHAR(20), price REAL, qty INT)")
    print("created")


def insert(sql, *params):
    cur.execute(sql, *params)
    print("inserted %d" % cur.rowcount)


def select_all(title):
    cur.execute(ALL)
    print(title + " ".join(d[0] for d in cur.description))
    for r in cur.fetchall():
        print(row(r))


def catalog():
    for r in cur.tables(tableType="TABLE").fetchall():
        print("table: " + r[2])
    for r in cur.columns(table="items").fetchall():
        print("column: %s" % row([r[3], r[5], r[4], r[10]]))
    for r in cur.primaryKeys("items").fetchall():
        print("primary key: %s" % row([r[3], r[4]]))


def by_id(n):
    cur.execute(BY_ID, n)  # the same text again: pyodbc executes without preparing
    print("by id %d: %s" % (n, row(cur.fetchone())))


def by_name():
    cur.execute("SELECT id FROM items WHERE name = ?", "O'Neil \\ back")
    print("by name: " + row(cur.fetchone()))


def update():
    cur.execute("UPDATE items SET qty = ? WHERE id = ?", 11, 1)
    print("updated %d" % cur.rowcount)


def commit():
    cn.commit()
    print("committed")


def missing_table():
    try:
        cur.execute("SELECT id FROM nosuch")
        print("error: none")
    except pyodbc.Error as e:
        print("error: %s %s" % (e.args[0], driver_message(e.args[1])))


step("create", create)
step("insert", lambda: insert("INSERT INTO items VALUES (1, 'apple', 1.5, 10)"))
step("insert", lambda: insert("INSERT INTO items VALUES (2, NULL, 2.25, NULL)"))
step("insert with parameters",
     lambda: insert("INSERT INTO items VALUES (?, ?, ?, ?)", 3, "O'Neil \\ back", -0.5, 7))
step("select", lambda: select_all("columns: "))
step("catalog", catalog)
step("by name", by_name)
step("update", update)
step("by id", lambda: by_id(3))
step("commit", commit)
step("by id again", lambda: by_id(1))
missing_table()
step("select", lambda: select_all("final: "))
# pyodbc asks for manual commit on connecting; the driver stays in
# auto-commit (01S02), so a rollback has nothing to undo and succeeds.
step("rollback", cn.rollback)
# A cursor still holding a result when the connection closes: pyodbc and the
# driver manager leave it to the disconnect, which must not leak it.
left_open = cn.cursor()
step("left open", lambda: left_open.execute(ALL))
cur.close()
cn.close()
print("closed")
