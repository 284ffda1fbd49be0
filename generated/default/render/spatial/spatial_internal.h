// What the spatial module's own files share: its allocations, the part table's slots and
// headers, the elements of a part and the free-slot search.
#pragma once

#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdkruntime/logging.h>

#include "render/spatial/spatial_api.h"
#include "render/spatial/spatial_records.h"

namespace tavo::render::spatial::detail {

// The "spatial" log category.
vdk::LogCategoryId SpatialLog();

// The engine allocator's channels: the first (zero-filled) and the second (not cleared).
inline constexpr uint32_t kFirstChannel = 0;
inline constexpr uint32_t kSecondChannel = 1;

// The byte size of count entries of size bytes, as the guest computes it (a 16-bit count
// sign-extended, the product wrapping at 32 bits: a negative count asks for what no channel has).
constexpr uint32_t ArrayBytes(int16_t count, uint32_t size) {
  return static_cast<uint32_t>(static_cast<int32_t>(count)) * size;
}

uint32_t Allocate(uint32_t size, uint32_t channel);
// A part header of size bytes from the first channel; 0 (logged with what) when refused, and the
// creator then writes nothing and returns 0.
uint32_t AllocateHeader(uint32_t size, const char* what);
// Releases the block the word at cell names (none for 0) and clears the word.
void Release(U32Ptr cell);

// The slot's kind code and its part header's address, as the caller gives the slot.
inline U16Ptr KindCell(MeshPtr mesh, int16_t slot) {
  return U16Ptr(mesh->kinds) + slot;
}
inline U32Ptr PartCell(MeshPtr mesh, int16_t slot) {
  return U32Ptr(mesh->parts) + slot;
}
template <typename Header>
vdk::GuestPtr<Header> PartAt(MeshPtr mesh, int16_t slot) {
  return vdk::GuestPtr<Header>(*PartCell(mesh, slot));
}

// Element index of the element array at address, as the caller gives it.
template <typename Element>
vdk::GuestPtr<Element> ElementAt(uint32_t array, int16_t index) {
  return vdk::GuestPtr<Element>(array) + index;
}

// The first slot whose kind is 0, or the slot count when every slot is taken.
int32_t FirstFreeSlot(MeshPtr mesh);

// An adder: in the first free slot (nothing when none), the kind, the slot to out (when out is
// not 0), then the header create() makes; a header that could not be made leaves the slot free.
template <typename Create>
void AddPart(MeshPtr mesh, U16Ptr out, uint16_t kind, Create create) {
  const int32_t slot = FirstFreeSlot(mesh);
  if (slot >= mesh->partSlotCount) return;
  *KindCell(mesh, static_cast<int16_t>(slot)) = kind;
  if (out) *out = static_cast<uint16_t>(slot);
  const uint32_t header = create();
  *PartCell(mesh, static_cast<int16_t>(slot)) = header;
  if (header == 0) *KindCell(mesh, static_cast<int16_t>(slot)) = kPartFree;  // no part after all
}

// Copies a vector or pair as its words (a float the code only moves keeps its bits).
template <typename Record>
void CopyRecord(vdk::GuestPtr<Record> to, vdk::GuestPtr<Record> from) {
  *to = *from;
}

}  // namespace tavo::render::spatial::detail
