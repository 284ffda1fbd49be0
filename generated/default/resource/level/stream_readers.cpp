// The stream readers of the game data and the level files: element copies by stream type and the
// cursor's alignment. The guest entry bounds a read by the loaded block its cursor lies in.
#include <vdk/guest/guest.h>
#include <vdk/guest/trap.h>
#include <vdkruntime/crt/memory_string.h>
#include <vdkruntime/guest_memory.h>
#include <vdkruntime/trap.h>

#include "engine/helpers/helpers_api.h"
#include "engine/memory/memory_api.h"
#include "resource/level/level_internal.h"
#include "resource/level/level_load_api.h"
#include "resource/level/level_records.h"
#include "resource/level/placement_api.h"

namespace tavo::resource::level {

namespace {

// Half-open range: Followable accepts a committed range lying wholly inside it without looking for
// a block or pool.
inline constexpr uint32_t kImageFirst = 0x82000000;
inline constexpr uint32_t kImageEnd = 0x83000000;

bool Committed(uint32_t address, uint64_t bytes) {
  return vdk::memory::IsGuestRangeCommitted(vdk::guest::Base(), address, bytes);
}

}  // namespace

// Registered on the first call; the static keeps the id, so later calls don't register the
// category again.
vdk::LogCategoryId LevelLog() {
  static const vdk::LogCategoryId id = vdk::RegisterLogCategory("level");
  return id;
}

// The first reason recorded wins, so a failure that follows from an earlier one doesn't hide it.
// The false returned lets a caller fail in one return statement.
bool Refuse(BlockStream& s, Verdict& v, const char* why) {
  if (v.failure == nullptr) v.failure = why;
  s.Fail();
  return false;
}

// With no reason recorded, the stream itself ran out of bytes. A failed read leaves the cursor
// unmoved, so the offset shows where that read began.
void ReportRefusal(const char* what, uint32_t slot, uint32_t base, const BlockStream& s,
                   const Verdict& v) {
  const char* why = v.failure != nullptr ? v.failure : "it ends early";
  if (v.implied_base != 0) {
    VDK_LOG_ERROR(LevelLog(),
                  "{} in block {} at base {:08X} refused ({}, offset {}); its data implies base {:08X}",
                  what, slot, base, why, s.cursor() - base, v.implied_base);
  } else {
    VDK_LOG_ERROR(LevelLog(), "{} in block {} at base {:08X} refused ({}, offset {})", what, slot,
                  base, why, s.cursor() - base);
  }
}

// An unknown type has size 0, so a read of it covers no bytes whatever its count and leaves the
// cursor in place.
uint32_t StreamTypeSize(uint32_t type) {
  return type < kStreamTypeCount ? uint32_t{kStreamTypeSizes[static_cast<int32_t>(type)]} : 0;
}

// True when the whole range can be read as one object. The end is summed in 64 bits so that it
// can't wrap: 0xFFFFFFF0 plus 16 gives 0x100000000, which is refused.
bool Followable(uint32_t address, uint32_t bytes) {
  const uint64_t end = uint64_t{address} + bytes;
  // An empty range passes at any address, before the lookups below.
  if (bytes == 0 || end > UINT32_MAX || !Committed(address, bytes)) return bytes == 0;
  const uint32_t last = static_cast<uint32_t>(end - 1);
  if (address >= kImageFirst && end <= kImageEnd) return true;
  const engine::helpers::LoadedBlock block = engine::helpers::FindLoadedBlock(address);
  if (block.found && end <= block.end) return true;
  for (uint32_t channel = 0; channel < placement::kChannelCount; ++channel) {
    if (placement::ChannelPlace(channel).Holds(address, bytes)) return true;
  }
  // Else one of the engine's other pools (the objects that outlive a level).
  const engine::memory::BlockPool first = engine::memory::LocateBlockPool(address);
  // The last byte is looked up rather than the end, which may already belong to a neighbouring
  // pool. The found() test comes first so that two failed lookups can't match by id.
  return first.found() && engine::memory::LocateBlockPool(last).id == first.id;
}

// Failure is sticky: once ok_ is false each read returns 0 and the cursor stays. A 0 may also be
// real data, so a caller has to check the stream's state as well.
uint32_t BlockStream::Word() {
  if (!ok_ || !Holds(cursor_, 4)) {
    ok_ = false;
    return 0;
  }
  const uint32_t value = vdk::guest::At<vdk::be_u32>(cursor_);
  cursor_ += 4;
  return value;
}

uint8_t BlockStream::Byte() {
  if (!ok_ || !Holds(cursor_, 1)) {
    ok_ = false;
    return 0;
  }
  const uint8_t value = vdk::guest::At<vdk::be_u8>(cursor_);
  cursor_ += 1;
  return value;
}

// The bound check sees the full 64-bit count; narrowing comes only after it has passed.
bool BlockStream::Skip(uint64_t bytes) {
  if (!ok_ || !Holds(cursor_, bytes)) return ok_ = false;
  cursor_ += static_cast<uint32_t>(bytes);
  return true;
}

// Destination 0 skips the elements, and the capacity then doesn't matter. With commit_ false the
// same checks and cursor steps run but nothing is written, so a trial pass follows the same path
// as a real one.
bool BlockStream::Elements(uint32_t type, uint32_t count, uint32_t destination,
                           uint64_t capacity) {
  const uint64_t bytes = uint64_t{count} * StreamTypeSize(type);
  if (!ok_ || !Holds(cursor_, bytes) || (destination != 0 && bytes > capacity)) return ok_ = false;
  if (commit_ && destination != 0 && bytes != 0) {
    vdk::crt::Memmove(destination, cursor_, static_cast<uint32_t>(bytes));
  }
  cursor_ += static_cast<uint32_t>(bytes);
  return true;
}

// Alignment is of the guest address itself, not of the offset in the block: a cursor ending in 6
// with n of 4 skips 2 bytes. The padding must fit too, or Skip fails the stream.
void BlockStream::Align(uint32_t n) {
  if (!ok_ || n == 0) return;
  const uint32_t rest = cursor_ % n;
  if (rest != 0) Skip(n - rest);
}

// Only the position is checked here; the next read checks its own bytes. A failed stream can't be
// revived by seeking.
bool BlockStream::Seek(uint32_t address) {
  if (!ok_ || !Holds(address, 0)) return ok_ = false;
  cursor_ = address;
  return true;
}

// The cursor moves past the elements even when the copy is refused, so that the reads after it
// stay in step with the data.
void ReadLevelRecords(uint32_t type, uint32_t count, vdk::GuestPtr<vdk::be_u32> cursor_cell,
                      uint32_t destination) {
  vdk::guest::Enter(kReadLevelRecords);
  const uint32_t cursor = *cursor_cell;
  const uint64_t bytes = uint64_t{count} * StreamTypeSize(type);
  if (destination != 0 && bytes != 0) {
    // Only a read from inside one loaded block, into memory that is there, is copied.
    const engine::helpers::LoadedBlock block = engine::helpers::FindLoadedBlock(cursor);
    // The sum is made in 64 bits because bytes is, so a huge count can't wrap back inside the
    // block.
    const bool inside = block.found && cursor + bytes <= block.end;
    if (inside && Committed(destination, bytes)) {
      vdk::crt::Memmove(destination, cursor, static_cast<uint32_t>(bytes));
    } else {
      VDK_LOG_ERROR(LevelLog(), "{} elements of type {} at {:08X} not copied: past their block",
                    count, type, cursor);
    }
  }
  *cursor_cell = static_cast<uint32_t>(cursor + bytes);
}
VDK_GUEST_FUNCTION(kReadLevelRecords, ReadLevelRecords);

// Works on the bare cell with no block bound, unlike BlockStream::Align. The cell is written only
// when the cursor is off the boundary: 10 with n of 4 becomes 12, while 12 stays.
void AlignStreamCursor(vdk::GuestPtr<vdk::be_u32> cursor_cell, uint32_t n) {
  vdk::guest::Enter<"AlignStreamCursor">();
  if (n == 0) {
    // The remainder's zero divisor: the console traps and goes on with a remainder of 0.
    vdk::guest::Trap(vdk::trap::kRegisterForm);
    return;
  }
  const uint32_t cursor = *cursor_cell;
  if (cursor % n != 0) *cursor_cell = cursor + (n - cursor % n);
}

}  // namespace tavo::resource::level
