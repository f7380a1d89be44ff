"""One query against a server whose rows never end: prints the SQLSTATE
and message the driver gave, or "rows" if the query came back."""
import sys

import pyodbc

connection = pyodbc.connect(sys.argv[1], autocommit=True)
try:
    connection.cursor().execute("SELECT a FROM endless")
    print("rows")
except pyodbc.Error as e:
    print("%s %s" % (e.args[0], e.args[1]))
