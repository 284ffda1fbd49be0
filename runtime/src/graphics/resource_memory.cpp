/*
 * Obtains and frees the guest memory of graphics resources, keeps their lock and memory flags, and
 * fills texture headers. Headers and data come from different heaps, and the ownership bits in the
 * header decide which of the two FreeOwnedMemory gives back. The flag and lock helpers work
 * directly on the guest header, so they need a valid resource address.
 */
#include "resource_memory.h"

#include <vdkruntime/heap/console_memory.h>
#include <vdkruntime/heap/guest_heap.h>
#include <vdkruntime/heap/process_heap.h>

#include "device_host.h"

namespace vdk::graphics::detail {

uint32_t AllocateHeader(uint32_t size, const char* what) {
  heap::GuestHeap* heap = heap::ProcessHeap();
  const uint32_t header = heap != nullptr ? heap->AllocateZeroed(1, size) : 0;
  if (header == 0) VDK_LOG_ERROR(GraphicsLog(), "no memory for the header of a {}", what);
  return header;
}

uint32_t AllocateData(uint32_t size, const char* what) {
  const uint32_t data = heap::AllocatePhysical(size, 0, 0, kPageSize, true);
  if (data == 0)
    VDK_LOG_ERROR(GraphicsLog(), "no physical memory for {} bytes of a {}", size, what);
  return data;
}

void FreeOwnedMemory(uint32_t resource, uint32_t data) {
  // The flags are copied first and the header is freed last, because resource is the header's own
  // address.
  const uint32_t common = GuestPtr<ResourceHeader>(resource)->common;
  if (resource::kDataOwned.Get(common) && data != 0) heap::FreePhysical(data, 0);
  if (resource::kHeaderOwned.Get(common)) {
    if (heap::GuestHeap* heap = heap::ProcessHeap()) heap->Free(resource);
  }
}

bool IsType(uint32_t resource, ResourceType type) {
  return resource != 0 && TypeOf(resource) == type;
}

void NoteLock(uint32_t resource) {
  const GuestPtr<ResourceHeader> header(resource);
  header->lock_count = header->lock_count + 1;
}

void NoteUnlock(uint32_t resource) {
  // Clears the count instead of lowering it, so one unlock ends all locks noted so far.
  GuestPtr<ResourceHeader>(resource)->lock_count = 0;
}

void MarkPhysicalData(uint32_t resource, bool physical) {
  resource::kPhysicalData.Set(GuestPtr<ResourceHeader>(resource)->common, physical);
}

bool HasPhysicalData(uint32_t resource) {
  return resource::kPhysicalData.Get(GuestPtr<ResourceHeader>(resource)->common);
}

void FillTextureHeader(uint32_t texture, const TextureLayout& layout, uint32_t usage, uint32_t pool,
                       uint32_t base_gpu, uint32_t mip_gpu) {
  const GuestPtr<TextureHeader> header(texture);
  const LevelLayout& top = layout.level[0];
  uint32_t words[6] = {};
  words[0] = fetch::kKind.With(0, fetch::kKindTexture);
  // Turns the pitch from bytes into units: 1024 bytes with 4-byte blocks is 1024 / (32 * 4) = 8.
  words[0] = kFetchPitchUnits.With(words[0], top.pitch / (kTileBlocks * layout.block.bytes));
  words[1] = fetch::kFormat.With(base_gpu & kPageMask, kFormatKind.Get(layout.format));
  // Sizes are stored less one, so a width of 256 becomes 255; a size of 0 would wrap.
  words[2] = fetch::kWidthMinusOne.With(0, top.width - 1);
  words[2] = fetch::kHeightMinusOne.With(words[2], top.height - 1);
  // The mask clears the low 12 bits of the offset. Nine levels store 8 as the last level, and a
  // single level stores no mip offset.
  words[5] = fetch::kLastLevel.With(layout.levels > 1 ? mip_gpu & kPageMask : 0, layout.levels - 1);
  words[5] = fetch::kDimension.With(words[5], kDimension2D);
  for (uint32_t i = 0; i < 6; ++i)
    header->fetch.words[i] = words[i];
  header->format = layout.format;
  header->usage = static_cast<uint16_t>(usage);
  header->pool = static_cast<uint16_t>(pool);
  header->pitch = top.pitch;
}

}  // namespace vdk::graphics::detail
