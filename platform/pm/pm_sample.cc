// A small program with dialogs of every control kind, run by the dialog
// layer's tests from a script or in a terminal. It prints what the dialogs
// returned on standard output.
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "pm.h"

namespace {

// Dialog ids are the ones KelpoPmDialogTemplate is asked for; control ids come back as SHORT1 of
// mp1 in WM_CONTROL and WM_COMMAND.
constexpr ULONG kMainDialog = 100;
constexpr ULONG kNestedDialog = 200;
constexpr ULONG kName = 101;
constexpr ULONG kList = 110;
constexpr ULONG kTrace = 120;
constexpr ULONG kToStdout = 121;
constexpr ULONG kToStderr = 122;
constexpr ULONG kNested = 130;
constexpr ULONG kAsk = 131;
constexpr ULONG kFile = 132;
constexpr ULONG kModule = 133;
constexpr ULONG kNestedText = 201;
// The title bar and system menu give the user a Close, which WinDefDlgProc turns into DID_CANCEL.
constexpr ULONG kTitle = FCF_TITLEBAR | FCF_SYSMENU;
constexpr ULONG kFrame = WS_VISIBLE | WS_CLIPSIBLINGS | WS_SAVEBITS | FS_DLGBORDER;
constexpr ULONG kField = WS_VISIBLE | WS_TABSTOP | ES_MARGIN | ES_AUTOSCROLL;
constexpr ULONG kButton = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;

// The first item is the frame. Positions are dialog units from the lower left, so y 100 lies near
// the top of the 120-high frame and the buttons at y 5 sit at the bottom. The label and the entry
// field share y 100 and so share a row. WS_GROUP on stdout starts the radio group that stderr
// joins, and Module's WS_GROUP starts the next group.
const PMDLGITEM kMainItems[] = {
    {kMainDialog, PM_FRAME, "Sample", 10, 10, 240, 120, kFrame, kTitle},
    {DID_ERROR, PM_STATIC, "Name:", 5, 100, 40, 8, WS_VISIBLE | WS_GROUP | SS_TEXT, 0},
    {kName, PM_ENTRYFIELD, "", 50, 100, 100, 8, kField, 0},
    {kList, PM_LISTBOX, "", 5, 30, 100, 60, WS_VISIBLE | WS_TABSTOP, 0},
    {kTrace, PM_BUTTON, "Trace", 110, 80, 60, 10,
     WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTOCHECKBOX, 0},
    {kToStdout, PM_BUTTON, "stdout", 110, 70, 60, 10,
     WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 0},
    {kToStderr, PM_BUTTON, "stderr", 110, 60, 60, 10, WS_VISIBLE | BS_AUTORADIOBUTTON, 0},
    {kModule, PM_BUTTON, "Module", 110, 35, 50, 14, kButton | WS_GROUP, 0},
    {DID_OK, PM_BUTTON, "OK", 5, 5, 40, 14, kButton | BS_DEFAULT, 0},
    {DID_CANCEL, PM_BUTTON, "Cancel", 50, 5, 40, 14, kButton, 0},
    {kNested, PM_BUTTON, "Nested", 95, 5, 40, 14, kButton, 0},
    {kAsk, PM_BUTTON, "Ask", 140, 5, 40, 14, kButton, 0},
    {kFile, PM_BUTTON, "File", 185, 5, 40, 14, kButton, 0},
};
const PMDLGITEM kNestedItems[] = {
    {kNestedDialog, PM_FRAME, "Nested", 20, 20, 160, 50, kFrame, kTitle},
    {kNestedText, PM_ENTRYFIELD, "", 5, 30, 140, 8, kField, 0},
    {DID_OK, PM_BUTTON, "OK", 5, 5, 40, 14, kButton | BS_DEFAULT, 0},
    {DID_CANCEL, PM_BUTTON, "Cancel", 50, 5, 40, 14, kButton, 0},
};
// Item counts are taken from the arrays, so an item added above needs no count changed here.
const PMDLGTEMPLATE kTemplates[] = {
    {kMainDialog, kMainItems, sizeof kMainItems / sizeof kMainItems[0]},
    {kNestedDialog, kNestedItems, sizeof kNestedItems / sizeof kNestedItems[0]},
};

MRESULT nestedProcedure(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_INITDLG) {
    // Without creation text the dialog posts itself a cancel command. Posting lets WM_INITDLG
    // finish first; the command then reaches WinDefDlgProc, which ends the dialog with DID_CANCEL.
    if (mp2 == nullptr) {
      WinPostMsg(hwnd, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPFROM2SHORT(CMDSRC_OTHER, 0));
    } else {
      WinSetDlgItemText(hwnd, kNestedText, static_cast<const char *>(mp2));
    }
    return nullptr;
  }
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

void runModule(HWND hwnd) {
  char failName[256] = "";
  HMODULE module = 0;
  // On failure failName holds the name that could not be loaded, and it is printed with the return
  // code.
  APIRET rc = DosLoadModule(failName, sizeof failName, KELPO_PM_SAMPLE_MODULE, &module);
  if (rc != NO_ERROR) {
    std::printf("module not loaded: %s rc=%lu\n", failName, rc);
    return;
  }
  PFN proc = nullptr;
  if (DosQueryProcAddr(module, 0, "runModuleDialog", &proc) == NO_ERROR) {
    // The library's dialog gets the library's own module handle, so WinDlgBox looks for the
    // template in the library and not in this program.
    auto run = reinterpret_cast<ULONG (*)(HWND, HMODULE)>(proc);
    std::printf("module dialog -> %lu\n", run(hwnd, module));
  }
  // Freed only after the library's dialog has returned.
  DosFreeModule(module);
}

MRESULT mainProcedure(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_INITDLG:
      WinSendDlgItemMsg(hwnd, kName, EM_SETTEXTLIMIT, MPFROMSHORT(8), nullptr);
      WinSetDlgItemText(hwnd, kName, static_cast<const char *>(mp2));
      // Inserted with LIT_SORTASCENDING, so the final order depends on the comparison insertItem
      // uses; index 1 below selects whichever item sorts second.
      for (const char *item : {"cherry", "Apple", "banana"}) {
        WinSendDlgItemMsg(hwnd, kList, LM_INSERTITEM, MPFROMSHORT(LIT_SORTASCENDING),
                          MPFROMP(item));
      }
      // Selecting here already sends LN_SELECT to this procedure when the selection moves, so a
      // "selected" line can be printed before the user does anything.
      WinSendDlgItemMsg(hwnd, kList, LM_SELECTITEM, MPFROMSHORT(1), MPFROMLONG(1));
      // BM_SETCHECK sends no WM_CONTROL, so the Trace check below is not set by this call.
      WinSendDlgItemMsg(hwnd, kToStderr, BM_SETCHECK, MPFROMSHORT(1), nullptr);
      return nullptr;
    case WM_CONTROL:
      if (SHORT1FROMMP(mp1) == kList && SHORT2FROMMP(mp1) == LN_ENTER) {
        // Posted rather than handled here, so the nested dialog runs after this notification
        // returns and not inside it.
        WinPostMsg(hwnd, WM_COMMAND, MPFROMSHORT(kNested), MPFROM2SHORT(CMDSRC_OTHER, 0));
      } else if (SHORT1FROMMP(mp1) == kList && SHORT2FROMMP(mp1) == LN_SELECT) {
        SHORT index = SHORT1FROMMR(
            WinSendDlgItemMsg(hwnd, kList, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), nullptr));
        std::printf("selected %d\n", index);
      } else if (SHORT1FROMMP(mp1) == kToStdout || SHORT1FROMMP(mp1) == kToStderr) {
        // Any notification from either radio button checks Trace.
        WinSendDlgItemMsg(hwnd, kTrace, BM_SETCHECK, MPFROMSHORT(1), nullptr);
      }
      return nullptr;
    case WM_COMMAND:
      switch (SHORT1FROMMP(mp1)) {
        case kNested: {
          char item[64] = "";
          // With no selection the index is negative: the text query then writes an empty string,
          // and the nested dialog gets null and cancels itself.
          SHORT index = SHORT1FROMMR(
              WinSendDlgItemMsg(hwnd, kList, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), nullptr));
          WinSendDlgItemMsg(hwnd, kList, LM_QUERYITEMTEXT, MPFROM2SHORT(index, sizeof item), item);
          // Module 0 makes WinDlgBox take the template from this program's own
          // KelpoPmDialogTemplate.
          ULONG result = WinDlgBox(HWND_DESKTOP, hwnd, nestedProcedure, 0, kNestedDialog,
                                   index < 0 ? nullptr : item);
          std::printf("nested -> %lu\n", result);
          return nullptr;
        }
        case kAsk:
          // MB_DEFBUTTON2 with MB_YESNO makes No the default; the printed result is MBID_YES (6)
          // or MBID_NO (7).
          std::printf(
              "ask -> %lu\n",
              WinMessageBox(HWND_DESKTOP, hwnd, "Really remove it?\nIt is gone then.", "Sample", 0,
                            MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2 | MB_MOVEABLE));
          return nullptr;
        case kFile: {
          FILEDLG dialog;
          // Zeroed so that every field not set below is 0. szFullFile carries the starting name in
          // and holds the chosen path only when lReturn is DID_OK.
          std::memset(&dialog, 0, sizeof dialog);
          dialog.cbSize = sizeof dialog;
          dialog.fl = FDS_CENTER | FDS_OPEN_DIALOG;
          dialog.pszTitle = const_cast<char *>("Pick a file");
          std::strcpy(dialog.szFullFile, "start.so");
          HWND shown = WinFileDlg(HWND_DESKTOP, hwnd, &dialog);
          // The path is printed only for DID_OK, since otherwise szFullFile may still hold the
          // starting name.
          std::printf("file -> %s %ld %s\n", shown != NULLHANDLE ? "shown" : "not shown",
                      dialog.lReturn, dialog.lReturn == DID_OK ? dialog.szFullFile : "");
          return nullptr;
        }
        // This and the command cases above return early, so the dialog stays open after them.
        case kModule: runModule(hwnd); return nullptr;
        case DID_OK: {
          char name[64];
          // Read before falling through to WinDefDlgProc, which ends the dialog with DID_OK; at
          // most 63 characters and a NUL fit.
          WinQueryDlgItemText(hwnd, kName, sizeof name, name);
          std::printf("name = %s\n", name);
          break;
        }
        default: break;
      }
      break;
    default: break;
  }
  // Every message not answered above gets default processing, so DID_OK, DID_CANCEL and any
  // unhandled command end the dialog with the command's id.
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

}  // namespace

// WinDlgBox calls this for module 0. A null answer for an unknown id makes WinDlgBox return
// DID_ERROR.
extern "C" const PMDLGTEMPLATE *KelpoPmDialogTemplate(ULONG idDlg) {
  for (const PMDLGTEMPLATE &dialogTemplate : kTemplates) {
    if (dialogTemplate.id == idDlg) return &dialogTemplate;
  }
  return nullptr;
}

// With "box" only a message box is shown, with "file" only the file dialog,
// with "empty" the nested dialog without its text, which cancels itself.
int main(int argc, char **argv) {
  // Unbuffered, so each printed line is written at once, before the next dialog waits for input.
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  HAB hab = WinInitialize(0);
  HMQ hmq = WinCreateMsgQueue(hab, 0);
  if (argc > 1 && std::strcmp(argv[1], "box") == 0) {
    std::printf("box -> %lu\n", WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, "Write the file?",
                                              "Sample", 0, MB_OKCANCEL | MB_ICONHAND));
  } else if (argc > 1 && std::strcmp(argv[1], "empty") == 0) {
    std::printf("empty -> %lu\n",
                WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, nestedProcedure, 0, kNestedDialog, nullptr));
  } else if (argc > 1 && std::strcmp(argv[1], "file") == 0) {
    // The procedure is called directly with window 0 and no dialog, so only the file dialog runs.
    mainProcedure(0, WM_COMMAND, MPFROMSHORT(kFile), nullptr);
  } else {
    // The creation parameter becomes the name field's starting text in WM_INITDLG.
    ULONG result = WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, mainProcedure, 0, kMainDialog,
                             const_cast<char *>("initial-name"));
    std::printf("result %lu\n", result);
  }
  WinDestroyMsgQueue(hmq);
  WinTerminate(hab);
  return 0;
}
