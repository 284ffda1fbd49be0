// The collision trees' shared scratch state (the build's scratch list, the largest item count and
// the query side's visit stamps), and the small entries beside it.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/memory/memory_api.h"
#include "render/collision/collision_api.h"
#include "render/collision/collision_records.h"

namespace tavo::render::collision {

void ResetTreeScratch() {
  vdk::guest::Enter(kResetTreeScratch);
  *kLargestTreeItemCount = 0u;
  *kItemQueryStamps = 0u;
  *kTreeScratchItems = 0u;
}
VDK_GUEST_FUNCTION(kResetTreeScratch, ResetTreeScratch);

// Sized by the largest tree built so far; nothing when no tree was built. The count may come from
// a level's data: item numbers are signed 16-bit, so 32768 stamps serve any tree, and a larger
// count (whose size would wrap) gets those.
void AllocItemQueryStamps() {
  vdk::guest::Enter(kAllocItemQueryStamps);
  constexpr uint32_t kMostStamps = 32768;
  const uint32_t count = *kLargestTreeItemCount;
  if (count == 0) return;
  const uint32_t items = count > kMostStamps ? kMostStamps : count;
  *kItemQueryStamps = engine::memory::kEngineAlloc(4 * items, 0);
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
