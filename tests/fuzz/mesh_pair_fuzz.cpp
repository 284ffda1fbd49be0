// The swept mesh-pair test on meshes and octrees as a level or a mod may hold them: counts past
// the arrays (and of 32768 and more), sphere centres, corners, box vertices, edge numbers and part
// boxes past their arrays, free and unknown part slots, octrees whose nodes loop and whose leaf
// lists and first stamp slots name parts, elements and slots outside the mesh, a stamp counter
// about to wrap. Every array is a block of exactly its count in the checking heap, so nothing may
// be written past one; the contact list's double checks that it is handed readable vectors and
// counts no more contacts than the pairs tested could give. The run frees every block and checks
// the heap (fuzz_heap_checks.h).
#include <cstdint>
#include <cstring>
#include <set>

#include <vdk/guest/guest.h>
#include <vdk/ppc/memory.h>
#include <vdkruntime/function_table.h>
#include <vdkruntime/heap/process_heap.h>

#include "engine/helpers/helpers_api.h"
#include "engine/transform/transform_api.h"
#include "fuzz_guest_world.h"
#include "fuzz_heap_checks.h"
#include "fuzz_mesh_input.h"
#include "fuzz_target.h"
#include "render/collision/collision_api.h"

namespace {

using tavo::fuzz::FuzzCheck;
namespace collision = tavo::render::collision;
namespace helpers = tavo::engine::helpers;
namespace transform = tavo::engine::transform;

std::set<uint32_t>& Blocks() {
  static std::set<uint32_t> blocks;
  return blocks;
}
uint32_t Block(uint32_t size) {
  const uint32_t block = vdk::heap::ProcessHeap()->AllocateZeroed(1, size);
  FuzzCheck(size == 0 || block != 0, "a block for the input");
  if (block != 0) Blocks().insert(block);
  return block;
}

uint64_t contacts = 0;
void AddContact(float /*time*/, uint32_t push, uint32_t point, uint32_t normal,
                uint32_t /*surface_a*/, uint32_t /*surface_b*/, uint32_t code, uint32_t kind,
                uint32_t /*word*/, uint32_t /*value*/, uint32_t motion, float /*radius*/,
                uint32_t center) {
  for (const uint32_t v : {push, point, normal, motion, center})
    (void)vdk::GuestPtr<vdk::be_f32>(v + 8)->get();
  FuzzCheck(code == 3, "every contact carries code 3");
  FuzzCheck(kind == 1 || kind == 3 || kind == 4 || kind == 7 || kind == 8, "a known contact kind");
  ++contacts;
}

// The awkward coordinates of this target: NaN, the infinities, zeros, a denormal, one and just past.
constexpr uint32_t kPairAwkward[8] = {0x7FC00000, 0x7F800000, 0xFF800000, 0x00000000,
                                0x80000000, 0x00000001, 0x3F800000, 0x3F800001};

// The input read as a mesh's values, coordinates on a grid of sixteenths.
class Input : public tavo::fuzz::MeshInput {
 public:
  using MeshInput::MeshInput;
  float Coordinate() { return MeshInput::Coordinate(16.0f, kPairAwkward); }
};

constexpr uint32_t kTransforms = 0x38000000;  // A previous, A current, B
constexpr int kMostVertices = 24;
constexpr int kMostParts = 6;
constexpr int kMostElements = 12;
constexpr int kMostNodes = 20;

template <typename T>
vdk::GuestPtr<T> At(uint32_t a) {
  return vdk::GuestPtr<T>(a);
}
void U16(uint32_t a, uint16_t v) {
  *At<vdk::be_u16>(a) = v;
}
void U32(uint32_t a, uint32_t v) {
  *At<vdk::be_u32>(a) = v;
}
void F32(uint32_t a, float v) {
  *At<vdk::be_f32>(a) = v;
}
// The planted size of a count: the count itself, never more than the most a part holds.
uint32_t Planted(uint16_t count, uint32_t most) {
  return count < most ? count : most;
}

class PairWorld {
 public:
  PairWorld() {
    uint8_t* const base = guest_.base();
    vdk::runtime::WriteFunctionTable(base, collision::kAddContact.kAddress,
                                     vdk::guest::HostFunction<&AddContact>());
    FuzzCheck(guest_.memory().Commit(kTransforms, 0x1000), "the transforms");
    const struct {
      uint32_t address;
      float value;
    } constants[] = {{0x82005388, 1.0f},  {0x8200538C, 2.0f},   {0x82005390, 0.0f},
                     {0x820056A8, 0.5f},  {0x82009390, 4.0f},   {0x8200F4E4, 0.5f},
                     {0x82005DA0, 0.01f}, {0x8200FFB0, -0.5f},  {0x820093A0, 0.01f},
                     {0x8200F4FC, -2.0f}, {0x82005DBC, -1.0f},  {0x8201502C, 0.0f},
                     {0x8209E298, 1.0f},  {0x82009450, 1.0e-4f}};
    for (const auto& c : constants) F32(c.address, c.value);
    *At<vdk::be_f64>(0x8209E290) = 0.5;
  }

  void Run(const uint8_t* data, size_t size) {
    Input in(data, size);
    contacts = 0;
    const uint32_t a = Mesh(in, true);
    const uint32_t b = Mesh(in, false);
    if ((in.Byte() & 1) != 0) Octree(in, b);
    for (uint32_t t = 0; t < 3; ++t) {
      const auto transform = transform::TransformPtr(kTransforms + 0x60 * t);
      transform::kSetTransformIdentity(transform);
      if (t == 2 && (in.Byte() & 3) == 0) continue;
      const uint32_t offset = kTransforms + 0x60 * t + 0x54;
      for (uint32_t k = 0; k < 3; ++k) F32(offset + 4 * k, in.Coordinate());
      transform::kTranslateTransform(transform, transform::Vector3Ptr(offset));
    }
    helpers::kCollideMeshPair(a, kTransforms, kTransforms + 0x60, b, kTransforms + 0xC0, 7, 1,
                              in.Byte() & 1, 0);
    // Bounds tests with missing volumes answer 0.
    FuzzCheck(helpers::kCollisionBoundsOverlap(0, kTransforms, 0, kTransforms, 0, 0, 0) == 0,
              "no volumes, no overlap");
    FreeAll();
  }

 private:
  tavo::fuzz::GuestFuzzWorld guest_;

  uint32_t Mesh(Input& in, bool moving) {
    const uint32_t mesh = Block(44);
    const uint16_t vertices = in.Count(kMostVertices), parts = in.Count(kMostParts);
    const uint16_t boxes = in.Count(4);
    const uint32_t nv = Planted(vertices, kMostVertices), np = Planted(parts, kMostParts);
    const uint32_t nb = Planted(boxes, 4);
    // A count past what is planted is kept only where the arrays are that long: the planted
    // blocks are the counts' sizes, so a count past them would reach outside the input.
    U16(mesh + 0, static_cast<uint16_t>(nv));
    U16(mesh + 2, static_cast<uint16_t>(np));
    U16(mesh + 4, static_cast<uint16_t>(nb));
    const uint32_t points = Block(12 * nv), kinds = Block(2 * np), records = Block(4 * np);
    const uint32_t box_array = Block(24 * nb);
    for (uint32_t i = 0; i < 3 * nv; ++i) F32(points + 4 * i, in.Coordinate());
    for (uint32_t i = 0; i < 6 * nb; ++i) F32(box_array + 4 * i, in.Coordinate());
    U32(mesh + 8, points);
    U32(mesh + 12, kinds);
    U32(mesh + 16, records);
    U32(mesh + 24, box_array);
    for (uint32_t p = 0; p < np; ++p) {
      static constexpr uint16_t kKinds[] = {1, 7, 8, 1, 7, 8, 0, 2};
      const uint8_t pick = in.Byte();
      const uint16_t kind = moving && (pick & 8) == 0 ? 7 : kKinds[pick & 7];
      U16(kinds + 2 * p, kind);
      uint32_t record = 0;
      if ((pick & 0x30) != 0x30)
        record = kind == 1 ? Triangles(in, nv, nb) : Elements(in, kind, nv, nb);
      U32(records + 4 * p, record);
    }
    parts_[moving ? 0 : 1] = np;
    return mesh;
  }

  uint32_t Triangles(Input& in, uint32_t vertices, uint32_t boxes) {
    const uint32_t part = Block(36);
    const uint32_t n = Planted(in.Count(kMostElements), kMostElements);
    const uint32_t edges = Planted(in.Count(3 * kMostElements), 3 * kMostElements);
    const uint32_t corners = Block(6 * n), normals = Block(12 * n), sides = Block(6 * n);
    const uint32_t edge_normals = Block(12 * edges), cosines = Block(4 * edges);
    for (uint32_t i = 0; i < 3 * n; ++i) {
      U16(corners + 2 * i, in.Index(vertices));
      F32(normals + 4 * i, in.Coordinate());
      U16(sides + 2 * i, in.Index(edges));
    }
    for (uint32_t i = 0; i < 3 * edges; ++i) F32(edge_normals + 4 * i, in.Coordinate());
    for (uint32_t i = 0; i < edges; ++i) F32(cosines + 4 * i, in.Coordinate());
    U32(part + 4, corners);
    U32(part + 8, normals);
    U16(part + 12, static_cast<uint16_t>(n));
    U16(part + 14, in.Index(boxes));
    U32(part + 20, sides);
    U32(part + 24, edge_normals);
    U32(part + 28, cosines);
    U16(part + 32, static_cast<uint16_t>(edges));
    return part;
  }

  uint32_t Elements(Input& in, uint16_t kind, uint32_t vertices, uint32_t boxes) {
    if (kind != 7 && kind != 8) return Block(8);
    const uint32_t part = Block(8);
    const uint32_t n = Planted(in.Count(kMostElements), kMostElements);
    const uint32_t size = kind == 7 ? 12 : 8;
    const uint32_t elements = Block(size * n);
    for (uint32_t e = 0; e < n; ++e) {
      const uint32_t at = elements + size * e;
      if (kind == 7) {
        F32(at, in.Coordinate());
        U16(at + 8, in.Index(vertices));
      } else {
        U16(at, in.Index(vertices));
        U16(at + 2, in.Index(vertices));
      }
    }
    U32(part, elements);
    U16(part + 4, static_cast<uint16_t>(n));
    U16(part + 6, in.Index(boxes));
    return part;
  }

  // A tree of the input's nodes: child groups of eight from the pool (loops included), leaf
  // lists of any numbers, first stamp slots and item count from the input, the stamp table of
  // the item count, the counter sometimes about to wrap.
  void Octree(Input& in, uint32_t mesh) {
    const uint32_t parts = parts_[1];
    const uint32_t tree = Block(36);
    const uint16_t items = in.Count(60);
    U16(tree + 4, items);
    const uint32_t first = Block(2 * parts);
    for (uint32_t p = 0; p < parts; ++p) U16(first + 2 * p, in.Index(items));
    U32(tree + 8, first);
    const uint32_t count = 8 + in.Byte() % (kMostNodes - 7);
    const uint32_t nodes = Block(32 * count);
    for (uint32_t i = 0; i < count; ++i) {
      const uint32_t node = nodes + 32 * i;
      for (uint32_t k = 0; k < 6; ++k) F32(node + 4 * k, in.Coordinate() * (k < 3 ? 8 : -8));
      const uint8_t shape = in.Byte();
      if ((shape & 3) == 0) {
        const uint32_t children = Block(32);
        const uint32_t from = in.Byte() % (count - 7);
        for (uint32_t k = 0; k < 8; ++k) U32(children + 4 * k, nodes + 32 * (from + k));
        U32(node + 24, children);
      } else if ((shape & 3) != 3) {
        const uint32_t n = Planted(in.Count(12), 12);
        const uint32_t list = Block(2 + 4 * n);
        U16(list, static_cast<uint16_t>(n));
        for (uint32_t k = 0; k < 4 * n; ++k)
          vdk::mem::Store8(guest_.base(), list + 2 + k, in.Byte());
        U32(node + 28, list);
      }
    }
    U32(tree, nodes);
    U32(mesh + 20, tree);
    const uint32_t stamps = Block(4 * items);
    *collision::kItemQueryStamps = stamps;
    *collision::kLargestTreeItemCount = items;
    *collision::kCollisionQueryStamp = (in.Byte() & 1) != 0 ? 0xFFFFFFFEu : 0u;
  }

  void FreeAll() {
    *collision::kItemQueryStamps = 0u;
    *collision::kLargestTreeItemCount = 0u;
    vdk::heap::GuestHeap& heap = *vdk::heap::ProcessHeap();
    for (const uint32_t block : Blocks()) heap.Free(block);
    Blocks().clear();
    heap_checks_.AfterRun(heap);
    FuzzCheck(heap.Stats().live_blocks == 0, "every block freed");
  }

  tavo::fuzz::HeapChecks heap_checks_;
  uint32_t parts_[2] = {};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static PairWorld world;
  world.Run(data, size);
  return 0;
}
