/*
 * Unit tests for the list box, button, entry field and text-copy helpers from controls.h, run on
 * plain Control values with no dialog, window or session behind them. The small builders below
 * make a bare list box or button. The tests check case-insensitive sorted insertion, insertion by
 * index with the selection following its item, and the selection rules. They also cover auto radio
 * groups, how a dialog template becomes a control vector, the typing limit, and how copyText cuts
 * text to a caller's buffer.
 */
#include "controls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelpo::pm {
namespace {

// Only the class is set; every other field keeps the value Control gives it by default.
Control listBox() {
  Control list;
  list.controlClass = PM_LISTBOX;
  return list;
}

Control button(ULONG id, ULONG style) {
  Control control;
  control.id = id;
  control.controlClass = PM_BUTTON;
  control.style = style;
  return control;
}

TEST(ListBox, SortedInsertIgnoresCaseAndKeepsEqualItemsInArrivalOrder) {
  Control list = listBox();
  // Sorting ignores case, so "Bravo" and "bravo" compare equal and stay in arrival order with
  // "Bravo" first; the empty string sorts before everything.
  for (const char *item : {"delta", "Bravo", "alpha", "charlie", "bravo", ""}) {
    insertItem(list, LIT_SORTASCENDING, item);
  }
  EXPECT_EQ(list.items,
            (std::vector<std::string>{"", "alpha", "Bravo", "bravo", "charlie", "delta"}));
}

TEST(ListBox, InsertAtAnIndexOrTheEndAndTheSelectionStaysWithItsItem) {
  Control list = listBox();
  EXPECT_EQ(insertItem(list, LIT_END, "b"), 0);
  EXPECT_EQ(insertItem(list, LIT_END, "c"), 1);
  ASSERT_TRUE(selectItem(list, 1, true));
  // Inserting at 0 moves "c" from index 1 to index 2, and selected moves with it.
  EXPECT_EQ(insertItem(list, 0, "a"), 0);
  EXPECT_EQ(list.selected, 2);
  EXPECT_EQ(insertItem(list, 3, "d"), 3);  // past the end appends
  // 99 lies past the end and appends at index 4, while a negative index such as -7 is rejected
  // with kListError and inserts nothing.
  EXPECT_EQ(insertItem(list, 99, "e"), 4);
  EXPECT_EQ(insertItem(list, -7, "x"), kListError);
  EXPECT_EQ(list.items, (std::vector<std::string>{"a", "b", "c", "d", "e"}));
  EXPECT_EQ(list.selected, 2);
}

TEST(ListBox, SelectDeselectAndDeleteAll) {
  Control list = listBox();
  insertItem(list, LIT_END, "a");
  insertItem(list, LIT_END, "b");
  // With two items, index 2 is already out of range; both failed calls leave selected at LIT_NONE.
  EXPECT_FALSE(selectItem(list, 2, true));
  EXPECT_FALSE(selectItem(list, -2, true));
  EXPECT_EQ(list.selected, LIT_NONE);
  EXPECT_TRUE(selectItem(list, 1, true));
  EXPECT_TRUE(selectItem(list, 0, false));  // another item: the selection stays
  EXPECT_EQ(list.selected, 1);
  // Deselecting with LIT_NONE clears whichever item is selected and still reports success.
  EXPECT_TRUE(selectItem(list, LIT_NONE, false));
  EXPECT_EQ(list.selected, LIT_NONE);
  selectItem(list, 0, true);
  deleteAllItems(list);
  EXPECT_TRUE(list.items.empty());
  EXPECT_EQ(list.selected, LIT_NONE);
  // After deleteAllItems no index is valid, so even 0 fails.
  EXPECT_FALSE(selectItem(list, 0, true));
}

TEST(Buttons, AutoRadioButtonsUncheckTheirGroupOnly) {
  std::vector<Control> controls = {button(1, BS_AUTOCHECKBOX), button(2, BS_AUTORADIOBUTTON),
                                   button(3, BS_AUTORADIOBUTTON), button(4, BS_AUTORADIOBUTTON),
                                   button(5, BS_PUSHBUTTON)};
  // Indices 0 to 2 and 4 keep their default group, so clicking index 2 unchecks index 1 but leaves
  // index 3 alone.
  controls[3].group = 1;  // a group of its own
  // setCheck sets the state directly; the group rule is tested through clickButton.
  setCheck(controls, 3, 1);
  setCheck(controls, 1, 1);
  setCheck(controls, 0, 1);
  clickButton(controls, 2);
  EXPECT_EQ(controls[0].check, 1);  // the check box is no radio button
  EXPECT_EQ(controls[1].check, 0);
  EXPECT_EQ(controls[2].check, 1);
  EXPECT_EQ(controls[3].check, 1);
  clickButton(controls, 2);  // a checked radio button stays checked
  EXPECT_EQ(controls[2].check, 1);
  clickButton(controls, 0);  // a check box toggles
  EXPECT_EQ(controls[0].check, 0);
  clickButton(controls, 4);  // a push button has no state
  EXPECT_EQ(controls[4].check, 0);
}

TEST(Buttons, GroupsFollowTheTemplatesGroupMarks) {
  // The frame comes first. A WS_GROUP radio button starts a group and the unmarked one after it
  // joins that group. The next WS_GROUP button starts another group, and the entry field comes
  // last.
  const PMDLGITEM items[] = {
      {10, PM_FRAME, "T", 0, 0, 100, 100, 0, 0},
      {11, PM_BUTTON, "a", 0, 0, 10, 10, BS_AUTORADIOBUTTON | WS_GROUP, 0},
      {12, PM_BUTTON, "b", 0, 0, 10, 10, BS_AUTORADIOBUTTON, 0},
      {13, PM_BUTTON, "c", 0, 0, 10, 10, BS_AUTORADIOBUTTON | WS_GROUP, 0},
      {14, PM_ENTRYFIELD, "ignored", 0, 0, 10, 10, 0, 0},
  };
  const PMDLGTEMPLATE dialogTemplate = {10, items, 5};
  std::vector<Control> controls = controlsFromTemplate(dialogTemplate);
  // The frame is not a control, so five items give four controls, indexed from 0 at "a".
  ASSERT_EQ(controls.size(), 4u);
  EXPECT_EQ(controls[0].group, controls[1].group);
  EXPECT_NE(controls[1].group, controls[2].group);
  EXPECT_EQ(controls[0].text, "a");
  // The template text "ignored" is not copied into an entry field.
  EXPECT_EQ(controls[3].text, "");  // an entry field starts empty
  EXPECT_EQ(controls[3].textLimit, kDefaultTextLimit);
  EXPECT_EQ(findControl(controls, 13), 2);
  EXPECT_EQ(findControl(controls, 10), -1);  // the frame is no control
}

TEST(EntryField, TypingStopsAtTheLimit) {
  Control field;
  field.controlClass = PM_ENTRYFIELD;
  // Typing replaces the text instead of appending: 40 characters stop at kDefaultTextLimit,
  // "abcdef" at limit 3 gives "abc", and typing nothing empties the field.
  typeText(field, std::string(40, 'x'));
  EXPECT_EQ(field.text.size(), kDefaultTextLimit);
  field.textLimit = 3;
  typeText(field, "abcdef");
  EXPECT_EQ(field.text, "abc");
  typeText(field, "");
  EXPECT_EQ(field.text, "");
}

TEST(CopyText, CutsToTheBufferAndAlwaysEndsIt) {
  char buffer[4] = {'?', '?', '?', '?'};
  // The length counts the terminator: 4 holds "abc" plus the end and returns 3, and 1 holds only
  // the end. A length of 0, a negative length or a null buffer returns 0.
  EXPECT_EQ(copyText("abcdef", 4, buffer), 3);
  EXPECT_STREQ(buffer, "abc");
  EXPECT_EQ(copyText("abcdef", 1, buffer), 0);
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(copyText("abc", 0, buffer), 0);
  EXPECT_EQ(copyText("abc", -5, buffer), 0);
  EXPECT_EQ(copyText("abc", 4, nullptr), 0);
}

}  // namespace
}  // namespace kelpo::pm
