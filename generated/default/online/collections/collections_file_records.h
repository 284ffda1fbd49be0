// Records of the framework's line log file as they lie in guest memory.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

#include "online/core_runtime/allocation/allocation_records.h"

namespace tavo::online::collections {

// A log written line by line into one open platform file (foundation/classes/platform_file.h) at a
// running position; its lock serialises the writers.
struct FileLogRecord {
  vdk::be_u32 table;
  vdk::be_u32 file;
  vdk::be_u32 write_position;
  core_runtime::CriticalSectionObject lock;
};
VDK_RECORD_SIZE(FileLogRecord, 32);
VDK_RECORD_OFFSET(FileLogRecord, write_position, 8);
VDK_RECORD_OFFSET(FileLogRecord, lock, 12);

}  // namespace tavo::online::collections
