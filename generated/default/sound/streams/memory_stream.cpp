// SoundMemoryStream: reads whole elements from a block it does not own, and seeks anywhere in it.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include <vdk/guest/guest.h>
#include <vdk/ppc/memory.h>
#include <vdkruntime/function_table.h>

#include "sound/framework/memory/sound_memory_api.h"
#include "sound/streams/memory_stream_api.h"
#include "sound/streams/stream_base_api.h"

namespace tavo::sound::streams {

namespace {

using framework::kSoundFree;
using framework::kSoundMemCopy;

vdk::be_u32& Word(uint32_t address) {
  return vdk::guest::At<vdk::be_u32>(address);
}

SoundMemoryStream& Stream(uint32_t stream) {
  return vdk::guest::At<SoundMemoryStream>(stream);
}

// The complete object of a base part entered through the base table (thunks already applied).
uint32_t CompleteOf(uint32_t base_part) {
  return base_part - kSoundMemoryStreamBasePart;
}

}  // namespace

uint32_t SoundMemoryStreamConstruct(uint32_t stream, uint32_t block, uint32_t size,
                                    uint32_t construct_base) {
  vdk::guest::Enter(kSoundMemoryStreamConstruct);
  SoundMemoryStream& self = Stream(stream);
  if (construct_base != 0) {
    self.offset_table = kSoundMemoryStreamOffsetTable;
    self.base_table = kSoundStreamBaseTable;
  }
  // The base part lies where the virtual-base offset table says (+24 for a complete object).
  const uint32_t base_part = StreamBasePart(stream);
  const uint32_t distance = base_part - stream - kStreamOffsetTableWord;
  self.table = kSoundStreamTable;
  Word(base_part) = kSoundStreamBasePartTable;
  self.table = kSoundMemoryStreamTable;
  Word(base_part) = kSoundMemoryStreamBasePartTable;
  self.displacement = distance - kSoundMemoryStreamBaseDistance;
  self.position = 0;
  self.size = size;
  self.block = block;
  // A new stream at an address a failed one had starts without its mark.
  ClearStreamFailure(stream);
  return stream;
}
VDK_GUEST_FUNCTION(kSoundMemoryStreamConstruct, SoundMemoryStreamConstruct);

namespace {

// Copies a whole element of 1, 2, 4 or 8 bytes between host ranges of guest memory, as the
// engine's copy would (the source read whole before the destination is written); false for any
// other size or a range the host mapping breaks.
bool CopySmall(uint32_t destination, uint32_t source, uint32_t size) {
  const auto fits = [](uint32_t address, uint32_t bytes) {
    return address < vdk::mem::kPhysicalViewStart ? bytes <= vdk::mem::kPhysicalViewStart - address
                                                  : bytes <= 0x1'0000'0000ull - address;
  };
  if (!fits(destination, size) || !fits(source, size)) return false;
  uint8_t* const base = vdk::guest::Base();
  uint8_t* const to = vdk::mem::Host(base, destination);
  const uint8_t* const from = vdk::mem::Host(base, source);
  const auto move = [&]<size_t kBytes>() {
    uint8_t bytes[kBytes];
    std::memcpy(bytes, from, kBytes);
    std::memcpy(to, bytes, kBytes);
  };
  switch (size) {
    case 1:
      move.template operator()<1>();
      return true;
    case 2:
      move.template operator()<2>();
      return true;
    case 4:
      move.template operator()<4>();
      return true;
    case 8:
      move.template operator()<8>();
      return true;
    default:
      return false;
  }
}

// The read of whole elements from the position. kInline lets small elements be copied here when
// the engine's copy is its own (the same bytes, and the copy's entry is still made).
template <bool kInline>
uint32_t ReadElements(uint32_t stream, uint32_t destination, uint32_t element_size,
                      uint32_t count) {
  // The product in 64 bits: a size times a count from data must not wrap to a small copy that is
  // then reported as whole elements.
  uint64_t total = uint64_t{element_size} * count;
  if (total == 0) return 0;
  SoundMemoryStream& self = Stream(stream);
  const uint32_t position = self.position;
  const uint32_t size = self.size;
  const uint64_t left = position <= size ? size - position : 0;
  // Whole elements only; a read that fits delivers every element without a division.
  uint32_t delivered = count;
  if (total > left) {
    delivered = static_cast<uint32_t>(left / element_size);
    total = uint64_t{delivered} * element_size;
  }
  if (total != 0) {
    const uint32_t source = uint32_t{self.block} + position;
    const auto bytes = static_cast<uint32_t>(total);
    if (kInline && bytes <= 8 && framework::SoundMemCopyIsOwn() &&
        CopySmall(destination, source, bytes)) {
      vdk::guest::Enter(kSoundMemCopy);
    } else {
      kSoundMemCopy(destination, source, bytes);
    }
    self.position = position + bytes;
  }
  return delivered;
}

}  // namespace

uint32_t SoundMemoryStreamRead(uint32_t stream, uint32_t destination, uint32_t element_size,
                               uint32_t count) {
  vdk::guest::Enter(kSoundMemoryStreamRead);
  return ReadElements<false>(stream, destination, element_size, count);
}
VDK_GUEST_FUNCTION(kSoundMemoryStreamRead, SoundMemoryStreamRead);

uint32_t SoundMemoryStreamWrite(uint32_t /*stream*/, uint32_t /*source*/, uint32_t /*element_size*/,
                                uint32_t /*count*/) {
  vdk::guest::Enter(kSoundMemoryStreamWrite);
  return 0;
}
VDK_GUEST_FUNCTION(kSoundMemoryStreamWrite, SoundMemoryStreamWrite);

int32_t SoundMemoryStreamTell(uint32_t base_part) {
  vdk::guest::Enter(kSoundMemoryStreamTell);
  return static_cast<int32_t>(uint32_t{Stream(CompleteOf(base_part)).position});
}
VDK_GUEST_FUNCTION(kSoundMemoryStreamTell, SoundMemoryStreamTell);

int32_t SoundMemoryStreamSeek(uint32_t base_part, int32_t offset, uint32_t origin) {
  vdk::guest::Enter(kSoundMemoryStreamSeek);
  SoundMemoryStream& self = Stream(CompleteOf(base_part));
  const int64_t size = uint32_t{self.size};
  const int64_t position = uint32_t{self.position};
  int64_t target = -1;
  switch (origin) {
    case kStreamOriginStart:
      target = offset;
      break;
    case kStreamOriginEnd:
      target = size + offset;
      break;
    case kStreamOriginCurrent:
      target = position + offset;
      break;
    default:
      break;
  }
  if (target >= 0 && target <= size) self.position = static_cast<uint32_t>(target);
  return static_cast<int32_t>(uint32_t{self.position});
}
VDK_GUEST_FUNCTION(kSoundMemoryStreamSeek, SoundMemoryStreamSeek);

uint32_t SoundMemoryStreamAtEnd(uint32_t stream) {
  vdk::guest::Enter(kSoundMemoryStreamAtEnd);
  const SoundMemoryStream& self = Stream(stream);
  return uint32_t{self.position} >= uint32_t{self.size} ? 1 : 0;
}
VDK_GUEST_FUNCTION(kSoundMemoryStreamAtEnd, SoundMemoryStreamAtEnd);

namespace {

// A thunk's base part once the displacement word (just below it) is taken off.
uint32_t Adjusted(uint32_t base_part) {
  return base_part - Word(base_part - 4);
}

}  // namespace

int32_t SoundMemoryStreamTellThunk(uint32_t base_part) {
  vdk::guest::Enter(kSoundMemoryStreamTellThunk);
  return SoundMemoryStreamTell(Adjusted(base_part));
}
VDK_GUEST_FUNCTION(kSoundMemoryStreamTellThunk, SoundMemoryStreamTellThunk);

int32_t SoundMemoryStreamSeekThunk(uint32_t base_part, int32_t offset, uint32_t origin) {
  vdk::guest::Enter(kSoundMemoryStreamSeekThunk);
  return SoundMemoryStreamSeek(Adjusted(base_part), offset, origin);
}
VDK_GUEST_FUNCTION(kSoundMemoryStreamSeekThunk, SoundMemoryStreamSeekThunk);

uint32_t SoundMemoryStreamDelete(uint32_t base_part, uint32_t flags);

uint32_t SoundMemoryStreamDeleteThunk(uint32_t base_part, uint32_t flags) {
  vdk::guest::Enter(kSoundMemoryStreamDeleteThunk);
  return SoundMemoryStreamDelete(Adjusted(base_part), flags);
}
VDK_GUEST_FUNCTION(kSoundMemoryStreamDeleteThunk, SoundMemoryStreamDeleteThunk);

void SoundMemoryStreamDestruct(uint32_t stream) {
  vdk::guest::Enter(kSoundMemoryStreamDestruct);
  kSoundStreamBaseDestruct(stream + kSoundMemoryStreamBasePart);
}
VDK_GUEST_FUNCTION(kSoundMemoryStreamDestruct, SoundMemoryStreamDestruct);

uint32_t SoundMemoryStreamDelete(uint32_t base_part, uint32_t flags) {
  vdk::guest::Enter(kSoundMemoryStreamDelete);
  kSoundStreamBaseDestruct(base_part);
  const uint32_t stream = CompleteOf(base_part);
  if ((flags & 1) != 0) kSoundFree(stream);
  return stream;
}
VDK_GUEST_FUNCTION(kSoundMemoryStreamDelete, SoundMemoryStreamDelete);

// ---- Without the table calls.

namespace {

// True when the function table still serves the entry with this file's function.
template <typename Signature>
bool ServedBy(uint32_t address, Signature* own) {
  return vdk::runtime::TypedTableFunction<Signature>(address) == own;
}

// True when the table's slot holds the entry and the function table serves it with `own`.
template <typename Signature>
bool SlotServedBy(uint32_t table, uint32_t slot, uint32_t address, Signature* own) {
  return Word(table + vdk::guest::kMethodSlotSize * slot) == address && ServedBy(address, own);
}

}  // namespace

bool MemoryStreamReadDirect(uint32_t stream, uint32_t destination, uint32_t element_size,
                            uint32_t count, uint32_t& delivered) {
  if (!vdk::guest::HasCurrentThread() || stream == 0) return false;
  if (Word(stream) != kSoundMemoryStreamTable ||
      !SlotServedBy(kSoundMemoryStreamTable, kStreamSlotRead, kSoundMemoryStreamRead.kAddress,
                    &SoundMemoryStreamRead))
    return false;
  vdk::guest::Enter(kSoundMemoryStreamRead);
  delivered = ReadElements<true>(stream, destination, element_size, count);
  return true;
}

bool MemoryStreamMeasureDirect(uint32_t stream, int32_t& position, int64_t& length) {
  if (!vdk::guest::HasCurrentThread() || stream == 0) return false;
  const uint32_t base_part = StreamBasePart(stream);
  if (base_part == 0 || Word(base_part) != kSoundMemoryStreamBasePartTable) return false;
  if (!SlotServedBy(kSoundMemoryStreamBasePartTable, kStreamBaseSlotTell,
                    kSoundMemoryStreamTellThunk.kAddress, &SoundMemoryStreamTellThunk) ||
      !SlotServedBy(kSoundMemoryStreamBasePartTable, kStreamBaseSlotSeek,
                    kSoundMemoryStreamSeekThunk.kAddress, &SoundMemoryStreamSeekThunk))
    return false;
  // A tell, a seek to the end, a seek back to the position told, as the thunks make them.
  SoundMemoryStream& self = Stream(CompleteOf(Adjusted(base_part)));
  const uint32_t size = self.size;
  position = static_cast<int32_t>(uint32_t{self.position});
  const auto end = static_cast<int32_t>(size);
  self.position = size;
  if (position >= 0 && static_cast<uint32_t>(position) <= size)
    self.position = static_cast<uint32_t>(position);
  length = position < 0 || end < 0 ? -1 : end;
  vdk::guest::Enter(kSoundMemoryStreamSeek);
  return true;
}

}  // namespace tavo::sound::streams
