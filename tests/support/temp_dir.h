// A fresh temporary directory for one test, removed with everything in it
// when the test is done.
#pragma once

#include <string>

namespace kelpo::testing {

class TempDir {
 public:
  // Creates "<TMPDIR or /tmp>/<prefix>.XXXXXX"; aborts the test program when
  // no directory can be made, since no test could run without it.
  explicit TempDir(const std::string &prefix = "kelpo_test");
  ~TempDir();
  TempDir(const TempDir &) = delete;
  TempDir &operator=(const TempDir &) = delete;

  const std::string &path() const { return path_; }
  // The path of `name` inside the directory.
  std::string file(const std::string &name) const { return path_ + "/" + name; }
  // Writes `content` to `name` (bytes as given) and returns its path.
  std::string write(const std::string &name, const std::string &content) const;

 private:
  std::string path_;
};

}  // namespace kelpo::testing
