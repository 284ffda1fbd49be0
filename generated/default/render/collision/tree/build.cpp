// The collision tree's build entry: the build parameters, the item numbering, the header moved
// into the kept channel once the mesh qualifies, the box the tree covers and the scratch item
// list the node build fills.
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdkruntime/logging.h>

#include "engine/memory/memory_api.h"
#include "render/collision/collision_api.h"
#include "render/collision/collision_records.h"
#include "render/collision/mesh/mesh_internal.h"
#include "render/collision/tree/tree_internal.h"

namespace tavo::render::collision {

namespace {

using engine::memory::kEngineAlloc;
using engine::memory::kEngineFree;
using vdk::GuestPtr;

// Channel numbers for kEngineAlloc and kEngineFree. A block must be freed on the channel it came
// from, so kScratch is no longer right for a block once MoveToKept has replaced it.
inline constexpr uint32_t kKept = 0;
inline constexpr uint32_t kScratch = 1;

// A copy of size bytes of *block in the kept channel; the scratch block is freed and *block
// names the copy.
void MoveToKept(GuestPtr<vdk::be_u32> block, uint32_t size) {
  // If this allocation fails, nothing is copied, yet the scratch block is still freed and *block
  // becomes 0. Callers therefore test the cell again after the move.
  const uint32_t kept = kEngineAlloc(size, kKept);
  if (kept != 0) {
    const GuestPtr<uint8_t> from(*block);
    const GuestPtr<uint8_t> to(kept);
    for (uint32_t i = 0; i < size; ++i)
      to[static_cast<int32_t>(i)] = from[static_cast<int32_t>(i)];
  }
  // kEngineFree is given the address of a word that names the block, so the old address goes into
  // a guest stack word of its own, apart from the cell that will name the copy.
  vdk::guest::StackLocal<vdk::be_u32> old;
  *old = block->get();
  kEngineFree(old.ptr(), kScratch);
  *block = kept;
}

// Reads the threshold back as signed: a min_items of -1 is stored as 0xFFFF and must come back as
// -1, not 65535.
int16_t MinItems() {
  return static_cast<int16_t>(kTreeMinItems->get());
}

}  // namespace

// Gives each part the number of its first item as a running total: parts of 10 triangles, 3
// spheres and 2 boxes start at 0, 10 and 13, and the total is 15. Parts of other kinds take no
// numbers and their slots are not written. firstItem must already point to a table with a slot for
// each part.
int32_t NumberTreeItems(uint32_t mesh_address, uint32_t tree_address) {
  const GuestPtr<CollisionMesh> mesh = MeshAt(mesh_address);
  const GuestPtr<CollisionTree> tree(tree_address);
  const GuestPtr<vdk::be_u16> first = tree->firstItem;
  const int32_t part_count = PartCountOf(*mesh);
  int32_t total = 0;
  for (int32_t j = 0; j < part_count; ++j) {
    const uint16_t kind = PartKindAt(mesh, j);
    if (kind == kPartTriangles) {
      first[j] = static_cast<uint16_t>(total);
      total += TriangleCountOf(*PartAt<TrianglePart>(mesh, j));
    } else if (kind == kPartSpheres || kind == kPartBoxes) {
      first[j] = static_cast<uint16_t>(total);
      total += ElementCountOf(*PartAt<ElementPart>(mesh, j));
    }
  }
  // Only the low 16 bits fit here: a total of 70000 is stored as 4464. The full total is returned
  // so that PrepareItems can notice this.
  tree->itemCount = static_cast<uint16_t>(total);
  return total;
}

void CountTreeItems(uint32_t mesh, uint32_t tree) {
  vdk::guest::Enter(kCountTreeItems);
  NumberTreeItems(mesh, tree);
}
VDK_GUEST_FUNCTION(kCountTreeItems, CountTreeItems);

// Item numbers are signed 16-bit: a mesh of more items is treated as one below the threshold
// (searched part by part), and so is one whose item table could not be had.
bool PrepareItems(uint32_t mesh_address, uint32_t tree_address) {
  const GuestPtr<CollisionMesh> mesh = MeshAt(mesh_address);
  const GuestPtr<CollisionTree> tree(tree_address);
  // One 16-bit first item number for each part.
  const uint32_t bytes = 2 * static_cast<uint32_t>(PartCountOf(*mesh));
  tree->firstItem = GuestPtr<vdk::be_u16>(kEngineAlloc(bytes, kScratch));
  if (!tree->firstItem) {
    VDK_LOG_WARN(CollisionLog(), "collision mesh {:08X}: no item table; it gets no tree",
                 mesh_address);
    return false;
  }
  const int32_t total = NumberTreeItems(mesh_address, tree_address);
  // The address of the header's firstItem field, not of the table: freeing and moving both work
  // through the cell that holds the pointer.
  const GuestPtr<vdk::be_u32> first = tree.Field(&CollisionTree::firstItem).As<vdk::be_u32>();
  // Has to precede the threshold test, which reads the 16-bit itemCount: a total of 65540 would
  // look like 4 there.
  if (total > kMaxTreeItems) {
    VDK_LOG_WARN(CollisionLog(),
                 "collision mesh {:08X}: {} items, more than item numbers hold; it gets no tree",
                 mesh_address, total);
    kEngineFree(first, kScratch);
    return false;
  }
  if (static_cast<int16_t>(tree->itemCount.get()) < MinItems()) {
    kEngineFree(first, kScratch);
    return false;
  }
  MoveToKept(first, bytes);
  // MoveToKept leaves 0 in the field when the kept allocation failed; the scratch table is already
  // freed by then.
  if (!tree->firstItem) {
    VDK_LOG_WARN(CollisionLog(), "collision mesh {:08X}: item table not kept; it gets no tree",
                 mesh_address);
    return false;
  }
  // Raised only for a mesh that passed the tests above. The item visit stamps are sized by this
  // maximum, so it must cover the largest tree.
  if (kLargestTreeItemCount->get() < tree->itemCount.get())
    *kLargestTreeItemCount = tree->itemCount;
  return true;
}

void PrepareTreeItems(uint32_t mesh, uint32_t tree) {
  vdk::guest::Enter(kPrepareTreeItems);
  PrepareItems(mesh, tree);
}
VDK_GUEST_FUNCTION(kPrepareTreeItems, PrepareTreeItems);

// Starts both corners at the first point and widens them over count points. The first point is
// read even when count is 0, so the caller must have at least one.
void BoxFromPoints(uint32_t min_address, uint32_t max_address, int16_t count,
                   uint32_t points_address) {
  vdk::guest::Enter(kBoxFromPoints);
  const GuestPtr<vdk::be_u32> min(min_address);
  const GuestPtr<vdk::be_u32> max(max_address);
  const GuestPtr<vdk::be_u32> first(points_address);
  for (int k = 0; k < 3; ++k) {
    min[k] = first[k];
    max[k] = first[k];
  }
  const GuestPtr<vdk::be_f32> low(min_address);
  const GuestPtr<vdk::be_f32> high(max_address);
  const GuestPtr<Vector3> points(points_address);
  for (int32_t i = 0; i < count; ++i) {
    const GuestPtr<vdk::be_f32> point = (points + i).As<vdk::be_f32>();
    for (int k = 0; k < 3; ++k) {
      // A NaN coordinate fails both comparisons and does not move a bound, unless it came from the
      // first point, where it stays.
      const float p = point[k];
      if (p < low[k]) low[k] = p;
      if (p > high[k]) high[k] = p;
    }
  }
}
VDK_GUEST_FUNCTION(kBoxFromPoints, BoxFromPoints);

// Widens the input box to hold the sphere, axis by axis: a span of 0 to 4 with centre 3 and radius
// 2 becomes 0 to 5. A bound that does not move is copied as a raw word, which keeps its exact
// bits.
void ExtendBoxBySphere(uint32_t out_min, uint32_t out_max, uint32_t center_address, float radius,
                       uint32_t in_min, uint32_t in_max) {
  vdk::guest::Enter(kExtendBoxBySphere);
  const GuestPtr<vdk::be_f32> center(center_address);
  for (int k = 0; k < 3; ++k) {
    const uint32_t offset = 4 * static_cast<uint32_t>(k);
    const float c = center[k];
    const float low = c - radius;
    const float high = c + radius;
    // Both input bounds of an axis are read before either output is written, so the input and
    // output may be the same box, as ComputeMeshBox passes them.
    const vdk::be_u32 min_word = vdk::guest::At<vdk::be_u32>(in_min + offset);
    const vdk::be_u32 max_word = vdk::guest::At<vdk::be_u32>(in_max + offset);
    const float min = vdk::guest::At<vdk::be_f32>(in_min + offset);
    const float max = vdk::guest::At<vdk::be_f32>(in_max + offset);
    if (min > low)
      vdk::guest::At<vdk::be_f32>(out_min + offset) = low;
    else
      vdk::guest::At<vdk::be_u32>(out_min + offset) = min_word;
    if (high > max)
      vdk::guest::At<vdk::be_f32>(out_max + offset) = high;
    else
      vdk::guest::At<vdk::be_u32>(out_max + offset) = max_word;
  }
}
VDK_GUEST_FUNCTION(kExtendBoxBySphere, ExtendBoxBySphere);

// A mesh without vertices gets the box (0, 0, 0) to (0, 0, 0) before its spheres (which then
// have no centre to widen it by).
void ComputeMeshBox(uint32_t min, uint32_t max, uint32_t mesh_address) {
  vdk::guest::Enter(kComputeMeshBox);
  const GuestPtr<CollisionMesh> mesh = MeshAt(mesh_address);
  const int32_t vertex_count = VertexCountOf(*mesh);
  if (vertex_count == 0) {
    for (uint32_t k = 0; k < 3; ++k) {
      vdk::guest::At<vdk::be_f32>(min + 4 * k) = 0.0f;
      vdk::guest::At<vdk::be_f32>(max + 4 * k) = 0.0f;
    }
    return;
  }
  const GuestPtr<Vector3> vertices = mesh->vertices;
  BoxFromPoints(min, max, static_cast<int16_t>(vertex_count), vertices.address());
  const int32_t part_count = PartCountOf(*mesh);
  for (int32_t j = 0; j < part_count; ++j) {
    // Triangles and boxes are given by mesh vertices, which the box already covers. Only a sphere
    // can reach past its vertex.
    if (PartKindAt(mesh, j) != kPartSpheres) continue;
    const GuestPtr<ElementPart> part = PartAt<ElementPart>(mesh, j);
    const GuestPtr<SphereElement> spheres(part->elements);
    const int32_t count = ElementCountOf(*part);
    for (int32_t e = 0; e < count; ++e) {
      const SphereElement sphere = spheres[e];
      // A centre index past the vertex table is skipped here just as the item collection skips it,
      // so the element neither widens the box nor enters the tree.
      if (!VertexInside(sphere.center, vertex_count)) continue;
      ExtendBoxBySphere(min, max, (vertices + static_cast<int16_t>(sphere.center)).address(),
                        sphere.radius, min, max);
    }
  }
}
VDK_GUEST_FUNCTION(kComputeMeshBox, ComputeMeshBox);

// Returns 0 on every path, so the outcome shows only in the mesh's tree pointer and the tree's
// root. The parameters go into shared words first because PrepareItems reads the minimum from
// there; those words are overwritten even when the mesh then turns out to need no build.
uint32_t BuildCollisionTree(uint32_t mesh_address, int16_t max_node_items, int16_t min_items,
                            int16_t max_depth) {
  vdk::guest::Enter(kBuildCollisionTree);
  *kTreeMaxNodeItems = static_cast<uint16_t>(max_node_items);
  *kTreeMinItems = static_cast<uint16_t>(min_items);
  *kTreeMaxDepth = static_cast<uint16_t>(max_depth);
  *kTreeDepth = 0;
  const GuestPtr<CollisionMesh> mesh = MeshAt(mesh_address);
  if (mesh->tree || PartCountOf(*mesh) == 0) return 0;
  CheckCollisionMesh(mesh_address);

  // The mesh's own tree field serves as the allocation cell, so the mesh points at the scratch
  // header while its items are being numbered.
  const GuestPtr<vdk::be_u32> tree_cell = mesh.Field(&CollisionMesh::tree).As<vdk::be_u32>();
  *tree_cell = kEngineAlloc(sizeof(CollisionTree), kScratch);
  if (*tree_cell == 0u) return 0;
  if (!PrepareItems(mesh_address, *tree_cell)) {
    // Only the header is left to free: PrepareItems has released its scratch table on each path
    // that returns false.
    kEngineFree(tree_cell, kScratch);
    return 0;
  }
  // Moved only after PrepareItems has filled in firstItem and itemCount, which the byte copy
  // carries over. The header's address changes, so the tree pointer and the box addresses are
  // taken after this.
  MoveToKept(tree_cell, sizeof(CollisionTree));
  const GuestPtr<CollisionTree> tree = mesh->tree;
  if (!tree) return 0;
  tree->root = GuestPtr<CollisionTreeNode>(0);  // the scratch header was not cleared
  const uint32_t box_min = tree.Field(&CollisionTree::box).address();
  const uint32_t box_max = box_min + offsetof(BoundingBox, max);
  ComputeMeshBox(box_min, box_max, mesh_address);

  // The scratch list needs 2 bytes for its count and at most 4 for each item, since a part or
  // element number takes one byte below 128 and two otherwise. For 100 items that is 402 bytes.
  const uint32_t items = tree->itemCount;
  *kTreeScratchItems = kEngineAlloc(4 * items + 2, kScratch);
  // The mesh keeps its tree header and box here, with a null root.
  if (*kTreeScratchItems == 0u) return 0;
  vdk::guest::At<uint8_t>(*kTreeScratchItems) = 0;
  StartTreeBudget(static_cast<int32_t>(items), max_depth);
  tree->root = GuestPtr<CollisionTreeNode>(BuildTreeNode(mesh_address, box_min, box_max));
  // The list is shared through kTreeScratchItems, so it can go only after BuildTreeNode has
  // returned the root.
  kEngineFree(kTreeScratchItems, kScratch);
  return 0;
}
VDK_GUEST_FUNCTION(kBuildCollisionTree, BuildCollisionTree);

}  // namespace tavo::render::collision
