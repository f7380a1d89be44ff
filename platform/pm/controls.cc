/*
 * Applies the dialog-control rules to plain Control values: building the list from a template,
 * classifying controls by class and style bits, and the edits that typing, clicks and list-box
 * messages make. Functions take the vector or a single Control and change it in place; setCheck
 * needs the whole vector because checking an auto radio button clears others of its group. Lookups
 * return an index, or -1 when nothing matches.
 */
#include "controls.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace kelpo::pm {
namespace {

// The button kind sits in the low bits of a button's style.
constexpr ULONG kButtonKindMask = 0x000F;
constexpr ULONG kCheckBox = 1;
constexpr ULONG kRadioButton = 3;

ULONG buttonKind(const Control &control) { return control.style & kButtonKindMask; }

// Case is ignored, so "alpha" sorts before "Beta" as a person expects.
bool lessIgnoringCase(const std::string &a, const std::string &b) {
  // tolower gets the unsigned char value, since passing a negative char to it is undefined.
  return std::lexicographical_compare(
      a.begin(), a.end(), b.begin(), b.end(),
      [](unsigned char x, unsigned char y) { return std::tolower(x) < std::tolower(y); });
}

}  // namespace

std::vector<Control> controlsFromTemplate(const PMDLGTEMPLATE &dialogTemplate) {
  std::vector<Control> controls;
  std::size_t group = 0;
  // Index 0 is the dialog frame, so items start at 1. A control with WS_GROUP opens a new group
  // number that following controls share until the next mark; controls before the first mark get
  // 0. Example: frame, A with WS_GROUP, B, C with WS_GROUP gives groups 1, 1, 2.
  for (ULONG i = 1; i < dialogTemplate.itemCount; ++i) {
    const PMDLGITEM &item = dialogTemplate.items[i];
    Control control;
    control.id = item.id;
    control.controlClass = item.controlClass;
    control.style = item.style;
    if (item.style & WS_GROUP) ++group;
    control.group = group;
    // Entry fields start empty; template text is kept only for other classes.
    if (item.controlClass != PM_ENTRYFIELD && item.text != nullptr) control.text = item.text;
    controls.push_back(std::move(control));
  }
  return controls;
}

int findControl(const std::vector<Control> &controls, ULONG id) {
  for (std::size_t i = 0; i < controls.size(); ++i) {
    if (controls[i].id == id) return static_cast<int>(i);
  }
  return -1;
}

bool isEntryField(const Control &control) { return control.controlClass == PM_ENTRYFIELD; }
bool isPushButton(const Control &control) {
  return control.controlClass == PM_BUTTON && buttonKind(control) == BS_PUSHBUTTON;
}
bool isCheckBox(const Control &control) {
  return control.controlClass == PM_BUTTON &&
         (buttonKind(control) == kCheckBox || buttonKind(control) == BS_AUTOCHECKBOX);
}
bool isRadioButton(const Control &control) {
  return control.controlClass == PM_BUTTON &&
         (buttonKind(control) == kRadioButton || buttonKind(control) == BS_AUTORADIOBUTTON);
}
bool isAutoButton(const Control &control) {
  return control.controlClass == PM_BUTTON &&
         (buttonKind(control) == BS_AUTOCHECKBOX || buttonKind(control) == BS_AUTORADIOBUTTON);
}
bool isDefaultButton(const Control &control) {
  return isPushButton(control) && (control.style & BS_DEFAULT) != 0;
}
bool isListBox(const Control &control) { return control.controlClass == PM_LISTBOX; }
bool isInteractive(const Control &control) {
  return control.controlClass == PM_ENTRYFIELD || control.controlClass == PM_BUTTON ||
         control.controlClass == PM_LISTBOX;
}

void typeText(Control &field, const std::string &text) {
  field.text = text.substr(0, field.textLimit);
}

void setCheck(std::vector<Control> &controls, std::size_t index, int state) {
  Control &button = controls.at(index);
  button.check = state;
  // Unchecking, or checking anything but an auto radio button, changes only this button.
  if (state == 0 || !isRadioButton(button) || !isAutoButton(button)) return;
  for (std::size_t i = 0; i < controls.size(); ++i) {
    Control &other = controls[i];
    // Only auto radio buttons of the same group are cleared; manual radio buttons there keep their
    // state.
    if (i != index && other.group == button.group && isRadioButton(other) && isAutoButton(other)) {
      other.check = 0;
    }
  }
}

void clickButton(std::vector<Control> &controls, std::size_t index) {
  const Control &button = controls.at(index);
  if (!isAutoButton(button)) return;
  // A check box flips between 0 and 1; an auto radio button is set to 1.
  setCheck(controls, index, isCheckBox(button) ? !button.check : 1);
}

int insertItem(Control &list, SHORT where, const std::string &text) {
  auto &items = list.items;
  std::size_t at = items.size();
  if (where == LIT_SORTASCENDING) {
    // upper_bound places the new item after equal ones: inserting "beta" into "alpha", "Beta"
    // lands at index 2.
    at = std::upper_bound(items.begin(), items.end(), text, lessIgnoringCase) - items.begin();
  } else if (where >= 0 && static_cast<std::size_t>(where) < items.size()) {
    at = static_cast<std::size_t>(where);
  } else if (where != LIT_END && where < 0) {
    return kListError;
  }
  items.insert(items.begin() + static_cast<std::ptrdiff_t>(at), text);
  // Keeps the selection on its item: selected 1 with an insert at 1 becomes 2.
  if (list.selected != LIT_NONE && static_cast<std::size_t>(list.selected) >= at) ++list.selected;
  return static_cast<int>(at);
}

bool selectItem(Control &list, SHORT index, bool select) {
  if (!select && index == LIT_NONE) {
    list.selected = LIT_NONE;
    return true;
  }
  if (index < 0 || static_cast<std::size_t>(index) >= list.items.size()) return false;
  if (select) {
    list.selected = index;
  } else if (list.selected == index) {
    list.selected = LIT_NONE;
  }
  return true;
}

void deleteAllItems(Control &list) {
  list.items.clear();
  list.selected = LIT_NONE;
}

LONG copyText(const std::string &text, LONG max, char *buffer) {
  if (buffer == nullptr || max <= 0) return 0;
  // Example: max 5 with "hello" copies "hell" and a NUL and returns 4.
  std::size_t length = std::min(text.size(), static_cast<std::size_t>(max - 1));
  std::memcpy(buffer, text.data(), length);
  buffer[length] = '\0';
  return static_cast<LONG>(length);
}

int findItem(const Control &list, const std::string &text) {
  // Exact comparison, so case matters here, unlike in sorted insertion.
  auto it = std::find(list.items.begin(), list.items.end(), text);
  return it == list.items.end() ? -1 : static_cast<int>(it - list.items.begin());
}

}  // namespace kelpo::pm
