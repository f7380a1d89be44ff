"""SQLAlchemy 1.4 with a pooled engine over pyodbc and a minimal dialect of
our own: the pool rolls back every connection it takes back, so that
rollback must succeed in auto-commit, and the one pooled connection must be
handed out again. A syntax error must not read as a lost connection, or the
pool would throw the connection away."""
import sys

import pyodbc
import sqlalchemy
from sqlalchemy import event, exc, text
from sqlalchemy.connectors.pyodbc import PyODBCConnector
from sqlalchemy.dialects import registry
from sqlalchemy.engine import default
from sqlalchemy.pool import QueuePool

from typed_rows import CREATE, ROWS, SELECT, driver_message, row, same_rows, utf8


class MsqlDialect(PyODBCConnector, default.DefaultDialect):
    name = "kelpo_msql"
    supports_statement_cache = True
    supports_native_decimal = False

    def _get_default_schema_name(self, connection):
        return None  # mSQL has no schemas

    def on_connect(self):
        return lambda dbapi_connection: utf8(dbapi_connection, pyodbc)


registry.register("kelpo_msql.pyodbc", __name__, "MsqlDialect")

connstr = sys.argv[1]
engine = sqlalchemy.create_engine("kelpo_msql+pyodbc://", future=True, poolclass=QueuePool,
                                  pool_size=1, max_overflow=0, pool_timeout=5,
                                  creator=lambda: pyodbc.connect(connstr))

resets = []
# The pool rolls back each connection it takes back; a failing rollback
# would make it throw the connection away.
event.listen(engine.pool, "reset", lambda dbapi_connection, record: resets.append(1))


def dbapi_connection(connection):
    return connection.connection.dbapi_connection


with engine.connect() as connection:
    first = dbapi_connection(connection)
    print("connected: %s dialect, pool of %d" % (engine.dialect.name, engine.pool.size()))
    # What a dialect asks about names, through the driver manager's wide calls.
    for name in ("SQL_IDENTIFIER_QUOTE_CHAR", "SQL_SEARCH_PATTERN_ESCAPE", "SQL_TABLE_TERM",
                 "SQL_SCHEMA_TERM", "SQL_IDENTIFIER_CASE", "SQL_MAX_STATEMENT_LEN"):
        print("%s: %r" % (name, first.getinfo(getattr(pyodbc, name))))
    connection.execute(text(CREATE))
    for values in ROWS:
        result = connection.execute(text("INSERT INTO typed VALUES (:id, :name, :amount)"),
                                    dict(zip(("id", "name", "amount"), values)))
        if result.rowcount != 1:
            print("insert: %d rows" % result.rowcount)
    connection.commit()
    print("inserted %d rows with parameters" % len(ROWS))

with engine.connect() as connection:
    print("pooled connection reused: %s" % (dbapi_connection(connection) is first))
    result = connection.execute(text(SELECT))
    print("columns: " + " ".join(result.keys()))
    rows = [tuple(r) for r in result]
    for r in rows:
        print(row(r))
    print("read back: " + same_rows(rows))
    for name in ("Grüße, Ελλάδα, 東京", "O'Neil \\ back"):
        found = connection.execute(text("SELECT id FROM typed WHERE name = :name"),
                                   dict(name=name)).scalar()
        print("by name %s: %s" % (row([name]), row([found])))

# A transaction the pool's connection cannot really hold: its rollback has
# nothing to undo, and succeeds.
with engine.connect() as connection:
    transaction = connection.begin()
    connection.execute(text("INSERT INTO typed VALUES (4, 'kept', 4.0)"))
    transaction.rollback()
    kept = connection.execute(text("SELECT id FROM typed WHERE id = 4")).scalar()
    print("rollback in auto-commit: succeeded, row 4 %s"
          % ("still there" if kept == 4 else "gone"))

with engine.connect() as connection:
    try:
        connection.execute(text("SELEC id FROM typed"))
        print("syntax error: none")
    except exc.DBAPIError as e:
        print("syntax error: %s %s" % (e.orig.args[0], driver_message(e.orig.args[1])))
        print("connection invalidated: %s" % e.connection_invalidated)

with engine.connect() as connection:
    print("pooled connection reused after the error: %s"
          % (dbapi_connection(connection) is first))
    print("rows: %d" % len(connection.execute(text("SELECT id FROM typed")).fetchall()))

print("connections taken back and rolled back: %d" % len(resets))
print("pool: %s" % engine.pool.status())
engine.dispose()
print("disposed")
