// The dialog layer: the window calls the manager and the drivers' setup
// dialog use, with the names, messages and flags of the original system.
// One instance per process (libkelpopm.so), so a driver's dialog runs inside
// the manager's session. Two back ends, chosen by the first WinInitialize:
// the terminal (ncurses), or a script when KELPO_PM_SCRIPT names one.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dos.h"

extern "C" {

typedef unsigned long ULONG;
typedef long LONG;
typedef unsigned short USHORT;
typedef short SHORT;
typedef int BOOL;
typedef void *PVOID;
typedef char *PSZ;
typedef const char *PCSZ;
typedef uintptr_t LHANDLE;
typedef LHANDLE HAB;
typedef LHANDLE HMQ;
// A window: a small number; dialogs and their controls get their own.
typedef LHANDLE HWND;
typedef void *MPARAM;
typedef void *MRESULT;
typedef MRESULT (*PFNWP)(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

constexpr LHANDLE NULLHANDLE = 0;
constexpr HWND HWND_DESKTOP = 1;

// ---- Message parameters -------------------------------------------------------

inline MPARAM MPFROMP(const void *p) { return const_cast<void *>(p); }
inline MPARAM MPFROMLONG(ULONG l) { return reinterpret_cast<MPARAM>(static_cast<uintptr_t>(l)); }
inline MPARAM MPFROMSHORT(USHORT s) { return MPFROMLONG(s); }
inline MPARAM MPFROM2SHORT(USHORT low, USHORT high) {
  return MPFROMLONG(static_cast<ULONG>(low) | static_cast<ULONG>(high) << 16);
}
inline PVOID PVOIDFROMMP(MPARAM mp) { return mp; }
inline ULONG LONGFROMMP(MPARAM mp) {
  return static_cast<ULONG>(reinterpret_cast<uintptr_t>(mp) & 0xFFFFFFFFu);
}
inline SHORT SHORT1FROMMP(MPARAM mp) { return static_cast<SHORT>(LONGFROMMP(mp) & 0xFFFF); }
inline SHORT SHORT2FROMMP(MPARAM mp) { return static_cast<SHORT>(LONGFROMMP(mp) >> 16); }
inline MRESULT MRFROMLONG(ULONG l) { return MPFROMLONG(l); }
inline MRESULT MRFROMSHORT(USHORT s) { return MPFROMLONG(s); }
inline ULONG LONGFROMMR(MRESULT mr) { return LONGFROMMP(mr); }
inline SHORT SHORT1FROMMR(MRESULT mr) { return SHORT1FROMMP(mr); }

// ---- Messages -------------------------------------------------------------------

constexpr ULONG WM_COMMAND = 0x0020;  // mp1: SHORT1 command id; mp2: SHORT1 source
constexpr ULONG WM_CLOSE = 0x0029;
constexpr ULONG WM_CONTROL = 0x0030;  // mp1: SHORT1 control id, SHORT2 notification
constexpr ULONG WM_INITDLG = 0x003B;  // mp2: the creation parameters
constexpr ULONG WM_USER = 0x1000;

constexpr USHORT CMDSRC_PUSHBUTTON = 1;
constexpr USHORT CMDSRC_OTHER = 0;

// Push buttons and the dialog's result ids.
constexpr ULONG DID_OK = 1;
constexpr ULONG DID_CANCEL = 2;
constexpr ULONG DID_ERROR = 0xFFFF;

// Buttons (check boxes, radio buttons).
constexpr ULONG BM_QUERYCHECK = 0x0124;
constexpr ULONG BM_SETCHECK = 0x0125;  // mp1: 0 or 1
constexpr USHORT BN_CLICKED = 1;

// Entry fields.
constexpr ULONG EM_SETTEXTLIMIT = 0x0143;  // mp1: the limit in characters

// List boxes.
constexpr ULONG LM_QUERYITEMCOUNT = 0x0160;
constexpr ULONG LM_INSERTITEM = 0x0161;      // mp1: index or LIT_*, mp2: text; result: index
constexpr ULONG LM_SELECTITEM = 0x0164;      // mp1: index, mp2: TRUE to select
constexpr ULONG LM_QUERYSELECTION = 0x0165;  // mp1: LIT_FIRST; result: index or LIT_NONE
constexpr ULONG LM_QUERYITEMTEXT = 0x0168;   // mp1: 2 shorts index, max; mp2: buffer
constexpr ULONG LM_DELETEALL = 0x016E;
constexpr SHORT LIT_END = -1;
constexpr SHORT LIT_SORTASCENDING = -2;
constexpr SHORT LIT_FIRST = -1;
constexpr SHORT LIT_NONE = -1;
constexpr USHORT LN_SELECT = 1;
constexpr USHORT LN_ENTER = 5;

// ---- Message boxes --------------------------------------------------------------

constexpr ULONG MB_OK = 0x0000;
constexpr ULONG MB_OKCANCEL = 0x0001;
constexpr ULONG MB_YESNO = 0x0004;
constexpr ULONG MB_YESNOCANCEL = 0x0005;
constexpr ULONG MB_ICONQUESTION = 0x0010;
constexpr ULONG MB_ICONEXCLAMATION = 0x0020;
constexpr ULONG MB_ICONASTERISK = 0x0030;
constexpr ULONG MB_ICONHAND = 0x0040;
constexpr ULONG MB_DEFBUTTON1 = 0x0000;
constexpr ULONG MB_DEFBUTTON2 = 0x0100;
constexpr ULONG MB_DEFBUTTON3 = 0x0200;
constexpr ULONG MB_MOVEABLE = 0x4000;

constexpr ULONG MBID_OK = 1;
constexpr ULONG MBID_CANCEL = 2;
constexpr ULONG MBID_YES = 6;
constexpr ULONG MBID_NO = 7;
constexpr ULONG MBID_ERROR = 0xFFFF;

// ---- The file dialog ------------------------------------------------------------

constexpr std::size_t CCHMAXPATH = 260;
constexpr ULONG FDS_CENTER = 0x00000001;
constexpr ULONG FDS_OPEN_DIALOG = 0x00000100;

typedef struct _FILEDLG {
  ULONG cbSize;
  ULONG fl;      // FDS_*
  LONG lReturn;  // DID_OK or DID_CANCEL
  PSZ pszTitle;
  char szFullFile[CCHMAXPATH];  // the starting name in, the chosen full path out
} FILEDLG, *PFILEDLG;

// ---- Window styles used in templates --------------------------------------------

constexpr ULONG WS_VISIBLE = 0x80000000;
constexpr ULONG WS_CLIPSIBLINGS = 0x10000000;
constexpr ULONG WS_SAVEBITS = 0x04000000;
constexpr ULONG WS_GROUP = 0x00010000;
constexpr ULONG WS_TABSTOP = 0x00020000;
constexpr ULONG FS_DLGBORDER = 0x00000080;
constexpr ULONG FCF_TITLEBAR = 0x00000001;
constexpr ULONG FCF_SYSMENU = 0x00000002;
constexpr ULONG SS_TEXT = 0x0001;
constexpr ULONG ES_AUTOSCROLL = 0x0004;
constexpr ULONG ES_MARGIN = 0x0008;
constexpr ULONG BS_PUSHBUTTON = 0;
constexpr ULONG BS_AUTOCHECKBOX = 2;
constexpr ULONG BS_AUTORADIOBUTTON = 4;
constexpr ULONG BS_DEFAULT = 0x0400;

// ---- Dialog templates ------------------------------------------------------------
//
// A template is a data table in the module that owns the dialog. WinDlgBox
// finds it by calling the module's exported function KelpoPmDialogTemplate
// (looked up with DosQueryProcAddr; module 0 is the running program, which
// must export it).

enum PmControlClass { PM_FRAME, PM_STATIC, PM_ENTRYFIELD, PM_BUTTON, PM_LISTBOX };

// One control; the first item of a template is the dialog's frame. Positions
// and sizes are dialog units, the origin at the lower left of the dialog.
typedef struct _PMDLGITEM {
  ULONG id;  // 0xFFFF (DID_ERROR) for controls without an id, such as labels
  PmControlClass controlClass;
  PCSZ text;
  SHORT x, y, cx, cy;
  ULONG style;       // WS_*, and the class's own style bits
  ULONG frameFlags;  // FCF_* for the frame, else 0
} PMDLGITEM;

typedef struct _PMDLGTEMPLATE {
  ULONG id;
  const PMDLGITEM *items;
  ULONG itemCount;
} PMDLGTEMPLATE;

typedef const PMDLGTEMPLATE *(*PFN_KELPO_DIALOG_TEMPLATE)(ULONG idDlg);
#define KELPO_PM_TEMPLATE_ENTRY "KelpoPmDialogTemplate"

// ---- Calls ------------------------------------------------------------------------

HAB WinInitialize(ULONG flOptions);
BOOL WinTerminate(HAB hab);
HMQ WinCreateMsgQueue(HAB hab, LONG cmsg);
BOOL WinDestroyMsgQueue(HMQ hmq);

// Runs dialog `idDlg` of module `hmod` modally: WM_INITDLG (mp2 =
// pCreateParams), then the user's actions as WM_CONTROL and WM_COMMAND
// messages, until the procedure calls WinDismissDlg. Returns that result, or
// DID_ERROR when the template cannot be found or no user can be asked.
ULONG WinDlgBox(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, HMODULE hmod, ULONG idDlg,
                PVOID pCreateParams);
BOOL WinDismissDlg(HWND hwndDlg, ULONG usResult);
// Default processing: WM_COMMAND ends the dialog with the command's id,
// WM_CLOSE (the system menu's Close) becomes WM_COMMAND DID_CANCEL.
MRESULT WinDefDlgProc(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2);
// Queues a message for the dialog; it is delivered after the current one.
BOOL WinPostMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT WinSendDlgItemMsg(HWND hwndDlg, ULONG idItem, ULONG msg, MPARAM mp1, MPARAM mp2);
BOOL WinSetDlgItemText(HWND hwndDlg, ULONG idItem, PCSZ pszText);
// Copies at most lMaxText - 1 characters and a NUL; returns the length copied.
LONG WinQueryDlgItemText(HWND hwndDlg, ULONG idItem, LONG lMaxText, PSZ pszText);
ULONG WinMessageBox(HWND hwndParent, HWND hwndOwner, PCSZ pszText, PCSZ pszCaption, ULONG idWindow,
                    ULONG flStyle);
// Fills pfild->lReturn and, on DID_OK, szFullFile; returns a non-null
// window on success, NULLHANDLE when the dialog cannot be shown.
HWND WinFileDlg(HWND hwndParent, HWND hwndOwner, PFILEDLG pfild);

// ---- Kelpo's own: dialogs run by a child process ------------------------------------
//
// A program may fork a child that runs a library's dialogs on the terminal
// and in the script of its session; the script goes on where the child left
// it. KelpoPmUserWaits tells whether a dialog of the session, in this
// process or such a child, is waiting for the user at this moment.
// KelpoPmChildEnded, called when such a child has ended, however it ended:
// the next screen update redraws everything the child drew over, and waits
// the child left open (it was killed while waiting for a key) are forgotten.
BOOL KelpoPmUserWaits(void);
void KelpoPmChildEnded(void);

}  // extern "C"
