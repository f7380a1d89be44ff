// lvlstamp: writes the package's level into a SYSLEVEL file, keeping the
// level the file held before as the previous level.
#include <cstdio>
#include <memory>
#include <new>

#include "kelpo_version.h"
#include "standard_options.h"
#include "syslevel_file.h"
#include "syslevel_record.h"

namespace kelpo::lvlstamp {
namespace {

// The stamped title, and the text the version numbers are parsed from after its first word.
constexpr char kVersionText[40] = "Kelpo " KELPO_VERSION_TEXT " for OS/2";

constexpr char kUsage[] =
    "usage: lvlstamp FILE\n"
    "Writes the package's level into the SYSLEVEL file FILE (made when missing),\n"
    "keeping the level it held before as the previous level.\n"
    "\n"
    "Exit status: 0 written; 1 a command line it does not take; 2 out of memory;\n"
    "3 the file could not be written.\n";

int run(int argc, char **argv) {
  // Answered before anything else: no file is ever named "--help".
  if (std::optional<int> answered = answerStandardOption(argc, argv, "lvlstamp", kUsage))
    return *answered;
  if (argc != 2) {
    std::fprintf(stderr, "syntax: %s <filename>\a\n",
                 argc > 0 && argv[0] != nullptr ? argv[0] : "lvlstamp");
    return 1;
  }
  const char *path = argv[1];

  // The level character keeps its default ' '. That blank sits before '_' in the current level and
  // ends the printed line.
  const LevelVersion version = parseVersionText(kVersionText);
  std::printf("%s --> %d.%02d.%d %c\n", kVersionText, version.major, version.minor,
              version.revision, version.level);

  // The nothrow form yields null instead of throwing, which lets the program report exit code 2.
  const std::unique_ptr<SysLevelRecord> record(new (std::nothrow) SysLevelRecord);
  if (!record) {
    std::fputs("memory allocation error!\a\n", stderr);
    return 2;
  }
  *record = defaultSysLevelRecord();
  readSysLevelFile(path, *record);
  stampSysLevelRecord(*record, kVersionText, version);
  const Status written = writeSysLevelFile(path, *record);
  if (!written.ok()) {
    std::fprintf(stderr, "%s\a\n", written.message().c_str());
    return 3;
  }
  return 0;
}

}  // namespace
}  // namespace kelpo::lvlstamp

int main(int argc, char **argv) { return kelpo::lvlstamp::run(argc, argv); }
