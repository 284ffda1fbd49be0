// SoundSubStream: a window of known length over another stream (its parent), starting where the
// parent stood when the window was made. Every read first puts the parent where the window
// stands, so the parent may be used by other readers in between; the window never delivers a
// byte outside itself and its position stays within 0..length.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "sound/framework/memory/sound_memory_api.h"
#include "sound/streams/stream_base_api.h"
#include "sound/streams/sub_stream_api.h"

namespace tavo::sound::streams {

namespace {

using vdk::GuestPtr;
using SubStreamPtr = GuestPtr<SoundSubStream>;

// The largest offset the parents' and the C runtime's 32-bit seeks take.
inline constexpr int64_t kLargestSeekOffset = 0x7FFFFFFF;

// Holds only when the base part lies at the usual distance from the window; the thunks correct a
// displaced address before it reaches this.
SubStreamPtr FromBasePart(uint32_t base_part) {
  return SubStreamPtr(base_part - kSoundSubStreamBasePart);
}

}  // namespace

// Works in 64 bits so that neither a negative offset nor a large length can wrap. With length 100
// and position 40, an offset of 60 from the current position gives 100 and is accepted, as the end
// itself is a valid position; 61 gives 101 and is refused, with the old position 40 handed back.
WindowTarget WindowSeekTarget(uint32_t position, uint32_t length, int32_t offset, uint32_t origin) {
  int64_t from;
  switch (origin) {
    case kStreamOriginStart:
      from = 0;
      break;
    case kStreamOriginEnd:
      from = length;
      break;
    case kStreamOriginCurrent:
      from = position;
      break;
    default:
      return {false, position};
  }
  const int64_t target = from + offset;
  if (target < 0 || target > int64_t{length}) return {false, position};
  return {true, static_cast<uint32_t>(target)};
}

// Cuts a request to the whole elements that fit. At position 90 of 100, five elements of 4 bytes
// need 20 but 10 are left, so the answer is 2 and the last 2 bytes stay unread.
uint32_t WindowElements(uint32_t position, uint32_t length, uint32_t size, uint32_t count) {
  if (size == 0 || count == 0) return 0;
  const uint64_t left = position < length ? length - position : 0;
  // The product needs 64 bits: 0x10000 elements of 0x10000 bytes would wrap to 0 in 32 bits and
  // seem to fit.
  return uint64_t{size} * count > left ? static_cast<uint32_t>(left / size) : count;
}

// Turns a window position into a parent offset, or -1 when a 32-bit seek cannot express it. A
// parent whose tell gave -1 leaves a start of 0xFFFFFFFF, which is over the limit, so reads and
// seeks on that window are refused.
int64_t WindowOffset(uint32_t start, int64_t position) {
  const int64_t offset = int64_t{start} + position;
  return offset <= kLargestSeekOffset ? offset : -1;
}

// The word just before the base part says how far it has moved from its usual place; 0 leaves the
// address unchanged.
uint32_t DisplacedBasePart(uint32_t base_part) {
  return base_part - vdk::guest::At<vdk::be_u32>(base_part - 4);
}

void SoundStreamFree(uint32_t block) {
  vdk::guest::Enter<"SoundStreamFree">();
  framework::kSoundFree(block);
}

uint32_t SoundSubStreamConstruct(uint32_t stream, uint32_t parent, uint32_t length,
                                 uint32_t construct_base) {
  vdk::guest::Enter(kSoundSubStreamConstruct);
  const SubStreamPtr window(stream);
  // Zero means the offset table and base part were already set up by the caller; StreamBasePart
  // below depends on that.
  if (construct_base != 0) {
    // Must come before the next line, because StreamBasePart reads this word.
    window->offset_table = kSoundSubStreamOffsetTable;
    vdk::guest::At<vdk::be_u32>(StreamBasePart(stream)) = kSoundStreamBaseTable;
  }
  const uint32_t base_part = StreamBasePart(stream);
  // Tables go in from base class to derived, as in C++ construction, so the SoundSubStream tables
  // written last are the ones that stay.
  window->table = kSoundStreamTable;
  vdk::guest::At<vdk::be_u32>(base_part) = kSoundStreamBasePartTable;
  window->table = kSoundSubStreamTable;
  vdk::guest::At<vdk::be_u32>(base_part) = kSoundSubStreamBaseTable;
  // Zero when the base part lies at its usual distance from the stream.
  window->displacement = base_part - stream - kSoundSubStreamBasePart;
  ClearStreamFailure(stream);  // a stream built where an undestroyed one lay
  // The parent is borrowed: deleting the window does not delete it, so it must outlive the
  // window's reads and seeks.
  window->parent = parent;
  window->length = length;
  window->position = 0;
  window->window_start = 0;
  if (parent != 0) window->window_start = static_cast<uint32_t>(StreamTell(parent));
  return stream;
}
VDK_GUEST_FUNCTION(kSoundSubStreamConstruct, SoundSubStreamConstruct);

uint32_t SoundSubStreamRead(uint32_t stream, uint32_t destination, uint32_t size, uint32_t count) {
  vdk::guest::Enter(kSoundSubStreamRead);
  const SubStreamPtr window(stream);
  const uint32_t parent = window->parent;
  const uint32_t position = window->position;
  count = WindowElements(position, window->length, size, count);
  if (parent == 0 || count == 0) return 0;
  const int64_t offset = WindowOffset(window->window_start, position);
  if (offset < 0) return 0;
  // Consecutive reads find the parent already in place and skip the seek. If the seek misses,
  // nothing is read and the window's position stays.
  if (StreamTell(parent) != offset) {
    if (StreamSeek(parent, static_cast<int32_t>(offset), kStreamOriginStart) != offset) return 0;
  }
  uint32_t read = StreamRead(parent, destination, size, count);
  // Keeps the position inside the window even if the parent reports more elements than were asked
  // for.
  if (read > count) read = count;
  // Advances by whole elements only. If the parent also consumed part of another, its tell no
  // longer matches and the next read seeks it back.
  window->position = position + read * size;
  return read;
}
VDK_GUEST_FUNCTION(kSoundSubStreamRead, SoundSubStreamRead);

int32_t SoundSubStreamTell(uint32_t base_part) {
  vdk::guest::Enter(kSoundSubStreamTell);
  return static_cast<int32_t>(FromBasePart(base_part)->position);
}
VDK_GUEST_FUNCTION(kSoundSubStreamTell, SoundSubStreamTell);

int32_t SoundSubStreamTellThunk(uint32_t base_part) {
  vdk::guest::Enter(kSoundSubStreamTellThunk);
  return SoundSubStreamTell(DisplacedBasePart(base_part));
}
VDK_GUEST_FUNCTION(kSoundSubStreamTellThunk, SoundSubStreamTellThunk);

// A refusal has no error code: the old position is returned, so a caller must compare the result
// with the target it wanted. For a window starting at 1000, a seek to 40 moves the parent to 1040.
int32_t SoundSubStreamSeek(uint32_t base_part, int32_t offset, uint32_t origin) {
  vdk::guest::Enter(kSoundSubStreamSeek);
  const SubStreamPtr window = FromBasePart(base_part);
  const uint32_t position = window->position;
  const WindowTarget target = WindowSeekTarget(position, window->length, offset, origin);
  const int64_t parent_offset = WindowOffset(window->window_start, target.position);
  if (!target.accepted || window->parent == 0 || parent_offset < 0) {
    return static_cast<int32_t>(position);
  }
  const int32_t reached =
      StreamSeek(window->parent, static_cast<int32_t>(parent_offset), kStreamOriginStart);
  // The window moves only when the parent arrived exactly, which keeps the two in step.
  if (reached == parent_offset) window->position = target.position;
  return static_cast<int32_t>(window->position);
}
VDK_GUEST_FUNCTION(kSoundSubStreamSeek, SoundSubStreamSeek);

int32_t SoundSubStreamSeekThunk(uint32_t base_part, int32_t offset, uint32_t origin) {
  vdk::guest::Enter(kSoundSubStreamSeekThunk);
  return SoundSubStreamSeek(DisplacedBasePart(base_part), offset, origin);
}
VDK_GUEST_FUNCTION(kSoundSubStreamSeekThunk, SoundSubStreamSeekThunk);

uint32_t SoundSubStreamAtEnd(uint32_t stream) {
  vdk::guest::Enter(kSoundSubStreamAtEnd);
  const SubStreamPtr window(stream);
  // A window of length 0 is at its end from the start.
  return window->position >= window->length ? 1 : 0;
}
VDK_GUEST_FUNCTION(kSoundSubStreamAtEnd, SoundSubStreamAtEnd);

uint32_t SoundSubStreamDelete(uint32_t base_part, uint32_t flags) {
  vdk::guest::Enter(kSoundSubStreamDelete);
  const uint32_t whole = base_part - kSoundSubStreamBasePart;
  // Runs before the block is freed, since it still writes to the base part. With bit 0 clear the
  // storage stays with the caller.
  kSoundStreamBaseDestruct(base_part);
  if ((flags & 1) != 0) SoundStreamFree(whole);
  return whole;
}
VDK_GUEST_FUNCTION(kSoundSubStreamDelete, SoundSubStreamDelete);

uint32_t SoundSubStreamDeleteThunk(uint32_t base_part, uint32_t flags) {
  vdk::guest::Enter(kSoundSubStreamDeleteThunk);
  return SoundSubStreamDelete(DisplacedBasePart(base_part), flags);
}
VDK_GUEST_FUNCTION(kSoundSubStreamDeleteThunk, SoundSubStreamDeleteThunk);

}  // namespace tavo::sound::streams
