// One running dialog: its template, its controls and where its modal loop
// stands. It lives on the stack of the WinDlgBox call that runs it.
#pragma once

#include <string>
#include <vector>

#include "controls.h"
#include "pm.h"

namespace kelpo::pm {

struct Dialog {
  HWND hwnd = NULLHANDLE;
  ULONG id = 0;
  std::string title;
  const PMDLGTEMPLATE *dialogTemplate = nullptr;
  PFNWP procedure = nullptr;
  std::vector<Control> controls;     // template order, frame excluded
  std::vector<HWND> controlWindows;  // parallel to controls
  bool dismissed = false;
  ULONG result = 0;
};

}  // namespace kelpo::pm
