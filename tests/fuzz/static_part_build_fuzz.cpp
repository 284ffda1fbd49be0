// The static part build over meshes as a level or a mod may hold them: entry counts negative or
// past the parts, entries of other kinds that look like parts, triangle and layer counts with the
// top bit set, corner position and texture-coordinate indices past their arrays, stored vertex
// counts below the corners or far above them, material stage counts past the four stages and
// stage sources past the layers, shade records with missing channels, colour tables shorter
// than the mesh or without levels, and positions, corner arrays, coordinates and parts missing
// whatever their counts say. Every array is a block of exactly its count in the checking heap, so nothing may
// be read or written past one; a part that gets geometry has a vertex per corner and a source map
// naming only the mesh's vertices. The run releases the buffers, frees every block and checks the
// heap (fuzz_heap_checks.h).
#include <cstdint>
#include <set>

#include <vdk/guest/guest.h>
#include <vdkruntime/function_table.h>
#include <vdkruntime/graphics/resource.h>
#include <vdkruntime/heap/process_heap.h>

#include "engine/game/game_api.h"
#include "engine/memory/memory_api.h"
#include "fuzz_engine_allocator.h"
#include "fuzz_guest_world.h"
#include "fuzz_heap_checks.h"
#include "fuzz_mesh_input.h"
#include "fuzz_target.h"
#include "render/resources/part_geometry_api.h"
#include "render/resources/part_geometry_records.h"

namespace {

using tavo::fuzz::FuzzCheck;
namespace resources = tavo::render::resources;

std::set<uint32_t>& Blocks() {
  static std::set<uint32_t> blocks;
  return blocks;
}
uint32_t Block(uint32_t size) {
  if (size == 0) return 0;
  const uint32_t block = vdk::heap::ProcessHeap()->AllocateZeroed(1, size);
  FuzzCheck(block != 0, "a block for the input");
  Blocks().insert(block);
  return block;
}
void U8(uint32_t a, uint8_t v) { vdk::guest::At<vdk::be_u8>(a) = v; }
void U16(uint32_t a, uint16_t v) { vdk::guest::At<vdk::be_u16>(a) = v; }
void U32(uint32_t a, uint32_t v) { vdk::guest::At<vdk::be_u32>(a) = v; }
void F32(uint32_t a, float v) { vdk::guest::At<vdk::be_f32>(a) = v; }
uint32_t R32(uint32_t a) { return vdk::guest::At<vdk::be_u32>(a); }
uint16_t R16(uint32_t a) { return vdk::guest::At<vdk::be_u16>(a); }

void NoLock() {}
void NoPush(uint32_t) {}

constexpr uint32_t kMostVertices = 12;
constexpr uint32_t kMostTriangles = 8;
constexpr uint32_t kMostEntries = 4;
constexpr uint32_t kMostTexCoords = 10;
constexpr uint32_t kInputBits[8] = {0x10000000, 0x2, 0x4, 0x8, 0x10, 0x20, 0x40, 0x1};

// A count of records to plant: a count with the top bit set plants none.
uint32_t Planted(uint16_t count) { return count >= 0x8000 ? 0 : count; }

class BuildWorld {
 public:
  BuildWorld() {
    uint8_t* const base = guest_.base();
    namespace game = tavo::engine::game;
    namespace memory = tavo::engine::memory;
    vdk::runtime::WriteFunctionTable(base, game::kEnterLoadLock.kAddress,
                                     vdk::guest::HostFunction<&NoLock>());
    vdk::runtime::WriteFunctionTable(base, game::kLeaveLoadLock.kAddress,
                                     vdk::guest::HostFunction<&NoLock>());
    vdk::runtime::WriteFunctionTable(base, game::kPopMemoryPhase.kAddress,
                                     vdk::guest::HostFunction<&NoLock>());
    vdk::runtime::WriteFunctionTable(base, game::kPushPhaseForResource.kAddress,
                                     vdk::guest::HostFunction<&NoPush>());
    tavo::fuzz::BindEngineAllocator(base);
  }

  void Run(const uint8_t* data, size_t size) {
    tavo::fuzz::MeshInput in(data, size);
    const uint32_t nv = Planted(in.Count(kMostVertices));
    const uint32_t mesh = Block(92);
    const uint32_t positions = Block(12 * nv), normals = Block(12 * nv);
    for (uint32_t i = 0; i < 3 * nv; ++i) {
      F32(positions + 4 * i, in.Coordinate(4.0f));
      F32(normals + 4 * i, in.Coordinate(4.0f));
    }
    U32(mesh + 0, (in.Byte() & 15) == 0 ? 0 : positions);
    U32(mesh + 4, (in.Byte() & 7) == 0 ? 0 : normals);
    U32(mesh + 8, Shade(in, nv));
    U16(mesh + 36, static_cast<uint16_t>(nv));
    U32(mesh + 88, in.Byte() & 0x40);
    const uint16_t entries = in.Count(kMostEntries);
    const uint32_t ne = Planted(entries);
    const uint32_t kinds = Block(2 * ne), refs = Block(4 * ne);
    static constexpr uint16_t kKinds[4] = {1, 0, 13, 1};
    for (uint32_t i = 0; i < ne; ++i) {
      U16(kinds + 2 * i, kKinds[in.Byte() & 3]);
      const uint32_t part = Part(in, nv);
      U32(refs + 4 * i, (in.Byte() & 15) == 0 ? 0 : part);
    }
    U32(mesh + 16, kinds);
    U32(mesh + 20, refs);
    U16(mesh + 38, entries >= 0x8000 ? entries : static_cast<uint16_t>(ne));
    const uint32_t table = ColourTable(in, nv);
    resources::PartBuildGlobals& words = *resources::kPartBuildGlobals;
    words.mesh_switch_1 = 2;
    words.defer_class_one_fill = (in.Byte() & 7) == 0 ? 1 : 0;
    resources::kBuildRenderResourcesFromList(mesh, table);
    tavo::fuzz::HeapChecks::AfterStep(*vdk::heap::ProcessHeap());
    const bool filled = words.defer_class_one_fill == 0;  // meshes are in phase 1 until joined
    for (uint32_t i = 0; i < ne; ++i) CheckAndRelease(R32(refs + 4 * i), nv, filled);
    FuzzCheck((words.engine_build_flags & resources::kBuildInProgressBit) == 0,
              "the build-in-progress bit is cleared");
    for (const uint32_t block : tavo::fuzz::EngineBlocks()) vdk::heap::ProcessHeap()->Free(block);
    tavo::fuzz::EngineBlocks().clear();
    for (const uint32_t block : Blocks()) vdk::heap::ProcessHeap()->Free(block);
    Blocks().clear();
    checks_.AfterRun(*vdk::heap::ProcessHeap());
  }

 private:
  tavo::fuzz::GuestFuzzWorld guest_{16, 16};
  tavo::fuzz::HeapChecks checks_;

  uint32_t Shade(tavo::fuzz::MeshInput& in, uint32_t nv) {
    if ((in.Byte() & 3) == 0) return 0;
    const uint32_t shade = Block(16);
    for (uint32_t k = 0; k < 4; ++k) {
      if ((in.Byte() & 3) == 0) continue;
      const uint32_t channel = Block(4 * nv);
      for (uint32_t i = 0; i < nv; ++i) F32(channel + 4 * i, in.Coordinate(64.0f));
      U32(shade + 4 * k, channel);
    }
    return shade;
  }

  uint32_t ColourTable(tavo::fuzz::MeshInput& in, uint32_t nv) {
    if ((in.Byte() & 1) == 0) return 0;
    const uint32_t table = Block(8), head = Block(12);
    U16(table, (in.Byte() & 7) == 0 ? 0 : 1);  // a table of no levels now and then
    U32(table + 4, head);
    U16(head, in.Count(static_cast<uint16_t>(nv + 2)));
    return table;
  }

  uint32_t Part(tavo::fuzz::MeshInput& in, uint32_t nv) {
    const uint32_t part = Block(76);
    const uint32_t material = Block(392);
    U32(material, in.Byte() & 1 ? 0x4000000 : 0);
    U16(material + 90, in.Byte() & 0x4);
    const uint8_t stages = in.Byte();
    U32(material + 100, stages >= 0xF0 ? 0xFFFFFFFF : stages % 6);
    for (uint32_t j = 0; j < 4; ++j) U8(material + 104 + 72 * j + 6, in.Byte() % 6);
    U32(part + 0, material);
    const uint16_t triangles = in.Count(kMostTriangles), layers = in.Count(5);
    const uint32_t nt = Planted(triangles), nd = Planted(layers);
    const uint16_t tex_count = in.Count(kMostTexCoords);
    const uint32_t ntc = Planted(tex_count);
    U16(part + 4, triangles);
    U16(part + 6, static_cast<uint16_t>(ntc));
    U16(part + 8, layers);
    const uint32_t corner_positions = Block(2 * 3 * nt);
    const uint32_t corner_tex = Block(2 * 3 * nt * nd);
    const uint32_t tex = Block(8 * ntc);
    for (uint32_t c = 0; c < 3 * nt; ++c) U16(corner_positions + 2 * c, in.Index(nv));
    for (uint32_t k = 0; k < 3 * nt * nd; ++k) U16(corner_tex + 2 * k, in.Index(ntc));
    for (uint32_t t = 0; t < 2 * ntc; ++t) F32(tex + 4 * t, in.Coordinate(8.0f));
    // Now and then one of the part's arrays is missing whatever its count says.
    const uint8_t missing = in.Byte() & 15;
    U32(part + 12, missing == 1 ? 0 : corner_positions);
    U32(part + 16, missing == 2 ? 0 : corner_tex);
    U32(part + 24, missing == 3 ? 0 : tex);
    const uint8_t stored = in.Byte();
    U16(part + 50, stored >= 0xF0 ? 0xFFFF : (stored & 1) ? 0 : stored % 30);
    const uint32_t state = Block(36);
    U32(state + 0, in.Byte() % 3);
    U32(state + 4, in.Byte() % 3);
    const uint8_t bits = in.Byte();
    uint32_t flags = 0;
    for (uint32_t b = 0; b < 8; ++b)
      if ((bits >> b & 1) != 0) flags |= kInputBits[b];
    U32(state + 20, flags);
    U32(state + 24, static_cast<uint32_t>(in.Half()) << 16 | in.Half());
    U32(state + 28, in.Byte());
    U32(part + 72, state);
    return part;
  }

  void CheckAndRelease(uint32_t part, uint32_t nv, bool filled) {
    if (part == 0) return;
    const uint32_t geometry = R32(part + 44);
    if (geometry == 0) return;
    const int16_t triangles = static_cast<int16_t>(R16(part + 4));
    const uint32_t corners = triangles > 0 ? 3u * static_cast<uint32_t>(triangles) : 0;
    FuzzCheck(R32(geometry + 16) >= corners, "a vertex per corner");
    const int16_t d = static_cast<int16_t>(R16(part + 8));
    const uint32_t row = 2u * (static_cast<uint32_t>(d > 0 ? d : 0) + 1);
    for (uint32_t c = 0; filled && c < corners; ++c)
      FuzzCheck(R16(geometry + 36 + row * c) < nv, "the map names the mesh's vertices");
    vdk::graphics::Release(R32(geometry + 12));
    if (R32(geometry + 24) != 0) vdk::graphics::Release(R32(geometry + 24));
    U32(part + 44, 0);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static BuildWorld world;
  world.Run(data, size);
  return 0;
}
