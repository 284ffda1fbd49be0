// Scene trees and meshes as a level or a mod may hold them, run through the segment queries and
// the volume builds: child and sibling links that loop or lead back up, owner kinds and flags of
// any value, volumes missing or of the wrong shape, collision meshes whose counts disagree with
// their arrays (0x8000 and more, parts and element arrays missing), model records without level
// meshes or collision holders, and mesh hits that name parts, elements and vertices past the
// mesh. Every record is a block of exactly its size in the checking heap: nothing may be written
// past one; the walks must end, leave the transform stack where they found it and keep their
// output arrays within their capacities. The run frees every block and checks the heap
// (fuzz_heap_checks.h).
#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

#include <vdk/guest/guest.h>
#include <vdk/ppc/memory.h>
#include <vdkruntime/function_table.h>
#include <vdkruntime/heap/process_heap.h>

#include "engine/game/game_api.h"
#include "engine/memory/memory_api.h"
#include "engine/objects/objects_zones_api.h"
#include "engine/scene/scene_api.h"
#include "engine/scene/scene_queries_api.h"
#include "frontend/ui/ui_api.h"
#include "fuzz_engine_allocator.h"
#include "fuzz_guest_world.h"
#include "fuzz_heap_checks.h"
#include "fuzz_mesh_input.h"
#include "fuzz_target.h"
#include "render/context/context_api.h"
#include "render/scene_driver/scene_driver_api.h"

namespace {

using tavo::fuzz::FuzzCheck;
namespace scene = tavo::engine::scene;

using tavo::fuzz::EngineAlloc;
using tavo::fuzz::EngineBlocks;
using tavo::fuzz::EngineFree;

vdk::GuestPtr<vdk::be_u16> U16(uint32_t a) { return vdk::GuestPtr<vdk::be_u16>(a); }
vdk::GuestPtr<vdk::be_u32> U32(uint32_t a) { return vdk::GuestPtr<vdk::be_u32>(a); }
vdk::GuestPtr<vdk::be_f32> F32(uint32_t a) { return vdk::GuestPtr<vdk::be_f32>(a); }

// The input read as a mesh's values, coordinates on a grid of quarters.
class Input : public tavo::fuzz::MeshInput {
 public:
  using MeshInput::MeshInput;
  float Coordinate() { return MeshInput::Coordinate(4.0f); }
};

// ---- Doubles of the callees of other subsystems ------------------------------------------------

// The mesh hits the stand-in of the mesh segment test reports: the input decides whether it hits
// and which part, element, point and distance it names.
struct PlannedHit {
  bool hit = false;
  uint16_t part = 0, element = 0;
  float point[3] = {0, 0, 0};
  float distance = 0;
};
std::vector<PlannedHit>& PlannedHits() {
  static std::vector<PlannedHit> hits;
  return hits;
}
size_t& NextHit() {
  static size_t next = 0;
  return next;
}
uint32_t SegmentHitsMesh(uint32_t, uint32_t, uint32_t mesh, uint32_t list) {
  FuzzCheck(mesh != 0, "a mesh test is given a mesh");
  const std::vector<PlannedHit>& hits = PlannedHits();
  const PlannedHit h = hits.empty() ? PlannedHit{} : hits[NextHit()++ % hits.size()];
  *U32(list) = 0;
  *U16(list + 4) = h.hit ? 1 : 0;
  if (!h.hit) return 0;
  for (uint32_t k = 0; k < 3; ++k)
    *F32(list + 8 + 4 * k) = h.point[k];
  *F32(list + 20) = h.distance;
  *U16(list + 24) = h.part;
  *U16(list + 26) = h.element;
  *U32(list + 28) = 0;
  return 1;
}
uint32_t ObjectCollisionMesh(uint32_t, uint32_t node) {
  // A game object's merged set: the mesh planted in its owner word's first word.
  const uint32_t owner = *U32(node + 4);
  return owner == 0 ? 0 : static_cast<uint32_t>(*U32(owner));
}
uint32_t WordAt0(uint32_t r) { return r == 0 ? 0 : static_cast<uint32_t>(*U32(r)); }
uint32_t WordAt4(uint32_t r) { return r == 0 ? 0 : static_cast<uint32_t>(*U32(r + 4)); }
uint32_t WordAt8(uint32_t r) { return r == 0 ? 0 : static_cast<uint32_t>(*U32(r + 8)); }
uint32_t WordAt12(uint32_t r) { return r == 0 ? 0 : static_cast<uint32_t>(*U32(r + 12)); }
void SetWord8(uint32_t r, uint32_t v) { *U32(r + 8) = v; }
void SetWord12(uint32_t r, uint32_t v) { *U32(r + 12) = v; }
void PrepareModel(uint32_t) {}
void KeyedTableEntry(uint32_t table, int32_t index, uint32_t, uint32_t value) {
  if (table != 0 && index == 0) *U32(value) = *U32(table);
}
void BoundsMin(uint32_t volume, uint32_t out) {
  for (uint32_t k = 0; k < 3; ++k)
    *F32(out + 4 * k) = *F32(volume + 96 + 4 * k);
}
void BoundsMax(uint32_t volume, uint32_t out) {
  for (uint32_t k = 0; k < 3; ++k)
    *F32(out + 4 * k) = *F32(volume + 108 + 4 * k);
}
int& Phase() {
  static int phase = 1;
  return phase;
}
void Phase1() { Phase() = 1; }
void Phase2() { Phase() = 2; }

constexpr uint32_t kScratch = 0x38000000;  // segments and outputs
constexpr uint32_t kStart = kScratch, kDirection = kScratch + 0x10, kPoint = kScratch + 0x20;
constexpr uint32_t kNormal = kScratch + 0x30, kNodeOut = kScratch + 0x40;
constexpr uint32_t kMaterial = kScratch + 0x44, kCount = kScratch + 0x48;
constexpr uint32_t kStackDepth = 0x82B91F98;
constexpr uint32_t kCollectCapacity = 50;
constexpr int kMostNodes = 20;

class SceneWorld {
 public:
  SceneWorld() {
    uint8_t* const base = guest_.base();
    const auto bind = [base](uint32_t address, auto host) {
      vdk::runtime::WriteFunctionTable(base, address, host);
    };
    bind(tavo::engine::memory::kEngineAlloc.kAddress, vdk::guest::HostFunction<&EngineAlloc>());
    bind(tavo::engine::memory::kEngineFree.kAddress, vdk::guest::HostFunction<&EngineFree>());
    bind(scene::kSegmentHitsMesh.kAddress, vdk::guest::HostFunction<&SegmentHitsMesh>());
    bind(tavo::engine::objects::kGetObjectCollisionMesh.kAddress,
         vdk::guest::HostFunction<&ObjectCollisionMesh>());
    bind(tavo::frontend::ui::kReadSecondWord.kAddress, vdk::guest::HostFunction<&WordAt4>());
    bind(scene::kGetNodeOwnerFirstWord.kAddress, vdk::guest::HostFunction<&WordAt0>());
    bind(tavo::frontend::ui::kGetModelVisualSphere.kAddress, vdk::guest::HostFunction<&WordAt8>());
    bind(tavo::frontend::ui::kGetModelCollisionSphere.kAddress,
         vdk::guest::HostFunction<&WordAt12>());
    bind(tavo::frontend::ui::kSetModelVisualSphere.kAddress, vdk::guest::HostFunction<&SetWord8>());
    bind(tavo::frontend::ui::kSetModelCollisionSphere.kAddress,
         vdk::guest::HostFunction<&SetWord12>());
    bind(tavo::frontend::ui::kPrepareModelSpheres.kAddress,
         vdk::guest::HostFunction<&PrepareModel>());
    bind(tavo::render::context::kGetKeyedTableEntry.kAddress,
         vdk::guest::HostFunction<&KeyedTableEntry>());
    bind(tavo::render::scene_driver::kGetVolumeBoundsMin.kAddress,
         vdk::guest::HostFunction<&BoundsMin>());
    bind(tavo::render::scene_driver::kGetVolumeBoundsMax.kAddress,
         vdk::guest::HostFunction<&BoundsMax>());
    bind(tavo::engine::game::kEnterMemoryPhase1.kAddress, vdk::guest::HostFunction<&Phase1>());
    bind(tavo::engine::game::kEnterMemoryPhase2.kAddress, vdk::guest::HostFunction<&Phase2>());
    FuzzCheck(guest_.memory().Commit(kScratch, 0x1000), "the scratch region");
    const struct {
      uint32_t address;
      float value;
    } constants[] = {{0x82005388, 1.0f}, {0x8200538C, 2.0f}, {0x82005390, 0.0f},
                     {0x820056A8, 0.5f}, {0x82009390, 4.0f}, {0x8200F4E4, 0.5f}};
    for (const auto& c : constants)
      *F32(c.address) = c.value;
    vdk::mem::Store32(base, 0x820092CC, 0x7F7FFFFF);
    vdk::mem::Store32(base, 0x820093B8, 0xFF7FFFFF);
    // The stack's base transform lives as long as the world.
    scene::kInitTransformStack();
    kept_blocks_ = static_cast<uint32_t>(EngineBlocks().size());
    EngineBlocks().clear();
  }

  void Run(const uint8_t* data, size_t size) {
    Input in(data, size);
    scene::kResetTransformStack();
    PlannedHits().clear();
    NextHit() = 0;
    big_counts_ = 0;
    // The queries' records, taken before the builds (whose new volumes may fill the heap).
    result_ = Block(92);
    out_ = Block(4 * kCollectCapacity);
    Phase() = 1;
    const int hits = in.Byte() % 8;
    for (int k = 0; k < hits; ++k) {
      PlannedHit h;
      h.hit = (in.Byte() & 3) != 0;
      h.part = in.Index(4);
      h.element = in.Index(4);
      for (float& c : h.point)
        c = in.Coordinate();
      h.distance = in.Coordinate();
      PlannedHits().push_back(h);
    }
    PlantNodes(in);
    const uint32_t root = nodes_.empty() ? 0 : nodes_[0];
    *vdk::GuestPtr<vdk::be_u8>(0x82B3CDA0) = in.Byte() & 1;
    *U32(0x82B9213C) = in.Byte();
    for (int q = 0; q < 3; ++q)
      Query(in, root);
    const uint8_t builds = in.Byte();
    if ((builds & 1) != 0) scene::kComputeModelSpheres(scene::NodePtr(root));
    if ((builds & 2) != 0) scene::kComputeSceneVolumes(scene::NodePtr(root));
    for (const uint32_t node : nodes_)
      if ((builds & 4) != 0 && *U32(node) == 4) scene::kComputeSectorBoxes(scene::NodePtr(node));
    if ((builds & 8) != 0) scene::kComputeNodeVolumes(scene::NodePtr(root));
    FuzzCheck(Phase() == 1, "the builds end in memory phase 1");
    Query(in, root);
    CheckAfterRun();
  }

 private:
  tavo::fuzz::GuestFuzzWorld guest_;  // first: set up before and torn down after the rest

  uint32_t Block(uint32_t size) {
    const uint32_t block = EngineAlloc(size, 0);
    FuzzCheck(block != 0, "the planted records fit the heap");
    return block;
  }

  void PlantVector(Input& in, uint32_t at) {
    for (uint32_t k = 0; k < 3; ++k)
      *F32(at + 4 * k) = in.Coordinate();
  }

  uint32_t PlantTransform(Input& in) {
    const uint32_t t = Block(84);
    const uint8_t shape = in.Byte();
    *U32(t) = shape & 7;  // the kind word: identity, translation, any
    for (uint32_t k = 0; k < 12; ++k)
      *F32(t + 4 + 4 * k) = (shape & 8) != 0 ? in.Coordinate() : (k % 4 == 0 ? 1.0f : 0.0f);
    for (uint32_t k = 0; k < 3; ++k)
      *F32(t + 52 + 4 * k) = in.Coordinate();
    for (uint32_t k = 0; k < 4; ++k)
      *F32(t + 64 + 4 * k) = (shape & 16) != 0 ? in.Coordinate() : 1.0f;
    return t;
  }

  // A collision mesh: +0 u16 vertex count, +2 u16 part count, +8 vertices, +12 part kinds, +16
  // part records; triangle parts (kind 1) and vertex-centred element parts (kind 7). The arrays
  // hold what the counts say (counts of 0x8000 and more too, read unsigned); the parts past the
  // first eight are free slots. Faces, corners and centres name vertices past the mesh's.
  uint32_t PlantCollisionMesh(Input& in) {
    const uint32_t mesh = Block(44);
    const uint16_t vertex_count = BigCount(in, 24), part_count = BigCount(in, 6);
    *U16(mesh) = vertex_count;
    *U16(mesh + 2) = part_count;
    const uint32_t points = Block(12 * vertex_count);
    for (uint32_t i = 0; i < vertex_count && i < 32; ++i)
      PlantVector(in, points + 12 * i);
    const uint32_t kinds = Block(2 * part_count), parts = Block(4 * part_count);
    *U32(mesh + 8) = points;
    *U32(mesh + 12) = kinds;
    *U32(mesh + 16) = parts;
    for (uint32_t p = 0; p < part_count && p < 8; ++p) {
      const uint8_t b = in.Byte();
      const uint16_t kind = (b & 3) == 0 ? 7 : (b & 3) == 3 ? static_cast<uint16_t>(b) : 1;
      *U16(kinds + 2 * p) = kind;
      if ((b & 0x30) == 0x30) continue;  // no record: a free slot
      const uint16_t count = BigCount(in, 6);
      if (kind == 7) {
        const uint32_t part = Block(8), elements = Block(12 * count);
        for (uint32_t e = 0; e < count && e < 8; ++e) {
          *F32(elements + 12 * e) = in.Coordinate();
          *U32(elements + 12 * e + 4) = Surface(in);
          *U16(elements + 12 * e + 8) = in.Index(vertex_count);
        }
        *U32(part) = elements;
        *U16(part + 4) = count;
        *U32(parts + 4 * p) = part;
      } else {
        const uint32_t part = Block(36), surface = (b & 0x40) ? 0 : Surface(in);
        const uint32_t corners = Block(6 * count), normals = Block(12 * count);
        for (uint32_t i = 0; i < 3u * count && i < 24; ++i)
          *U16(corners + 2 * i) = in.Index(vertex_count);
        for (uint32_t i = 0; i < count && i < 8; ++i)
          PlantVector(in, normals + 12 * i);
        *U32(part) = surface;
        *U32(part + 4) = corners;
        *U32(part + 8) = normals;
        *U16(part + 12) = count;
        *U32(parts + 4 * p) = part;
      }
    }
    return mesh;
  }

  // A material word: none or a material record (the loaders set them; they are not forged).
  uint32_t Material(Input& in) {
    const uint8_t b = in.Byte();
    if ((b & 1) == 0) return 0;
    const uint32_t material = Block(32);
    for (uint32_t k = 0; k < 32; ++k)
      vdk::mem::Store8(guest_.base(), material + k, in.Byte());
    return material;
  }

  // A surface element (its +4 the material) or none.
  uint32_t Surface(Input& in) {
    if ((in.Byte() & 3) == 0) return 0;
    const uint32_t surface = Block(12);
    *U32(surface + 4) = Material(in);
    return surface;
  }

  // A count, 0x8000 or 0xFFFF now and then while the run's large arrays stay within the heap.
  uint16_t BigCount(Input& in, uint16_t most) {
    const uint16_t count = in.Count(most);
    if (count < 0x8000) return count;
    if (big_counts_ >= 2) return static_cast<uint16_t>(count & 7);
    ++big_counts_;
    return count;
  }

  // A dynamic mesh: +0 positions, +36 u16 vertex count (the positions held), no parts.
  uint32_t PlantDynamicMesh(Input& in) {
    const uint32_t mesh = Block(92);
    const uint32_t n = in.Byte() % 12;
    if (n != 0 || (in.Byte() & 1) != 0) {
      const uint32_t positions = Block(12 * n);
      for (uint32_t i = 0; i < n; ++i)
        PlantVector(in, positions + 12 * i);
      *U32(mesh) = positions;
    }
    *U16(mesh + 36) = static_cast<uint16_t>(n);
    return mesh;
  }

  // A model: +0 level table (entry 0 a dynamic mesh or 0), +4 collision holder (+12 the mesh),
  // +8 and +12 spheres.
  uint32_t PlantModel(Input& in) {
    const uint32_t model = Block(16);
    const uint8_t shape = in.Byte();
    if ((shape & 1) == 0) {
      const uint32_t table = Block(4);
      if ((shape & 2) == 0) *U32(table) = PlantDynamicMesh(in);
      *U32(model) = table;
    }
    if ((shape & 4) == 0) {
      const uint32_t holder = Block(16);
      if ((shape & 8) == 0) *U32(holder + 12) = PlantCollisionMesh(in);
      *U32(model + 4) = holder;
    }
    if ((shape & 16) != 0) *U32(model + 8) = PlantVolume(in, false);
    if ((shape & 32) != 0) *U32(model + 12) = PlantVolume(in, false);
    return model;
  }

  uint32_t PlantVolume(Input& in, bool box) {
    const uint32_t v = Block(box ? 24 : 16);
    for (uint32_t k = 0; k < (box ? 6u : 4u); ++k)
      *F32(v + 4 * k) = in.Coordinate();
    return v;
  }

  uint32_t Owner(Input& in, uint32_t kind) {
    switch (kind) {
      case 8:
      case 16:
        return PlantModel(in);
      case 32:
      case 64: {
        const uint32_t owner = Block(4);
        *U32(owner) = (in.Byte() & 7) == 0 ? 0 : PlantModel(in);
        return owner;
      }
      case 512:
      case 1024:
        return PlantDynamicMesh(in);
      case 0x80000: {
        const uint32_t owner = Block(4);
        *U32(owner) = PlantDynamicMesh(in);
        return owner;
      }
      case 2: {
        const uint32_t owner = Block(44);
        if ((in.Byte() & 1) != 0) *U32(owner) = PlantCollisionMesh(in);
        return owner;
      }
      case 4: {
        const uint32_t sector = Block(120);
        for (uint32_t k = 0; k < 6; ++k)
          *F32(sector + 96 + 4 * k) = in.Coordinate();
        return sector;
      }
      default:
        return 0;
    }
  }

  // The input's nodes; their links name nodes of the pool (loops included) or none.
  void PlantNodes(Input& in) {
    nodes_.clear();
    const int count = 1 + in.Byte() % kMostNodes;
    for (int i = 0; i < count; ++i)
      nodes_.push_back(Block(128));
    const auto link = [&](uint8_t b) { return (b & 0x80) != 0 ? 0u : nodes_[b % nodes_.size()]; };
    static constexpr uint32_t kKinds[] = {1,  2,   4,    8,     16, 32, 64, 512,
                                          1024, 0x80000, 0x618, 0, 2, 32, 8, 1024};
    static constexpr uint32_t kFlags[] = {0x1, 0x2, 0x4, 0x10, 0x20, 0x80, 0x200, 0x800};
    for (const uint32_t node : nodes_) {
      const uint8_t b = in.Byte();
      const uint32_t kind = kKinds[b & 15];
      *U32(node) = kind;
      *U32(node + 4) = Owner(in, kind);
      *U32(node + 8) = link(in.Byte());
      *U32(node + 20) = link(in.Byte());
      *U32(node + 28) = link(in.Byte());
      const uint8_t f = in.Byte();
      uint32_t flags = 0;
      for (uint32_t k = 0; k < 8; ++k)
        if ((f >> k) & 1) flags |= kFlags[k];
      *U32(node + 48) = flags;
      // The builders reuse a box node's (and a sector's) slots as boxes: a slot holds a volume
      // of its node's shape, as the builders leave it.
      const bool box = (flags & 0x10) != 0 || kind == 4;
      const uint8_t v = in.Byte();
      if ((v & 1) != 0) *U32(node + 52) = PlantVolume(in, box);
      if ((v & 2) != 0) *U32(node + 56) = PlantVolume(in, box);
      *U32(node + 32) = (v & 16) != 0 ? 0 : PlantTransform(in);
      *U32(node + 36) = PlantTransform(in);
      *vdk::GuestPtr<vdk::be_s32>(node + 40) = -1;  // the global transform as planted
      vdk::mem::Store8(guest_.base(), node + 126, (v & 32) != 0 ? 1 : 0);
    }
  }

  void Query(Input& in, uint32_t root) {
    const uint32_t depth = *U32(kStackDepth);
    PlantVector(in, kStart);
    PlantVector(in, kDirection);
    const scene::NodePtr node(root);
    const scene::Vec3Ptr start(kStart), direction(kDirection);
    const uint32_t result = result_;
    scene::kFindNearestSegmentHit(start, direction, node, scene::NearestHitPtr(result));
    FuzzCheck(*U32(kStackDepth) == depth, "the nearest-hit walk leaves the stack as it was");
    PlantVector(in, kDirection);
    scene::kTraceSceneSegment(start, direction, node, scene::Vec3Ptr(kPoint),
                              scene::Vec3Ptr(kNormal), vdk::GuestPtr<vdk::be_u32>(kNodeOut),
                              vdk::GuestPtr<vdk::be_u32>((in.Byte() & 1) ? kMaterial : 0));
    FuzzCheck(*U32(kStackDepth) == depth, "the trace leaves the stack as it was");
    const uint32_t out = out_;
    const uint8_t mode = in.Byte() & 1;
    scene::kCollectSegmentHitsInSubtree(start, direction, node, mode,
                                        vdk::GuestPtr<vdk::be_u32>(out),
                                        vdk::GuestPtr<vdk::be_u16>(kCount));
    FuzzCheck(*U16(kCount) <= (mode != 0 ? kCollectCapacity : 1u),
              "the collection stays within its capacity");
    scene::kSegmentHitsScene(start, direction, node);
    FuzzCheck(*U32(kStackDepth) == depth, "the hit collection pushes nothing");
  }

  void CheckAfterRun() {
    vdk::heap::GuestHeap& heap = *vdk::heap::ProcessHeap();
    for (const uint32_t block : EngineBlocks())
      heap.Free(block);
    EngineBlocks().clear();
    heap_checks_.AfterRun(heap);
    FuzzCheck(heap.Stats().live_blocks == kept_blocks_, "every block freed");
  }

  tavo::fuzz::HeapChecks heap_checks_;
  std::vector<uint32_t> nodes_;
  int big_counts_ = 0;
  uint32_t result_ = 0, out_ = 0;
  uint32_t kept_blocks_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static SceneWorld world;
  world.Run(data, size);
  return 0;
}
