<?php
// The shared scenario through PHP's odbc extension (see scenario.txt).
[$dsn, $user] = array_slice($argv, 1, 2);

// Column kinds: i integer, r real, t text.
function row(string $kinds, ?array $values): string {
    if ($values === null) {
        return 'no row';
    }
    $out = [];
    foreach (array_values($values) as $i => $v) {
        $k = $kinds[$i];
        // A number that is no number shows as it came.
        $out[] = $v === null ? 'NULL' : (!is_numeric($v) || $k === 't' ? $v
               : ($k === 'r' ? sprintf('%g', (float)$v) : (string)(int)$v));
    }
    return implode('|', $out);
}

class StepFailed extends Exception {}

// The odbc functions answer false on failure.
function must($result) {
    if ($result === false) {
        throw new StepFailed();
    }
    return $result;
}

// Runs one step; a failure is printed and the scenario goes on.
function step(string $label, callable $action): void {
    global $conn;
    try {
        $action();
    } catch (StepFailed $e) {
        echo "$label failed: ", odbc_error($conn), ' ', odbc_errormsg($conn), "\n";
    }
}

function rows($res, string $kinds): array {
    $out = [];
    while (must_fetch($res)) {
        $values = [];
        for ($i = 1; $i <= odbc_num_fields($res); $i++) {
            $values[] = must(odbc_result($res, $i));
        }
        $out[] = row($kinds, $values);
    }
    return $out;
}

function must_fetch($res): bool {
    return odbc_fetch_row($res);
}

function select_all(string $title): void {
    global $conn;
    $all = must(odbc_exec($conn, 'SELECT id, name, price, qty FROM items ORDER BY id'));
    $names = [];
    for ($i = 1; $i <= odbc_num_fields($all); $i++) {
        $names[] = odbc_field_name($all, $i);
    }
    echo $title, implode(' ', $names), "\n";
    foreach (rows($all, 'itri') as $r) {
        echo $r, "\n";
    }
    odbc_free_result($all);
}

function first_row($res, string $kinds): string {
    $r = rows($res, $kinds);
    return $r ? $r[0] : 'no row';
}

$conn = @odbc_connect($dsn, $user, '');
if ($conn === false) {
    echo "connect failed: ", odbc_error(), ' ', odbc_errormsg(), "\n";
    exit(1);
}
echo "connected\n";
step('autocommit off', fn() => must(odbc_autocommit($conn, false)));
step('create', function () use ($conn) {
    must(@odbc_exec($conn, 'CREATE TABLE items (id INT NOT NULL PRIMARY KEY, name CHAR(20), price REAL, qty INT)'));
    echo "created\n";
});
foreach (["INSERT INTO items VALUES (1, 'apple', 1.5, 10)",
          "INSERT INTO items VALUES (2, NULL, 2.25, NULL)"] as $sql) {
    step('insert', function () use ($conn, $sql) {
        echo "inserted ", odbc_num_rows(must(@odbc_exec($conn, $sql))), "\n";
    });
}
step('insert with parameters', function () use ($conn) {
    $ins = must(@odbc_prepare($conn, 'INSERT INTO items VALUES (?, ?, ?, ?)'));
    must(@odbc_execute($ins, [3, "O'Neil \\ back", -0.5, 7]));
    echo "inserted ", odbc_num_rows($ins), "\n";
});
step('select', fn() => select_all('columns: '));
step('catalog', function () use ($conn) {
    $tables = must(odbc_tables($conn, null, null, '%', 'TABLE'));
    while ($t = odbc_fetch_array($tables)) {
        echo 'table: ', $t['TABLE_NAME'], "\n";
    }
    odbc_free_result($tables);
    $columns = must(odbc_columns($conn, null, null, 'items', '%'));
    while ($c = odbc_fetch_array($columns)) {
        echo 'column: ', row('ttii', [$c['COLUMN_NAME'], $c['TYPE_NAME'], $c['DATA_TYPE'],
                                       $c['NULLABLE']]), "\n";
    }
    odbc_free_result($columns);
    $keys = must(odbc_primarykeys($conn, null, '', 'items'));
    while ($k = odbc_fetch_array($keys)) {
        echo 'primary key: ', row('ti', [$k['COLUMN_NAME'], $k['KEY_SEQ']]), "\n";
    }
    odbc_free_result($keys);
});
step('by name', function () use ($conn) {
    $by_name = must(@odbc_prepare($conn, 'SELECT id FROM items WHERE name = ?'));
    must(@odbc_execute($by_name, ["O'Neil \\ back"]));
    echo "by name: ", first_row($by_name, 'i'), "\n";
});
step('update', function () use ($conn) {
    $upd = must(@odbc_prepare($conn, 'UPDATE items SET qty = ? WHERE id = ?'));
    must(@odbc_execute($upd, [11, 1]));
    echo "updated ", odbc_num_rows($upd), "\n";
});
$by_id = false;
step('by id', function () use ($conn, &$by_id) {
    $by_id = must(@odbc_prepare($conn, 'SELECT name, price FROM items WHERE id = ?'));
    must(@odbc_execute($by_id, [3]));
    echo "by id 3: ", first_row($by_id, 'tr'), "\n";
});
step('commit', function () use ($conn) {
    must(odbc_commit($conn));
    echo "committed\n";
});
step('by id again', function () use (&$by_id) {
    must(@odbc_execute(must($by_id), [1]));
    echo "by id 1: ", first_row($by_id, 'tr'), "\n";
});
if (@odbc_exec($conn, 'SELECT id FROM nosuch') === false) {
    echo "error: ", odbc_error($conn), " ", odbc_errormsg($conn), "\n";
} else {
    echo "error: none\n";
}
step('select', fn() => select_all('final: '));
step('commit', fn() => must(odbc_commit($conn)));
odbc_close($conn);
echo "closed\n";
