// The two stored forms of a localised id list. Below version 3 each range's ids follow its header
// and are gathered in the reader's 1,500-id scratch; from version 3 all ids come first, once,
// then the common count and the range headers.
//
// Counts come from data: each one is checked against the bytes the stream has left before
// anything is allocated or read, so no count can make an allocation wrap or a loop run long.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "sound/framework/memory/sound_memory_api.h"
#include "sound/objects/localized_id_lists_api.h"
#include "sound/objects/sound_index_entry_records.h"
#include "sound/streams/stream_base_api.h"
#include "sound/streams/stream_scalars_api.h"

namespace tavo::sound::objects {
namespace {

using vdk::GuestPtr;
namespace fw = framework;
namespace st = streams;

using ListPtr = GuestPtr<SoundLocalizedIdList>;
using Status = SoundIdListReadStatus;

constexpr uint32_t kIdBytes = sizeof(fw::SoundId);
constexpr uint32_t kRangeBytes = sizeof(SoundLanguageRange);
// A range header in the stream: its code and its count.
constexpr uint32_t kStoredRangeHeaderBytes = 8;

// `count` elements of `size` bytes fit in what the stream has left (so also in 32 bits).
bool StreamHolds(uint32_t stream, uint32_t count, uint32_t size) {
  return count <= st::SoundStreamBytesLeft(stream) / size;
}

// Reads `count` ids into guest memory at `destination`.
Status ReadIds(uint32_t stream, uint32_t destination, uint32_t count) {
  if (count == 0) return Status::kRead;
  if (!StreamHolds(stream, count, kIdBytes)) return Status::kRefused;
  return st::StreamReadExact(stream, destination, kIdBytes, count) ? Status::kRead
                                                                   : Status::kShortRead;
}

// A block of count x size bytes (count already bounded by the stream), or 0.
uint32_t AllocArray(uint32_t count, uint32_t size) {
  const uint32_t bytes = count * size;
  const uint32_t block = fw::kSoundAlloc(bytes);
  if (block == 0) fw::ReportSoundAllocFailure("SoundLocalizedIdListRead", bytes);
  return block;
}

// Allocates and attaches the range array of a list whose range count comes from the stream.
Status AttachRanges(ListPtr list, uint32_t stream, uint32_t range_count) {
  if (!StreamHolds(stream, range_count, kStoredRangeHeaderBytes) ||
      range_count > 0xFFFFFFFFu / kRangeBytes) {
    return Status::kRefused;
  }
  const uint32_t ranges = AllocArray(range_count, kRangeBytes);
  if (ranges == 0) return Status::kOutOfMemory;
  list->range_count = range_count;
  list->ranges = ranges;
  return Status::kRead;
}

void BuildScratch() {
  const uint32_t guard = *kSoundIdListScratchGuard;
  if ((guard & 1) != 0) return;
  *kSoundIdListScratchGuard = guard | 1;
  for (uint32_t k = 0; k < kSoundIdListScratchCapacity; ++k) {
    kSoundIdListScratch[k].high = 0;
    kSoundIdListScratch[k].low = 0;
  }
}

// The older form: common count and ids, range count, then per range its code, count and ids.
// More ids in all than the scratch holds are refused.
Status ReadRepeatedForm(ListPtr list, uint32_t stream) {
  BuildScratch();
  const uint32_t scratch = kSoundIdListScratch.address();
  const uint32_t common_count = st::ReadStreamU32(stream);
  if (st::StreamFailed(stream)) return Status::kShortRead;
  if (common_count > kSoundIdListScratchCapacity) return Status::kRefused;
  if (const Status s = ReadIds(stream, scratch, common_count); s != Status::kRead) return s;
  list->common_count = common_count;
  uint32_t gathered = common_count;

  const uint32_t range_count = st::ReadStreamU32(stream);
  if (st::StreamFailed(stream)) return Status::kShortRead;
  if (range_count != 0) {
    if (const Status s = AttachRanges(list, stream, range_count); s != Status::kRead) return s;
    const GuestPtr<SoundLanguageRange> ranges(list->ranges);
    for (uint32_t r = 0; r < range_count; ++r) {
      const uint32_t code = st::ReadStreamU32(stream);
      const uint32_t count = st::ReadStreamU32(stream);
      if (st::StreamFailed(stream)) return Status::kShortRead;
      if (count > kSoundIdListScratchCapacity - gathered) return Status::kRefused;
      if (const Status s = ReadIds(stream, scratch + gathered * kIdBytes, count);
          s != Status::kRead) {
        return s;
      }
      ranges[r].code = code;
      ranges[r].count = count;
      ranges[r].first = gathered;
      gathered += count;
    }
  }
  if (gathered == 0) return Status::kRead;
  const uint32_t ids = AllocArray(gathered, kIdBytes);
  if (ids == 0) return Status::kOutOfMemory;
  fw::kSoundMemCopy(ids, scratch, gathered * kIdBytes);
  list->ids = ids;
  return Status::kRead;
}

// The newer form: total and every id, the common count, then (when some ids belong to ranges)
// the range count and each range's code and count. The ranges' counts must add up to the ids
// after the common ones.
Status ReadSharedForm(ListPtr list, uint32_t stream) {
  const uint32_t total = st::ReadStreamU32(stream);
  if (st::StreamFailed(stream)) return Status::kShortRead;
  if (total == 0) return Status::kRead;
  if (!StreamHolds(stream, total, kIdBytes)) return Status::kRefused;
  const uint32_t ids = AllocArray(total, kIdBytes);
  if (ids == 0) return Status::kOutOfMemory;
  list->ids = ids;
  if (!st::StreamReadExact(stream, ids, kIdBytes, total)) return Status::kShortRead;

  const uint32_t common_count = st::ReadStreamU32(stream);
  if (st::StreamFailed(stream)) return Status::kShortRead;
  if (common_count > total) return Status::kRefused;
  list->common_count = common_count;
  if (common_count == total) return Status::kRead;

  const uint32_t range_count = st::ReadStreamU32(stream);
  if (st::StreamFailed(stream)) return Status::kShortRead;
  if (range_count == 0) return Status::kRefused;  // ids that belong to no range
  if (const Status s = AttachRanges(list, stream, range_count); s != Status::kRead) return s;
  const GuestPtr<SoundLanguageRange> ranges(list->ranges);
  uint32_t next = common_count;
  for (uint32_t r = 0; r < range_count; ++r) {
    const uint32_t code = st::ReadStreamU32(stream);
    const uint32_t count = st::ReadStreamU32(stream);
    if (st::StreamFailed(stream)) return Status::kShortRead;
    if (count > total - next) return Status::kRefused;
    ranges[r].code = code;
    ranges[r].count = count;
    ranges[r].first = next;
    next += count;
  }
  return next == total ? Status::kRead : Status::kRefused;
}

const char* FailureReason(Status status) {
  switch (status) {
    case Status::kShortRead:
      return "localised id list: the stream ended inside it";
    case Status::kRefused:
      return "localised id list: counts the stream cannot hold";
    case Status::kOutOfMemory:
      return "localised id list: out of memory";
    case Status::kRead:
      break;
  }
  return "";
}

void WriteIds(uint32_t stream, uint32_t ids, uint32_t first, uint32_t count) {
  for (uint32_t k = 0; k < count; ++k)
    st::kStreamWriteU64(ids + (first + k) * kIdBytes, stream);
}

}  // namespace

SoundIdListReadStatus ReadSoundLocalizedIdList(GuestPtr<SoundLocalizedIdList> list, uint32_t stream,
                                               uint32_t version) {
  vdk::guest::Enter<"ReadSoundLocalizedIdList">();
  // A list read a second time gives its arrays back first.
  kSoundLocalizedIdListClear(list.address());
  const Status status = version < kSoundIdListSharedIdsVersion ? ReadRepeatedForm(list, stream)
                                                               : ReadSharedForm(list, stream);
  if (status != Status::kRead) {
    kSoundLocalizedIdListClear(list.address());
    st::MarkStreamFailed(stream, FailureReason(status));
  }
  return status;
}

void WriteSoundLocalizedIdList(GuestPtr<SoundLocalizedIdList> list, uint32_t stream,
                               uint32_t version) {
  vdk::guest::Enter<"WriteSoundLocalizedIdList">();
  const uint32_t common_count = list->common_count;
  const uint32_t range_count = list->ranges != 0 ? uint32_t{list->range_count} : 0u;
  const GuestPtr<SoundLanguageRange> ranges(list->ranges);
  const uint32_t ids = list->ids;
  if (version < kSoundIdListSharedIdsVersion) {
    st::WriteStreamU32(stream, common_count);
    WriteIds(stream, ids, 0, common_count);
    st::WriteStreamU32(stream, range_count);
    for (uint32_t r = 0; r < range_count; ++r) {
      st::WriteStreamU32(stream, ranges[r].code);
      st::WriteStreamU32(stream, ranges[r].count);
      WriteIds(stream, ids, ranges[r].first, ranges[r].count);
    }
    return;
  }
  uint32_t total = common_count;
  for (uint32_t r = 0; r < range_count; ++r)
    total += ranges[r].count;
  // What the reader takes back: nothing after a total of 0, no range headers when every id is a
  // common one.
  st::WriteStreamU32(stream, total);
  if (total == 0) return;
  WriteIds(stream, ids, 0, total);
  st::WriteStreamU32(stream, common_count);
  if (common_count == total) return;
  st::WriteStreamU32(stream, range_count);
  for (uint32_t r = 0; r < range_count; ++r) {
    st::WriteStreamU32(stream, ranges[r].code);
    st::WriteStreamU32(stream, ranges[r].count);
  }
}

void SoundLocalizedIdListRead(uint32_t list, uint32_t stream) {
  vdk::guest::Enter(kSoundLocalizedIdListRead);
  ReadSoundLocalizedIdList(ListPtr(list), stream, *kSoundIndexReadVersion);
}
VDK_GUEST_FUNCTION(kSoundLocalizedIdListRead, SoundLocalizedIdListRead);

void SoundLocalizedIdListWrite(uint32_t list, uint32_t stream) {
  vdk::guest::Enter(kSoundLocalizedIdListWrite);
  WriteSoundLocalizedIdList(ListPtr(list), stream, *kSoundIndexWriteVersion);
}
VDK_GUEST_FUNCTION(kSoundLocalizedIdListWrite, SoundLocalizedIdListWrite);

}  // namespace tavo::sound::objects
