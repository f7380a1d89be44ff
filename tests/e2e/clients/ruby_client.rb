# Ruby with ruby-odbc: typed rows written with parameters come back exactly,
# the catalog lists the table, its columns and its primary key, a rollback in
# auto-commit succeeds, and a syntax error shows its SQLSTATE.
#
# Debian's ruby-odbc opens the driver manager at run time, and its own
# stand-ins for the ODBC calls (weak symbols answering SQL_ERROR) come first
# in the lookup order unless the manager is loaded before it; without this
# line every call fails with "Cannot allocate SQLHENV".
require 'fiddle'
Fiddle.dlopen('libodbc.so.2')
require 'odbc'

dsn, user = ARGV
$stdout.sync = true

CREATE = 'CREATE TABLE typed (id INT NOT NULL PRIMARY KEY, name CHAR(40), amount REAL)'
INSERT = 'INSERT INTO typed VALUES (?, ?, ?)'
SELECT = 'SELECT id, name, amount FROM typed ORDER BY id'
ROWS = [
  [-2147483648, 'Grüße, Ελλάδα, 東京', -1.7976931348623157e+308],
  [1, nil, nil],
  [2, "O'Neil \\ back", 0.30000000000000004],
  [2147483647, 'naïve café', 2.2250738585072014e-308]
].freeze

# The plain library hands text back as bytes; the driver passes UTF-8 through.
def utf8(value)
  value.is_a?(String) ? value.dup.force_encoding('UTF-8') : value
end

def row(values)
  values.map { |v| v.nil? ? 'NULL' : utf8(v).inspect }.join('|')
end

def rows(db, sql, *params)
  stmt = db.run(sql, *params)
  all = (stmt.fetch_all || []).map { |r| r.map { |v| utf8(v) } }
  stmt.drop
  all
end

# "S1000 (-1) [unixODBC][mSQL 2.x]..." loses the manager's prefix.
def driver_message(error)
  error.message.sub(/\A(\w{5}) \(-?\d+\) (\[unixODBC\])?/, '\1 ')
end

db = ODBC.connect(dsn, user, '')
puts "connected, auto-commit #{db.autocommit}"
db.do(CREATE)
ROWS.each { |values| db.do(INSERT, *values) }
puts "inserted #{ROWS.size} rows with parameters"

stmt = db.run(SELECT)
puts 'columns: ' + stmt.columns(true).map(&:name).join(' ')
got = (stmt.fetch_all || []).map { |r| r.map { |v| utf8(v) } }
stmt.drop
got.each { |r| puts row(r) }
puts 'read back: ' + (got == ROWS ? 'exact' : "differ: #{got.inspect}")

["naïve café", "O'Neil \\ back"].each do |name|
  puts "by name #{row([name])}: #{rows(db, 'SELECT id FROM typed WHERE name = ?', name).map { |r| row(r) }.join(' ')}"
end

tables = db.tables
tables.fetch_all.each { |t| puts "table: #{t[2]}" if t[3] == 'TABLE' }
tables.drop
columns = db.columns('typed')
columns.fetch_all.each { |c| puts "column: #{c[3]} #{c[5]} #{c[4]} nullable #{c[10]}" }
columns.drop
keys = db.primary_keys('typed')
keys.fetch_all.each { |k| puts "primary key: #{k[3]} #{k[4]}" }
keys.drop

db.do(INSERT, 4, 'kept', 4.0)
db.rollback
puts "rollback in auto-commit: succeeded, row 4 #{rows(db, 'SELECT id FROM typed WHERE id = 4').size == 1 ? 'still there' : 'gone'}"

begin
  db.run('SELEC id FROM typed')
  puts 'syntax error: none'
rescue ODBC::Error => e
  puts "syntax error: #{driver_message(e)}"
end

db.disconnect
puts 'closed'
