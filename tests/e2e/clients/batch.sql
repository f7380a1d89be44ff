CREATE TABLE items (id INT NOT NULL, name CHAR(20), price REAL, qty INT)
INSERT INTO items VALUES (1, 'apple', 1.5, 10)
INSERT INTO items VALUES (2, NULL, 2.25, NULL)
INSERT INTO items VALUES (3, 'O\'Neil \\ back', -0.5, 7)
SELECT id, name, price, qty FROM items ORDER BY id
SELECT id FROM nosuch
UPDATE items SET qty = 11 WHERE id = 1
SELECT id, name, qty FROM items WHERE id = 1
help
help items
