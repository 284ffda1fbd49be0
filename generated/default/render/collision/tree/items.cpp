// The items of a mesh that overlap a box, written to the tree build's scratch list in the leaf
// list format: a big-endian u16 count, then each item's part and element numbers.
#include <algorithm>
#include <cstdint>
#include <vector>

#include <immintrin.h>

#include <vdk/guest/guest.h>
#include <vdkruntime/function_table.h>

#include "render/collision/collision_api.h"
#include "render/collision/collision_records.h"
#include "render/collision/mesh/mesh_internal.h"
#include "render/collision/overlap/point_outcode.h"
#include "render/collision/overlap/triangle_box.h"
#include "render/collision/tree/candidates.h"
#include "render/collision/tree/tree_internal.h"

namespace tavo::render::collision {

namespace {

using geometry::Point;
using vdk::GuestPtr;

// One number of the list at position: below 128 one byte, else two with the top bit set; the
// position after it.
uint32_t PutNumber(uint32_t position, int16_t value) {
  if (value < 128) {
    vdk::guest::At<uint8_t>(position) = static_cast<uint8_t>(value);
    return position + 1;
  }
  vdk::guest::At<vdk::be_u16>(position) = static_cast<uint16_t>(value | 0x8000);
  return position + 2;
}

// The same, a two-byte number counted in *counter once written.
uint32_t AppendNumber(uint32_t position, int16_t value, GuestPtr<vdk::be_u16> counter) {
  const uint32_t next = PutNumber(position, value);
  if (next - position == 2) *counter += 1;
  return next;
}

// Whether the function table runs this subsystem's own triangle-box test at its entry.
bool OwnTriangleBoxTest() {
  constexpr uint32_t kAt = kIntersectTriangleBox.kAddress;
  return vdk::runtime::FunctionTableServes(kAt) &&
         vdk::runtime::ReadFunctionTable(vdk::guest::Base(), kAt) ==
             vdk::guest::HostFunction<&IntersectTriangleBox>();
}

// The box at (min, max) in guest memory. held: the same box formed in host floats, for tests that
// write nothing to guest memory while they run (the corners then come from the host copy read
// once from the mesh); null: the triangle-box entry reads its inputs from guest memory each time.
bool ItemMeetsBox(const TreeItems& items, const TreeItem& item, uint32_t min, uint32_t max,
                  const TriangleTestBox* held) {
  const auto vertex = [&](uint16_t index) {
    return items.vertex_base + 12 * static_cast<uint32_t>(static_cast<int16_t>(index));
  };
  if (item.kind == kPartTriangles) {
    if (items.triangle_rejection && held != nullptr) {
      vdk::guest::Enter(kIntersectTriangleBox);
      return TriangleMeetsBoxOnHost(items.vertices[item.v[0]], items.vertices[item.v[1]],
                                    items.vertices[item.v[2]], item.normal, *held);
    }
    const uint32_t a = vertex(item.v[0]), b = vertex(item.v[1]), c = vertex(item.v[2]);
    // The entry's own function is called directly; anything else answering there is asked.
    const uint32_t result = items.triangle_rejection
                                ? IntersectTriangleBox(a, b, c, item.normal, min, max, 0)
                                : kIntersectTriangleBox(a, b, c, item.normal, min, max, 0);
    return (result & 0xFF) != 0;
  }
  if (item.kind == kPartSpheres)
    return (SphereOverlapsBox(vertex(item.v[0]), item.radius, min, max) & 0xFF) != 0;
  return (BoxesOverlap(vertex(item.v[0]), vertex(item.v[1]), min, max) & 0xFF) != 0;
}

}  // namespace

uint32_t AppendTreeItem(uint32_t position, int16_t part, int16_t element, uint32_t counter) {
  vdk::guest::Enter(kAppendTreeItem);
  const GuestPtr<vdk::be_u16> longs(counter);
  position = AppendNumber(position, part, longs);
  position = AppendNumber(position, element, longs);
  vdk::guest::At<vdk::be_u16>(*kTreeScratchItems) += 1;
  return position;
}
VDK_GUEST_FUNCTION(kAppendTreeItem, AppendTreeItem);

namespace {

// Calls fn with each item of the mesh in part and element order: triangles, spheres and boxes;
// elements naming vertices past the mesh's are left out.
template <typename Fn>
void ForEachTreeItem(uint32_t mesh_address, Fn&& fn) {
  const GuestPtr<CollisionMesh> mesh = MeshAt(mesh_address);
  const int32_t vertex_count = VertexCountOf(*mesh);
  const int32_t part_count = PartCountOf(*mesh);
  for (int32_t p = 0; p < part_count; ++p) {
    const uint16_t kind = PartKindAt(mesh, p);
    const auto part_number = static_cast<int16_t>(p);
    if (kind == kPartTriangles) {
      const GuestPtr<TrianglePart> part = PartAt<TrianglePart>(mesh, p);
      const GuestPtr<TriangleCorners> triangles = part->triangles;
      const GuestPtr<Vector3> normals = part->faceNormals;
      const int32_t count = TriangleCountOf(*part);
      for (int32_t i = 0; i < count; ++i) {
        const TriangleCorners corners = triangles[i];
        if (!CornersInside(corners, vertex_count)) continue;
        fn(TreeItem{kind,
                    part_number,
                    static_cast<int16_t>(i),
                    {corners.v[0], corners.v[1], corners.v[2]},
                    (normals + i).address(),
                    0.0f});
      }
    } else if (kind == kPartSpheres) {
      const GuestPtr<ElementPart> part = PartAt<ElementPart>(mesh, p);
      const GuestPtr<SphereElement> spheres(part->elements);
      const int32_t count = ElementCountOf(*part);
      for (int32_t i = 0; i < count; ++i) {
        const SphereElement sphere = spheres[i];
        if (!VertexInside(sphere.center, vertex_count)) continue;
        fn(TreeItem{
            kind, part_number, static_cast<int16_t>(i), {sphere.center, 0, 0}, 0, sphere.radius});
      }
    } else if (kind == kPartBoxes) {
      const GuestPtr<ElementPart> part = PartAt<ElementPart>(mesh, p);
      const GuestPtr<BoxElement> boxes(part->elements);
      const int32_t count = ElementCountOf(*part);
      for (int32_t i = 0; i < count; ++i) {
        const BoxElement box = boxes[i];
        if (!VertexInside(box.minVertex, vertex_count) ||
            !VertexInside(box.maxVertex, vertex_count))
          continue;
        fn(TreeItem{kind,
                    part_number,
                    static_cast<int16_t>(i),
                    {box.minVertex, box.maxVertex, 0},
                    0,
                    0.0f});
      }
    }
  }
}

// The elements the mesh's parts claim (of kinds 1, 7 and 8), before any is checked.
int64_t ClaimedItems(uint32_t mesh_address) {
  const GuestPtr<CollisionMesh> mesh = MeshAt(mesh_address);
  int64_t total = 0;
  const int32_t part_count = PartCountOf(*mesh);
  for (int32_t p = 0; p < part_count; ++p) {
    const uint16_t kind = PartKindAt(mesh, p);
    if (kind == kPartTriangles)
      total += TriangleCountOf(*PartAt<TrianglePart>(mesh, p));
    else if (kind == kPartSpheres || kind == kPartBoxes)
      total += ElementCountOf(*PartAt<ElementPart>(mesh, p));
  }
  return total;
}

}  // namespace

TreeItems ListTreeItems(uint32_t mesh_address, bool list_items) {
  TreeItems out;
  out.mesh = mesh_address;
  const GuestPtr<CollisionMesh> mesh = MeshAt(mesh_address);
  const int32_t vertex_count = VertexCountOf(*mesh);
  const GuestPtr<Vector3> vertices = mesh->vertices;
  out.vertex_base = vertices.address();
  out.triangle_rejection = OwnTriangleBoxTest();
  out.vertices.reserve(static_cast<size_t>(vertex_count));
  for (int32_t v = 0; v < vertex_count; ++v)
    out.vertices.push_back(geometry::Load((vertices + v).address()));
  // More items than item numbers hold (no tree is built for such a mesh): read from the mesh
  // each time instead of held.
  out.streamed = !list_items || ClaimedItems(mesh_address) > kMaxTreeItems;
  if (!out.streamed)
    ForEachTreeItem(mesh_address, [&](const TreeItem& item) { out.items.push_back(item); });
  return out;
}

void MeetingItems(const TreeItems& items, const std::vector<int32_t>* listed, uint32_t min,
                  uint32_t max, std::vector<int32_t>& out, int64_t& tests) {
  out.clear();
  out.reserve(listed != nullptr ? listed->size() : items.items.size());
  const TriangleTestBox box = TriangleTestBoxOf(geometry::Load(min), geometry::Load(max));
  ForEachListed(items.items.size(), listed, [&](int32_t i) {
    ++tests;
    if (ItemMeetsBox(items, items.items[static_cast<size_t>(i)], min, max, &box)) out.push_back(i);
  });
}

uint16_t WriteScratchItems(const TreeItems& items, const std::vector<int32_t>& meets,
                           uint32_t counter) {
  const uint32_t list = *kTreeScratchItems;
  // AppendTreeItem for each item, its count and the counter kept in host words and written once,
  // unless the list's words may reach the counter or the list's pointer, or wrap past the top of
  // the address space (then item by item).
  const uint64_t end = uint64_t{list} + 2 + 4 * uint64_t{meets.size()};
  const auto reaches = [&](uint32_t word, uint32_t size) {
    return word + uint64_t{size} > list && word < end;
  };
  if (end > 0xFFFFFFFFu || reaches(counter, 2) || reaches(kTreeScratchItems.address(), 4)) {
    vdk::guest::At<vdk::be_u16>(list) = 0;
    vdk::guest::At<vdk::be_u16>(counter) = 1;
    uint32_t at = list + 2;
    for (const int32_t i : meets) {
      const TreeItem& item = items.items[static_cast<size_t>(i)];
      at = AppendTreeItem(at, item.part, item.element, counter);
    }
    return vdk::guest::At<vdk::be_u16>(list);
  }
  uint32_t position = list + 2;
  uint16_t count = 0;
  uint16_t longs = 1;
  for (const int32_t i : meets) {
    const TreeItem& item = items.items[static_cast<size_t>(i)];
    for (const int16_t number : {item.part, item.element}) {
      const uint32_t next = PutNumber(position, number);
      longs = static_cast<uint16_t>(longs + (next - position == 2 ? 1 : 0));
      position = next;
    }
    ++count;
  }
  vdk::guest::At<vdk::be_u16>(list) = count;
  vdk::guest::At<vdk::be_u16>(counter) = longs;
  return count;
}

uint16_t CollectListedItems(const TreeItems& items, const std::vector<int32_t>* listed,
                            uint32_t min, uint32_t max, uint32_t counter, int64_t& tests) {
  if (!items.streamed) {
    std::vector<int32_t> meets;
    MeetingItems(items, listed, min, max, meets, tests);
    return WriteScratchItems(items, meets, counter);
  }
  const uint32_t list = *kTreeScratchItems;
  vdk::guest::At<vdk::be_u16>(list) = 0;
  vdk::guest::At<vdk::be_u16>(counter) = 1;
  uint32_t position = list + 2;
  // Each found item is written to the scratch list before the next is tested.
  ForEachTreeItem(items.mesh, [&](const TreeItem& item) {
    ++tests;
    if (ItemMeetsBox(items, item, min, max, nullptr))
      position = AppendTreeItem(position, item.part, item.element, counter);
  });
  return vdk::guest::At<vdk::be_u16>(list);
}

void NarrowTreeItems(const TreeItems& items, const std::vector<int32_t>* from, NarrowedBox* boxes,
                     size_t count) {
  if (count > kMostNarrowedBoxes) count = kMostNarrowedBoxes;
  // Boxes whose minimum is at most their maximum on every axis (no NaN).
  // The boxes' corners by axis, a box a lane (lanes past count hold zeros and are not read), for
  // one packed compare of a triangle's extent against every box.
  static_assert(kMostNarrowedBoxes == 8, "one lane of a packed compare a box");
  alignas(32) float lows[3][kMostNarrowedBoxes] = {};
  alignas(32) float highs[3][kMostNarrowedBoxes] = {};
  bool ordered_box[kMostNarrowedBoxes] = {};
  const size_t listed = from != nullptr ? from->size() : items.items.size();
  for (size_t k = 0; k < count; ++k) {
    boxes[k].out->clear();
    boxes[k].out->reserve(listed);
    const Point& min = boxes[k].min;
    const Point& max = boxes[k].max;
    ordered_box[k] = min.c[0] <= max.c[0] && min.c[1] <= max.c[1] && min.c[2] <= max.c[2];
    for (int axis = 0; axis < 3; ++axis) {
      lows[axis][k] = min.c[axis];
      highs[axis][k] = max.c[axis];
    }
  }
  if (items.streamed) return;  // every item is read from the mesh again
  __m256 box_low[3], box_high[3];
  for (int axis = 0; axis < 3; ++axis) {
    box_low[axis] = _mm256_load_ps(lows[axis]);
    box_high[axis] = _mm256_load_ps(highs[axis]);
  }
  ForEachListed(items.items.size(), from, [&](int32_t i) {
    const TreeItem& item = items.items[static_cast<size_t>(i)];
    if (item.kind != kPartTriangles || !items.triangle_rejection) {
      for (size_t k = 0; k < count; ++k)
        boxes[k].out->push_back(i);
      return;
    }
    const Point& a = items.vertices[item.v[0]];
    const Point& b = items.vertices[item.v[1]];
    const Point& c = items.vertices[item.v[2]];
    // Without a NaN corner, every corner lies beyond one face of an ordered box exactly when the
    // corners' extent does (a corner above the maximum is then not below the minimum).
    bool numbers = true;
    __m256 beyond = _mm256_setzero_ps();
    for (int axis = 0; axis < 3; ++axis) {
      const float x = a.c[axis], y = b.c[axis], z = c.c[axis];
      numbers = numbers && x == x && y == y && z == z;
      const __m256 low = _mm256_set1_ps(std::min(x, std::min(y, z)));
      const __m256 high = _mm256_set1_ps(std::max(x, std::max(y, z)));
      beyond = _mm256_or_ps(beyond, _mm256_cmp_ps(high, box_low[axis], _CMP_LT_OQ));
      beyond = _mm256_or_ps(beyond, _mm256_cmp_ps(low, box_high[axis], _CMP_GT_OQ));
    }
    const auto extent_beyond = static_cast<uint32_t>(_mm256_movemask_ps(beyond));
    for (size_t k = 0; k < count; ++k) {
      bool beyond_box;
      if (numbers && ordered_box[k]) {
        beyond_box = ((extent_beyond >> k) & 1u) != 0;
      } else {
        const Point& min = boxes[k].min;
        const Point& max = boxes[k].max;
        beyond_box = (PointOutcode(a, min, max) & PointOutcode(b, min, max) &
                      PointOutcode(c, min, max)) != 0;
      }
      if (!beyond_box) boxes[k].out->push_back(i);  // else the test's first stage says no
    }
  });
}

void NarrowTreeItems(const TreeItems& items, const std::vector<int32_t>* from, const Point& min,
                     const Point& max, std::vector<int32_t>& out) {
  NarrowedBox box{min, max, &out};
  NarrowTreeItems(items, from, &box, 1);
}

// Triangles by the triangle-box test, spheres and boxes by their own overlap tests, in part and
// element order. Elements naming vertices past the mesh's are passed over; the list holds at most
// the mesh's item count, which the build sized it for.
uint16_t CollectItemsInBox(uint32_t mesh_address, uint32_t /*tree*/, uint32_t min, uint32_t max,
                           uint32_t counter) {
  vdk::guest::Enter(kCollectItemsInBox);
  int64_t tests = 0;
  return CollectListedItems(ListTreeItems(mesh_address, false), nullptr, min, max, counter, tests);
}
VDK_GUEST_FUNCTION(kCollectItemsInBox, CollectItemsInBox);

}  // namespace tavo::render::collision
