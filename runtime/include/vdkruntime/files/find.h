// The C runtime's file search: _findfirst, _findnext and _findclose on guest find records, over
// the system library's FindFirstFileA / FindNextFileA / FindClose (so the same path mapping,
// wildcards and order: names sorted, "." and ".." never listed).
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>
#include <vdkruntime/files/guest_records.h>

namespace vdk::files {

// The console C runtime's _finddata_t: an attribute word, three 64-bit times (seconds since
// 1970), the 32-bit size and the name.
struct FindRecord {
  be_u32 attrib;
  Pad<4> padding_4;
  be_s64 time_create;
  be_s64 time_access;
  be_s64 time_write;
  be_u32 size;
  char name[kMaxPath];
};
VDK_RECORD_SIZE(FindRecord, 296);
VDK_RECORD_OFFSET(FindRecord, time_create, 8);
VDK_RECORD_OFFSET(FindRecord, size, 32);
VDK_RECORD_OFFSET(FindRecord, name, 36);

// The attribute bits of a find record: ordinary files carry the archive bit as the console's
// drives report them; folders the folder bit; files of read-only drives also the read-only bit.
inline constexpr uint32_t kFindReadOnly = 0x01;
inline constexpr uint32_t kFindFolder = 0x10;
inline constexpr uint32_t kFindArchive = 0x20;

// A search handle (never -1), or -1 when nothing matches, the path is refused or no scratch
// record could be had from the process heap; the first match goes to the record.
int32_t FindFirst(uint32_t pattern, GuestPtr<FindRecord> record);
// 0 with the next match in the record, or -1 at the end or for a bad handle.
int32_t FindNext(int32_t handle, GuestPtr<FindRecord> record);
// 0, or -1 for a bad handle.
int32_t FindCloseSearch(int32_t handle);

}  // namespace vdk::files
