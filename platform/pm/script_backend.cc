// The scripted back end: actions from the file KELPO_PM_SCRIPT names, every
// event into the transcript (KELPO_PM_TRANSCRIPT, else standard error).
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "backend.h"
#include "controls.h"
#include "message_box.h"
#include "regular_file.h"
#include "script.h"
#include "session.h"
#include "shared_state.h"
#include "transcript.h"

namespace kelpo::pm {
namespace {

// A script that does not fit what happens ends the program with this status
// rather than hanging or guessing.
constexpr int kScriptExitStatus = 125;

// A script is a list of actions and the texts they type; 16 MB leaves room
// for long texts and still keeps a mistaken name from being read whole (a
// FIFO or a device is refused before any read).
constexpr std::size_t kScriptSizeLimit = 16 * 1024 * 1024;

class ScriptBackend : public Backend {
 public:
  explicit ScriptBackend(std::string file) : file_(std::move(file)) {
    kelpo::RegularFileRead script = kelpo::readRegularFile(file_.c_str(), kScriptSizeLimit);
    if (!script.ok) die("kelpo pm: cannot read script " + file_ + ": " + script.reason);
    ParsedScript parsed = parseScript(script.bytes);
    if (parsed.errorLine != 0) {
      die("kelpo pm: script " + file_ + " line " + std::to_string(parsed.errorLine) + ": " +
          parsed.error);
    }
    actions_ = std::move(parsed.actions);
    // Each run writes its transcript anew, so a test never greps an old one.
    const char *transcript = std::getenv("KELPO_PM_TRANSCRIPT");
    if (transcript != nullptr && *transcript != '\0') {
      transcript_ = std::fopen(transcript, "w");
      if (transcript_ == nullptr) {
        die(std::string("kelpo pm: cannot write transcript ") + transcript + ": " +
            std::strerror(errno));
      }
    }
  }
  ~ScriptBackend() override {
    if (transcript_ != stderr) std::fclose(transcript_);
  }
  ScriptBackend(const ScriptBackend &) = delete;
  ScriptBackend &operator=(const ScriptBackend &) = delete;

  std::string unavailableReason() override { return {}; }

  void dialogOpened(const Dialog &dialog) override { write(dialogOpenedLine(dialog)); }
  void dialogInitialised(const Dialog &dialog) override { writeControls(dialog); }
  void dialogDismissed(const Dialog &dialog) override {
    writeControls(dialog);
    write(dialogDismissedLine(dialog));
  }

  std::vector<UserAction> nextActions(Dialog &dialog) override {
    std::string waiting =
        "dialog " + std::to_string(dialog.id) + " \"" + escapeText(dialog.title) + "\"";
    for (;;) {
      const ScriptAction &action = take(waiting);
      if (awaiter(action.verb) != std::string("dialog")) misfit(action, waiting + " waits");
      if (action.verb == ScriptVerb::kClose) return {{UserAction::Kind::kClose, 0, 0}};
      int index = findControl(dialog.controls, action.id);
      Control *control = index >= 0 ? &dialog.controls[static_cast<std::size_t>(index)] : nullptr;
      switch (action.verb) {
        case ScriptVerb::kType:
          if (control == nullptr || !isEntryField(*control)) misfit(action, "no entry field there");
          typeText(*control, action.text);
          continue;  // typing sends no message; the next action follows
        case ScriptVerb::kPress:
          if (control == nullptr || !isPushButton(*control)) misfit(action, "no push button there");
          return {{UserAction::Kind::kCommand, action.id, CMDSRC_PUSHBUTTON}};
        case ScriptVerb::kClick:
          if (control == nullptr || !(isCheckBox(*control) || isRadioButton(*control))) {
            misfit(action, "no check box or radio button there");
          }
          clickButton(dialog.controls, static_cast<std::size_t>(index));
          return {{UserAction::Kind::kControl, action.id, BN_CLICKED}};
        case ScriptVerb::kSelect:
        case ScriptVerb::kOpen: {
          if (control == nullptr || !isListBox(*control)) misfit(action, "no list box there");
          int item = findItem(*control, action.text);
          if (item < 0) misfit(action, "the list box has no such item");
          selectItem(*control, static_cast<SHORT>(item), true);
          std::vector<UserAction> actions{{UserAction::Kind::kControl, action.id, LN_SELECT}};
          if (action.verb == ScriptVerb::kOpen) {
            actions.push_back({UserAction::Kind::kControl, action.id, LN_ENTER});
          }
          return actions;
        }
        default: misfit(action, waiting + " waits");
      }
    }
  }

  ULONG messageBox(const std::string &text, const std::string &caption, ULONG style) override {
    const ScriptAction &action = take("message box \"" + escapeText(caption) + "\"");
    if (action.verb != ScriptVerb::kAnswer) {
      misfit(action, "message box \"" + escapeText(caption) + "\" waits");
    }
    for (const MessageBoxButton &button : messageBoxButtons(style)) {
      if (action.text == button.word) {
        write(messageBoxLine(caption, text, style, button.word));
        return button.result;
      }
    }
    misfit(action, "the message box has no such button");
  }

  bool fileDialog(FILEDLG &fileDialog) override {
    std::string title = fileDialog.pszTitle != nullptr ? fileDialog.pszTitle : "";
    std::string start(fileDialog.szFullFile, strnlen(fileDialog.szFullFile, CCHMAXPATH));
    std::string waiting = "file dialog \"" + escapeText(title) + "\"";
    const ScriptAction &action = take(waiting);
    if (action.verb != ScriptVerb::kFile) misfit(action, waiting + " waits");
    if (action.text == "cancel") {
      fileDialog.lReturn = DID_CANCEL;
    } else {
      fileDialog.lReturn = DID_OK;
      copyText(action.text, static_cast<LONG>(CCHMAXPATH), fileDialog.szFullFile);
    }
    write(fileDialogLine(title, start, action.text));
    return true;
  }

  void shutdown() override { std::fflush(transcript_); }

 private:
  [[noreturn]] static void die(const std::string &message) {
    std::fprintf(stderr, "%s\n", message.c_str());
    std::exit(kScriptExitStatus);
  }

  // The next action, written to the transcript; the end of the script ends
  // the program.
  // The position is shared with children forked to run a library's dialog,
  // so the parent goes on after the last action a child took.
  const ScriptAction &take(const std::string &waiting) {
    std::atomic<std::size_t> &next = sharedSessionState().scriptPosition;
    if (next >= actions_.size()) {
      die("kelpo pm: script " + file_ + " ran out of actions while " + waiting + " waits");
    }
    const ScriptAction &action = actions_[next++];
    write(actionLine(action.line, action.source));
    return action;
  }

  [[noreturn]] void misfit(const ScriptAction &action, const std::string &problem) {
    die("kelpo pm: script " + file_ + " line " + std::to_string(action.line) + ": \"" +
        action.source + "\" does not fit: " + problem);
  }

  void write(const std::string &line) {
    std::fprintf(transcript_, "%s\n", line.c_str());
    std::fflush(transcript_);
  }

  void writeControls(const Dialog &dialog) {
    for (const std::string &line : controlLines(dialog)) write(line);
  }

  std::string file_;
  std::vector<ScriptAction> actions_;
  std::FILE *transcript_ = stderr;
};

}  // namespace

std::unique_ptr<Backend> makeScriptBackend(const char *scriptFile) {
  return std::make_unique<ScriptBackend>(scriptFile);
}

}  // namespace kelpo::pm
