/*
 * Runs the main dialog over a linked list of DrvEntry records that the caller owns, reaching it
 * through a pointer to its head pointer, so Add and Delete change the caller's list directly.
 * fillList rebuilds the list box from that list after every change. Because the box sorts its
 * lines, a line's position does not match its place in the list, so Delete and Setup find the
 * entry by the selected line's text. List notifications keep selectedIndex current, and Enter on a
 * line runs Setup.
 */
#include "main_dialog.h"

#include <string>

#include "dialog_ids.h"
#include "entry_fields.h"
#include "kelpo_version.h"
#include "setup_dialog.h"

namespace kelpo::manager {

namespace {

// Set from WM_INITDLG's mp2; it must be set before fillList or any command dereferences it.
DrvEntry **listHead = nullptr;
// The list box's selected index as last reported; kept for the program's
// lifetime so that Setup selects the same line again.
SHORT selectedIndex = 0;

// Empties the box first, so calling it again after each change leaves one line per entry rather
// than adding duplicates.
void fillList(HWND dialog) {
  WinSendDlgItemMsg(dialog, kMainList, LM_DELETEALL, nullptr, nullptr);
  for (const DrvEntry *entry = *listHead; entry != nullptr; entry = entry->next) {
    const std::string text = listItemText(*entry);
    // The box places each line in ascending text order, so entry order in the box can differ from
    // the list's order.
    WinSendDlgItemMsg(dialog, kMainList, LM_INSERTITEM, MPFROMSHORT(LIT_SORTASCENDING),
                      MPFROMP(text.c_str()));
  }
}

// Selects by position only, so after a re-sort the same index may show a different entry.
void selectRemembered(HWND dialog) {
  WinSendDlgItemMsg(dialog, kMainList, LM_SELECTITEM, MPFROMSHORT(selectedIndex), MPFROMSHORT(1));
}

// The selected item's text, at most kMaxItemText characters.
std::string selectedItemText(HWND dialog) {
  // The query is bounded by sizeof text, so longer item text comes back cut to kMaxItemText
  // characters.
  char text[kMaxItemText + 1] = "";
  const SHORT index = SHORT1FROMMR(
      WinSendDlgItemMsg(dialog, kMainList, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), nullptr));
  WinSendDlgItemMsg(dialog, kMainList, LM_QUERYITEMTEXT, MPFROM2SHORT(index, sizeof text),
                    MPFROMP(text));
  return text;
}

// Checks the remembered index from the last notification, not a fresh query of the box.
bool nothingSelected() { return *listHead == nullptr || selectedIndex == LIT_NONE; }

void addEntry(HWND dialog) {
  DrvEntry *entry = newDrvEntry();
  if (entry == nullptr) return;
  // Only Okay ends Setup with 1; until then the new entry is in no list, so a Cancel just frees
  // it.
  if (WinDlgBox(HWND_DESKTOP, dialog, setupDialogProc, NULLHANDLE, kSetupDialog, entry) == 1) {
    appendEntry(listHead, entry);
  } else {
    freeDrvEntry(entry);
  }
  fillList(dialog);
}

void deleteEntry(HWND dialog) {
  if (nothingSelected()) return;
  const std::string text = selectedItemText(dialog);
  const std::string name = itemEntryName(text);
  if (WinMessageBox(HWND_DESKTOP, dialog, "Shall I really remove this driver from the list?",
                    name.c_str(), 0, kQuestionStyle) == MBID_YES) {
    DrvEntry *entry = findEntryByItemText(*listHead, text);
    if (entry == nullptr) {
      WinMessageBox(HWND_DESKTOP, dialog, "Driver could not be found in list!", name.c_str(), 0,
                    kErrorStyle);
    } else {
      // Unlinked before it is freed, so the list never points at freed memory.
      unlinkEntry(listHead, entry);
      freeDrvEntry(entry);
    }
  }
  fillList(dialog);
}

void setupEntry(HWND dialog) {
  if (nothingSelected()) return;
  DrvEntry *entry = findEntryByItemText(*listHead, selectedItemText(dialog));
  if (entry == nullptr) return;
  // The result is ignored because Setup edits the entry in place; Okay alone stores the dialog's
  // fields into it.
  WinDlgBox(HWND_DESKTOP, dialog, setupDialogProc, NULLHANDLE, kSetupDialog, entry);
  fillList(dialog);
  selectRemembered(dialog);
}

void onCommand(HWND dialog, ULONG command) {
  switch (command) {
    case kMainClose: WinDismissDlg(dialog, 1); break;
    case kMainAbort: WinDismissDlg(dialog, 0); break;
    case kMainAdd: addEntry(dialog); break;
    case kMainDelete: deleteEntry(dialog); break;
    case kMainSetup: setupEntry(dialog); break;
    default: break;
  }
}

void onListNotification(HWND dialog, USHORT notification) {
  // Every notification from the box re-reads the selection, so the index is current before any
  // command uses it.
  selectedIndex = SHORT1FROMMR(
      WinSendDlgItemMsg(dialog, kMainList, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), nullptr));
  if (notification == LN_ENTER) {
    // Posted rather than handled here, so Setup opens after this notification has returned.
    WinPostMsg(dialog, WM_COMMAND, MPFROMSHORT(kMainSetup), MPFROM2SHORT(CMDSRC_OTHER, 0));
  }
}

}  // namespace

MRESULT mainDialogProc(HWND dialog, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_INITDLG:
      listHead = static_cast<DrvEntry **>(PVOIDFROMMP(mp2));
      WinSetDlgItemText(dialog, kMainVersion, KELPO_VERSION_TEXT);
      fillList(dialog);
      selectRemembered(dialog);
      return nullptr;
    case WM_CONTROL:
      if (static_cast<USHORT>(SHORT1FROMMP(mp1)) == kMainList) {
        onListNotification(dialog, static_cast<USHORT>(SHORT2FROMMP(mp1)));
      }
      return nullptr;
    case WM_COMMAND: onCommand(dialog, static_cast<USHORT>(SHORT1FROMMP(mp1))); return nullptr;
    // The system menu's Close acts as Abort.
    case WM_CLOSE: onCommand(dialog, kMainAbort); return nullptr;
    default: return WinDefDlgProc(dialog, msg, mp1, mp2);
  }
}

}  // namespace kelpo::manager
