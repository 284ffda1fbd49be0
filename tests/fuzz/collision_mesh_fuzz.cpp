// Collision meshes and trees as a level or a mod may hold them: counts that are negative or
// disagree with each other, corners, centres, box vertices, edge numbers and sections past their
// arrays, free and unknown part slots, and trees whose nodes loop and whose leaf lists name parts
// and elements outside the mesh. The mesh is prepared, its tree built (or a hostile one planted),
// and every mesh query run on segments from the input. Every array is a block of exactly its
// count in the checking heap: nothing may be written past one; hit lists stay within their
// capacity and name only elements of the mesh; the build's depth counter returns to 0. The run
// frees every block and checks the heap (fuzz_heap_checks.h).
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <set>

#include <vdk/guest/guest.h>
#include <vdk/ppc/memory.h>
#include <vdkruntime/function_table.h>
#include <vdkruntime/heap/process_heap.h>

#include "engine/memory/memory_api.h"
#include "fuzz_engine_allocator.h"
#include "fuzz_guest_world.h"
#include "fuzz_heap_checks.h"
#include "fuzz_mesh_input.h"
#include "fuzz_target.h"
#include "render/collision/collision_api.h"
#include "render/collision/collision_records.h"

namespace {

using tavo::fuzz::FuzzCheck;
namespace collision = tavo::render::collision;

using tavo::fuzz::EngineAlloc;
using tavo::fuzz::EngineBlocks;
using tavo::fuzz::BindEngineAllocator;

// The input read as a mesh's values, coordinates on a grid of eighths.
class Input : public tavo::fuzz::MeshInput {
 public:
  using MeshInput::MeshInput;
  float Coordinate() { return MeshInput::Coordinate(8.0f); }
};

constexpr uint32_t kScratch = 0x38000000;  // segments, outputs, counters
constexpr uint32_t kStart = kScratch, kEnd = kScratch + 0x10, kDelta = kScratch + 0x20;
constexpr uint32_t kPoint = kScratch + 0x30, kOutPoint = kScratch + 0x40;
constexpr uint32_t kOutPart = kScratch + 0x50, kOutElement = kScratch + 0x54;
constexpr uint32_t kCount = kScratch + 0x58, kFlag = kScratch + 0x5C;
constexpr int kMostParts = 12;
constexpr int kMostVertices = 80;
constexpr int kMostElements = 40;
constexpr int kMostNodes = 24;

class CollisionWorld {
 public:
  CollisionWorld() {
    uint8_t* const base = guest_.base();
    BindEngineAllocator(base);
    FuzzCheck(guest_.memory().Commit(kScratch, 0x1000), "the scratch region");
    // The image constants the mesh code reads.
    const struct {
      uint32_t address;
      float value;
    } constants[] = {{0x82005388, 1.0f},  {0x8200538C, 2.0f},  {0x82005390, 0.0f},
                     {0x820056A8, 0.5f},  {0x82009390, 4.0f},  {0x8200F4E4, 0.5f},
                     {0x82005DA0, 0.01f}, {0x8200FFB0, -0.5f}, {0x820093A0, 0.01f}};
    for (const auto& c : constants)
      *vdk::GuestPtr<vdk::be_f32>(c.address) = c.value;
    vdk::mem::Store32(base, 0x820092CC, 0x7F7FFFFF);
    vdk::mem::Store32(base, 0x820093B8, 0xFF7FFFFF);
  }

  void Run(const uint8_t* data, size_t size) {
    Input in(data, size);
    collision::kResetTreeScratch();
    *collision::kCollisionMaterialMask = static_cast<uint32_t>(in.Half()) << 16 | in.Half();
    const uint32_t mesh = PlantMesh(in);
    collision::kPrepareCollisionMesh(mesh);
    CorruptEdges(in, mesh);
    const uint8_t tree_mode = in.Byte() % 3;
    if (tree_mode == 1) {
      const auto node_items = static_cast<int16_t>(in.Byte() % 9);
      const auto min_items = static_cast<int16_t>(static_cast<int8_t>(in.Byte()) % 4);
      const auto depth = static_cast<int16_t>(in.Byte() % 40);
      collision::kBuildCollisionTree(mesh, node_items, min_items, depth);
      FuzzCheck(collision::kTreeDepth->get() == 0, "the build's depth returns to 0");
    } else if (tree_mode == 2) {
      PlantTree(in, mesh);
    }
    collision::kAllocItemQueryStamps();
    for (int q = 0; q < 4; ++q)
      Query(in, mesh);
    CheckAfterRun();
  }

 private:
  tavo::fuzz::GuestFuzzWorld guest_;  // first: set up before and torn down after the rest

  uint32_t Block(uint32_t size) { return EngineAlloc(size, 0); }
  static vdk::GuestPtr<vdk::be_u16> U16(uint32_t a) { return vdk::GuestPtr<vdk::be_u16>(a); }
  static vdk::GuestPtr<vdk::be_u32> U32(uint32_t a) { return vdk::GuestPtr<vdk::be_u32>(a); }
  static vdk::GuestPtr<vdk::be_f32> F32(uint32_t a) { return vdk::GuestPtr<vdk::be_f32>(a); }

  uint32_t PlantMesh(Input& in) {
    const uint32_t mesh = Block(sizeof(collision::CollisionMesh));
    vertex_count_ = in.Count(kMostVertices);
    part_count_ = in.Count(kMostParts);
    const uint16_t sections = in.Count(6);
    const int32_t vertices = collision::CountOf(vertex_count_);
    const int32_t parts = collision::CountOf(part_count_);
    *U16(mesh) = vertex_count_;
    *U16(mesh + 2) = part_count_;
    *U16(mesh + 4) = sections;
    const uint32_t points = Block(12 * static_cast<uint32_t>(vertices));
    for (int32_t i = 0; i < 3 * vertices; ++i)
      *F32(points + 4 * static_cast<uint32_t>(i)) = in.Coordinate();
    const uint32_t kinds = Block(2 * static_cast<uint32_t>(parts));
    const uint32_t records = Block(4 * static_cast<uint32_t>(parts));
    *U32(mesh + 8) = points;
    *U32(mesh + 12) = kinds;
    *U32(mesh + 16) = records;
    for (int32_t p = 0; p < parts; ++p) {
      static constexpr uint16_t kKinds[] = {1, 1, 1, 7, 8, 0, 1, 7, 8, 5, 1, 0x8001, 1, 7, 8, 2};
      const uint8_t b = in.Byte();
      const uint16_t kind = kKinds[b & 15];
      *U16(kinds + 2 * static_cast<uint32_t>(p)) = kind;
      uint32_t record = 0;
      if ((b & 0x30) != 0x30) {
        if (kind == 7 || kind == 8)
          record = PlantElementPart(in, kind, vertices);
        else
          record = PlantTrianglePart(in, vertices);
      }
      *U32(records + 4 * static_cast<uint32_t>(p)) = record;
    }
    return mesh;
  }

  uint32_t PlantTrianglePart(Input& in, int32_t vertices) {
    const uint32_t part = Block(sizeof(collision::TrianglePart));
    const uint16_t count = in.Count(kMostElements);
    const auto n = static_cast<uint32_t>(collision::CountOf(count));
    const uint32_t corners = Block(6 * n);
    const uint32_t normals = Block(12 * n);
    for (uint32_t i = 0; i < 3 * n; ++i) {
      *U16(corners + 2 * i) = in.Index(vertices);
      *F32(normals + 4 * i) = in.Coordinate();
    }
    *U32(part + 4) = corners;
    *U32(part + 8) = normals;
    *U16(part + 12) = count;
    *U16(part + 14) = in.Index(4);
    return part;
  }

  uint32_t PlantElementPart(Input& in, uint16_t kind, int32_t vertices) {
    const uint32_t part = Block(sizeof(collision::ElementPart));
    const uint16_t count = in.Count(kMostElements);
    const auto n = static_cast<uint32_t>(collision::CountOf(count));
    const uint32_t size = kind == 7 ? 12 : 8;
    const uint32_t elements = Block(size * n);
    for (uint32_t e = 0; e < n; ++e) {
      const uint32_t at = elements + size * e;
      if (kind == 7) {
        *F32(at) = in.Coordinate();
        *U16(at + 8) = in.Index(vertices);
      } else {
        *U16(at) = in.Index(vertices);
        *U16(at + 2) = in.Index(vertices);
      }
    }
    *U32(part) = elements;
    *U16(part + 4) = count;
    *U16(part + 6) = in.Index(4);
    return part;
  }

  // Edge numbers of the sides rewritten inside the side tables: past the edges, negative.
  void CorruptEdges(Input& in, uint32_t mesh) {
    if ((in.Byte() & 3) != 0) return;
    const int32_t parts = collision::CountOf(part_count_);
    for (int32_t p = 0; p < parts; ++p) {
      const uint32_t part = *U32(*U32(mesh + 16) + 4 * static_cast<uint32_t>(p));
      if (part == 0 || *U16(*U32(mesh + 12) + 2 * static_cast<uint32_t>(p)) != 1) continue;
      const uint32_t sides = *U32(part + 20);
      const int32_t n = collision::CountOf(*U16(part + 12));
      if (sides == 0) continue;
      for (int32_t i = 0; i < 3 * n; ++i)
        if ((in.Byte() & 1) != 0)
          *U16(sides + 2 * static_cast<uint32_t>(i)) =
              in.Index(collision::CountOf(*U16(part + 32)));
    }
  }

  // A tree of the input's nodes: children groups of eight drawn from the pool (loops included),
  // leaf lists of any numbers, the item count and first items from the input.
  void PlantTree(Input& in, uint32_t mesh) {
    const int32_t parts = collision::CountOf(part_count_);
    const uint32_t tree = Block(sizeof(collision::CollisionTree));
    const uint16_t items = in.Count(200);
    *U16(tree + 4) = items;
    const uint32_t first = Block(2 * static_cast<uint32_t>(parts));
    for (int32_t p = 0; p < parts; ++p)
      *U16(first + 2 * static_cast<uint32_t>(p)) = in.Index(collision::CountOf(items));
    *U32(tree + 8) = first;
    for (uint32_t k = 0; k < 6; ++k)
      *F32(tree + 12 + 4 * k) = in.Coordinate();
    const int32_t node_count = 8 + in.Byte() % (kMostNodes - 7);
    const uint32_t nodes = Block(32 * static_cast<uint32_t>(node_count));
    for (int32_t i = 0; i < node_count; ++i) {
      const uint32_t node = nodes + 32 * static_cast<uint32_t>(i);
      for (uint32_t k = 0; k < 6; ++k)
        *F32(node + 4 * k) = in.Coordinate();
      const uint8_t shape = in.Byte();
      if ((shape & 3) == 0 && node_count > 8) {
        // Eight children from a run of the node pool.
        const uint32_t children = Block(32);
        const int32_t from = in.Byte() % (node_count - 7);
        for (uint32_t k = 0; k < 8; ++k)
          *U32(children + 4 * k) =
              (shape & 4) != 0 && k == 3 ? 0 : nodes + 32 * (static_cast<uint32_t>(from) + k);
        *U32(node + 24) = children;
      } else if ((shape & 3) != 3) {
        *U32(node + 28) = PlantLeafList(in, items);
      }
    }
    *U32(tree) = nodes;
    *U32(mesh + 20) = tree;
    *collision::kLargestTreeItemCount = std::max<uint32_t>(1, collision::CountOf(items));
  }

  // A leaf list whose numbers come from the input; the block holds the count's items at their
  // longest (two two-byte numbers each) within the tree's item count.
  uint32_t PlantLeafList(Input& in, uint16_t items) {
    const uint16_t count = in.Count(20);
    const auto n =
        static_cast<uint32_t>(std::min(collision::CountOf(count), collision::CountOf(items)));
    const uint32_t list = Block(2 + 4 * n);
    *U16(list) = count;
    for (uint32_t i = 0; i < 4 * n; ++i)
      vdk::mem::Store8(guest_.base(), list + 2 + i, in.Byte());
    return list;
  }

  void PlantVector(Input& in, uint32_t at) {
    for (uint32_t k = 0; k < 3; ++k)
      *F32(at + 4 * k) = in.Coordinate();
  }

  // A hit list of the input's capacity: the query fills at most that many, naming elements of
  // the mesh.
  void Query(Input& in, uint32_t mesh) {
    PlantVector(in, kStart);
    PlantVector(in, kDelta);
    for (uint32_t k = 0; k < 3; ++k)
      *F32(kEnd + 4 * k) = *F32(kStart + 4 * k) + *F32(kDelta + 4 * k);
    const auto capacity = static_cast<int16_t>(static_cast<int8_t>(in.Byte()) % 12);
    const uint32_t capacity_held = capacity > 0 ? static_cast<uint32_t>(capacity) : 0;
    const uint32_t list = Block(24 * capacity_held);
    *U16(kCount) = 0;
    collision::kCollectSegmentHitsCollisionMesh(kStart, kEnd, kDelta, mesh, capacity, kCount, list);
    CheckHits(mesh, list, capacity_held, 24, 16);
    collision::kFindNearestSegmentHitCollisionMesh(kStart, kEnd, kDelta, mesh, kOutPoint, kOutPart,
                                                   kOutElement);
    collision::kTestSegmentTriangleHitCollisionMesh(kStart, kEnd, kDelta, mesh, kOutPoint, kOutPart,
                                                    kOutElement);
    collision::kSegmentHitsCollisionMesh(kStart, kDelta, mesh);
    PlantVector(in, kPoint);
    collision::kPointInCollisionMesh(kPoint, mesh);
    *U16(kCount) = 0;
    const uint32_t refs = Block(4 * capacity_held);
    collision::kCollectCollisionTrianglesNearPoint(kPoint, 0, mesh, capacity, kCount, refs, kFlag,
                                                   in.Coordinate());
    CheckHits(mesh, refs, capacity_held, 4, 0);
    *U16(kCount) = 0;
    collision::kPickCollisionMeshVertices(kStart, kDelta, mesh, capacity, kCount, list);
    FuzzCheck(*U16(kCount) <= capacity_held, "the picked vertices fit the list");
  }

  // The list's count within its capacity, each entry's part (at part_at) a used slot of the mesh
  // and its element one of that part's.
  void CheckHits(uint32_t mesh, uint32_t list, uint32_t capacity, uint32_t stride,
                 uint32_t part_at) {
    const uint32_t count = *U16(kCount);
    FuzzCheck(count <= capacity, "the list stays within its capacity");
    for (uint32_t i = 0; i < count; ++i) {
      const int32_t part = static_cast<int16_t>(U16(list + stride * i + part_at)->get());
      const int32_t element = static_cast<int16_t>(U16(list + stride * i + part_at + 2)->get());
      FuzzCheck(collision::Holds(part_count_, part), "a hit names a part of the mesh");
      const uint32_t record = *U32(*U32(mesh + 16) + 4 * static_cast<uint32_t>(part));
      FuzzCheck(record != 0, "a hit names a used part");
      const uint16_t kind = *U16(*U32(mesh + 12) + 2 * static_cast<uint32_t>(part));
      const uint16_t elements = kind == 1 ? U16(record + 12)->get() : U16(record + 4)->get();
      FuzzCheck(collision::Holds(elements, element), "a hit names an element of its part");
    }
  }

  void CheckAfterRun() {
    vdk::heap::GuestHeap& heap = *vdk::heap::ProcessHeap();
    for (const uint32_t block : EngineBlocks())
      heap.Free(block);
    EngineBlocks().clear();
    heap_checks_.AfterRun(heap);
    FuzzCheck(heap.Stats().live_blocks == 0, "every block freed");
  }

  tavo::fuzz::HeapChecks heap_checks_;
  uint16_t vertex_count_ = 0;
  uint16_t part_count_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static CollisionWorld world;
  world.Run(data, size);
  return 0;
}
