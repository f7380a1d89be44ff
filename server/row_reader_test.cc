// Row values as the clients get them: numbers in the text SQLite itself
// would give for integers, texts and blobs with every byte, NULL apart.
#include "row_reader.h"

#include <sqlite3.h>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace msqlsrv {
namespace {

class RowReaderTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(sqlite3_open(":memory:", &db_), SQLITE_OK); }
  void TearDown() override { sqlite3_close(db_); }

  // The values of every row of `sql` as RowReader reads them ("NULL" for
  // NULL), and the same rows as SQLite's own text conversion gives them.
  void read(const char *sql, std::vector<std::string> *ours, std::vector<std::string> *sqlites) {
    sqlite3_stmt *stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr), SQLITE_OK) << sql;
    RowReader reader;
    reader.start(sqlite3_column_count(stmt));
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      for (const ValueView &value : reader.read(stmt))
        ours->push_back(value.null ? "NULL" : std::string(value.data, value.size));
    }
    sqlite3_reset(stmt);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
        const unsigned char *text = sqlite3_column_text(stmt, c);
        sqlites->push_back(
            text ? std::string(reinterpret_cast<const char *>(text),
                               static_cast<std::size_t>(sqlite3_column_bytes(stmt, c)))
                 : "NULL");
      }
    }
    sqlite3_finalize(stmt);
  }

  sqlite3 *db_ = nullptr;
};

TEST_F(RowReaderTest, IntegersAndTextsReadAsSqliteWritesThem) {
  std::vector<std::string> ours, sqlites;
  read(
      "SELECT 0, 7, -7, 10, 99, 100, -100, 1234567, -9876543210,"
      " 9223372036854775807, -9223372036854775807 - 1, 'kelpo', '', NULL, x'613a0062'",
      &ours, &sqlites);
  EXPECT_EQ(ours, sqlites);
  ASSERT_EQ(ours.size(), 15u);
  EXPECT_EQ(ours[14], std::string("a:\0b", 4));
}

// The shapes come out the same whether the rows are read as views or
// encoded as packets.
TEST_F(RowReaderTest, ShapesTellWhatEachColumnHeld) {
  for (bool encoded : {false, true}) {
    SCOPED_TRACE(encoded ? "encoded" : "read");
    RowReader reader;
    sqlite3_stmt *stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db_,
                                 "SELECT 1, 2.5, 'abc', NULL UNION ALL SELECT 'a longer text', 3, "
                                 "NULL, NULL",
                                 -1, &stmt, nullptr),
              SQLITE_OK);
    reader.start(4);
    char payload[256];
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      if (encoded)
        ASSERT_NE(reader.encode(stmt, payload, payload + sizeof payload), nullptr);
      else
        reader.read(stmt);
    }
    sqlite3_finalize(stmt);
    EXPECT_TRUE(reader.shape(0).sawInteger && reader.shape(0).sawText);
    EXPECT_EQ(reader.shape(0).longestText, 13u);
    EXPECT_TRUE(reader.shape(1).sawReal && reader.shape(1).sawInteger);
    EXPECT_FALSE(reader.shape(1).sawText);
    EXPECT_TRUE(reader.shape(2).sawText);
    EXPECT_FALSE(reader.shape(3).sawInteger || reader.shape(3).sawReal || reader.shape(3).sawText);
  }
}

// A row encoded straight from SQLite is the payload appendRow writes for
// its values, and encode() writes nothing past its limit: given room for
// the payload and kValueRoom more it always succeeds; given less than the
// payload it fails. (The buffer is exactly the room, so a sanitizer build
// catches any write beyond.)
TEST_F(RowReaderTest, EncodedRowIsTheRowOfItsValues) {
  const char *rows[] = {
      "SELECT NULL, '', x''",
      "SELECT 9223372036854775807, -9223372036854775807 - 1, 0",
      "SELECT 0.25, -1.5e-07, 1e300",
      "SELECT 1.0, -0.0, 123456789012345.6",
      "SELECT -1.7976931348623157e308, 5e-324, 1e999",
      "SELECT 'a:' || char(10) || 'b', x'613a0062', '-2:'",
      "SELECT printf('%.12288c', 'w'), 7, NULL",
      "SELECT printf('%.99c', 'x'), printf('%.100c', 'y'), printf('%.9c', 'z')",
  };
  for (const char *sql : rows) {
    SCOPED_TRACE(sql);
    sqlite3_stmt *stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    RowReader reader;
    reader.start(sqlite3_column_count(stmt));
    std::string expected;
    appendRow(expected, reader.read(stmt));
    const std::size_t size = expected.size();
    const std::size_t least =
        size > 2 * RowReader::kValueRoom ? size - 2 * RowReader::kValueRoom : 0;
    for (std::size_t room = least; room <= size + RowReader::kValueRoom; ++room) {
      std::unique_ptr<char[]> buffer(new char[room]);
      const char *end = reader.encode(stmt, buffer.get(), buffer.get() + room);
      if (room < size) {
        EXPECT_EQ(end, nullptr) << room;
      } else if (end != nullptr || room >= size + RowReader::kValueRoom) {
        ASSERT_NE(end, nullptr) << room;
        EXPECT_EQ(std::string(buffer.get(), static_cast<std::size_t>(end - buffer.get())), expected)
            << room;
      }
    }
    sqlite3_finalize(stmt);
  }
}

}  // namespace
}  // namespace msqlsrv
