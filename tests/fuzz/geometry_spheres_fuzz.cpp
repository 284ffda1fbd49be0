// The geometry record's bounding spheres over hostile level data: level tables with any count and
// indirect flag, entry words naming nothing or anything, meshes whose vertex counts disagree with
// their arrays (negative and all-ones counts too), vertex offset lists with indices past the
// mesh and counts past memory, parser entries whose collision mesh is missing, wild or empty.
// Every array is a block of the checking heap: nothing may be written past one, the level's mesh
// keeps its vertices (the offsets move a clone's only), the clone is freed through the engine
// allocator, the record's first two words stay, and the run frees every block.
#include <cstdint>
#include <vector>

#include <vdk/guest/guest.h>
#include <vdk/ppc/memory.h>
#include <vdkruntime/heap/process_heap.h>

#include "engine/memory/memory_api.h"
#include "frontend/ui/ui_api.h"
#include "fuzz_engine_allocator.h"
#include "fuzz_guest_world.h"
#include "fuzz_heap_checks.h"
#include "fuzz_mesh_input.h"
#include "fuzz_target.h"

namespace {

using tavo::fuzz::BindEngineAllocator;
using tavo::fuzz::EngineAlloc;
using tavo::fuzz::EngineBlocks;
using tavo::fuzz::FuzzCheck;

class Input : public tavo::fuzz::MeshInput {
 public:
  using MeshInput::MeshInput;
  float Coordinate() { return MeshInput::Coordinate(4.0f); }
  uint32_t Word() { return static_cast<uint32_t>(Half()) << 16 | Half(); }
};

constexpr uint16_t kMostVertices = 24;
constexpr uint16_t kMostOffsets = 12;
constexpr uint16_t kMostLevels = 3;

class SphereWorld {
 public:
  SphereWorld() {
    BindEngineAllocator(guest_.base());
    const struct {
      uint32_t address;
      float value;
    } constants[] = {{0x82005388, 1.0f}, {0x82005390, 0.0f}, {0x820056A8, 0.5f}};
    for (const auto& c : constants)
      *vdk::GuestPtr<vdk::be_f32>(c.address) = c.value;
  }

  void Run(const uint8_t* data, size_t size) {
    Input in(data, size);
    const uint32_t record = Block(16);
    const uint32_t table = PlantTable(in);
    const uint32_t entry = PlantEntry(in);
    U32(record) = table;
    U32(record + 4) = entry;
    U32(record + 8) = in.Word();
    U32(record + 12) = in.Word();
    const std::vector<uint8_t> mesh_before = Snapshot();

    tavo::frontend::ui::kBuildGeometryBoundingSpheres(record);
    tavo::fuzz::HeapChecks::AfterStep(*vdk::heap::ProcessHeap());
    FuzzCheck(U32(record) == table && U32(record + 4) == entry, "the first two words stay");
    FuzzCheck(Snapshot() == mesh_before, "the level's mesh keeps its vertices");
    CheckAfterRun();
  }

 private:
  tavo::fuzz::GuestFuzzWorld guest_;  // first: set up before and torn down after the rest

  uint32_t Block(uint32_t size) {
    const uint32_t block = EngineAlloc(size == 0 ? 4 : size, 0);
    FuzzCheck(block != 0, "a block for the input");
    return block;
  }
  static vdk::be_u32& U32(uint32_t a) { return vdk::guest::At<vdk::be_u32>(a); }
  static vdk::be_u16& U16(uint32_t a) { return vdk::guest::At<vdk::be_u16>(a); }
  static vdk::be_f32& F32(uint32_t a) { return vdk::guest::At<vdk::be_f32>(a); }

  // Vertices: a block of `planted` vectors under a count that may disagree with it.
  uint32_t PlantVertices(Input& in, uint16_t planted) {
    const uint32_t points = Block(12u * planted);
    for (uint32_t i = 0; i < 3u * planted; ++i)
      F32(points + 4 * i) = in.Coordinate();
    return points;
  }

  uint32_t PlantMesh(Input& in) {
    const uint32_t mesh = Block(92);
    const uint16_t count = in.Count(kMostVertices);
    const uint16_t planted = (in.Byte() & 3) == 0 ? in.Count(kMostVertices) % (kMostVertices + 1)
                                                  : count % (kMostVertices + 1);
    const uint32_t points = (in.Byte() & 7) == 0 ? 0 : PlantVertices(in, planted);
    U32(mesh) = points;
    U16(mesh + 36) = count;
    mesh_points_ = points;
    mesh_planted_ = points == 0 ? 0 : planted;
    return mesh;
  }

  uint32_t PlantOffsets(Input& in, uint32_t mesh) {
    const uint32_t list = Block(12);
    const uint16_t planted = in.Count(kMostOffsets) % (kMostOffsets + 1);
    const uint32_t offsets = Block(16u * planted);
    const int64_t vertices = static_cast<uint16_t>(U16(mesh + 36).get());
    for (uint32_t i = 0; i < planted; ++i) {
      U16(offsets + 16 * i) = in.Index(vertices);
      U16(offsets + 16 * i + 2) = in.Half();
      for (uint32_t k = 0; k < 3; ++k)
        F32(offsets + 16 * i + 4 + 4 * k) = in.Coordinate();
    }
    const uint8_t mode = in.Byte();
    U32(list) = mesh;
    U32(list + 4) = mode == 0xFF ? in.Word() : planted;
    U32(list + 8) = mode == 0xFE ? in.Word() : offsets;
    return list;
  }

  uint32_t PlantTable(Input& in) {
    const uint8_t mode = in.Byte();
    if (mode == 0xFF) return in.Word();
    if (mode == 0xFE) return 0;
    const uint32_t table = Block(24);
    const uint16_t count = in.Count(kMostLevels);
    const uint16_t planted = count % (kMostLevels + 1);
    const uint16_t indirect = in.Byte() % 3;
    const uint32_t keys = Block(4u * planted);
    const uint32_t values = Block(4u * planted);
    const uint32_t mesh = PlantMesh(in);
    for (uint32_t i = 0; i < planted; ++i) {
      F32(keys + 4 * i) = in.Coordinate();
      const uint8_t pick = in.Byte();
      uint32_t value = indirect != 0 ? PlantOffsets(in, mesh) : mesh;
      if (pick == 0xFF) value = in.Word();
      if (pick == 0xFE) value = 0;
      U32(values + 4 * i) = value;
    }
    U16(table + 4) = count;
    U16(table + 6) = indirect;
    U32(table + 8) = (mode & 0x0F) == 1 ? in.Word() : keys;
    U32(table + 12) = (mode & 0x0F) == 2 ? in.Word() : values;
    return table;
  }

  uint32_t PlantEntry(Input& in) {
    const uint8_t mode = in.Byte();
    if ((mode & 3) == 0) return 0;
    if (mode == 0xFF) return in.Word();
    const uint32_t entry = Block(16);
    uint32_t collision = 0;
    if ((mode & 0x0C) != 0) {
      collision = Block(44);
      const uint16_t count = in.Count(kMostVertices);
      U16(collision) = count;
      U16(collision + 2) = 0;
      U32(collision + 8) =
          (mode & 0x30) == 0x30 ? in.Word() : PlantVertices(in, count % (kMostVertices + 1));
    }
    U32(entry + 12) = (mode & 0xC0) == 0xC0 ? in.Word() : collision;
    return entry;
  }

  std::vector<uint8_t> Snapshot() const {
    std::vector<uint8_t> bytes(12u * mesh_planted_);
    for (size_t i = 0; i < bytes.size(); ++i)
      bytes[i] = vdk::guest::At<vdk::be_u8>(mesh_points_ + static_cast<uint32_t>(i));
    return bytes;
  }

  void CheckAfterRun() {
    vdk::heap::GuestHeap& heap = *vdk::heap::ProcessHeap();
    for (const uint32_t block : EngineBlocks())
      heap.Free(block);
    EngineBlocks().clear();
    heap_checks_.AfterRun(heap);
    FuzzCheck(heap.Stats().live_blocks == 0, "every block freed");
    mesh_points_ = 0;
    mesh_planted_ = 0;
  }

  tavo::fuzz::HeapChecks heap_checks_;
  uint32_t mesh_points_ = 0;
  uint32_t mesh_planted_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static SphereWorld world;
  world.Run(data, size);
  return 0;
}
