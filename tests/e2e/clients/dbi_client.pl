# The shared scenario through Perl DBI and DBD::ODBC (see scenario.txt).
use strict;
use warnings;
use DBI;
use POSIX ();

my ($dsn, $user) = @ARGV;
$| = 1;

# Column kinds: i integer, r real, t text.
sub row {
    my ($kinds, @values) = @_;
    my @out;
    for my $i (0 .. $#values) {
        my $v = $values[$i];
        my $k = substr($kinds, $i, 1);
        push @out, !defined $v ? 'NULL' : $k eq 'r' ? sprintf('%g', $v)
                 : $k eq 'i' ? sprintf('%d', $v) : $v;
    }
    return join('|', @out);
}

# On failure: say why and leave at once. Perl's global destruction would
# tear down live DBI handles in any order, and DBD::ODBC then reads freed
# memory of its own.
sub check {
    my ($ok, $what) = @_;
    return $ok if $ok;
    print STDERR "$what failed: ", ($DBI::state // ''), ' ', ($DBI::errstr // ''), "\n";
    POSIX::_exit(1);
}

sub driver_message {
    my ($m) = @_;
    $m =~ s/ \(SQL-\w+\)$//;   # DBD::ODBC appends the SQLSTATE
    return $m;
}

my $dbh = DBI->connect($dsn, $user, '',
                       { RaiseError => 0, PrintError => 0, AutoCommit => 0 });
check($dbh, 'connect');
print "connected\n";
check($dbh->do('CREATE TABLE items (id INT NOT NULL, name CHAR(20), price REAL, qty INT)'),
      'create');
print "created\n";
for my $sql ("INSERT INTO items VALUES (1, 'apple', 1.5, 10)",
             "INSERT INTO items VALUES (2, NULL, 2.25, NULL)") {
    my $n = check($dbh->do($sql), 'insert');
    print "inserted ", $n + 0, "\n";
}
my $n = check($dbh->do('INSERT INTO items VALUES (?, ?, ?, ?)', undef,
                       3, "O'Neil \\ back", -0.5, 7), 'insert with parameters');
print "inserted ", $n + 0, "\n";

sub show_all {
    my $sth = check($dbh->prepare('SELECT id, name, price, qty FROM items ORDER BY id'),
                    'prepare');
    check($sth->execute, 'execute');
    return $sth;
}
my $sth = show_all();
print "columns: @{$sth->{NAME}}\n";
while (my @r = $sth->fetchrow_array) {
    print row('itri', @r), "\n";
}
check(!$sth->err, 'fetch');

my $by_id = check($dbh->prepare('SELECT name, price FROM items WHERE id = ?'), 'prepare');
check($by_id->execute(3), 'execute by id');
print "by id 3: ", row('tr', $by_id->fetchrow_array), "\n";
$by_id->finish;
my $by_name = check($dbh->prepare('SELECT id FROM items WHERE name = ?'), 'prepare');
check($by_name->execute("O'Neil \\ back"), 'execute by name');
print "by name: ", row('i', $by_name->fetchrow_array), "\n";
$by_name->finish;
$n = check($dbh->do('UPDATE items SET qty = ? WHERE id = ?', undef, 11, 1), 'update');
print "updated ", $n + 0, "\n";
check($dbh->commit, 'commit');
print "committed\n";
check($by_id->execute(1), 'execute by id again');
print "by id 1: ", row('tr', $by_id->fetchrow_array), "\n";
$by_id->finish;

my $bad = $dbh->prepare('SELECT id FROM nosuch');
if ($bad && $bad->execute) {
    print "error: none\n";
} else {
    print "error: $DBI::state ", driver_message($DBI::errstr), "\n";
}

$sth = show_all();
print "final:\n";
while (my @r = $sth->fetchrow_array) {
    print row('itri', @r), "\n";
}
$sth->finish;
undef $sth;
undef $by_id;
undef $by_name;
undef $bad;
check($dbh->commit, 'commit');
check($dbh->disconnect, 'disconnect');
print "closed\n";
