// The collision trees' shared scratch state (the build's scratch list, the largest item count and
// the query side's visit stamps), and the small entries beside it.
#include <algorithm>
#include <array>
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdkruntime/logging.h>

#include "engine/memory/memory_api.h"
#include "render/collision/collision_api.h"
#include "render/collision/collision_records.h"
#include "render/collision/mesh/mesh_internal.h"
#include "render/collision/tree/item_stamps.h"

namespace tavo::render::collision {

namespace {

// The array AllocItemQueryStamps made, and whether an item past it was logged since.
struct StampArray {
  uint32_t address = 0;
  uint32_t items = 0;
  bool reported = false;
};
StampArray stamp_array;

// The host's slots for items without a guest slot: the number of the walk that last handled the
// item (walks are numbered from 1, so no slot ever matches a later walk by chance).
std::array<uint64_t, kMostItemStamps> host_slots{};
uint64_t host_walks = 0;

}  // namespace

void RecordItemStampArray(uint32_t address, int32_t items) {
  stamp_array =
      StampArray{address, address == 0 || items < 0 ? 0u : static_cast<uint32_t>(items), false};
}

ItemVisits::ItemVisits() : host_walk_(++host_walks) {
  const uint32_t array = *kItemQueryStamps;
  stamps_ = vdk::GuestPtr<vdk::be_u32>(array);
  if (array == 0)
    guest_slots_ = 0;
  else if (array == stamp_array.address)
    guest_slots_ = stamp_array.items;
  else
    guest_slots_ = std::min<uint32_t>(*kLargestTreeItemCount, kMostItemStamps);
  stamp_ = *kCollisionQueryStamp + 1;
  if (stamp_ == 0) {
    // The counter wrapped: stamps of long ago could equal the values it takes again, so the slots
    // are cleared and the count starts over at 1.
    for (uint32_t slot = 0; slot < guest_slots_; ++slot) stamps_[static_cast<int32_t>(slot)] = 0u;
    stamp_ = 1;
  }
  *kCollisionQueryStamp = stamp_;
}

bool ItemVisits::HostSeen(int32_t item) const {
  if (item < 0 || item >= kMostItemStamps) return false;
  return host_slots[static_cast<size_t>(item)] == host_walk_;
}

void ItemVisits::HostMark(int32_t item) {
  if (item < 0 || item >= kMostItemStamps) return;
  if (!stamp_array.reported) {
    stamp_array.reported = true;
    VDK_LOG_WARN(CollisionLog(),
                 "collision tree query: item {} has no slot in the item stamp array {:08X} ({} "
                 "items); its visits are kept aside",
                 item, stamps_.address(), guest_slots_);
  }
  host_slots[static_cast<size_t>(item)] = host_walk_;
}

void ResetTreeScratch() {
  vdk::guest::Enter(kResetTreeScratch);
  *kLargestTreeItemCount = 0u;
  *kItemQueryStamps = 0u;
  *kTreeScratchItems = 0u;
  RecordItemStampArray(0, 0);
}
VDK_GUEST_FUNCTION(kResetTreeScratch, ResetTreeScratch);

// Sized by the largest tree built so far; nothing when no tree was built. The count may come from
// a level's data: item numbers are signed 16-bit, so 32768 stamps serve any tree, and a larger
// count (whose size would wrap) gets those. The size is recorded with the address, so that the
// queries of a tree built later with more items stay inside the array.
void AllocItemQueryStamps() {
  vdk::guest::Enter(kAllocItemQueryStamps);
  const uint32_t count = *kLargestTreeItemCount;
  if (count == 0) return;
  const uint32_t items = std::min<uint32_t>(count, kMostItemStamps);
  const uint32_t array = engine::memory::kEngineAlloc(4 * items, 0);
  *kItemQueryStamps = array;
  RecordItemStampArray(array, static_cast<int32_t>(items));
}
VDK_GUEST_FUNCTION(kAllocItemQueryStamps, AllocItemQueryStamps);

// Whether both a and b are corners of the triangle (t0, t1, t2): with a and b an edge's ends,
// whether the edge is one of its sides.
bool IndicesShareTriangle(int16_t a, int16_t b, int16_t t0, int16_t t1, int16_t t2) {
  vdk::guest::Enter(kIndicesShareTriangle);
  if (a != t0 && a != t1 && a != t2) return false;
  return b == t0 || b == t1 || b == t2;
}
VDK_GUEST_FUNCTION(kIndicesShareTriangle, IndicesShareTriangle);

bool IsCountPositive(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t count) {
  vdk::guest::Enter(kIsCountPositive);
  return static_cast<int16_t>(vdk::guest::At<vdk::be_u16>(count).get()) > 0;
}
VDK_GUEST_FUNCTION(kIsCountPositive, IsCountPositive);

uint32_t ReturnZero() {
  vdk::guest::Enter(kReturnZero);
  return 0;
}
VDK_GUEST_FUNCTION(kReturnZero, ReturnZero);

// Entries of the mesh and tree code that return at once: two beside the mesh accessors, three
// beside the tree code.
inline constexpr vdk::guest::Entry<0x8228AD40, void()> kMeshEmptyEntry;
inline constexpr vdk::guest::Entry<0x82294780, void()> kTreeEmptyEntry;
inline constexpr vdk::guest::EntrySet<kMeshEmptyEntry, 0x8228B660, kTreeEmptyEntry, 0x82294788,
                                      0x822959DC>
    kCollisionEmptyEntries;

void CollisionEmptyEntry() {
  vdk::guest::Enter(kCollisionEmptyEntries);
}
VDK_GUEST_FUNCTION(kCollisionEmptyEntries, CollisionEmptyEntry);

}  // namespace tavo::render::collision
