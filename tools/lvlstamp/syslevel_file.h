// Reading and writing a SYSLEVEL file as raw bytes.
#pragma once

#include "status.h"
#include "syslevel_record.h"

namespace kelpo::lvlstamp {

// Reads up to the record's size from the start of the file over the start of
// `record`. A missing, unreadable or short file leaves the rest untouched.
void readSysLevelFile(const char *path, SysLevelRecord &record);

// Creates or truncates the file and writes the whole record. Fails when the
// file cannot be opened or not every byte reaches it; the message is the
// line the tool prints for that.
Status writeSysLevelFile(const char *path, const SysLevelRecord &record);

}  // namespace kelpo::lvlstamp
