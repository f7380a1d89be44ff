/*
 * Table test of classifyLoadFailure: each row gives the module path, a dynamic-loader message,
 * whether the module file is missing, and the expected code and failing name.
 */
#include "load_failure.h"

#include <string>

#include <gtest/gtest.h>

namespace kelpo::dos {
namespace {

TEST(ClassifyLoadFailure, LoaderMessages) {
  struct Case {
    const char *module;
    const char *message;
    bool missing;
    APIRET rc;
    const char *name;
  };
  // A message naming another library reports that library, so a missing dependency shows its own
  // name; the "/x: y/a.so" rows check that a module path holding ": " is taken whole rather than
  // cut at its first colon.
  const Case cases[] = {
      {"/lib/a.so", "/lib/a.so: cannot open shared object file: No such file or directory", true,
       ERROR_FILE_NOT_FOUND, "/lib/a.so"},
      {"/lib/a.so", "libdep.so.1: cannot open shared object file: No such file or directory", false,
       ERROR_FILE_NOT_FOUND, "libdep.so.1"},
      {"a.so", "a.so: cannot open shared object file: No such file or directory", false,
       ERROR_FILE_NOT_FOUND, "a.so"},
      {"/lib/a.so", "/lib/a.so: invalid ELF header", false, ERROR_BAD_EXE_FORMAT, "/lib/a.so"},
      {"/lib/a.so", "/lib/a.so: file too short", false, ERROR_BAD_EXE_FORMAT, "/lib/a.so"},
      {"/lib/a.so", "/lib/a.so: undefined symbol: nowhere", false, ERROR_BAD_EXE_FORMAT,
       "/lib/a.so"},
      {"/lib/a.so", "/lib/libdep.so: wrong ELF class: ELFCLASS32", false, ERROR_BAD_EXE_FORMAT,
       "/lib/libdep.so"},
      {"/x: y/a.so", "/x: y/a.so: invalid ELF header", false, ERROR_BAD_EXE_FORMAT, "/x: y/a.so"},
      {"/x: y/a.so", "/x: y/a.so: cannot open shared object file: No such file or directory", true,
       ERROR_FILE_NOT_FOUND, "/x: y/a.so"},
      // A message we cannot read: the file decides.
      {"/lib/a.so", "", true, ERROR_FILE_NOT_FOUND, "/lib/a.so"},
      {"/lib/a.so", "", false, ERROR_BAD_EXE_FORMAT, "/lib/a.so"},
      {"/lib/a.so", "went wrong", false, ERROR_BAD_EXE_FORMAT, "/lib/a.so"},
  };
  for (const Case &c : cases) {
    LoadFailure failure = classifyLoadFailure(c.module, c.message, c.missing);
    EXPECT_EQ(failure.rc, c.rc) << c.message;
    // The returned name points into the inputs, so it is copied into a std::string before
    // comparing.
    EXPECT_EQ(std::string(failure.name), c.name) << c.message;
  }
}

}  // namespace
}  // namespace kelpo::dos
