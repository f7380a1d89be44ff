/*
 * Builds the scripted back end's transcript lines as strings and writes nothing itself. Every free
 * text goes through escapeText, so a newline or tab inside a caption, field or action cannot split
 * one event over two lines; captions, titles and field texts are also wrapped in double quotes by
 * quoted(). Controls are named as dialog id, a dot, and control id, for example 1000.7.
 */
#include "transcript.h"

#include <cstdio>

#include "controls.h"

namespace kelpo::pm {
namespace {

std::string quoted(const std::string &text) { return "\"" + escapeText(text) + "\""; }

std::string controlName(const Dialog &dialog, const Control &control) {
  return std::to_string(dialog.id) + "." + std::to_string(control.id);
}

}  // namespace

std::string escapeText(const std::string &text) {
  std::string escaped;
  for (char c : text) {
    switch (c) {
      case '\n': escaped += "\\n"; break;
      case '\t': escaped += "\\t"; break;
      case '\\': escaped += "\\\\"; break;
      case '"': escaped += "\\\""; break;
      default: escaped += c;
    }
  }
  return escaped;
}

std::string dialogOpenedLine(const Dialog &dialog) {
  return "dialog " + std::to_string(dialog.id) + " " + quoted(dialog.title) + " opened";
}

// Walks the controls in template order; a control of none of the three kinds, such as a push
// button or a static label, adds no line.
std::vector<std::string> controlLines(const Dialog &dialog) {
  std::vector<std::string> lines;
  for (const Control &control : dialog.controls) {
    if (isEntryField(control)) {
      lines.push_back("field " + controlName(dialog, control) + " = " + quoted(control.text));
    } else if (isCheckBox(control) || isRadioButton(control)) {
      lines.push_back("check " + controlName(dialog, control) + " = " +
                      std::to_string(control.check));
    } else if (isListBox(control)) {
      std::string line = "list " + controlName(dialog, control) + " =";
      for (std::size_t i = 0; i < control.items.size(); ++i) {
        // The first item follows a single blank and later ones follow " | ", so an empty list
        // reads "list 1000.1003 = selected -1".
        line += (i == 0 ? " " : " | ") + quoted(control.items[i]);
      }
      lines.push_back(line + " selected " + std::to_string(control.selected));
    }
  }
  return lines;
}

std::string actionLine(std::size_t lineNumber, const std::string &action) {
  // The action is escaped but not quoted, so it reads as written after the colon.
  return "action " + std::to_string(lineNumber) + ": " + escapeText(action);
}

std::string dialogDismissedLine(const Dialog &dialog) {
  return "dialog " + std::to_string(dialog.id) + " dismissed " + std::to_string(dialog.result);
}

std::string messageBoxLine(const std::string &caption, const std::string &text, ULONG style,
                           const std::string &answer) {
  char styleText[16];
  // Only the low 16 bits of the style are printed, as at least four hex digits: 0x4114 prints as
  // "0x4114", and a style of 0 prints as "0x0000".
  std::snprintf(styleText, sizeof styleText, "0x%04lx", style & 0xFFFFu);
  return "message box " + quoted(caption) + " " + quoted(text) + " style " + styleText + " -> " +
         answer;
}

std::string fileDialogLine(const std::string &title, const std::string &start,
                           const std::string &chosen) {
  // chosen is escaped but left unquoted, so "cancel" and a path both appear bare after the arrow.
  return "file dialog " + quoted(title) + " " + quoted(start) + " -> " + escapeText(chosen);
}

}  // namespace kelpo::pm
