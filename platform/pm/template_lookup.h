// Finding a dialog template: the module that owns the dialog exports
// KelpoPmDialogTemplate, which answers a template for a dialog id.
#pragma once

#include "pm.h"

namespace kelpo::pm {

using TemplateFinder = const PMDLGTEMPLATE *(*)(HMODULE module, ULONG idDlg);

// The template of dialog `idDlg` in `module` (0: the running program), or
// null when the module does not export the function or has no such dialog.
const PMDLGTEMPLATE *findTemplate(HMODULE module, ULONG idDlg);

// Tests put their own finder in place; null restores the module lookup.
void setTemplateFinder(TemplateFinder finder);

// A template is usable when its first item is a frame with the dialog's id.
bool isUsableTemplate(const PMDLGTEMPLATE *dialogTemplate, ULONG idDlg);

}  // namespace kelpo::pm
