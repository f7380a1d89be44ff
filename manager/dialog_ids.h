// The ids of kelpomgr's two dialogs and their controls, shared by the
// templates and the dialog procedures, and the styles of its message boxes.
#pragma once

#include "pm.h"

namespace kelpo::manager {

// The main dialog: the list of entries.
constexpr ULONG kMainDialog = 1000;
constexpr ULONG kMainAdd = 1001;
constexpr ULONG kMainDelete = 1002;
constexpr ULONG kMainList = 1003;
constexpr ULONG kMainSetup = 1004;
constexpr ULONG kMainVersion = 1005;
constexpr ULONG kMainClose = DID_OK;
constexpr ULONG kMainAbort = DID_CANCEL;

// The Driver Setup dialog: one entry.
constexpr ULONG kSetupDialog = 1100;
constexpr ULONG kSetupAdvanced = 1101;
constexpr ULONG kSetupComment = 1102;
constexpr ULONG kSetupDsn = 1103;
constexpr ULONG kSetupDriverFile = 1104;
constexpr ULONG kSetupFileList = 1105;
constexpr ULONG kSetupInfo = 1106;
constexpr ULONG kSetupName = 1107;
constexpr ULONG kSetupTracing = 1108;
constexpr ULONG kSetupToStderr = 1109;
constexpr ULONG kSetupToStdout = 1110;
constexpr ULONG kSetupOkay = DID_OK;
constexpr ULONG kSetupCancel = DID_CANCEL;

// Text limits of the setup dialog's entry fields, in characters.
constexpr ULONG kNameLimit = 60;
constexpr ULONG kCommentLimit = 60;
constexpr ULONG kDriverFileLimit = 260;
constexpr ULONG kDsnLimit = 33;

// The styles of kelpomgr's message boxes: a question with No as the
// default, an error, an information.
constexpr ULONG kQuestionStyle = MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2 | MB_MOVEABLE;
constexpr ULONG kErrorStyle = MB_OK | MB_ICONHAND | MB_MOVEABLE;
constexpr ULONG kInfoStyle = MB_OK | MB_ICONASTERISK | MB_MOVEABLE;

// Labels and other controls without an id.
constexpr ULONG kNoId = DID_ERROR;

}  // namespace kelpo::manager
