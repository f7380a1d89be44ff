/*
 * Checks that transcript lines keep embedded newlines, tabs, backslashes and quotes escaped, so
 * that each event stays on one line. It also checks that controlLines lists only entry fields,
 * check boxes and list boxes, and that it keeps the order of the dialog's controls.
 */
#include "transcript.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelpo::pm {
namespace {

TEST(Transcript, TextsStayOnOneLine) {
  EXPECT_EQ(escapeText("a\nb\tc\\d\"e"), "a\\nb\\tc\\\\d\\\"e");
  EXPECT_EQ(messageBoxLine("Cap \"x\"", "one\ntwo", 0x4114, "no"),
            "message box \"Cap \\\"x\\\"\" \"one\\ntwo\" style 0x4114 -> no");
  EXPECT_EQ(messageBoxLine("", "", MB_OK, "ok"), "message box \"\" \"\" style 0x0000 -> ok");
  EXPECT_EQ(actionLine(7, "type 1 a\tb"), "action 7: type 1 a\\tb");
  EXPECT_EQ(fileDialogLine("T", "", "cancel"), "file dialog \"T\" \"\" -> cancel");
}

TEST(Transcript, ControlsInTemplateOrder) {
  Dialog dialog;
  dialog.id = 1000;
  dialog.title = "Kelpomgr";
  dialog.result = DID_ERROR;
  Control label;
  Control list;
  list.id = 1003;
  list.controlClass = PM_LISTBOX;
  Control entry;
  entry.id = 7;
  entry.controlClass = PM_ENTRYFIELD;
  entry.text = "x\"";
  Control check;
  check.id = 8;
  check.controlClass = PM_BUTTON;
  check.style = BS_AUTOCHECKBOX;
  check.check = 1;
  Control push;
  push.controlClass = PM_BUTTON;
  // The label and the push button give no line, and the list comes first because it comes first
  // here, even though its id is the largest.
  dialog.controls = {label, list, entry, check, push};
  EXPECT_EQ(controlLines(dialog),
            (std::vector<std::string>{"list 1000.1003 = selected -1", "field 1000.7 = \"x\\\"\"",
                                      "check 1000.8 = 1"}));
  // An item holding " - " is quoted whole, so it cannot be confused with the " | " separator.
  dialog.controls[1].items = {"a - b", "c"};
  dialog.controls[1].selected = 1;
  EXPECT_EQ(controlLines(dialog)[0], "list 1000.1003 = \"a - b\" | \"c\" selected 1");
  EXPECT_EQ(dialogOpenedLine(dialog), "dialog 1000 \"Kelpomgr\" opened");
  // DID_ERROR as the dialog's result prints as 65535.
  EXPECT_EQ(dialogDismissedLine(dialog), "dialog 1000 dismissed 65535");
}

}  // namespace
}  // namespace kelpo::pm
