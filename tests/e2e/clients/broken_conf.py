"""A malformed msql.conf fails the connection, and the program lives on."""
import sys

import pyodbc

for attempt in range(2):
    try:
        pyodbc.connect(sys.argv[1], autocommit=True)
        print("connected")
    except pyodbc.Error as e:
        print("%s %s" % (e.args[0], e.args[1]))
print("still running")
