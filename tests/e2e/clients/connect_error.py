"""Connects once with a login limit and prints what the connect raised.

Arguments: the connection string and the limit in seconds.
"""
import sys

import pyodbc

try:
    pyodbc.connect(sys.argv[1], autocommit=True, timeout=int(sys.argv[2])).close()
    print("connected")
except pyodbc.Error as e:
    print("%s %s" % (e.args[0], e.args[1]))
print("done")
