// KELPO_TRACE sets the trace level once, when the driver library is loaded.
#include <dlfcn.h>
#include <sql.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace {

// In a fresh process: loads the driver with KELPO_TRACE=value, frees a null
// environment, and exits 0 when that wrote `expectedLines` lines.
[[noreturn]] void countTraceLines(const char *value, int expectedLines) {
  setenv("KELPO_TRACE", value, 1);
  std::FILE *capture = std::tmpfile();
  if (capture == nullptr || dup2(fileno(capture), STDERR_FILENO) < 0) _exit(2);
  void *library = dlopen(KELPO_DRIVER_PATH, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) _exit(3);
  auto freeEnv = reinterpret_cast<SQLRETURN (*)(SQLHENV)>(dlsym(library, "SQLFreeEnv"));
  if (freeEnv == nullptr || freeEnv(nullptr) != SQL_INVALID_HANDLE) _exit(4);
  std::fflush(stderr);
  std::rewind(capture);
  int lines = 0;
  for (int c; (c = std::fgetc(capture)) != EOF;) lines += c == '\n';
  _exit(lines == expectedLines ? 0 : 10 + lines);
}

TEST(TraceFromEnvironment, LevelIsReadAtLoad) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process loads the library anew
  const std::pair<const char *, int> cases[] = {
      {"2", 3}, {"1", 1}, {"0", 0}, {"3", 0}, {"", 0}, {"12", 0}, {"x", 0},
  };
  for (auto [value, lines] : cases)
    EXPECT_EXIT(countTraceLines(value, lines), testing::ExitedWithCode(0), "") << value;
}

}  // namespace
