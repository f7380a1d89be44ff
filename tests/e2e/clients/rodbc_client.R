# R with RODBC: sqlSave(append = TRUE) writes typed rows with parameters into
# a table it finds through the catalog, sqlQuery reads them back exactly,
# sqlTables and sqlColumns list the table, a rollback in auto-commit
# succeeds, and a syntax error shows its SQLSTATE.
suppressPackageStartupMessages(library(RODBC))

args <- commandArgs(trailingOnly = TRUE)
say <- function(...) cat(..., "\n", sep = "")

# Every value the driver must pass through unchanged. R's integers have no
# -2147483648 (that is their NA), so the ids travel as doubles.
rows <- data.frame(
  id = c(-2147483648, 1, 2, 2147483647),
  name = c("Grüße, Ελλάδα, 東京", NA, "O'Neil \\ back", "naïve café"),
  amount = c(-1.7976931348623157e+308, NA, 0.30000000000000004, 2.2250738585072014e-308),
  stringsAsFactors = FALSE)

# SQL NULL in a text or a REAL is NA in R; an integer's NA shows as NA, as
# -2147483648 reads as that too.
show <- function(v) {
  if (is.na(v)) { if (is.integer(v)) "NA" else "NULL" }
  else if (is.character(v)) encodeString(v, quote = "'")
  else sprintf("%.17g", v)
}
show_rows <- function(frame) {
  for (i in seq_len(nrow(frame))) say(paste(vapply(frame[i, ], show, ""), collapse = "|"))
}

# Names are not quoted: the server's names need no quotes and it takes none.
ch <- odbcDriverConnect(sprintf("DSN=%s;UID=%s", args[1], args[2]),
                        colQuote = NULL, tabQuote = NULL)
if (!inherits(ch, "RODBC")) stop("connect failed")
say("connected")

invisible(sqlQuery(ch, "CREATE TABLE typed (id INT NOT NULL, name CHAR(40), amount REAL)"))
sqlSave(ch, rows, "typed", append = TRUE, rownames = FALSE)
say("saved ", nrow(rows), " rows with parameters")

# RODBC reads an INT as an R integer, whose NA is -2147483648, so the ids R
# can hold are compared; the REAL column, described as SQL_DOUBLE, comes
# back as the doubles written, the largest and the one needing 17 digits too.
got <- sqlQuery(ch, "SELECT id, name, amount FROM typed ORDER BY id", stringsAsFactors = FALSE)
say("columns: ", paste(names(got), collapse = " "))
say("types: ", paste(vapply(got, typeof, ""), collapse = " "))
Encoding(got$name) <- "UTF-8"
show_rows(got)
same <- identical(as.numeric(got$id[-1]), rows$id[-1]) && is.na(got$id[1]) &&
  identical(got$name, rows$name)
say("texts and ids read back: ", if (same) "exact" else "differ")
say("amounts read back: ", if (identical(got$amount, rows$amount)) "exact" else "differ")
# Each REAL also equals, on the server, the double it was written from.
for (amount in rows$amount[!is.na(rows$amount)]) {
  found <- sqlQuery(ch, sprintf("SELECT name FROM typed WHERE amount = %.17g", amount),
                    stringsAsFactors = FALSE)
  Encoding(found$name) <- "UTF-8"
  say("by amount ", show(amount), ": ", paste(vapply(found$name, show, ""), collapse = " "))
}

tables <- sqlTables(ch, tableType = "TABLE")
say("tables: ", paste(tables$TABLE_NAME, collapse = " "))
columns <- sqlColumns(ch, "typed")
for (i in seq_len(nrow(columns)))
  say("column: ", columns$COLUMN_NAME[i], " ", columns$TYPE_NAME[i], " ",
      columns$DATA_TYPE[i], " nullable ", columns$NULLABLE[i])

invisible(sqlQuery(ch, "INSERT INTO typed VALUES (4, 'kept', 4.0)"))
say("rollback in auto-commit: ", if (odbcEndTran(ch, commit = FALSE) == 0) "succeeded" else "failed",
    ", row 4 ", if (nrow(sqlQuery(ch, "SELECT id FROM typed WHERE id = 4")) == 1) "still there" else "gone")

# sqlQuery answers an error with its messages: "SQLSTATE native message".
err <- sqlQuery(ch, "SELEC id FROM typed")
say("syntax error: ", sub("^(\\w{5}) -?\\d+ ", "\\1 ", err[1]))

odbcClose(ch)
say("closed")
