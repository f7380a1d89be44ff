// Reading the scripted back end's actions file: one action per line, blank
// lines and lines starting with "#" ignored. Parsing only, no I/O.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "pm.h"

namespace kelpo::pm {

enum class ScriptVerb { kType, kPress, kClick, kSelect, kOpen, kClose, kAnswer, kFile };

struct ScriptAction {
  std::size_t line = 0;  // 1-based, for messages and the transcript
  std::string source;    // the line as written
  ScriptVerb verb = ScriptVerb::kClose;
  ULONG id = 0;      // type, press, click, select, open
  std::string text;  // type, select, open: the text; answer: yes|no|ok|cancel; file: path or cancel
};

struct ParsedScript {
  std::vector<ScriptAction> actions;
  std::size_t errorLine = 0;  // 0: no error
  std::string error;
};

ParsedScript parseScript(const std::string &content);

// What waits for an action of this verb: "dialog", "message box" or "file dialog".
const char *awaiter(ScriptVerb verb);

}  // namespace kelpo::pm
