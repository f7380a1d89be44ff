#include "statement_input.h"

#include <histedit.h>
#include <unistd.h>

#include <clocale>
#include <string_view>

namespace kelpo::sqlpeek {

namespace {

constexpr int kHistorySize = 500;

char *prompt(EditLine *) {
  static char text[] = "SQL> ";
  return text;
}

}  // namespace

StatementInput::StatementInput(const char *program, std::FILE *in) : in_(in) {
  if (::isatty(::fileno(in)) == 0) return;
  // Characters as the terminal encodes them, for editing in the middle of
  // a line; only the character type, so numbers print as before.
  std::setlocale(LC_CTYPE, "");
  editor_ = el_init(program, in, stdout, stderr);
  history_ = history_init();
  if (editor_ == nullptr || history_ == nullptr) {
    if (editor_ != nullptr) el_end(editor_);
    if (history_ != nullptr) history_end(history_);
    editor_ = nullptr;
    history_ = nullptr;
    return;
  }
  HistEvent event;
  history(history_, &event, H_SETSIZE, kHistorySize);
  history(history_, &event, H_SETUNIQUE, 1);
  el_set(editor_, EL_EDITOR, "emacs");
  el_set(editor_, EL_SIGNAL, 1);  // the terminal is put back on a signal
  el_set(editor_, EL_PROMPT, prompt);
  el_set(editor_, EL_HIST, history, history_);
  el_source(editor_, nullptr);
}

StatementInput::~StatementInput() {
  if (editor_ != nullptr) el_end(editor_);
  if (history_ != nullptr) history_end(history_);
}

LineStatus StatementInput::next(char (&line)[kLineBufferSize]) {
  if (editor_ == nullptr) {
    std::printf("\nSQL> ");
    std::fflush(stdout);
    return readInputLine(in_, line);
  }
  std::printf("\n");
  std::fflush(stdout);
  int count = 0;
  const char *text = el_gets(editor_, &count);
  if (text == nullptr || count <= 0) {
    std::printf("\n");  // Ctrl-D leaves the cursor behind the prompt
    return LineStatus::kEnd;
  }
  std::string_view typed(text, static_cast<size_t>(count));
  LineStatus status = takeInputLine(typed, line);
  if (status == LineStatus::kLine && line[0] != '\0') {
    HistEvent event;
    history(history_, &event, H_ENTER, line);
  }
  return status;
}

}  // namespace kelpo::sqlpeek
