"""pyodbc's time limits against a server that never answers.

Arguments: the connection string of a server that logs in and then never
answers a query, that of a server that never greets, and the limit in
seconds. Each way pyodbc offers to set a limit is tried once; each line
tells the way and what the call raised.
"""
import sys

import pyodbc

# SQL_ATTR_CONNECTION_TIMEOUT, which pyodbc has no name for.
SQL_ATTR_CONNECTION_TIMEOUT = 113
silent_query, silent_greeting, limit = sys.argv[1], sys.argv[2], int(sys.argv[3])


def outcome(action):
    try:
        action()
        return "no error"
    except pyodbc.Error as e:
        return "%s %s %s" % (type(e).__name__, e.args[0], e.args[1])


def query(cnxn):
    return lambda: cnxn.cursor().execute("SELECT name FROM origin").fetchall()


# Connection.timeout: SQL_ATTR_CONNECTION_TIMEOUT, and each new cursor's
# SQL_ATTR_QUERY_TIMEOUT.
cnxn = pyodbc.connect(silent_query, autocommit=True)
cnxn.timeout = limit
print("cnxn.timeout = %d: %s" % (cnxn.timeout, outcome(query(cnxn))))

# The connection's limit set before connecting; pyodbc's own timeout stays 0.
cnxn = pyodbc.connect(silent_query, autocommit=True,
                      attrs_before={SQL_ATTR_CONNECTION_TIMEOUT: limit})
print("attrs_before: %s" % outcome(query(cnxn)))

# connect(timeout=N) is the login limit.
print("connect(timeout=N): %s"
      % outcome(lambda: pyodbc.connect(silent_greeting, autocommit=True, timeout=limit)))
print("done")
