// _findfirst, _findnext and _findclose over the Win32-style search (a scratch find-data record on
// the process heap for each call).
#include <vdk/guest/strings.h>
#include <vdkruntime/files/exports_files.h>
#include <vdkruntime/files/file_system.h>
#include <vdkruntime/files/find.h>
#include <vdkruntime/heap/process_heap.h>
#include <vdkruntime/kernel/handles.h>

namespace vdk::files {

namespace {

constexpr int32_t kNoSearch = -1;
// Seconds between 1601 and 1970, and 100-ns units per second.
constexpr int64_t kEpochDifference = 11644473600LL;
constexpr int64_t kUnitsPerSecond = 10000000LL;

// A find-data record on the process heap for one call.
class ScratchFindData {
 public:
  // Without a process heap the address stays 0, the value FindFirst and FindNext test for before
  // they use the record.
  ScratchFindData() {
    if (heap::GuestHeap* heap = heap::ProcessHeap()) address_ = heap->Allocate(sizeof(FindData));
  }
  ~ScratchFindData() {
    if (address_ != 0) heap::ProcessHeap()->Free(address_);
  }
  // A copy would hold the same address, and the two destructors would free one block twice.
  ScratchFindData(const ScratchFindData&) = delete;
  ScratchFindData& operator=(const ScratchFindData&) = delete;

  uint32_t address() const { return address_; }
  GuestPtr<FindData> ptr() const { return GuestPtr<FindData>(address_); }

 private:
  uint32_t address_ = 0;
};

// Whole seconds since 1970, with part of a second dropped. For example, 116444736019999999 units
// divide to 11644473601, and taking off the epoch difference leaves 1. The high word is widened
// first because a 32-bit value cannot be shifted by 32.
int64_t Seconds(const FileTime& time) {
  const int64_t units = static_cast<int64_t>((uint64_t{time.high} << 32) | time.low);
  return units / kUnitsPerSecond - kEpochDifference;
}

void Convert(const FindData& from, FindRecord& to) {
  // A file with just the normal bit ends up as kFindArchive alone; a directory is not given the
  // archive bit.
  uint32_t attrib = from.file_attributes & ~kFileAttributeNormal;
  if ((attrib & kFileAttributeDirectory) == 0) attrib |= kFindArchive;
  to.attrib = attrib;
  to.time_create = Seconds(from.creation_time);
  to.time_access = Seconds(from.last_access_time);
  to.time_write = Seconds(from.last_write_time);
  to.size = from.file_size_low;
  guest::WriteString(guest::AddressOf(to.name),
                     guest::ReadString(guest::AddressOf(from.file_name), kMaxPath - 1), kMaxPath);
}

}  // namespace

int32_t FindFirst(uint32_t pattern, GuestPtr<FindRecord> record) {
  const ScratchFindData scratch;
  if (scratch.address() == 0 || pattern == 0) return kNoSearch;
  // The scratch record has to last until Convert has read it; its destructor then frees it on
  // whichever return is taken.
  const uint32_t handle = FindFirstFileA(pattern, scratch.ptr());
  if (handle == kernel::kInvalidHandleValue) return kNoSearch;
  if (record) Convert(*scratch.ptr(), *record);
  return static_cast<int32_t>(handle);
}

int32_t FindNext(int32_t handle, GuestPtr<FindRecord> record) {
  const ScratchFindData scratch;
  if (scratch.address() == 0) return kNoSearch;
  // The end of the listing and a failure both come back as -1, and the caller's record is then
  // left as it was.
  if (FindNextFileA(static_cast<uint32_t>(handle), scratch.ptr()) == 0) return kNoSearch;
  if (record) Convert(*scratch.ptr(), *record);
  return 0;
}

int32_t FindCloseSearch(int32_t handle) {
  return FindClose(static_cast<uint32_t>(handle)) != 0 ? 0 : kNoSearch;
}

}  // namespace vdk::files
