// Volumes as a level holds them, walked by the ground probe and the ground quads: member, group
// and neighbour lists whose cells loop or lead into other volumes' lists, counts of any value,
// boxes of any coordinates, objects of any flags and quad modes, carried by other objects or not,
// and a segment test whose hits the input plans. Every record is a block of exactly its size in
// the checking heap; the walks must end, the build flag must be down after every draw, the frame's
// list must stay within its ten slots, and the run frees every block it planted.
#include <cstdint>
#include <vector>

#include <vdk/guest/guest.h>
#include <vdkruntime/function_table.h>
#include <vdkruntime/heap/process_heap.h>

#include "engine/game/game_api.h"
#include "engine/memory/memory_api.h"
#include "engine/scene/scene_api.h"
#include "engine/scene/scene_queries_api.h"
#include "fuzz_engine_allocator.h"
#include "fuzz_guest_world.h"
#include "fuzz_heap_checks.h"
#include "fuzz_mesh_input.h"
#include "fuzz_target.h"
#include "motion/camera/camera_api.h"
#include "render/context/context_api.h"
#include "render/core/core_api.h"
#include "render/geometry/geometry_api.h"
#include "render/passes/passes_api.h"
#include "render/resources/part_geometry_api.h"
#include "render/scene_driver/scene_driver_api.h"
#include "render/spatial/spatial_api.h"

namespace {

using tavo::fuzz::EngineAlloc;
using tavo::fuzz::EngineBlocks;
using tavo::fuzz::EngineFree;
using tavo::fuzz::FuzzCheck;
namespace sd = tavo::render::scene_driver;
using Input = tavo::fuzz::MeshInput;

vdk::GuestPtr<vdk::be_u8> U8(uint32_t a) { return vdk::GuestPtr<vdk::be_u8>(a); }
vdk::GuestPtr<vdk::be_u16> U16(uint32_t a) { return vdk::GuestPtr<vdk::be_u16>(a); }
vdk::GuestPtr<vdk::be_u32> U32(uint32_t a) { return vdk::GuestPtr<vdk::be_u32>(a); }
vdk::GuestPtr<vdk::be_f32> F32(uint32_t a) { return vdk::GuestPtr<vdk::be_f32>(a); }

// ---- Doubles of the callees of other subsystems ------------------------------------------------

// The hits the segment test reports, in turn: a height and a normal z (0 = a miss).
struct PlannedHit {
  float z = 0, nz = 0;
};
std::vector<PlannedHit>& PlannedHits() {
  static std::vector<PlannedHit> hits;
  return hits;
}
size_t& NextHit() {
  static size_t next = 0;
  return next;
}
uint32_t TraceSegment(uint32_t start, uint32_t delta, uint32_t node, uint32_t point,
                      uint32_t normal, uint32_t surface, uint32_t) {
  FuzzCheck(node != 0, "a segment test is given a node");
  const std::vector<PlannedHit>& hits = PlannedHits();
  const PlannedHit h = hits.empty() ? PlannedHit{} : hits[NextHit()++ % hits.size()];
  if (h.nz == 0) return 0;
  *F32(point) = *F32(start);
  *F32(point + 4) = *F32(start + 4);
  *F32(point + 8) = h.z;
  *F32(normal) = 0.0f;
  *F32(normal + 4) = 0.0f;
  *F32(normal + 8) = h.nz;
  *U32(surface) = node;
  *F32(delta + 8) = h.z - *F32(start + 8);
  return 1;
}

int& TransformDepth() {
  static int depth = 0;
  return depth;
}
uint32_t PushTransform() { return ++TransformDepth(), 1u; }
uint32_t PopTransform() { return --TransformDepth(), 1u; }
float& RenderAlpha() {
  static float alpha = 1.0f;
  return alpha;
}
float GetAlpha() { return RenderAlpha(); }
void SetAlpha(double a) { RenderAlpha() = static_cast<float>(a); }
void DrawMesh(uint32_t, uint32_t mesh, uint32_t) {
  FuzzCheck(mesh != 0, "a quad draws a mesh");
  FuzzCheck(*U8(0x82B3CDA0) == 1, "a quad is drawn under the build flag");
}
float DistanceValue() { return 1.0f; }
void Nothing() {}
void NothingTwo(uint32_t, uint32_t) {}
uint8_t Channel() { return 0; }
void SetChannel(uint8_t) {}
uint32_t NoViewGroup(int16_t, uint32_t) { return 0; }
uint8_t NotLoading() { return 0; }
uint32_t g_material = 0;
void CreateMaterial(uint32_t out) { *U32(out) = g_material; }

constexpr int kMostVolumes = 4, kMostObjects = 6, kMostCells = 6;
// Object record: node (128), game object (44), class record (100), draw information (436),
// transform (84).
constexpr uint32_t kNodeSize = 128, kObjectSize = 44, kClassSize = 100, kInfoSize = 436,
                   kTransformSize = 84, kVolumeSize = 416, kCellSize = 8;

class GroundWorld {
 public:
  GroundWorld() {
    uint8_t* const base = guest_.base();
    const auto bind = [base](uint32_t address, auto host) {
      vdk::runtime::WriteFunctionTable(base, address, host);
    };
    namespace memory = tavo::engine::memory;
    bind(memory::kEngineAlloc.kAddress, vdk::guest::HostFunction<&EngineAlloc>());
    bind(memory::kEngineFree.kAddress, vdk::guest::HostFunction<&EngineFree>());
    bind(memory::kGetFirstChannel.kAddress, vdk::guest::HostFunction<&Channel>());
    bind(memory::kGetSecondChannel.kAddress, vdk::guest::HostFunction<&Channel>());
    bind(memory::kSetFirstChannel.kAddress, vdk::guest::HostFunction<&SetChannel>());
    bind(memory::kSetSecondChannel.kAddress, vdk::guest::HostFunction<&SetChannel>());
    bind(memory::kSelectChannelPair0.kAddress, vdk::guest::HostFunction<&Nothing>());
    bind(tavo::engine::scene::kTraceSceneSegment.kAddress,
         vdk::guest::HostFunction<&TraceSegment>());
    bind(tavo::engine::scene::kPushTransformStack.kAddress,
         vdk::guest::HostFunction<&PushTransform>());
    bind(tavo::engine::scene::kPopTransformStack.kAddress,
         vdk::guest::HostFunction<&PopTransform>());
    bind(tavo::render::passes::kGetRenderAlpha.kAddress, vdk::guest::HostFunction<&GetAlpha>());
    bind(tavo::render::passes::kSetRenderAlpha.kAddress, vdk::guest::HostFunction<&SetAlpha>());
    bind(tavo::render::context::kDrawMeshInstance.kAddress, vdk::guest::HostFunction<&DrawMesh>());
    bind(tavo::render::spatial::kGetDistanceValue.kAddress,
         vdk::guest::HostFunction<&DistanceValue>());
    bind(tavo::motion::camera::kClearRenderContextWord.kAddress,
         vdk::guest::HostFunction<&Nothing>());
    bind(tavo::engine::game::kIsLoadingScreenActive.kAddress, vdk::guest::HostFunction<&NotLoading>());
    bind(tavo::render::geometry::kCreateMaterial.kAddress,
         vdk::guest::HostFunction<&CreateMaterial>());
    bind(tavo::render::geometry::kSetMaterialColor.kAddress,
         vdk::guest::HostFunction<&NothingTwo>());
    bind(tavo::render::geometry::kSetMaterialColor2.kAddress,
         vdk::guest::HostFunction<&NothingTwo>());
    bind(tavo::render::geometry::kSetMaterialFrameNumber.kAddress,
         vdk::guest::HostFunction<&NothingTwo>());
    bind(tavo::render::core::kCopyRenderViewGroup.kAddress,
         vdk::guest::HostFunction<&NoViewGroup>());
    bind(tavo::render::resources::kBuildRenderResourcesFromList.kAddress,
         vdk::guest::HostFunction<&NothingTwo>());
    // The shared material and the ten quad meshes live as long as the world.
    g_material = EngineAlloc(392, 0);
    sd::SetUpGroundQuads(0, 1);
    kept_blocks_ = static_cast<uint32_t>(EngineBlocks().size());
    EngineBlocks().clear();
  }

  void Run(const uint8_t* data, size_t size) {
    Input in(data, size);
    PlannedHits().clear();
    NextHit() = 0;
    volumes_.clear();
    objects_.clear();
    const int hits = in.Byte() % 8;
    for (int k = 0; k < hits; ++k)
      PlannedHits().push_back({in.Coordinate(4.0f), in.Coordinate(16.0f)});
    const int volume_count = 1 + in.Byte() % kMostVolumes;
    const int object_count = 1 + in.Byte() % kMostObjects;
    for (int v = 0; v < volume_count; ++v)
      volumes_.push_back(PlantVolume(in));
    for (int o = 0; o < object_count; ++o)
      objects_.push_back(PlantObject(in));
    for (const uint32_t node : objects_)
      if ((in.Byte() & 3) == 0) *U32(node + 28) = Pick(in, objects_);  // carried
    for (const uint32_t volume : volumes_)
      for (const uint32_t list : {0u, 48u, 60u})
        PlantList(in, *U32(volume + 4) + list);
    *U32(0x82CDF390) = in.Byte() & 1;  // the height shader
    *U8(0x82CAF8D4) = in.Byte() & 1;   // the quad mode switch
    *U8(0x82C3EE8D) = in.Byte() & 3;   // the scene flag's lift mode

    const uint32_t point = Block(12), hit = Block(12);
    sd::ResetGroundQuadList();
    for (int pass = 0; pass < 2; ++pass) {
      for (const uint32_t node : objects_) {
        const uint32_t volume = volumes_[in.Byte() % volumes_.size()];
        for (uint32_t k = 0; k < 3; ++k)
          *F32(point + 4 * k) = in.Coordinate(4.0f);
        sd::ProbeGroundBelow(point, (in.Byte() & 1) != 0 ? hit : 0, in.Coordinate(1.0f), node,
                             volume);
        sd::ObjectGroundQuadHook(0, node, volume, in.Byte());
        FuzzCheck(*U8(0x82B3CDA0) == 0, "the build flag is down after a quad");
        FuzzCheck(*vdk::GuestPtr<vdk::be_s16>(0x82CAF800 + 108) <= 10, "ten quads at most");
      }
    }
    FuzzCheck(TransformDepth() == 0, "every pushed transform level is popped");
    CheckAfterRun();
  }

 private:
  tavo::fuzz::GuestFuzzWorld guest_;  // first: set up before and torn down after the rest

  uint32_t Block(uint32_t size) {
    const uint32_t block = EngineAlloc(size, 0);
    FuzzCheck(block != 0, "the planted records fit the heap");
    return block;
  }

  static uint32_t Pick(Input& in, const std::vector<uint32_t>& from) {
    const uint8_t b = in.Byte();
    return b >= 0xF0 || from.empty() ? 0 : from[b % from.size()];
  }

  // A volume node and its volume, with a box of any coordinates.
  uint32_t PlantVolume(Input& in) {
    const uint32_t node = Block(kNodeSize), volume = Block(kVolumeSize);
    *U32(node) = 4;
    *U32(node + 4) = volume;
    for (uint32_t k = 0; k < 6; ++k)
      *F32(volume + 96 + 4 * k) = in.Coordinate(1.0f);
    return node;
  }

  // An object node with its game object, class record, draw information and a rotation.
  uint32_t PlantObject(Input& in) {
    const uint32_t node = Block(kNodeSize), object = Block(kObjectSize),
                   class_record = Block(kClassSize), info = Block(kInfoSize),
                   transform = Block(kTransformSize);
    *U32(node) = in.Byte() & 7;
    *U32(node + 4) = object;
    *U32(node + 36) = transform;
    *U32(node + 44) = in.Byte() << 24 | in.Byte();
    *U32(node + 48) = in.Byte();
    *F32(node + 72) = in.Coordinate(16.0f);
    *U32(object) = info;
    *U32(object + 4) = class_record;
    *U32(class_record + 32) = static_cast<uint32_t>(in.Half()) << 8;
    *U8(class_record + 41) = in.Byte();
    *U32(info + 220) = (in.Byte() & 1) != 0 ? g_material : 0;
    *F32(info + 228) = in.Coordinate(4.0f);
    *F32(info + 232) = in.Coordinate(4.0f);
    *U16(info + 236) = in.Byte() % 5;
    *U32(transform) = 5;
    const float x = in.Coordinate(8.0f), y = in.Coordinate(8.0f);
    const float rows[4][4] = {
        {x, y, 0, 0}, {-y, x, 0, 0}, {0, 0, 1, 0}, {in.Coordinate(1.0f), 0, in.Coordinate(1.0f), 1}};
    for (uint32_t r = 0; r < 4; ++r)
      for (uint32_t c = 0; c < 4; ++c)
        *F32(transform + 4 + 16 * r + 4 * c) = rows[r][c];
    for (uint32_t k = 0; k < 4; ++k)
      *F32(transform + 68 + 4 * k) = 1.0f;
    return node;
  }

  // A list header at header: cells whose items are planted nodes (or 0) and whose links lead to
  // any cell of the list (loops included) or end; the count is any value.
  void PlantList(Input& in, uint32_t header) {
    const int count = in.Byte() % (kMostCells + 1);
    std::vector<uint32_t> cells;
    for (int c = 0; c < count; ++c)
      cells.push_back(Block(kCellSize));
    std::vector<uint32_t> items = objects_;
    items.insert(items.end(), volumes_.begin(), volumes_.end());
    for (const uint32_t cell : cells) {
      *U32(cell) = Pick(in, items);
      *U32(cell + 4) = Pick(in, cells);
    }
    *U32(header) = cells.empty() ? 0 : cells[0];
    *U32(header + 4) = cells.empty() ? 0 : cells.back();
    const uint8_t b = in.Byte();
    *U32(header + 8) = b == 0xFF ? 0xFFFFFFFFu : b == 0xFE ? 0x80000000u : b % (kMostCells + 2);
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
  std::vector<uint32_t> volumes_, objects_;
  uint32_t kept_blocks_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static GroundWorld world;
  world.Run(data, size);
  return 0;
}
