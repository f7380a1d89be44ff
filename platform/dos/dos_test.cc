/*
 * Tests the module calls of dos.h against real shared libraries: a probe that exports one entry
 * point, modules whose load fails for a missing dependency or an undefined function, and files
 * that are no library at all. Each test checks the numeric return code and, for loads, what is
 * written to the caller's fail-name buffer and module variable. Module numbers are checked to be
 * small and handed out again after a free, and module 0 resolves symbols of the test program
 * itself. The program-name query is compared with what readlink gives for /proc/self/exe.
 */
#include "dos.h"

#include <unistd.h>

#include <climits>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "temp_dir.h"

// Found through module 0: the test program exports its functions.
extern "C" __attribute__((visibility("default"))) int kelpoDosTestProgramEntry() { return 5; }

namespace {

struct LoadResult {
  APIRET rc;
  HMODULE module;
  std::string failName;
};

// Presets the fail name to "untouched" and the module to 1000 so that a test can tell which
// outputs DosLoadModule wrote; the failures test relies on 1000 surviving every failed load.
LoadResult load(const std::string &path) {
  char failName[260] = "untouched";
  HMODULE module = 1000;
  APIRET rc = DosLoadModule(failName, sizeof failName, path.c_str(), &module);
  return {rc, module, failName};
}

// PFN is a no-argument void function type; the probe entry points return int, so the pointer is
// cast back to that type before the call.
int callIntEntry(PFN proc) { return reinterpret_cast<int (*)()>(proc)(); }

TEST(DosModule, LoadsAModuleFindsItsEntryPointAndFreesIt) {
  LoadResult loaded = load(KELPO_DOS_PROBE);
  ASSERT_EQ(loaded.rc, NO_ERROR) << loaded.failName;
  EXPECT_NE(loaded.module, 0u);
  PFN proc = nullptr;
  ASSERT_EQ(DosQueryProcAddr(loaded.module, 0, "kelpoDosProbe", &proc), NO_ERROR);
  EXPECT_EQ(callIntEntry(proc), 42);
  EXPECT_EQ(DosFreeModule(loaded.module), NO_ERROR);
  // A freed module is no module any more.
  EXPECT_EQ(DosQueryProcAddr(loaded.module, 0, "kelpoDosProbe", &proc), ERROR_INVALID_HANDLE);
  // Freeing the same number twice gives ERROR_INVALID_HANDLE on the second call.
  EXPECT_EQ(DosFreeModule(loaded.module), ERROR_INVALID_HANDLE);
}

TEST(DosModule, ModulesAreSmallNumbersAndFreedNumbersComeBack) {
  LoadResult first = load(KELPO_DOS_PROBE);
  LoadResult second = load(KELPO_DOS_PROBE);
  ASSERT_EQ(first.rc, NO_ERROR);
  ASSERT_EQ(second.rc, NO_ERROR);
  // Two loads of the same path get two distinct numbers, each with its own free.
  EXPECT_NE(first.module, second.module);
  EXPECT_LT(second.module, 100u);
  ASSERT_EQ(DosFreeModule(first.module), NO_ERROR);
  // The library is still loaded for the second module.
  PFN proc = nullptr;
  EXPECT_EQ(DosQueryProcAddr(second.module, 0, "kelpoDosProbe", &proc), NO_ERROR);
  LoadResult third = load(KELPO_DOS_PROBE);
  ASSERT_EQ(third.rc, NO_ERROR);
  // With first freed, the next load gets its number back, so freed numbers are handed out again.
  EXPECT_EQ(third.module, first.module);
  EXPECT_EQ(DosFreeModule(second.module), NO_ERROR);
  EXPECT_EQ(DosFreeModule(third.module), NO_ERROR);
}

TEST(DosModule, FailuresGiveTheirCodeAndTheNameThatFailed) {
  kelpo::testing::TempDir dir("kelpo_dos");
  struct Case {
    const char *what;
    std::string path;
    APIRET rc;
    std::string failName;
  };
  // The expected fail name is the requested path, except for the dependency case, where it is the
  // bare name of the library the module needs; the empty path fails as not found with an empty
  // name.
  const Case cases[] = {
      {"missing file", dir.file("absent.so"), ERROR_FILE_NOT_FOUND, dir.file("absent.so")},
      {"text file", dir.write("text.so", "not a module\n"), ERROR_BAD_EXE_FORMAT,
       dir.file("text.so")},
      {"empty file", dir.write("empty.so", ""), ERROR_BAD_EXE_FORMAT, dir.file("empty.so")},
      {"directory", dir.path(), ERROR_BAD_EXE_FORMAT, dir.path()},
      {"missing library it needs", KELPO_DOS_NEEDS_GONE, ERROR_FILE_NOT_FOUND,
       "libkelpo_dos_test_never_installed.so"},
      {"unresolved function", KELPO_DOS_UNRESOLVED, ERROR_BAD_EXE_FORMAT, KELPO_DOS_UNRESOLVED},
      {"bare name nowhere on the search path", "libkelpo_dos_no_such_module.so",
       ERROR_FILE_NOT_FOUND, "libkelpo_dos_no_such_module.so"},
      {"empty name", "", ERROR_FILE_NOT_FOUND, ""},
  };
  for (const Case &c : cases) {
    LoadResult loaded = load(c.path);
    EXPECT_EQ(loaded.rc, c.rc) << c.what << ": " << loaded.failName;
    EXPECT_EQ(loaded.failName, c.failName) << c.what;
    // Every case fails, so the preset 1000 must still be there.
    EXPECT_EQ(loaded.module, 1000u) << c.what << ": the module is only set on success";
  }
}

TEST(DosModule, FailNameIsCutToTheCallersBuffer) {
  char failName[8];
  std::memset(failName, 'x', sizeof failName);
  HMODULE module = 0;
  // A failNameSize of 5 allows four characters and a NUL, so the path becomes "/non", and byte 5
  // keeps its 'x' because nothing past the cut is written.
  EXPECT_EQ(DosLoadModule(failName, 5, "/nonexistent/module.so", &module), ERROR_FILE_NOT_FOUND);
  EXPECT_STREQ(failName, "/non");
  EXPECT_EQ(failName[5], 'x');
  // No buffer at all is fine too.
  EXPECT_EQ(DosLoadModule(nullptr, 0, "/nonexistent/module.so", &module), ERROR_FILE_NOT_FOUND);
  // A size of 0 writes nothing, so the '/' left by the first call stays in place.
  EXPECT_EQ(DosLoadModule(failName, 0, "/nonexistent/module.so", &module), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(failName[0], '/');
}

TEST(DosModule, EntryPointsAreFoundByNameOnly) {
  LoadResult loaded = load(KELPO_DOS_PROBE);
  ASSERT_EQ(loaded.rc, NO_ERROR);
  PFN proc = nullptr;
  EXPECT_EQ(DosQueryProcAddr(loaded.module, 0, "kelpoDosMissing", &proc), ERROR_PROC_NOT_FOUND);
  // Ordinal 1 fails even for a name that exists, since lookup is by name only.
  EXPECT_EQ(DosQueryProcAddr(loaded.module, 1, "kelpoDosProbe", &proc), ERROR_PROC_NOT_FOUND);
  EXPECT_EQ(DosQueryProcAddr(loaded.module, 0, nullptr, &proc), ERROR_PROC_NOT_FOUND);
  // None of the failed lookups wrote a pointer into proc.
  EXPECT_EQ(proc, nullptr);
  EXPECT_EQ(DosQueryProcAddr(loaded.module, 0, "kelpoDosProbe", nullptr), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(DosFreeModule(loaded.module), NO_ERROR);
}

TEST(DosModule, BadModuleNumbers) {
  PFN proc = nullptr;
  EXPECT_EQ(DosQueryProcAddr(12345, 0, "kelpoDosProbe", &proc), ERROR_INVALID_HANDLE);
  EXPECT_EQ(DosFreeModule(12345), ERROR_INVALID_HANDLE);
  // The running program cannot be unloaded.
  EXPECT_EQ(DosFreeModule(0), ERROR_INVALID_HANDLE);
  // A null module pointer is rejected as ERROR_INVALID_PARAMETER even for a loadable path.
  EXPECT_EQ(DosLoadModule(nullptr, 0, KELPO_DOS_PROBE, nullptr), ERROR_INVALID_PARAMETER);
}

TEST(DosModule, ModuleZeroIsTheRunningProgram) {
  PFN proc = nullptr;
  ASSERT_EQ(DosQueryProcAddr(0, 0, "kelpoDosTestProgramEntry", &proc), NO_ERROR);
  EXPECT_EQ(callIntEntry(proc), 5);
  // A module loaded privately does not show through the program.
  LoadResult loaded = load(KELPO_DOS_PROBE);
  ASSERT_EQ(loaded.rc, NO_ERROR);
  EXPECT_EQ(DosQueryProcAddr(0, 0, "kelpoDosProbe", &proc), ERROR_PROC_NOT_FOUND);
  EXPECT_EQ(DosFreeModule(loaded.module), NO_ERROR);
}

TEST(DosProgramName, IsThisProgramAndIsCutToTheBuffer) {
  char expected[PATH_MAX] = {};
  ASSERT_GT(::readlink("/proc/self/exe", expected, sizeof expected - 1), 0);
  char name[PATH_MAX];
  ASSERT_TRUE(kelpo::dos::queryProgramName(name, sizeof name));
  EXPECT_STREQ(name, expected);
  EXPECT_NE(std::strstr(name, "dos_test"), nullptr);
  char cut[6];
  ASSERT_TRUE(kelpo::dos::queryProgramName(cut, sizeof cut));
  // A 6-byte buffer holds the first five characters of the path plus the terminator.
  EXPECT_EQ(std::string(cut), std::string(expected, 5));
  // Size 0 leaves no room even for the terminator, so the query reports false.
  EXPECT_FALSE(kelpo::dos::queryProgramName(cut, 0));
}

}  // namespace
