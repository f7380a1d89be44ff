<?php
// The shared scenario through PHP's odbc extension (see scenario.txt).
[$dsn, $user] = array_slice($argv, 1, 2);

// Column kinds: i integer, r real, t text.
function row(string $kinds, array $values): string {
    $out = [];
    foreach (array_values($values) as $i => $v) {
        $k = $kinds[$i];
        $out[] = $v === null ? 'NULL' : ($k === 'r' ? sprintf('%g', (float)$v)
               : ($k === 'i' ? (string)(int)$v : $v));
    }
    return implode('|', $out);
}

function check($ok, string $what, $conn = null) {
    if ($ok === false) {
        fwrite(STDERR, "$what failed: " . odbc_error($conn) . ' ' . odbc_errormsg($conn) . "\n");
        exit(1);
    }
    return $ok;
}

function fetch_all($res, string $kinds): void {
    while (odbc_fetch_row($res)) {
        $values = [];
        for ($i = 1; $i <= odbc_num_fields($res); $i++) {
            $values[] = odbc_result($res, $i);
        }
        echo row($kinds, $values), "\n";
    }
}

$conn = check(@odbc_connect($dsn, $user, ''), 'connect');
echo "connected\n";
check(odbc_autocommit($conn, false), 'autocommit off', $conn);
check(@odbc_exec($conn, 'CREATE TABLE items (id INT NOT NULL, name CHAR(20), price REAL, qty INT)'),
      'create', $conn);
echo "created\n";
foreach (["INSERT INTO items VALUES (1, 'apple', 1.5, 10)",
          "INSERT INTO items VALUES (2, NULL, 2.25, NULL)"] as $sql) {
    $res = check(@odbc_exec($conn, $sql), 'insert', $conn);
    echo "inserted ", odbc_num_rows($res), "\n";
}
$ins = check(@odbc_prepare($conn, 'INSERT INTO items VALUES (?, ?, ?, ?)'), 'prepare', $conn);
check(@odbc_execute($ins, [3, "O'Neil \\ back", -0.5, 7]), 'insert with parameters', $conn);
echo "inserted ", odbc_num_rows($ins), "\n";

$all = check(@odbc_exec($conn, 'SELECT id, name, price, qty FROM items ORDER BY id'),
             'select', $conn);
$names = [];
for ($i = 1; $i <= odbc_num_fields($all); $i++) {
    $names[] = odbc_field_name($all, $i);
}
echo "columns: ", implode(' ', $names), "\n";
fetch_all($all, 'itri');
odbc_free_result($all);

$by_id = check(@odbc_prepare($conn, 'SELECT name, price FROM items WHERE id = ?'), 'prepare', $conn);
check(@odbc_execute($by_id, [3]), 'execute by id', $conn);
echo "by id 3: ";
fetch_all($by_id, 'tr');
$by_name = check(@odbc_prepare($conn, 'SELECT id FROM items WHERE name = ?'), 'prepare', $conn);
check(@odbc_execute($by_name, ["O'Neil \\ back"]), 'execute by name', $conn);
echo "by name: ";
fetch_all($by_name, 'i');
$upd = check(@odbc_prepare($conn, 'UPDATE items SET qty = ? WHERE id = ?'), 'prepare', $conn);
check(@odbc_execute($upd, [11, 1]), 'update', $conn);
echo "updated ", odbc_num_rows($upd), "\n";
check(odbc_commit($conn), 'commit', $conn);
echo "committed\n";
check(@odbc_execute($by_id, [1]), 'execute by id again', $conn);
echo "by id 1: ";
fetch_all($by_id, 'tr');

if (@odbc_exec($conn, 'SELECT id FROM nosuch') === false) {
    echo "error: ", odbc_error($conn), " ", odbc_errormsg($conn), "\n";
} else {
    echo "error: none\n";
}

$all = check(@odbc_exec($conn, 'SELECT id, name, price, qty FROM items ORDER BY id'),
             'select', $conn);
echo "final:\n";
fetch_all($all, 'itri');
foreach ([$all, $by_id, $by_name, $upd, $ins] as $res) {
    odbc_free_result($res);
}
check(odbc_commit($conn), 'commit', $conn);
odbc_close($conn);
echo "closed\n";
