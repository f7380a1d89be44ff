// The state of a dialog's controls and the rules that change it, without any
// I/O, so that both back ends and the message calls share one behaviour.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "pm.h"

namespace kelpo::pm {

// An entry field takes this many characters from the user until
// EM_SETTEXTLIMIT says otherwise.
constexpr std::size_t kDefaultTextLimit = 32;

// Results of LM_INSERTITEM besides an index.
constexpr int kListError = -3;

struct Control {
  ULONG id = DID_ERROR;
  PmControlClass controlClass = PM_STATIC;
  ULONG style = 0;
  std::size_t group = 0;  // controls between two WS_GROUP marks share a number
  std::string text;       // entry text, label or button text
  std::size_t textLimit = kDefaultTextLimit;
  int check = 0;  // buttons: 0 or 1
  std::vector<std::string> items;
  int selected = LIT_NONE;  // list boxes: the selected index
};

// The controls of one template, in template order, frame excluded.
std::vector<Control> controlsFromTemplate(const PMDLGTEMPLATE &dialogTemplate);

// Index of the control with `id`, or -1.
int findControl(const std::vector<Control> &controls, ULONG id);

bool isEntryField(const Control &control);
bool isPushButton(const Control &control);
bool isCheckBox(const Control &control);
bool isRadioButton(const Control &control);
bool isAutoButton(const Control &control);
bool isDefaultButton(const Control &control);
bool isListBox(const Control &control);
// What a user can work with the keyboard: entry fields, buttons, list boxes.
bool isInteractive(const Control &control);

// The text the user gives an entry field: cut to its limit, as typing stops
// there. A program's own WinSetDlgItemText keeps its whole text instead.
void typeText(Control &field, const std::string &text);

// Sets a button's check state. An auto radio button that becomes checked
// unchecks the other auto radio buttons of its group, whether the user or
// the program checks it, so the last one checked is the one that holds.
void setCheck(std::vector<Control> &controls, std::size_t index, int state);

// What a click does to an auto check box (toggle) or auto radio button
// (check); other buttons keep their state.
void clickButton(std::vector<Control> &controls, std::size_t index);

// LM_INSERTITEM: `where` is an index, LIT_END or LIT_SORTASCENDING. Sorting
// ignores case and puts an item after those that compare equal. An index
// past the end appends. Returns the new item's index. The selection stays
// with its item.
int insertItem(Control &list, SHORT where, const std::string &text);

// LM_SELECTITEM: selects `index` (or, with select false, deselects it; a
// deselect of LIT_NONE clears any selection). False for an index out of range.
bool selectItem(Control &list, SHORT index, bool select);

void deleteAllItems(Control &list);

// Copies at most `max` - 1 characters and a NUL into `buffer`; returns the
// length copied (0 for a bad index or no room).
LONG copyText(const std::string &text, LONG max, char *buffer);

// Index of the first item equal to `text`, or -1.
int findItem(const Control &list, const std::string &text);

}  // namespace kelpo::pm
