"""Two data sources on two servers in one process, through pyodbc.

Each argument is a connection string; the rows of each connection's table
are printed, interleaved, so that neither connection disturbs the other.
"""
import sys

import pyodbc

connections = [pyodbc.connect(text, autocommit=True) for text in sys.argv[1:]]
for round_ in range(2):
    for number, cn in enumerate(connections):
        row = cn.cursor().execute("SELECT name FROM origin").fetchone()
        print("%d: %s" % (number, row[0]))
for cn in connections:
    cn.close()
print("done")
