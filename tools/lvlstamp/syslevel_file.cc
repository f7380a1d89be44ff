#include "syslevel_file.h"

#include <cstdio>
#include <memory>

namespace {

struct FileCloser {
  void operator()(std::FILE *file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

}  // namespace

void ReadSysLevelFile(const char *path, SysLevelRecord &record) {
  const File file(std::fopen(path, "rb"));
  if (!file) return;
  // Whatever could be read counts; a short or failed read is no error.
  (void)std::fread(record.data(), 1, record.size(), file.get());
}

bool WriteSysLevelFile(const char *path, const SysLevelRecord &record) {
  File file(std::fopen(path, "wb"));
  if (!file) return false;
  const bool written = std::fwrite(record.data(), 1, record.size(), file.get()) == record.size();
  // The bytes reach the file only when the stream is flushed on close.
  return std::fclose(file.release()) == 0 && written;
}
