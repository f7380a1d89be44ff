# The shared scenario through Perl DBI and DBD::ODBC (see scenario.txt).
use strict;
use warnings;
use DBI;
use POSIX ();
use Scalar::Util qw(looks_like_number);

my ($dsn, $user) = @ARGV;
$| = 1;

# Column kinds: i integer, r real, t text.
sub row {
    my ($kinds, @values) = @_;
    return 'no row' unless @values;
    my @out;
    for my $i (0 .. $#values) {
        my $v = $values[$i];
        my $k = substr($kinds, $i, 1);
        # A number that is no number shows as it came.
        push @out, !defined $v ? 'NULL' : $k eq 't' || !looks_like_number($v) ? $v
                 : $k eq 'r' ? sprintf('%g', $v) : sprintf('%d', $v);
    }
    return join('|', @out);
}

sub driver_message {
    my ($m) = @_;
    $m =~ s/ \(SQL-\w+\)$//;   # DBD::ODBC appends the SQLSTATE
    return $m;
}

# Runs one step; a failure is printed and the scenario goes on.
sub step {
    my ($label, $action) = @_;
    return if eval { $action->(); 1 };
    print "$label failed: ", ($DBI::state // ''), ' ', driver_message($DBI::errstr // $@), "\n";
}

my $dbh = DBI->connect($dsn, $user, '',
                       { RaiseError => 1, PrintError => 0, AutoCommit => 0 });
unless ($dbh) {
    print "connect failed: $DBI::state ", driver_message($DBI::errstr), "\n";
    POSIX::_exit(1);   # no global destruction of half-made handles
}
print "connected\n";

my ($by_id, $by_name);
my $all = 'SELECT id, name, price, qty FROM items ORDER BY id';
sub select_all {
    my ($title) = @_;
    my $sth = $dbh->prepare($all);
    $sth->execute;
    print "$title@{$sth->{NAME}}\n";
    while (my @r = $sth->fetchrow_array) {
        print row('itri', @r), "\n";
    }
}
sub show_by_id {
    my ($n) = @_;
    $by_id->execute($n);
    print "by id $n: ", row('tr', $by_id->fetchrow_array), "\n";
    $by_id->finish;
}

step('create', sub {
    $dbh->do('CREATE TABLE items (id INT NOT NULL PRIMARY KEY, name CHAR(20), price REAL, qty INT)');
    print "created\n";
});
for my $sql ("INSERT INTO items VALUES (1, 'apple', 1.5, 10)",
             "INSERT INTO items VALUES (2, NULL, 2.25, NULL)") {
    step('insert', sub { print "inserted ", $dbh->do($sql) + 0, "\n" });
}
step('insert with parameters', sub {
    my $n = $dbh->do('INSERT INTO items VALUES (?, ?, ?, ?)', undef,
                     3, "O'Neil \\ back", -0.5, 7);
    print "inserted ", $n + 0, "\n";
});
step('select', sub { select_all('columns: ') });
step('catalog', sub {
    for my $name ($dbh->tables(undef, undef, '%', 'TABLE')) {
        # DBI wraps each name in the quote character SQLGetInfo gives
        # (a space where identifiers are not quoted).
        $name =~ s/^["` ]+|["` ]+$//g;
        print "table: $name\n";
    }
    my $sth = $dbh->column_info(undef, undef, 'items', '%');
    while (my $c = $sth->fetchrow_hashref) {
        print 'column: ', row('ttii', @$c{qw(COLUMN_NAME TYPE_NAME DATA_TYPE NULLABLE)}), "\n";
    }
    $sth = $dbh->primary_key_info(undef, undef, 'items');
    while (my $k = $sth->fetchrow_hashref) {
        print 'primary key: ', row('ti', @$k{qw(COLUMN_NAME KEY_SEQ)}), "\n";
    }
});
step('by name', sub {
    $by_name = $dbh->prepare('SELECT id FROM items WHERE name = ?');
    $by_name->execute("O'Neil \\ back");
    print "by name: ", row('i', $by_name->fetchrow_array), "\n";
    $by_name->finish;
});
step('update', sub {
    print "updated ", $dbh->do('UPDATE items SET qty = ? WHERE id = ?', undef, 11, 1) + 0, "\n";
});
step('by id', sub {
    $by_id = $dbh->prepare('SELECT name, price FROM items WHERE id = ?');
    show_by_id(3);
});
step('commit', sub { $dbh->commit; print "committed\n" });
step('by id again', sub { show_by_id(1) });
if (eval { $dbh->prepare('SELECT id FROM nosuch')->execute; 1 }) {
    print "error: none\n";
} else {
    print "error: $DBI::state ", driver_message($DBI::errstr), "\n";
}
step('select', sub { select_all('final: ') });
undef $by_id;
undef $by_name;
step('commit', sub { $dbh->commit });
step('disconnect', sub { $dbh->disconnect });
print "closed\n";
