// The vertex memory pools: creation at their fixed places, bump allocation per channel, channel
// resets and usage, the vertex-data channel files and the pooled vertex buffers.
#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/strings.h>
#include <vdkruntime/files/stdio.h>
#include <vdkruntime/graphics/buffers.h>
#include <vdkruntime/graphics/texture_headers.h>
#include <vdkruntime/heap/process_heap.h>
#include <vdkruntime/logging.h>

#include "render/core/core_api.h"
#include "render/core/device/vertex_pool_records.h"
#include "resource/level/placement_api.h"

namespace tavo::render::core {

namespace {

namespace placement = resource::level::placement;

// The category is registered on the first call and the same id is returned from then on.
vdk::LogCategoryId PoolLog() {
  static const vdk::LogCategoryId id = vdk::RegisterLogCategory("render");
  return id;
}

// One pool as the bump allocator sees it.
struct PoolView {
  // The base is a copy while cursors points into kVertexPoolState. A view taken before the base is
  // stored keeps base 0, so views are built afresh for each call; changes to the cursors reach the
  // shared state.
  uint32_t base;
  const uint32_t* sizes;
  vdk::be_u32* cursors;
};

PoolView HeaderPool() {
  return {kVertexPoolState->header_base, kHeaderChannelSizes, kVertexPoolState->header_cursors};
}

PoolView DataPool() {
  return {kVertexPoolState->data_base, kVertexDataChannelSizes, kVertexPoolState->data_cursors};
}

constexpr bool ValidChannel(uint32_t channel) {
  // The channel is unsigned, so a -1 passed by a caller arrives as 0xFFFFFFFF and is refused too.
  return channel < kVertexChannelCount;
}

// Adds up the sizes of the channels before this one: data channel 2 starts at base + 0x800000 +
// 0x1400000 = base + 0x1C00000. The channel is not checked here; callers must do so, or the loop
// would read past the size table.
uint32_t ChannelStart(const PoolView& pool, uint32_t channel) {
  uint32_t start = pool.base;
  for (uint32_t c = 0; c < channel; ++c)
    start += pool.sizes[c] & ~3u;
  return start;
}

// size bytes from the channel: the cursor, advanced by (size + 4) with the low two bits cleared,
// when size is below what the channel has left; 0 otherwise (and for a channel outside 0 to 3 or
// a pool not created).
uint32_t Bump(const PoolView& pool, uint32_t size, uint32_t channel) {
  if (!ValidChannel(channel) || pool.base == 0) return 0;
  const uint32_t cursor = pool.cursors[channel];
  const uint32_t remaining = ChannelStart(pool, channel) + pool.sizes[channel] - cursor;
  // The strict comparison pays for the extra bytes added below. With sizes in multiples of 4, a
  // request smaller than the remainder can bring the cursor to the channel's end but not past it,
  // so remaining cannot wrap.
  if (!(size < remaining)) return 0;
  // A size of 30 advances 32 bytes, but 32 advances 36, since multiples of 4 gain a further 4.
  // Header channel 0, with 6144 bytes, therefore holds 170 headers of 32 bytes, not 192.
  pool.cursors[channel] = cursor + ((size + 4) & ~3u);
  return cursor;
}

// Nothing is cleared or released one by one: the old bytes stay until new allocations overwrite
// them, so buffers taken from the channel must no longer be in use.
void ResetChannel(const PoolView& pool, uint32_t channel) {
  if (!ValidChannel(channel) || pool.base == 0) return;
  pool.cursors[channel] = ChannelStart(pool, channel);
}

uint32_t Usage(const PoolView& pool, uint32_t channel) {
  if (!ValidChannel(channel) || pool.base == 0 || pool.sizes[channel] == 0) return 0;
  // Percent, rounded down: ten 32-byte headers in channel 0 use 360 of 6144 bytes and give 5. The
  // product is 32-bit; the largest channel reaches 20971520 * 100 = 2097152000, which fits, but a
  // channel above some 42 million bytes could wrap.
  return (pool.cursors[channel] - ChannelStart(pool, channel)) * 100u / pool.sizes[channel];
}

void SetCursorsToStarts(const PoolView& pool) {
  for (uint32_t c = 0; c < kVertexChannelCount; ++c)
    pool.cursors[c] = ChannelStart(pool, c);
}

// A pool's block at its place; 0 (logged) when the heap is missing or the place is taken.
uint32_t TakePlace(vdk::heap::GuestHeap* heap, const placement::Place& place, uint32_t bytes,
                   const char* what) {
  const uint32_t block = heap != nullptr ? heap->AllocateAt(place.base, bytes) : 0;
  if (block == 0) {
    VDK_LOG_ERROR(PoolLog(), "vertex pools: the {} pool's place {:08X} is taken", what,
                  place.base);
  }
  return block;
}

// The vertex-data channel's file opened with mode ("rb", "wb"), its text in a guest frame.
uint32_t OpenChannelFile(uint32_t path, const char* mode) {
  // Fopen takes guest addresses, so the host's mode text is copied into guest memory first. The
  // frame lasts until the call has returned.
  vdk::guest::StackFrame frame(8);
  vdk::guest::WriteString(frame.locals(), mode, 8);
  return vdk::files::Fopen(path, frame.locals());
}

}  // namespace

// Called on each device start. A pool that already has its base keeps its contents and cursors;
// one that failed earlier is tried again, independently of the other. Until then its base of 0
// makes allocations return 0.
void InitVertexMemoryPools() {
  vdk::guest::Enter<"InitVertexMemoryPools">();
  if (*kVertexPoolsEnabled == 0) return;
  static_assert(kHeaderPoolBytes <= placement::MaxBytes(placement::kVertexHeaderPool));
  static_assert(kVertexDataPoolBytes <= placement::MaxBytes(placement::kVertexDataPool));
  if (kVertexPoolState->header_base == 0) {
    kVertexPoolState->header_base = TakePlace(
        vdk::heap::ProcessHeap(), placement::kVertexHeaderPool, kHeaderPoolBytes, "header");
    // The view must be built after the base is stored, or the cursors would be counted from 0.
    if (kVertexPoolState->header_base != 0) SetCursorsToStarts(HeaderPool());
  }
  if (kVertexPoolState->data_base == 0) {
    kVertexPoolState->data_base = TakePlace(
        vdk::heap::PhysicalHeap(), placement::kVertexDataPool, kVertexDataPoolBytes, "vertex-data");
    if (kVertexPoolState->data_base != 0) SetCursorsToStarts(DataPool());
  }
}

uint32_t HeaderChannelStart(uint32_t channel) {
  vdk::guest::Enter<"HeaderChannelStart">();
  return ValidChannel(channel) ? ChannelStart(HeaderPool(), channel) : 0;
}

uint32_t VertexDataChannelStart(uint32_t channel) {
  vdk::guest::Enter<"VertexDataChannelStart">();
  return ValidChannel(channel) ? ChannelStart(DataPool(), channel) : 0;
}

uint32_t AllocBufferHeader(uint32_t size, uint32_t channel) {
  vdk::guest::Enter<"AllocBufferHeader">();
  return Bump(HeaderPool(), size, channel);
}

uint32_t AllocVertexData(uint32_t size, uint32_t channel) {
  vdk::guest::Enter<"AllocVertexData">();
  return Bump(DataPool(), size, channel);
}

void ResetHeaderChannel(uint32_t channel) {
  vdk::guest::Enter<"ResetHeaderChannel">();
  ResetChannel(HeaderPool(), channel);
}

void ResetVertexDataChannel(uint32_t channel) {
  vdk::guest::Enter<"ResetVertexDataChannel">();
  ResetChannel(DataPool(), channel);
}

// Headers point into the data channel of the same number, so both are emptied together. Resetting
// only the data would leave live headers pointing at bytes handed out again.
void ResetVertexMemoryChannel(uint32_t channel) {
  vdk::guest::Enter<"ResetVertexMemoryChannel">();
  if (*kVertexPoolsEnabled == 0) return;
  ResetHeaderChannel(channel);
  ResetVertexDataChannel(channel);
}

uint32_t HeaderChannelUsage(uint32_t channel) {
  vdk::guest::Enter<"HeaderChannelUsage">();
  return Usage(HeaderPool(), channel);
}

uint32_t VertexDataChannelUsage(uint32_t channel) {
  vdk::guest::Enter<"VertexDataChannelUsage">();
  return Usage(DataPool(), channel);
}

uint32_t SaveVertexDataChannel(uint32_t path, uint32_t channel) {
  vdk::guest::Enter<"SaveVertexDataChannel">();
  if (!ValidChannel(channel) || kVertexPoolState->data_base == 0) return 0;
  const uint32_t stream = OpenChannelFile(path, "wb");
  if (stream == 0) return 0;
  // The whole region is written, however little of it is used, because LoadVertexDataChannel
  // accepts only a file of exactly the channel's size: 2097152 bytes for channel 2, for example.
  vdk::files::Fwrite(ChannelStart(DataPool(), channel), kVertexDataChannelSizes[channel], 1,
                     stream);
  vdk::files::Fclose(stream);
  return 1;
}

// Fills the region only; neither the cursor nor the channel's restored word changes, so the caller
// sets that word through SetVertexChannelRestored.
uint32_t LoadVertexDataChannel(uint32_t path, uint32_t channel) {
  vdk::guest::Enter<"LoadVertexDataChannel">();
  if (!ValidChannel(channel) || kVertexPoolState->data_base == 0) return 0;
  const uint32_t stream = OpenChannelFile(path, "rb");
  if (stream == 0) return 0;
  // A file of another size than the region is not this channel's image: the region is left as
  // it was and the file counts as absent.
  const uint32_t size = kVertexDataChannelSizes[channel];
  bool read = false;
  // The length is measured by seeking to the end, so the stream must be taken back to the start
  // before reading. Any failing step skips the read.
  if (vdk::files::Fseek(stream, 0, vdk::files::kSeekEnd) == 0 &&
      static_cast<uint32_t>(vdk::files::Ftell(stream)) == size &&
      vdk::files::Fseek(stream, 0, vdk::files::kSeekSet) == 0) {
    // Reading one item of the full size returns 1 only if all of it arrived; a short read counts
    // as failure, though part of the region may then be overwritten.
    read = vdk::files::Fread(ChannelStart(DataPool(), channel), size, 1, stream) == 1;
  } else {
    VDK_LOG_WARN(PoolLog(), "vertex pools: channel {}'s file is not {} bytes long; not read",
                 channel, size);
  }
  vdk::files::Fclose(stream);
  return read ? 1 : 0;
}

void SetVertexChannelRestored(uint32_t value, uint32_t channel) {
  vdk::guest::Enter<"SetVertexChannelRestored">();
  // A channel outside 0 to 3 is ignored here and reads as 0 below. Resetting a channel does not
  // change its word.
  if (ValidChannel(channel)) kVertexPoolState->restored[channel] = value;
}

uint32_t IsVertexChannelRestored(uint32_t channel) {
  vdk::guest::Enter<"IsVertexChannelRestored">();
  return ValidChannel(channel) ? static_cast<uint32_t>(kVertexPoolState->restored[channel]) : 0;
}

// Returns 0 on success. With the pools off, the graphics library makes the whole buffer; with them
// on, header and data come from the same channel and are given back only by its reset.
uint32_t CreateVertexBuffer(uint32_t device, uint32_t length, uint32_t out, uint32_t channel) {
  vdk::guest::Enter(kCreateVertexBuffer);
  (void)device;
  vdk::be_u32& cell = vdk::guest::At<vdk::be_u32>(out);
  if (*kVertexPoolsEnabled == 0) {
    const uint32_t buffer = vdk::graphics::CreateVertexBuffer(length, 0, 0);
    cell = buffer;
    return buffer != 0 ? 0 : kVertexBufferOutOfMemory;
  }
  const uint32_t header = AllocBufferHeader(kVertexBufferHeaderBytes, channel);
  cell = header;
  if (header == 0) return kVertexBufferPoolExhausted;
  // The header is written with address 0 first, because OffsetResourceAddress below adds the
  // data's address to what the header holds.
  vdk::graphics::SetVertexBufferHeader(length, 0, 0, 0, header);
  const uint32_t data = AllocVertexData(length, channel);
  // The out cell already holds the header here, although it has no data. Callers must therefore go
  // by the result, not by a nonzero cell.
  if (data == 0) return kVertexBufferPoolExhausted;
  vdk::graphics::OffsetResourceAddress(header, data);
  return 0;
}
VDK_GUEST_FUNCTION(kCreateVertexBuffer, CreateVertexBuffer);

}  // namespace tavo::render::core
