// Where sqlpeek's statements come from. On a terminal the line is edited
// (cursor keys, Ctrl-A/E, ...) and earlier lines come back with the Up
// arrow (libedit); from anything else the input is read as it comes, byte
// for byte as ever.
#pragma once

#include <cstdio>

#include "line_input.h"

struct editline;
struct history;

namespace kelpo::sqlpeek {

class StatementInput {
 public:
  // `program` names the program for the editor's settings (~/.editrc).
  StatementInput(const char *program, std::FILE *in);
  ~StatementInput();
  StatementInput(const StatementInput &) = delete;
  StatementInput &operator=(const StatementInput &) = delete;

  // Shows the prompt "\nSQL> " and reads one line.
  LineStatus next(char (&line)[kLineBufferSize]);

 private:
  std::FILE *in_;
  editline *editor_ = nullptr;  // only on a terminal
  history *history_ = nullptr;
};

}  // namespace kelpo::sqlpeek
