// Reading and writing a SYSLEVEL file as raw bytes.
#pragma once

#include "syslevel_record.h"

// Reads up to the record's size from the start of the file over the start of
// `record`. A missing, unreadable or short file leaves the rest untouched.
void ReadSysLevelFile(const char *path, SysLevelRecord &record);

// Creates or truncates the file and writes the whole record. False when the
// file cannot be opened or not every byte reaches it.
bool WriteSysLevelFile(const char *path, const SysLevelRecord &record);
