#include "syslevel_file.h"

#include <cstdio>
#include <memory>
#include <string>

namespace kelpo::lvlstamp {
namespace {

struct FileCloser {
  void operator()(std::FILE *file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

Status cannotCreate(const char *path) {
  return Status::failure(std::string("Can't set create '") + path + "'!");
}

}  // namespace

void readSysLevelFile(const char *path, SysLevelRecord &record) {
  const File file(std::fopen(path, "rb"));
  if (!file) return;
  // Whatever could be read counts; a short or failed read is no error.
  (void)std::fread(record.data(), 1, record.size(), file.get());
}

Status writeSysLevelFile(const char *path, const SysLevelRecord &record) {
  File file(std::fopen(path, "wb"));
  if (!file) return cannotCreate(path);
  const bool written = std::fwrite(record.data(), 1, record.size(), file.get()) == record.size();
  // The bytes reach the file only when the stream is flushed on close.
  if (std::fclose(file.release()) != 0 || !written) return cannotCreate(path);
  return Status::success();
}

}  // namespace kelpo::lvlstamp
