/*
 * Turns a script's text into ScriptActions, one line at a time. Each line that is neither blank
 * nor a comment is split into a verb and its arguments. The verb is looked up in kVerbs, and
 * parseArguments checks the arguments that verb needs. Parsing stops at the first bad line and
 * reports its 1-based number and a message.
 */
#include "script.h"

#include <cctype>
#include <optional>
#include <string_view>

namespace kelpo::pm {
namespace {

constexpr ULONG kLargestId = 0xFFFF;

struct VerbName {
  std::string_view name;
  ScriptVerb verb;
};
constexpr VerbName kVerbs[] = {
    {"type", ScriptVerb::kType},     {"press", ScriptVerb::kPress}, {"click", ScriptVerb::kClick},
    {"select", ScriptVerb::kSelect}, {"open", ScriptVerb::kOpen},   {"close", ScriptVerb::kClose},
    {"answer", ScriptVerb::kAnswer}, {"file", ScriptVerb::kFile},
};

bool isBlank(std::string_view line) {
  for (char c : line) {
    if (c != ' ' && c != '\t') return false;
  }
  return true;
}

// Splits "<word> <rest>" at the first blank; rest is empty without one.
std::string_view firstWord(std::string_view text, std::string_view &rest) {
  // Only a space splits the words. A tab after the verb stays part of the word, so "press\t5" is
  // an unknown action.
  std::size_t blank = text.find(' ');
  if (blank == std::string_view::npos) {
    rest = {};
    return text;
  }
  // Exactly one space is skipped: "type 101  x" gives the text " x", and "type  101" gives an
  // empty id, which fails.
  rest = text.substr(blank + 1);
  return text.substr(0, blank);
}

std::optional<ULONG> parseId(std::string_view text) {
  // At most five digits, so the sum cannot overflow before the 65535 check. For example, "70000"
  // passes the length test and fails there, while "000123" fails on length.
  if (text.empty() || text.size() > 5) return std::nullopt;
  ULONG id = 0;
  for (char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
    id = id * 10 + static_cast<ULONG>(c - '0');
  }
  if (id > kLargestId) return std::nullopt;
  return id;
}

bool takesId(ScriptVerb verb) {
  return verb == ScriptVerb::kType || verb == ScriptVerb::kPress || verb == ScriptVerb::kClick ||
         verb == ScriptVerb::kSelect || verb == ScriptVerb::kOpen;
}

bool takesText(ScriptVerb verb) {
  return verb == ScriptVerb::kType || verb == ScriptVerb::kSelect || verb == ScriptVerb::kOpen;
}

// Fills `action` from the words after the verb; an error text on failure.
std::string parseArguments(std::string_view arguments, ScriptAction &action) {
  if (takesId(action.verb)) {
    std::string_view rest;
    std::string_view idText = firstWord(arguments, rest);
    std::optional<ULONG> id = parseId(idText);
    if (!id) return "expected a control id (0 to 65535)";
    action.id = *id;
    if (takesText(action.verb)) {
      // The text is everything after the single space, with leading and trailing blanks kept; it
      // may be empty.
      action.text = std::string(rest);
    } else if (!isBlank(rest)) {
      return "nothing may follow the control id";
    }
    return {};
  }
  switch (action.verb) {
    case ScriptVerb::kClose:
      if (!isBlank(arguments)) return "nothing may follow \"close\"";
      return {};
    case ScriptVerb::kAnswer:
      while (!arguments.empty() && arguments.back() == ' ') arguments.remove_suffix(1);
      if (arguments != "yes" && arguments != "no" && arguments != "ok" && arguments != "cancel") {
        return "answer must be yes, no, ok or cancel";
      }
      action.text = std::string(arguments);
      return {};
    case ScriptVerb::kFile:
      if (arguments.empty()) return "file needs a path or \"cancel\"";
      // The path keeps its spaces; "cancel" is stored as text here and told apart from a path by
      // the back end.
      action.text = std::string(arguments);
      return {};
    default: return "unknown action";
  }
}

}  // namespace

ParsedScript parseScript(const std::string &content) {
  ParsedScript parsed;
  std::string_view remaining(content);
  std::size_t lineNumber = 0;
  while (!remaining.empty()) {
    ++lineNumber;
    std::size_t end = remaining.find('\n');
    std::string_view line = remaining.substr(0, end);
    // The last line needs no newline.
    remaining = end == std::string_view::npos ? std::string_view() : remaining.substr(end + 1);
    // One trailing carriage return is dropped, so CRLF files parse the same way.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (isBlank(line)) continue;
    std::size_t firstChar = line.find_first_not_of(" \t");
    // A line is a comment only when "#" is its first non-blank character; a "#" later in a line is
    // part of the line.
    if (line[firstChar] == '#') continue;

    ScriptAction action;
    action.line = lineNumber;
    // The source keeps its leading blanks, for error messages and the transcript.
    action.source = std::string(line);
    std::string_view arguments;
    std::string_view command = line.substr(firstChar);
    std::string_view verbName = firstWord(command, arguments);
    bool known = false;
    for (const VerbName &candidate : kVerbs) {
      if (candidate.name == verbName) {
        action.verb = candidate.verb;
        known = true;
      }
    }
    std::string error = known ? parseArguments(arguments, action)
                              : "unknown action \"" + std::string(verbName) + "\"";
    if (!error.empty()) {
      parsed.errorLine = lineNumber;
      parsed.error = error;
      return parsed;
    }
    parsed.actions.push_back(std::move(action));
  }
  return parsed;
}

// Every verb other than answer and file is awaited by a dialog, close included.
const char *awaiter(ScriptVerb verb) {
  switch (verb) {
    case ScriptVerb::kAnswer: return "message box";
    case ScriptVerb::kFile: return "file dialog";
    default: return "dialog";
  }
}

}  // namespace kelpo::pm
