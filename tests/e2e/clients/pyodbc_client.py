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
    return "|".join(text(v) for v in values)


def driver_message(message):
    # pyodbc puts "[SQLSTATE] " in front and "(native error) (function)" behind.
    message = re.sub(r"^\[\w{5}\] ", "", message)
    return re.sub(r"( \(-?\d+\))? \(SQL\w+\)$", "", message)


cn = pyodbc.connect(sys.argv[1])
print("connected")
cur = cn.cursor()
cur.execute("CREATE TABLE items (id INT NOT NULL, name CHAR(20), price REAL, qty INT)")
print("created")
cur.execute("INSERT INTO items VALUES (1, 'apple', 1.5, 10)")
print("inserted %d" % cur.rowcount)
cur.execute("INSERT INTO items VALUES (2, NULL, 2.25, NULL)")
print("inserted %d" % cur.rowcount)
cur.execute("INSERT INTO items VALUES (?, ?, ?, ?)", 3, "O'Neil \\ back", -0.5, 7)
print("inserted %d" % cur.rowcount)

cur.execute("SELECT id, name, price, qty FROM items ORDER BY id")
print("columns: " + " ".join(d[0] for d in cur.description))
for r in cur.fetchall():
    print(row(r))

by_id = "SELECT name, price FROM items WHERE id = ?"
cur.execute(by_id, 3)
print("by id 3: " + row(cur.fetchone()))
cur.execute("SELECT id FROM items WHERE name = ?", "O'Neil \\ back")
print("by name: " + row(cur.fetchone()))
cur.execute("UPDATE items SET qty = ? WHERE id = ?", 11, 1)
print("updated %d" % cur.rowcount)
cn.commit()
print("committed")
cur.execute(by_id, 1)  # the same text again: pyodbc executes without preparing
print("by id 1: " + row(cur.fetchone()))

try:
    cur.execute("SELECT id FROM nosuch")
    print("error: none")
except pyodbc.Error as e:
    print("error: %s %s" % (e.args[0], driver_message(e.args[1])))

cur.execute("SELECT id, name, price, qty FROM items ORDER BY id")
print("final:")
for r in cur.fetchall():
    print(row(r))
cur.close()
cn.close()
print("closed")
