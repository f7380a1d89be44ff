// lvlstamp: writes the package's level into a SYSLEVEL file, keeping the
// level the file held before as the previous level.
#include <cstdio>
#include <memory>
#include <new>

#include "syslevel_file.h"
#include "syslevel_record.h"

namespace {

constexpr char kVersionText[40] = "Kelpo 1.00.5 for OS/2";

}  // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "syntax: %s <filename>\a\n",
                 argc > 0 && argv[0] != nullptr ? argv[0] : "lvlstamp");
    return 1;
  }
  const char *path = argv[1];

  const LevelVersion version = ParseVersionText(kVersionText);
  std::printf("%s --> %d.%02d.%d %c\n", kVersionText, version.major, version.minor,
              version.revision, version.level);

  const std::unique_ptr<SysLevelRecord> record(new (std::nothrow) SysLevelRecord);
  if (!record) {
    std::fputs("memory allocation error!\a\n", stderr);
    return 2;
  }
  *record = DefaultSysLevelRecord();
  ReadSysLevelFile(path, *record);
  StampSysLevelRecord(*record, kVersionText, version);
  if (!WriteSysLevelFile(path, *record)) {
    std::fprintf(stderr, "Can't set create '%s'!\a\n", path);
    return 3;
  }
  return 0;
}
