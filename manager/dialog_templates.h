// The templates of dialogs 1000 and 1100, which the dialog layer finds
// through the program's exported KelpoPmDialogTemplate.
#pragma once

#include "pm.h"

extern "C" __attribute__((visibility("default"))) const PMDLGTEMPLATE *KelpoPmDialogTemplate(
    ULONG idDlg);
