:userdoc.
:docprof toc=123.
:title.Kelpo User Guide
.*contents
:h1 id=about.What Kelpo is
:p.Kelpo is a pair of ODBC 2.x drivers for mSQL database servers, with the
tools around them. An ODBC application (unixODBC's isql, Python with pyodbc,
Perl DBI, PHP, your own program) reaches an mSQL server through the ODBC
driver manager, which loads one of the drivers:
:ul.
:li.:hp4.libkelpodr2.so:ehp4. speaks to mSQL 2.x servers;
:li.:hp4.libkelpodr1.so:ehp4. speaks to mSQL 1.x servers.
:eul.
:p.The drivers turn SQL text with parameter markers into mSQL queries, send
them over TCP/IP and hand the result rows back in the application's buffers.
The package also holds :hp4.sqlpeek:ehp4., a query tool,
:hp4.msqlsrv:ehp4., an mSQL-protocol server to try everything with, and two
small build tools. See :link reftype=hd refid=tools.The tools:elink..

:h1 id=install.Installing
:p.On a Debian machine the script at the top of the source tree installs
what is missing, builds and tries the package:
:xmp.
./kelpo build     # install the build packages, build into build/
./kelpo demo      # start msqlsrv on a sample database and query it
./kelpo test      # build and run every test
:exmp.
:p.Or build by hand with CMake and install:
:xmp.
cmake -S . -B build
cmake --build build -j
cmake --install build
:exmp.
:p.In the build tree the drivers are :hp4.build/lib/libkelpodr2.so:ehp4. and
:hp4.build/lib/libkelpodr1.so:ehp4., the programs lie in
:hp4.build/bin:ehp4., and this guide is :hp4.build/doc/kelpo.html:ehp4..
An installation puts the drivers in the :hp4.odbc:ehp4. folder of the
library directory and a driver template :hp4.odbcinst.ini:ehp4. in
:hp4.share/kelpo:ehp4..

:h1 id=owndsn.Your own data source
:p.From nothing to isql connected to a database of your own, in one shell.
The commands work as pasted once the lines marked :hp2.# placeholder:ehp2.
hold your own values.
:p.:hp2.1. Build:ehp2. (once; a first build takes a few minutes and shows
its progress):
:xmp.
git clone <url of this repository> ~/kelpo     # placeholder: where you got Kelpo from
cd ~/kelpo && ./kelpo build
:exmp.
:p.:hp2.2. Choose your names.:ehp2. Each line marked
:hp2.# placeholder:ehp2. is yours to change. :hp4.ODBCSYSINI:ehp4. and
:hp4.ODBCINI:ehp4. give unixODBC a private configuration, so nothing needs
root.
:xmp.
BUILD=$HOME/kelpo/build            # placeholder: the build/ directory of your clone
DATA=$HOME/msql-data               # placeholder: where the server keeps its databases
PORT=1114                          # placeholder: the server's port (1114 is mSQL 2.x's)
DB=mydb                            # placeholder: your database
ME=$(id -un)                       # placeholder: the user you log in as
export ODBCSYSINI=$HOME/kelpo-odbc ODBCINI=$HOME/kelpo-odbc/odbc.ini
mkdir -p "$ODBCSYSINI"
:exmp.
:p.:hp2.3. Start the server.:ehp2. It runs in the background here (in a
terminal of its own, leave out the "&") and prints
:hp4.msqlsrv&colon. listening on 127.0.0.1&colon.1114 (protocol level 22):ehp4.
when it is ready. :hp4.--admin:ehp4. names who may create and drop
databases.
:xmp.
"$BUILD/bin/msqlsrv" --data-dir "$DATA" --port "$PORT" --admin "$ME" &
:exmp.
:p.:hp2.4. Create the database:ehp2. with msqladm
(:hp4.msqlsrv --create-db NAME:ehp4. would do it at start-up instead):
:xmp.
"$BUILD/bin/msqladm" -h "localhost:$PORT" -u "$ME" create "$DB"
"$BUILD/bin/msqladm" -h "localhost:$PORT" list
:exmp.
:p.:hp2.5. Register the driver:ehp2. from the template the build wrote, and
tell the client library the port for data sources that give none (6a)
through an msql.conf that :hp4.KELPO_MSQL_CONF:ehp4. names (see
:link reftype=hd refid=port.Server port and msql.conf:elink. for the other
places; with none found the port is 1114):
:xmp.
odbcinst -i -d -f "$BUILD/odbcinst.ini"
printf '[general]\ntcp_port = %s\n' "$PORT" > "$ODBCSYSINI/msql.conf"
export KELPO_MSQL_CONF=$ODBCSYSINI/msql.conf
:exmp.
:p.:hp2.6a. Add the data source and connect: the name form.:ehp2. The
section's name is the whole data source text, user.database@host:
:xmp.
cat >> "$ODBCINI" <<END
[$ME.$DB@localhost]
Driver = Kelpo mSQL 2.x
END
isql -v -b "$ME.$DB@localhost" <<'SQL'
CREATE TABLE greeting (id INT NOT NULL, words CHAR(40))
INSERT INTO greeting VALUES (1, 'Hello from my own data source')
SELECT * FROM greeting
SQL
:exmp.
:p.:hp2.6b. Or the keys form:ehp2., as with any other ODBC driver: a
section of any name with Server, Port, Database and User (a port given here
wins over msql.conf):
:xmp.
cat >> "$ODBCINI" <<END
[mydata]
Driver   = Kelpo mSQL 2.x
Server   = localhost
Port     = $PORT
Database = $DB
User     = $ME
END
echo "SELECT * FROM greeting" | isql -v -b mydata
:exmp.
:p.Both print the row "1 | Hello from my own data source".
:hp4.-v:ehp4. shows the driver's messages when something fails; leave out
:hp4.-b:ehp4. for isql's prompt.
:p.:hp2.7. Stop the server:ehp2. when you are done:
:xmp.
"$BUILD/bin/msqladm" -h "localhost:$PORT" -u "$ME" shutdown
:exmp.

:h1 id=register.Registering the drivers with unixODBC
:p.unixODBC knows a driver by a section of :hp4.odbcinst.ini:ehp4. that
names the library. Register the template the package ships:
:xmp.
odbcinst -i -d -f /usr/local/share/kelpo/odbcinst.ini
:exmp.
:p.A section for the mSQL 1.x driver looks the same with
:hp4.libkelpodr1.so:ehp4.. :hp2.Threading = 3:ehp2. makes the driver
manager let only one thread into the driver; the driver serves one request at
a time by itself as well, so any other value is safe too.
:xmp.
[Kelpo mSQL 1.x]
Description = Kelpo ODBC driver for mSQL 1.x servers
Driver = /usr/local/lib/odbc/libkelpodr1.so
Threading = 3
:exmp.
:p.Then add a data source to :hp4.odbc.ini:ehp4. (or
:hp4.~/.odbc.ini:ehp4.). Its section name is the data source text that the
driver reads, see :link reftype=hd refid=dsn.Data sources:elink.:
:xmp.
[demo.sample@localhost]
Driver = Kelpo mSQL 2.x
Description = sample database on this machine
:exmp.
:p.For a private configuration, as in tests, point unixODBC at a folder of
your own with :hp4.ODBCSYSINI=<dir>:ehp4. and
:hp4.ODBCINI=<dir>/odbc.ini:ehp4..

:h1 id=dsn.Data sources
:p.A data source is an odbc.ini section in one of two forms. Both drivers
read it the same way, through unixODBC and iODBC alike.
:p.:hp2.Keys.:ehp2. A section with any of the keys Server, Port, Database
and User is read by its keys:
:xmp.
[mydb]
Driver   = Kelpo mSQL 2.x
Server   = dbhost
Port     = 1114
Database = sample
User     = demo
:exmp.
:p.Server is a host name or IPv4 address and may be written
host&colon.port; Port wins over a port written there. Left out, the server
is this machine, the port is the one of
:link reftype=hd refid=port.msql.conf:elink. (2.x) or 4333 and
MSQL_TCP_PORT over it (1.x), and
the user is your login name; a user given by the application wins over
User. A section without Database fails to connect.
:p.:hp2.The name as the data source text.:ehp2. A section without those
keys keeps the older meaning: its name is one text, a user name and ".",
the database name, "@" and the server host, which may be written
host&colon.port. The user part and the host part may be left out:
:table cols='24 46'.
:row.:c.demo.sample@dbhost:c.user demo, database sample, server dbhost
:row.:c.sample@dbhost:c.your login name (USER), database sample, server dbhost
:row.:c.demo.sample:c.user demo, database sample, server on this machine
:row.:c.sample:c.your login name, database sample, server on this machine
:etable.
:p.The first "." ends the user name, so write the user part whenever the
host name holds a dot: :hp4.demo.sample@127.0.0.1:ehp4.. A user name given
to the connect call (as isql and sqlpeek do) replaces the one in the text.
unixODBC allows data source names of up to 32 characters.
:p.A connection string works too: :hp4.DSN=sample@dbhost;UID=demo:ehp4.
(there DSN holds the database and the host only, or names a section with
keys; UID may carry the password after a "/", or give it with PWD).
SERVER=host[&colon.port], PORT and DATABASE may stand beside DSN, or
without it beside DRIVER, and win over the data source's. The mSQL
protocol sends no password, so a password is accepted and never used.

:h1 id=tools.The tools
:h2 id=sqlpeek.sqlpeek
:p.:hp2.sqlpeek <data source> <user> [<password>]:ehp2.
logs in through the driver manager and reads SQL statements from standard
input, one a line. For each it prints the row count, a description of every
result column and all rows. An empty line commits the work, logs out and
ends the run.
:xmp.
sqlpeek demo.sample@localhost demo
SQL> SELECT name FROM dept
:exmp.
:h2 id=msqlsrv.msqlsrv
:p.:hp4.msqlsrv:ehp4. is the server bundled with the package: it speaks the
mSQL 2.x protocol (or, with :hp4.--protocol 1:ehp4., the 1.x protocol) and
keeps each database in an SQLite file of its data folder.
:xmp.
msqlsrv --data-dir /var/tmp/msql --port 1114 --admin demo --create-db sample
:exmp.
:p.A missing data folder is made with mode 0700; an existing one keeps its
mode. Every database file is made with mode 0600. :hp4.--create-db
NAME:ehp4. (repeatable) makes a database before the server listens.
Run :hp4.msqlsrv --help:ehp4. for all options.
:h2 id=msqladm.msqladm
:p.:hp2.msqladm [-h host[&colon.port]] [-u user] [-f] command:ehp2.
administers any mSQL 2.x server: :hp4.create DB:ehp4., :hp4.drop DB:ehp4.
(asks first unless -f is given; no answer keeps the database),
:hp4.list:ehp4. (the databases), :hp4.list DB:ehp4. (its tables),
:hp4.fields DB TABLE:ehp4., :hp4.stats:ehp4., :hp4.shutdown:ehp4.,
:hp4.reload:ehp4. and :hp4.version:ehp4.. The user is the login the server
sees; create, drop, shutdown and reload need one that msqlsrv names with
--admin. Exit status: 0 done, 1 the server refused, 2 no connection, 3 drop
not confirmed, 64 a command line it does not take.
:p.Every program of the package answers :hp4.--help:ehp4. and
:hp4.--version:ehp4. on standard output before doing anything else.
:h2 id=buildtools.helpxlat and lvlstamp
:p.:hp4.helpxlat:ehp4. turns help text written in IPF tags into HTML: the
source on standard input, the page on standard output and a table of
contents, one link per heading, on standard error. This guide is written
that way. :hp4.lvlstamp <file>:ehp4. writes the package's version and
level into a 166-byte SYSLEVEL file, keeping the level it held before as the
previous level.

:h1 id=trace.Tracing
:p.Two switches show what a driver does. Both are read from the environment
of the program that loads the driver.
:ul.
:li.:hp2.KELPO_TRACE:ehp2. sets the driver's trace log on standard error:
0 writes nothing (the default), 1 only warnings and errors, 2 every call
with its arguments and results.
:li.:hp2.VOZEVEZ_DEBUG:ehp2. turns on the client library's debug lines on
standard output, each starting with "[kelpodr1] ". Its value is a list of
classes parted by colons: :hp4.msql_query:ehp4. (every query text),
:hp4.msql_api:ehp4. (connecting, database selection and the other
requests) and :hp4.msql_malloc:ehp4. (result memory).
:eul.
:xmp.
KELPO_TRACE=2 VOZEVEZ_DEBUG=msql_api:msql_query isql demo.sample@localhost
:exmp.

:h1 id=port.Server port and msql.conf
:p.A port the data source gives (Port, Server=host&colon.port,
name@host&colon.port) or the connection string gives (PORT,
SERVER=host&colon.port) wins, so two data sources can reach two servers from
one program. Otherwise the 2.x driver takes the port from the file
:hp4.msql.conf:ehp4., read once per process on its first connection without
a port: the first of these files it can open.
:ol.
:li.The file :hp2.KELPO_MSQL_CONF:ehp2. names.
:li.msql.conf in the folder of the running program (/usr/bin/msql.conf for
isql or python3, where users cannot write).
:li.<prefix>/etc/kelpo/msql.conf, which :hp4.cmake --install:ehp4. puts
there with the defaults commented.
:eol.
:p.Without any of them the driver writes "Failed to open config file", the
reason and the files tried on standard error, and uses port 1114. Only a
regular file of at most 1 MB is read; a FIFO, a device or a directory of
one of these names is passed over with the reason "not a regular file", so no
name can hold up a connect.
:p.A connect that fails names the port it tried and where the port came
from, for example "Can't connect to MSQL server on dbhost&colon.1114
(Connection refused); port from msql.conf line 3 of /etc/kelpo/msql.conf".
The other sources are the data source, MSQL_TCP_PORT and the services entry
(1.x), and the default.
:xmp.
[General]
tcp_port = 1114
:exmp.
:p.The file may also hold msql_user, admin_user, pid_file, inst_dir and
unix_port; the driver accepts and ignores them. Names are case-insensitive.
:note.A malformed file (a directive before the section header, an unknown
section or directive) gives a "Config Error" line naming the file and the
line. Every connection that needs the file then fails with 08001 and that
text until the file is mended and the program started again; the program
itself goes on.
:p.The 1.x driver uses the services entry :hp4.msql:ehp4. or, when set, the
environment variable :hp2.MSQL_TCP_PORT:ehp2.; without either it connects to
port 4333.
:h1 id=trouble.Limits, transactions and text
:ul.
:li.A query, after its parameters are put in, may be 32,765 characters long.
:li.A result's first 64 columns can be bound and fetched; a later column is
an invalid column number (S1002).
:li.sqlpeek reads lines of up to 255 characters and runs none that is
longer.
:li.mSQL commits every statement as it runs. Asking for manual commit is
answered with the warning 01S02; commit and rollback have nothing to do.
:li.The drivers pass text bytes unchanged: what is stored as UTF-8 comes
back as the same UTF-8. With pyodbc, tell it to exchange UTF-8 with the
driver (setdecoding and setencoding with encoding='utf-8'), since the
driver manager's wide-character conversion counts bytes as characters. A
CHAR(n) column holds n bytes.
:li.:hp2.Unknown database:ehp2.: create it with
:hp4.msqladm create NAME:ehp4.; :hp4.msqladm list:ehp4. shows those there are.
:eul.
:euserdoc.
