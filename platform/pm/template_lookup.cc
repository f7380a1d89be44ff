/*
 * Finds a dialog's template. It either asks a finder that tests install, or asks the owning
 * module's exported template function. Whichever source answers, findTemplate accepts the result
 * only if isUsableTemplate agrees, so callers never see a template without a leading frame or with
 * another dialog's id.
 */
#include "template_lookup.h"

#include <dlfcn.h>
#include <link.h>

namespace kelpo::pm {
namespace {

// Set by setTemplateFinder; while it is non-null, it replaces the module lookup entirely.
TemplateFinder replacedFinder = nullptr;

// The running program's own export; a library's export of the same name
// must not stand in for it.
PFN_KELPO_DIALOG_TEMPLATE programEntry() {
  // RTLD_NOLOAD with a null name returns the main program without loading anything. dlsym on that
  // handle searches the global scope, however, so the symbol found may belong to a loaded library.
  void *program = dlopen(nullptr, RTLD_LAZY | RTLD_NOLOAD);
  if (program == nullptr) return nullptr;
  void *symbol = dlsym(program, KELPO_PM_TEMPLATE_ENTRY);
  link_map *programMap = nullptr;
  link_map *owner = nullptr;
  Dl_info info{};
  // The symbol is accepted only if dladdr1 places it in the same link map as the main program.
  bool own = symbol != nullptr && dlinfo(program, RTLD_DI_LINKMAP, &programMap) == 0 &&
             dladdr1(symbol, &info, reinterpret_cast<void **>(&owner), RTLD_DL_LINKMAP) != 0 &&
             owner == programMap;
  // Releases the reference that dlopen took.
  dlclose(program);
  return own ? reinterpret_cast<PFN_KELPO_DIALOG_TEMPLATE>(symbol) : nullptr;
}

const PMDLGTEMPLATE *lookUp(HMODULE module, ULONG idDlg) {
  PFN_KELPO_DIALOG_TEMPLATE entry = nullptr;
  if (module == NULLHANDLE) {
    entry = programEntry();
  } else {
    PFN proc = nullptr;
    // With ordinal 0 the function is looked up by name. A module that does not export it yields
    // null.
    if (DosQueryProcAddr(module, 0, KELPO_PM_TEMPLATE_ENTRY, &proc) != NO_ERROR) return nullptr;
    entry = reinterpret_cast<PFN_KELPO_DIALOG_TEMPLATE>(proc);
  }
  return entry != nullptr ? entry(idDlg) : nullptr;
}

}  // namespace

const PMDLGTEMPLATE *findTemplate(HMODULE module, ULONG idDlg) {
  const PMDLGTEMPLATE *found =
      replacedFinder != nullptr ? replacedFinder(module, idDlg) : lookUp(module, idDlg);
  // The result is validated whichever finder produced it.
  return isUsableTemplate(found, idDlg) ? found : nullptr;
}

void setTemplateFinder(TemplateFinder finder) { replacedFinder = finder; }

bool isUsableTemplate(const PMDLGTEMPLATE *dialogTemplate, ULONG idDlg) {
  // Item 0 must be the frame, because the controls are read from the items after it.
  return dialogTemplate != nullptr && dialogTemplate->items != nullptr &&
         dialogTemplate->itemCount > 0 && dialogTemplate->items[0].controlClass == PM_FRAME &&
         dialogTemplate->id == idDlg;
}

}  // namespace kelpo::pm
