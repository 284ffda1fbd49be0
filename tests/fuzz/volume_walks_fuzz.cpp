// A level's volumes as its data may hold them: volume nodes whose sibling chains loop, neighbour
// lists whose cells loop or whose counts run past them, seam chains that loop, point to
// themselves or name no node, geometry children of every kind with meshes whose counts are
// negative and whose triangles name vertices outside the mesh, keyed tables without an entry 0.
// The boxes are fitted, the seams smoothed, points located and tracked, and activation requests
// made and applied over the active-volume list. Every array is a block of exactly its count in
// the checking heap: nothing may be written past one; every walk ends; a located volume is a
// child of the root (or 0). The run frees every block and checks the heap (fuzz_heap_checks.h).
#include <cstdint>
#include <set>
#include <vector>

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
#include "render/collision/collision_records.h"
#include "render/scene_driver/scene_driver_api.h"

namespace {

using tavo::fuzz::EngineAlloc;
using tavo::fuzz::EngineBlocks;
using tavo::fuzz::BindEngineAllocator;
using tavo::fuzz::FuzzCheck;
namespace volumes = tavo::render::scene_driver;

constexpr uint32_t kScratch = 0x38000000;  // points, the tracked slot
constexpr uint32_t kPoint = kScratch, kSlot = kScratch + 0x10;
constexpr int kMostVolumes = 8;
constexpr int kMostChildren = 4;
constexpr int kMostVertices = 24;
constexpr int kMostTriangles = 12;
constexpr uint32_t kGeometryTypes[] = {1024, 8, 32, 64, 96, 16, 1024, 0x420};

vdk::GuestPtr<vdk::be_u16> U16(uint32_t a) {
  return vdk::GuestPtr<vdk::be_u16>(a);
}
vdk::GuestPtr<vdk::be_u32> U32(uint32_t a) {
  return vdk::GuestPtr<vdk::be_u32>(a);
}
vdk::GuestPtr<vdk::be_f32> F32(uint32_t a) {
  return vdk::GuestPtr<vdk::be_f32>(a);
}

class VolumeWorld {
 public:
  VolumeWorld() {
    uint8_t* const base = guest_.base();
    BindEngineAllocator(base);
    FuzzCheck(guest_.memory().Commit(kScratch, 0x1000), "the scratch region");
    vdk::mem::Store32(base, 0x820092CC, 0x7F7FFFFF);
    vdk::mem::Store32(base, 0x820093B8, 0xFF7FFFFF);
  }

  void Run(const uint8_t* data, size_t size) {
    tavo::fuzz::MeshInput in(data, size);
    volumes::ClearActiveVolumeList();
    const uint32_t root = Block(128);
    U32(root)[0] = 1;
    const int count = 1 + in.Byte() % kMostVolumes;
    std::vector<uint32_t> nodes;
    for (int k = 0; k < count; ++k)
      nodes.push_back(PlantVolumeNode(in, root));
    Chain(root, nodes, in);
    for (const uint32_t node : nodes) {
      PlantNeighbours(in, node, nodes);
      PlantSeams(in, node, nodes);
    }

    volumes::FitChildVolumeBounds(volumes::SceneNodePtr(root));
    volumes::SmoothChildVolumeSeams(volumes::SceneNodePtr(root));
    const std::set<uint32_t> children(nodes.begin(), nodes.end());
    for (int k = 0; k < 4; ++k) {
      for (uint32_t a = 0; a < 12; a += 4)
        *F32(kPoint + a) = in.Coordinate(4.0f);
      const uint32_t found = volumes::kFindVolumeForPoint(root, kPoint);
      FuzzCheck(found == 0 || children.count(found) == 1, "a located volume is a root child");
      *U32(kSlot) = nodes[in.Byte() % nodes.size()];
      volumes::kUpdateVolumeOfPoint(volumes::Vec3Ptr(kPoint), volumes::Vec3Ptr(kPoint),
                                    vdk::GuestPtr<vdk::be_u32>(kSlot));
      FuzzCheck(children.count(*U32(kSlot)) == 1, "a tracked volume is a volume node");
    }
    for (int k = 0; k < 8; ++k) {
      const uint32_t node = nodes[in.Byte() % nodes.size()];
      volumes::kRequestVolumeState(volumes::SceneNodePtr(node),
                                   static_cast<int8_t>(in.Byte() % 3 - 1));
    }
    size_t steps = 0;
    for (volumes::SceneNodePtr n = volumes::kGetFirstActiveVolume(); n.address() != 0;
         n = volumes::kApplyVolumeRequest(n))
      FuzzCheck(++steps <= nodes.size(), "the request walk ends");
    volumes::kResetVolumeStates(volumes::SceneNodePtr(root));

    for (const uint32_t block : EngineBlocks())
      vdk::heap::ProcessHeap()->Free(block);
    EngineBlocks().clear();
    heap_checks_.AfterRun(*vdk::heap::ProcessHeap());
    FuzzCheck(vdk::heap::ProcessHeap()->Stats().live_blocks == 0, "every block freed");
  }

 private:
  static uint32_t Block(uint32_t size) {
    const uint32_t block = EngineAlloc(size == 0 ? 1 : size, 0);
    FuzzCheck(block != 0, "the heap has room");
    return block;
  }

  // The nodes as children of parent: in order, with the last sibling maybe pointing back.
  static void Chain(uint32_t parent, const std::vector<uint32_t>& nodes,
                    tavo::fuzz::MeshInput& in) {
    if (nodes.empty()) return;
    U32(parent + 8)[0] = nodes[0];
    for (size_t k = 0; k < nodes.size(); ++k) {
      U32(nodes[k] + 28)[0] = parent;
      if (k + 1 < nodes.size()) U32(nodes[k] + 20)[0] = nodes[k + 1];
    }
    const uint8_t b = in.Byte();
    if (b >= 0xF0) U32(nodes.back() + 20)[0] = nodes[b % nodes.size()];
  }

  uint32_t PlantVolumeNode(tavo::fuzz::MeshInput& in, uint32_t root) {
    const uint32_t node = Block(128);
    const uint32_t volume = volumes::CreateVolume().address();
    U32(node)[0] = 4;
    U32(node + 4)[0] = volume;
    U32(node + 28)[0] = root;
    if (in.Byte() & 1) {  // an authored box; otherwise it is fitted
      for (uint32_t a = 96; a < 120; a += 4)
        *F32(volume + a) = in.Coordinate(2.0f);
    }
    vdk::GuestPtr<vdk::be_u8>(volume + 124)[0] = in.Byte() & 1;
    vdk::GuestPtr<vdk::be_u8>(volume + 127)[0] = in.Byte();
    std::vector<uint32_t> children;
    const int n = in.Byte() % (kMostChildren + 1);
    for (int k = 0; k < n; ++k)
      children.push_back(PlantGeometry(in));
    Chain(node, children, in);
    return node;
  }

  uint32_t PlantGeometry(tavo::fuzz::MeshInput& in) {
    const uint32_t node = Block(128);
    const uint32_t type = kGeometryTypes[in.Byte() % 8];
    U32(node)[0] = type;
    const uint32_t transform = Block(84);
    U32(transform)[0] = 1 + in.Byte() % 2;
    for (uint32_t a = 52; a < 64; a += 4)
      *F32(transform + a) = in.Coordinate(2.0f);
    U32(node + 36)[0] = transform;
    const uint32_t mesh = PlantMesh(in);
    if (type == 1024 || type == 16) {
      U32(node + 4)[0] = mesh;
      return node;
    }
    // A keyed table of count entries (maybe none, maybe "negative"); entry 0 the mesh.
    const uint16_t entries = in.Count(2);
    const auto n = static_cast<uint32_t>(tavo::render::collision::CountOf(entries));
    const uint32_t table = Block(24);
    U16(table + 4)[0] = entries;
    U32(table + 8)[0] = Block(4 * n);
    const uint32_t values = Block(4 * n);
    U32(table + 12)[0] = values;
    if (n > 0) U32(values)[0] = mesh;
    const uint32_t payload = Block(4);
    if (type == 8) {
      U32(payload)[0] = table;
    } else {
      const uint32_t record = Block(4);
      U32(record)[0] = in.Byte() == 0xFF ? 0 : table;
      U32(payload)[0] = record;
    }
    U32(node + 4)[0] = payload;
    return node;
  }

  uint32_t PlantMesh(tavo::fuzz::MeshInput& in) {
    const uint32_t mesh = Block(92);
    const uint16_t vertices = in.Count(kMostVertices);
    const auto nv = static_cast<uint32_t>(tavo::render::collision::CountOf(vertices));
    U16(mesh + 36)[0] = vertices;
    const uint32_t positions = Block(12 * nv);
    for (uint32_t i = 0; i < 3 * nv; ++i)
      *F32(positions + 4 * i) = in.Coordinate(4.0f);
    U32(mesh)[0] = positions;
    U32(mesh + 4)[0] = in.Byte() == 0xFF ? 0 : Block(12 * nv);
    const uint16_t parts = in.Count(2);
    const auto np = static_cast<uint32_t>(tavo::render::collision::CountOf(parts));
    U16(mesh + 38)[0] = parts;
    const uint32_t kinds = Block(2 * np), slots = Block(4 * np);
    U32(mesh + 16)[0] = kinds;
    U32(mesh + 20)[0] = slots;
    for (uint32_t p = 0; p < np; ++p) {
      U16(kinds + 2 * p)[0] = in.Byte() % 3;
      const uint32_t part = Block(80);
      U32(slots + 4 * p)[0] = part;
      const uint16_t triangles = in.Count(kMostTriangles);
      const auto nt = static_cast<uint32_t>(tavo::render::collision::CountOf(triangles));
      U16(part + 4)[0] = triangles;
      const uint32_t list = Block(6 * nt);
      for (uint32_t i = 0; i < 3 * nt; ++i)
        U16(list + 2 * i)[0] = in.Index(nv);
      U32(part + 12)[0] = list;
    }
    return mesh;
  }

  // A list of cells naming volume nodes (or 0), maybe looping, with a count that may run past.
  static void PlantNeighbours(tavo::fuzz::MeshInput& in, uint32_t node,
                              const std::vector<uint32_t>& nodes) {
    const uint32_t volume = *U32(node + 4);
    const int n = in.Byte() % 5;
    std::vector<uint32_t> cells;
    for (int k = 0; k < n; ++k) {
      const uint32_t cell = Block(8);
      U32(cell)[0] = nodes[in.Byte() % nodes.size()];
      if (!cells.empty()) U32(cells.back() + 4)[0] = cell;
      cells.push_back(cell);
    }
    if (cells.empty()) return;
    const uint8_t b = in.Byte();
    if (b >= 0xF0) U32(cells.back() + 4)[0] = cells[b % cells.size()];
    U32(volume + 48)[0] = cells[0];
    U32(volume + 52)[0] = cells.back();
    U32(volume + 56)[0] = b >= 0xE0 ? 0xFFFFFFFFu : static_cast<uint32_t>(cells.size());
  }

  // A seam chain naming volume nodes or 0; its next words may point back or to the link itself.
  static void PlantSeams(tavo::fuzz::MeshInput& in, uint32_t node,
                         const std::vector<uint32_t>& nodes) {
    const uint32_t volume = *U32(node + 4);
    const int n = in.Byte() % 5;
    std::vector<uint32_t> links;
    for (int k = 0; k < n; ++k) {
      const uint32_t link = Block(12);
      const uint8_t b = in.Byte();
      U32(link + 4)[0] = b == 0xFF ? 0 : nodes[b % nodes.size()];
      if (!links.empty()) U32(links.back() + 8)[0] = link;
      links.push_back(link);
    }
    if (links.empty()) return;
    const uint8_t b = in.Byte();
    if (b >= 0xF0) U32(links.back() + 8)[0] = links[b % links.size()];
    U32(volume + 36)[0] = links[0];
    U32(volume + 44)[0] = static_cast<uint32_t>(links.size());
  }

  tavo::fuzz::GuestFuzzWorld guest_;
  tavo::fuzz::HeapChecks heap_checks_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static VolumeWorld world;
  world.Run(data, size);
  return 0;
}
