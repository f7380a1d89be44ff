// kelpomgr: keeps Kelpo.INI, the list of configured drivers, in two dialogs.
// Exit codes: 0 the file was written, 1 there was no file and none was
// wanted, 2 the file could not be written, 3 left with Abort; 64 for
// arguments it does not take, so that a mistyped option starts no dialog.
#include <cstdio>
#include <cstring>

#include "dialog_ids.h"
#include "entry_fields.h"
#include "ini_file.h"
#include "kelpo_version.h"
#include "main_dialog.h"
#include "pm.h"
#include "standard_options.h"

namespace kelpo::manager {

namespace {

constexpr int kExitWritten = 0;
constexpr int kExitHelp = 0;
constexpr int kExitNoFile = 1;
constexpr int kExitWriteFailed = 2;
constexpr int kExitAborted = 3;
constexpr int kExitUsage = 64;  // EX_USAGE

constexpr char kUsage[] =
    "usage: kelpomgr [--help | --version]\n"
    "Edits Kelpo.INI, the list of configured Kelpo drivers, in two dialogs.\n"
    "\n"
    "Environment:\n"
    "  KELPO_INI            the file to edit (default: Kelpo.INI beside the program)\n"
    "  KELPO_PM_SCRIPT      take the user's actions from this file instead of the terminal\n"
    "  KELPO_PM_TRANSCRIPT  where the scripted dialogs write what they show\n"
    "  KELPOMGR_DRIVER_TIMEOUT  seconds a driver library may be busy in Info or\n"
    "                       Advanced before it is stopped (default 10)\n"
    "\n"
    "Exit codes:\n"
    "  0  the file was written (Close)\n"
    "  1  there was no file and you chose not to create one\n"
    "  2  the file could not be written\n"
    "  3  you left with Abort, or no dialog could be shown; the file is unchanged\n"
    "  64 an argument other than --help and --version\n";

int runManager() {
  // Lines longer than the records hold, kept whole for the writing.
  LongTexts longTexts;
  DrvEntry *list = LoadIniFile(&longTexts);
  if (list == nullptr) {
    const ULONG answer = WinMessageBox(
        HWND_DESKTOP, HWND_DESKTOP,
        "can't find the Kelpo.INI file or file is empty - shall I create an new (empty) file?",
        "Kelpomgr V " KELPO_VERSION_TEXT, 0, kQuestionStyle);
    if (answer != MBID_YES) return kExitNoFile;
  }

  const ULONG result =
      WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, mainDialogProc, NULLHANDLE, kMainDialog, &list);
  if (result == 0 || result == DID_ERROR) {
    // Without a user to ask (DID_ERROR) nothing was chosen: the file stays.
    if (result == DID_ERROR) std::fprintf(stderr, "kelpomgr: the main dialog could not be shown\n");
    freeEntryList(&list);
    return kExitAborted;
  }

  if (SaveIniFile(list, &longTexts) != 0) {
    WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, "can't write the Kelpo.INI file", "Kelpomgr", 0,
                  kErrorStyle);
    freeEntryList(&list);
    return kExitWriteFailed;
  }
  return kExitWritten;
}

}  // namespace

int main(int argc, char **argv) {
  if (std::optional<int> answered = answerStandardOption(argc, argv, "kelpomgr", kUsage))
    return *answered;
  if (argc > 1) {
    const bool help = std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0;
    if (!help) std::fprintf(stderr, "kelpomgr: takes no arguments\n");
    std::fputs(kUsage, help ? stdout : stderr);
    return help && argc == 2 ? kExitHelp : kExitUsage;
  }
  const HAB hab = WinInitialize(0);
  const HMQ hmq = WinCreateMsgQueue(hab, 0);
  const int exitCode = runManager();
  WinDestroyMsgQueue(hmq);
  WinTerminate(hab);
  return exitCode;
}

}  // namespace kelpo::manager

int main(int argc, char **argv) { return kelpo::manager::main(argc, argv); }
