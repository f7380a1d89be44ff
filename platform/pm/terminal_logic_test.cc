// The terminal back end's rules without a terminal: geometry, entry
// editing, message box styles, wrapping and file browsing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "entry_edit.h"
#include "file_browse.h"
#include "geometry.h"
#include "message_box.h"
#include "temp_dir.h"
#include "text_wrap.h"

namespace kelpo::pm {
namespace {

// Only position and size vary; the rest of the item is fixed because the geometry functions are
// what is tested.
PMDLGITEM item(SHORT x, SHORT y, SHORT cx, SHORT cy) {
  return PMDLGITEM{1, PM_STATIC, "", x, y, cx, cy, 0, 0};
}

TEST(Geometry, LabelsAndTheirFieldsShareARowAndRowsCountFromTheTop) {
  const PMDLGITEM frame = item(12, 6, 300, 104);
  // The expected values match four units per column and eight per row: 300 / 4 = 75 and 104 / 8 =
  // 13.
  EXPECT_EQ(frameInside(frame).rows, 13);
  EXPECT_EQ(frameInside(frame).cols, 75);
  // Label and field a few units apart, as in the setup dialogs.
  const struct {
    PMDLGITEM label, field;
    int row;
  } pairs[] = {
      {item(5, 85, 55, 8), item(67, 87, 226, 8), 1},
      {item(5, 75, 55, 8), item(67, 77, 226, 8), 2},
      {item(5, 65, 60, 8), item(67, 67, 226, 8), 3},
      {item(5, 26, 80, 8), item(92, 27, 201, 8), 8},
  };
  for (const auto &pair : pairs) {
    EXPECT_EQ(controlCells(frame, pair.label).row, pair.row);
    EXPECT_EQ(controlCells(frame, pair.field).row, pair.row);
  }
  CellBox field = controlCells(frame, item(67, 87, 226, 8));
  // x 67 gives column 16 and width 226 gives 56 cells, so fractions are dropped.
  EXPECT_EQ(field.col, 16);
  EXPECT_EQ(field.cols, 56);
  EXPECT_EQ(field.rows, 1);
  // A button 14 units high still takes a single row. y 5, near the bottom, becomes row 10 of 13.
  CellBox button = controlCells(frame, item(10, 5, 50, 14));
  EXPECT_EQ(button.row, 10);
  EXPECT_EQ(button.rows, 1);
}

TEST(Geometry, ControlsStayInsideTheFrame) {
  const PMDLGITEM frame = item(0, 0, 40, 24);  // 10 x 3 cells
  // A control reaching far past every edge is pulled back inside the 10 x 3 cells.
  CellBox outside = controlCells(frame, item(200, -50, 400, 400));
  EXPECT_GE(outside.row, 0);
  EXPECT_LT(outside.row, 3);
  EXPECT_LT(outside.col, 10);
  EXPECT_LE(outside.col + outside.cols, 10);
  EXPECT_LE(outside.row + outside.rows, 3);
  // A zero-sized control still gets one cell, and a zero-sized frame one row.
  CellBox tiny = controlCells(frame, item(0, 0, 0, 0));
  EXPECT_EQ(tiny.rows, 1);
  EXPECT_EQ(tiny.cols, 1);
  EXPECT_EQ(frameInside(item(0, 0, 0, 0)).rows, 1);
}

TEST(Geometry, ListBoxesBigEnoughGetABorder) {
  CellBox list{3, 1, 12, 44};
  // The border takes one cell on each side: 12 x 44 at (3, 1) leaves 10 x 42 at (4, 2).
  CellBox items = listItemCells(list);
  EXPECT_EQ(items.row, 4);
  EXPECT_EQ(items.col, 2);
  EXPECT_EQ(items.rows, 10);
  EXPECT_EQ(items.cols, 42);
  // A list only two rows high gets no border and keeps both rows for items.
  CellBox flat{3, 1, 2, 44};
  EXPECT_FALSE(listHasBorder(flat));
  EXPECT_EQ(listItemCells(flat).rows, 2);
}

TEST(EntryEditing, KeysMoveAndChangeWithinTheLimit) {
  std::string text = "abc";
  EntryCursor cursor{3, 0};
  EXPECT_FALSE(insertChar(text, 3, cursor, 'd'));  // at the limit
  EXPECT_TRUE(editText(text, cursor, EditKey::kLeft));
  // Backspace removes the character before the cursor, here 'b', and the cursor goes from 2 to 1.
  EXPECT_TRUE(editText(text, cursor, EditKey::kBackspace));
  EXPECT_EQ(text, "ac");
  EXPECT_EQ(cursor.position, 1u);
  EXPECT_TRUE(insertChar(text, 3, cursor, 'B'));
  EXPECT_EQ(text, "aBc");
  // Delete removes the character at the cursor, here 'c' after "aB".
  EXPECT_TRUE(editText(text, cursor, EditKey::kDelete));
  EXPECT_EQ(text, "aB");
  EXPECT_FALSE(editText(text, cursor, EditKey::kDelete));  // nothing behind the cursor
  EXPECT_TRUE(editText(text, cursor, EditKey::kHome));
  // At position 0, Backspace and Left report that nothing changed.
  EXPECT_FALSE(editText(text, cursor, EditKey::kBackspace));
  EXPECT_FALSE(editText(text, cursor, EditKey::kLeft));
  EXPECT_TRUE(editText(text, cursor, EditKey::kEnd));
  EXPECT_EQ(cursor.position, 2u);
  // The program shortened the text behind the cursor's back.
  text = "";
  // A cursor left beyond a text that shrank to empty is pulled back to 0, and Right reports no
  // change.
  EXPECT_FALSE(editText(text, cursor, EditKey::kRight));
  EXPECT_EQ(cursor.position, 0u);
}

TEST(EntryEditing, TheCursorStaysInView) {
  std::string text(30, 'x');
  EntryCursor cursor{30, 0};
  keepInView(text, cursor, 10);
  // Showing the cursor after 30 characters in 10 cells needs 9 characters plus the cursor's cell,
  // so the scroll is 21.
  EXPECT_EQ(cursor.scroll, 21u);  // the cursor behind the end takes a cell
  cursor.position = 5;
  keepInView(text, cursor, 10);
  // A cursor left of the view scrolls the view back to it.
  EXPECT_EQ(cursor.scroll, 5u);
  text = "ab";
  keepInView(text, cursor, 10);
  // After the text shrinks, the position is clamped to the new length of 2.
  EXPECT_EQ(cursor.position, 2u);
  EXPECT_LE(cursor.scroll, 2u);
}

TEST(MessageBoxStyle, ButtonsDefaultAndIcon) {
  const struct {
    ULONG style;
    std::vector<std::string> words;
    std::size_t defaultIndex;
    std::string icon;
  } cases[] = {
      {0x4114, {"yes", "no"}, 1, "Question"},
      {0x4040, {"ok"}, 0, "Error"},
      {0x4030, {"ok"}, 0, "Information"},
      {MB_OKCANCEL | MB_ICONEXCLAMATION, {"ok", "cancel"}, 0, "Warning"},
      {MB_YESNOCANCEL | MB_DEFBUTTON3, {"yes", "no", "cancel"}, 2, ""},
      {MB_OK | MB_DEFBUTTON3, {"ok"}, 0, ""},  // no third button: the first
      {0x000F, {"ok"}, 0, ""},
  };
  for (const auto &c : cases) {
    std::vector<std::string> words;
    for (const MessageBoxButton &button : messageBoxButtons(c.style)) words.push_back(button.word);
    EXPECT_EQ(words, c.words) << c.style;
    EXPECT_EQ(defaultButton(c.style), c.defaultIndex) << c.style;
    EXPECT_EQ(iconWord(c.style), c.icon) << c.style;
  }
  EXPECT_EQ(messageBoxButtons(MB_YESNO)[0].result, MBID_YES);
  EXPECT_EQ(messageBoxButtons(MB_YESNO)[1].result, MBID_NO);
}

TEST(TextWrap, BreaksAtBlanksAndNewlines) {
  // "Could not load driver" is 21 characters, so the break comes after "load". The trailing
  // newline adds no empty line.
  EXPECT_EQ(wrapText("Could not load driver 'x.so', rc=2\n", 20),
            (std::vector<std::string>{"Could not load", "driver 'x.so', rc=2"}));
  // A word longer than the width is cut hard at the width.
  EXPECT_EQ(wrapText("abcdefghij", 4), (std::vector<std::string>{"abcd", "efgh", "ij"}));
  // Two newlines in a row keep an empty line between them.
  EXPECT_EQ(wrapText("a\n\nb", 4), (std::vector<std::string>{"a", "", "b"}));
  EXPECT_EQ(wrapText("", 4), (std::vector<std::string>{""}));
  // Width 0 still puts one character on each line instead of looping.
  EXPECT_EQ(wrapText("ab", 0), (std::vector<std::string>{"a", "b"}));
}

TEST(FileBrowse, PathsAndTheStartingName) {
  EXPECT_EQ(resolvePath("/usr/lib", "x.so"), "/usr/lib/x.so");
  EXPECT_EQ(resolvePath("/", "etc"), "/etc");
  // An absolute name replaces the directory, and ".." drops the last component but never goes
  // above "/".
  EXPECT_EQ(resolvePath("/usr/lib", "/abs"), "/abs");
  EXPECT_EQ(resolvePath("/usr/lib", ".."), "/usr");
  EXPECT_EQ(resolvePath("/usr", ".."), "/");
  // An empty start lists the given current directory; a relative one is joined to it.
  EXPECT_EQ(browseStart("", "/home/u").directory, "/home/u");
  EXPECT_EQ(browseStart("drv.so", "/home/u").name, "drv.so");
  BrowseStart absolute = browseStart("/opt/kelpo/libkelpodr2.so", "/home/u");
  EXPECT_EQ(absolute.directory, "/opt/kelpo");
  EXPECT_EQ(absolute.name, "libkelpodr2.so");
  BrowseStart relative = browseStart("lib/x.so", "/home/u");
  EXPECT_EQ(relative.directory, "/home/u/lib");
  EXPECT_EQ(browseStart("/x.so", "/home/u").directory, "/");
}

TEST(FileBrowse, DirectoriesFirstAndUpAboveThem) {
  // TempDir makes a real directory on disk, so listDirectory reads actual entries.
  kelpo::testing::TempDir dir("kelpo_pm");
  dir.write("b.so", "");
  dir.write("A.txt", "");
  ASSERT_TRUE(isDirectoryPath(dir.path()));
  EXPECT_FALSE(isDirectoryPath(dir.file("b.so")));
  std::vector<FileEntry> entries = listDirectory(dir.path());
  // "sub" is appended by hand and never created on disk, so only sortEntries places it.
  entries.push_back({"sub", true});
  std::vector<std::string> names;
  for (const FileEntry &entry : sortEntries(entries, false)) names.push_back(entry.name);
  // ".." appears first although the test never adds it, then the directory, then the files.
  EXPECT_EQ(names, (std::vector<std::string>{"..", "sub", "A.txt", "b.so"}));
  EXPECT_EQ(sortEntries({}, true).size(), 0u);
  // Listing a directory that does not exist gives an empty list, not a failure.
  EXPECT_TRUE(listDirectory(dir.file("missing")).empty());
}

}  // namespace
}  // namespace kelpo::pm
