// Ripple surfaces over mesh parts as a level or a mod may hold them: vertex and triangle counts
// that disagree with their arrays, corners past the vertices, awkward coordinates and grid
// densities, colour tables and alpha arrays or none; then the surfaces are stepped, disturbed,
// rained on, moved, rebuilt over changed vertices, queued and drawn in an order the input picks.
// Every array is a block of exactly its size in the checking heap: nothing may be written past
// one; a surface's device buffers always hold its grid (or it has none); the run frees every
// block and checks the heap (fuzz_heap_checks.h).
#include <cstdint>
#include <cstring>

#include <vdk/guest/guest.h>
#include <vdkruntime/crt/random.h>
#include <vdkruntime/function_table.h>
#include <vdkruntime/graphics/device.h>
#include <vdkruntime/graphics/resource.h>
#include <vdkruntime/heap/process_heap.h>

#include "engine/memory/memory_api.h"
#include "fuzz_engine_allocator.h"
#include "fuzz_guest_world.h"
#include "fuzz_heap_checks.h"
#include "fuzz_mesh_input.h"
#include "fuzz_target.h"
#include "render/passes/ripple/ripple_api.h"
#include "render/passes/ripple/ripple_records.h"

namespace {

using tavo::fuzz::FuzzCheck;
namespace ripple = tavo::render::passes::ripple;

// Fixed guest addresses inside one committed 0x1000-byte region. The areas must not overlap: a
// point takes 12 bytes, so kPoint ends at 0x30C, just below kOffset at 0x310, and the 64-byte
// matrix ends at 0x440.
constexpr uint32_t kScratch = 0x38000000;  // device parameters, points, matrix
constexpr uint32_t kParams = kScratch, kOut = kScratch + 0x200, kPoint = kScratch + 0x300,
                   kOffset = kScratch + 0x310, kMatrix = kScratch + 0x400;
constexpr uint32_t kDeviceCell = 0x829A45D0;
constexpr uint32_t kNowhere = 0x30000000;  // never committed
constexpr int kMostVertices = 40;
constexpr int kMostTriangles = 30;
constexpr int kMostSteps = 24;

// Guest memory is big-endian, so values go in through the be_ types: 1.0f is stored as the bytes
// 3F 80 00 00 whatever the host's order.
void Plant(uint32_t address, float value) { *vdk::GuestPtr<vdk::be_f32>(address) = value; }
void PlantWord(uint32_t address, uint32_t value) { *vdk::GuestPtr<vdk::be_u32>(address) = value; }

// One world serves every input of the process. The constructor plants what stays the same
// (constants, the device); Run plants the mesh, parts and colour source, acts on them, then frees
// them, so that no surface or block carries over into the next input.
class RippleWorld {
 public:
  RippleWorld() : guest_(16, 16) {
    uint8_t* const base = guest_.base();
    tavo::fuzz::BindEngineAllocator(base);
    FuzzCheck(guest_.memory().Commit(kScratch, 0x1000), "the scratch region");
    // Planted pointers to kNowhere stand for addresses without memory behind them. Were this range
    // ever committed, those cases would quietly turn into ordinary reads.
    FuzzCheck(!guest_.memory().IsCommitted(kNowhere, 0x1000), "memory that holds nothing");
    // Planted once for the life of the world. The float at 0x82010B48 is not in this table because
    // Run sets it anew from each input.
    const struct {
      uint32_t address;
      float value;
    } constants[] = {{0x82005388, 1.0f},   {0x82005390, 0.0f},    {0x82005DB8, 255.0f},
                     {0x820056A8, 0.5f},   {0x820091D4, 0.5f},    {0x82009450, 1e-3f},
                     {0x8200FFA0, 1e-4f},  {0x8200FBD0, 0.3333f}, {0x820099EC, 0.75f},
                     {0x82005D9C, 0.25f},  {0x82009F18, 1.0f / 32768.0f},
                     {0x82009398, 0.5f},   {0x8200F4B4, 0.25f},   {0x82010B50, 2.0f},
                     {0x820092B0, 0.5f},   {0x820099AC, 0.5f},    {0x8200FC14, 0.98f},
                     {0x8200FFC0, -1e-4f}, {0x820092EC, 1e-4f},   {0x82010B54, 4.0f},
                     {0x82010B58, -4.0f},  {0x82010B4C, 0.5f},    {0x82838CF8, 0.25f}};
    for (const auto& c : constants) Plant(c.address, c.value);
    *vdk::GuestPtr<vdk::be_f64>(0x82010B60) = 100.0;
    // A device of the graphics layer for the buffers and the draws.
    for (uint32_t offset = 0; offset < 124; offset += 4) PlantWord(kParams + offset, 0);
    PlantWord(kParams + 0, 1280);
    PlantWord(kParams + 4, 720);
    PlantWord(kParams + 8, 0x18280186);
    PlantWord(kParams + 12, 1);
    PlantWord(kParams + 24, 2);
    PlantWord(kParams + 52, 1);
    FuzzCheck(vdk::graphics::CreateDevice(0, 1, 0, 1, kParams, kOut) == 0, "a device");
    // CreateDevice leaves the device's address in kOut; it is copied to the global cell, which
    // must be filled before any surface is created or drawn.
    PlantWord(kDeviceCell, *vdk::GuestPtr<vdk::be_u32>(kOut));
  }

  void Run(const uint8_t* data, size_t size) {
    Input in(data, size);
    // Reseeded on each run because the generator's state would otherwise depend on the inputs run
    // before, and a failing input might not fail again on its own.
    vdk::crt::Srand(1);  // the same drops for the same input
    Plant(0x82010B48, Density(in));
    // The mesh comes first: PlantMesh sets vertices_, which PlantPart and PlantColourSource use
    // for index choice and table size.
    const uint32_t mesh = PlantMesh(in);
    const uint32_t part = Block(16);
    const uint32_t part_b = Block(16);
    PlantPart(in, part, mesh);
    PlantPart(in, part_b, mesh);
    const uint32_t source = in.Byte() % 3 == 0 ? 0u : PlantColourSource(in, mesh);
    ripple::kCreateRippleSurface(mesh, part, source);
    // The second surface shares the mesh but not the part. When it is not made, actions that pick
    // part_b run with a part that has no surface.
    if (in.Byte() & 1) ripple::kCreateRippleSurface(mesh, part_b, 0);
    // An identity matrix: of the sixteen floats, numbers 0, 5, 10 and 15 are 1. This also undoes
    // the elements 12 to 14 that Act changed in an earlier run.
    for (uint32_t k = 0; k < 16; ++k) Plant(kMatrix + 4 * k, k % 5 == 0 ? 1.0f : 0.0f);
    Plant(0x82C21D70, in.Coordinate(4.0f));
    Plant(0x82C21D74, in.Coordinate(4.0f));
    Plant(0x82C21D78, in.Coordinate(4.0f));
    const int steps = in.Byte() % (kMostSteps + 1);
    for (int n = 0; n < steps; ++n) {
      Act(in, mesh, part, part_b);
      // Checked after each action and not just at the end, so a grid that outgrows its buffers is
      // reported at the action that caused it.
      CheckSurfaces();
      tavo::fuzz::HeapChecks::AfterStep(*vdk::heap::ProcessHeap());
    }
    // An input may queue surfaces and never draw them, so the queue is emptied before the surfaces
    // go and before the check that no engine block is left.
    ripple::kClearRippleSurfaceList(ripple::kRippleDrawQueue.address());
    ripple::kDestroyAllRippleSurfaces();
    FuzzCheck(*ripple::kRippleSurfaces == 0, "every surface destroyed");
    FuzzCheck(tavo::fuzz::EngineBlocks().empty(), "every engine block freed");
    // The planted arrays outlive the surfaces, since rebuilds read them during the steps. Unused
    // slots are 0 and are skipped.
    for (uint32_t block : planted_)
      if (block != 0) vdk::heap::ProcessHeap()->Free(block);
    planted_.clear();
    planted_count_ = 0;
    *ripple::kParkedRequestFlag = 0;
    // Comes last, when both the engine's blocks and the planted ones have been given back.
    checks_.AfterRun(*vdk::heap::ProcessHeap());
  }

 private:
  using Input = tavo::fuzz::MeshInput;

  uint32_t Block(uint32_t bytes) {
    // A mesh with no vertices or a part with no triangles asks for 0 bytes; it gets a one-byte
    // block, so its pointer is still a real, non-zero address.
    const uint32_t block = vdk::heap::ProcessHeap()->AllocateZeroed(1, bytes == 0 ? 1 : bytes);
    FuzzCheck(block != 0, "a planted block");
    // A run plants at most 11 blocks: four for the mesh, two parts, two index arrays and three for
    // the colour source. Past kMostBlocks the index wraps and overwrites the oldest entry, which
    // would then never be freed, so raise the limit when planting more.
    planted_[planted_count_++ % kMostBlocks] = block;
    return block;
  }

  static float Density(Input& in) {
    const uint8_t b = in.Byte();
    // The top eight byte values pick an awkward float by their low three bits: 0xFB takes entry 3.
    // The rest give 0 to 3.875 in steps of an eighth: 42 % 32 is 10, so 1.25.
    if (b >= 0xF8) {
      float f;
      std::memcpy(&f, &tavo::fuzz::kAwkwardFloats[b & 7], 4);
      return f;
    }
    return static_cast<float>(b % 32) / 8.0f;
  }

  uint32_t PlantMesh(Input& in) {
    vertices_ = in.Byte() % (kMostVertices + 1);
    const uint32_t mesh = Block(92);
    positions_ = Block(12 * vertices_);
    for (int i = 0; i < 3 * vertices_; ++i) Plant(positions_ + 4 * i, in.Coordinate(2.0f));
    PlantWord(mesh + 0, positions_);
    // Drawn separately from vertices_, so the count the mesh states may differ from the number of
    // positions its array holds.
    const uint16_t count = in.Count(kMostVertices);
    *vdk::GuestPtr<vdk::be_u16>(mesh + 36) = count;
    const uint8_t shade = in.Byte();
    // A remainder of 7 is tested before the odd case, as 7 is odd too. So 15 gives the unreadable
    // record, 13 (remainder 5) a real alpha array, and an even byte leaves the pointer at 0 from
    // the zeroed block.
    if (shade % 8 == 7) {
      PlantWord(mesh + 8, kNowhere);  // an alpha record memory does not hold
    } else if (shade & 1) {
      const uint32_t record = Block(4);
      const uint32_t alpha = Block(4 * vertices_);
      for (int i = 0; i < vertices_; ++i) Plant(alpha + 4 * i, in.Coordinate(16.0f));
      PlantWord(record, alpha);
      PlantWord(mesh + 8, record);
    }
    return mesh;
  }

  void PlantPart(Input& in, uint32_t part, uint32_t mesh) {
    (void)mesh;
    // The array holds three 16-bit corners, 6 bytes, per triangle. The stated count, unless
    // negative, is reduced modulo triangles + 3: with 4 triangles, 20 becomes 6, two past the
    // array.
    const int triangles = in.Byte() % (kMostTriangles + 1);
    const uint32_t tris = Block(6 * triangles);
    for (int i = 0; i < 3 * triangles; ++i)
      *vdk::GuestPtr<vdk::be_u16>(tris + 2 * i) = in.Index(vertices_);
    // The count: mostly within the array, sometimes a little past it or negative.
    const uint16_t count = in.Count(kMostTriangles);
    *vdk::GuestPtr<vdk::be_u16>(part + 4) =
        count >= 0x8000 ? count : static_cast<uint16_t>(count % (triangles + 3));
    PlantWord(part + 12, tris);
  }

  // The record chain the build reads the colour table through (+4, then +4 again); sometimes
  // the table lies where memory holds nothing.
  uint32_t PlantColourSource(Input& in, uint32_t mesh) {
    (void)mesh;
    const uint32_t source = Block(8), inner = Block(8);
    uint32_t table = kNowhere;
    // One remainder in four keeps the table at kNowhere; otherwise it holds four 16-bit values, 8
    // bytes, per vertex.
    if (in.Byte() % 4 != 0) {
      table = Block(8 * vertices_);
      for (int i = 0; i < 4 * vertices_; ++i)
        *vdk::GuestPtr<vdk::be_u16>(table + 2 * i) = in.Half();
    }
    PlantWord(source + 4, inner);
    PlantWord(inner + 4, table);
    return source;
  }

  void Act(Input& in, uint32_t mesh, uint32_t part, uint32_t part_b) {
    const uint32_t the_part = in.Byte() & 1 ? part_b : part;
    Plant(kPoint, in.Coordinate(2.0f));
    Plant(kPoint + 4, in.Coordinate(2.0f));
    Plant(kPoint + 8, in.Coordinate(2.0f));
    // Remainders 0 and 1 both step and draw, so that action comes up twice as often as the others;
    // only 9 reaches the default.
    switch (in.Byte() % 10) {
      case 0:
      case 1:
        Plant(kMatrix + 48, in.Coordinate(1.0f));
        Plant(kMatrix + 52, in.Coordinate(1.0f));
        Plant(kMatrix + 56, in.Coordinate(0.5f));
        ripple::kStepAndDrawRippleSurfaceForPart(the_part, kMatrix);
        break;
      case 2:
        ripple::kDisturbRippleSurfacesAt(kPoint, in.Coordinate(4.0f));
        break;
      case 3:
        ripple::kSetRandomDropsAt(kPoint, in.Byte(), in.Coordinate(4.0f));
        break;
      case 4:
        Plant(kOffset, in.Coordinate(2.0f));
        Plant(kOffset + 4, in.Coordinate(2.0f));
        Plant(kOffset + 8, in.Coordinate(2.0f));
        ripple::kMoveRippleSurfacesAt(kPoint, kOffset);
        break;
      // The positions are changed in place in the array the mesh points to. With no vertices the
      // loop is skipped, which also avoids a modulo by zero, but the rebuild is still called.
      case 5:
        // New coordinates for some vertices, then a rebuild of the mesh's first surface.
        for (int i = 0, n = in.Byte() % 4; i < n && vertices_ > 0; ++i)
          Plant(positions_ + 4 * (in.Byte() % (3 * vertices_)), in.Coordinate(0.25f));
        ripple::kRebuildRippleSurfaceForMesh(mesh);
        break;
      case 6:
        ripple::kQueueRippleSurfaceForPart(the_part);
        break;
      case 7:
        ripple::kStepAndDrawQueuedRippleSurfaces(kMatrix);
        break;
      case 8: {
        const uint32_t surface = ripple::kFindRippleSurfaceByPart(ripple::kRippleSurfaces.address(),
                                                                  the_part);
        // This call takes a surface, not a part, so a part without one must be left out here.
        if (surface != 0)
          ripple::kDisturbRippleSurfaceBelow(ripple::SurfacePtr{surface}, kPoint,
                                             in.Coordinate(4.0f));
        break;
      }
      default:
        ripple::kDrawRippleSurfaceForPart(the_part, kMatrix);
        break;
    }
  }

  // A surface with buffers has buffers that hold its grid and its strip.
  static void CheckSurfaces() {
    using Node = vdk::GuestPtr<ripple::RippleListNode>;
    for (Node node{*ripple::kRippleSurfaces}; node; node = Node{node->next}) {
      const ripple::SurfacePtr s{node->surface};
      const uint32_t vb = s->vertex_buffer, ib = s->index_buffer;
      FuzzCheck((vb == 0) == (ib == 0), "both device buffers or neither");
      if (vb == 0) continue;
      // Widened before multiplying, so that large rows and columns cannot overflow 32 bits and
      // pass as a small grid.
      const int64_t points = int64_t{s->rows} * int64_t{s->columns};
      FuzzCheck(points == s->vertex_count && points <= ripple::kMostGridPoints, "a held grid");
      FuzzCheck(vdk::guest::At<vdk::graphics::VertexBufferHeader>(vb).size >=
                    static_cast<uint64_t>(points) * ripple::kRippleVertexStride,
                "the vertex buffer holds the grid");
      // A strip of n triangles needs n + 2 indices of 2 bytes each: 10 primitives need at least 24
      // bytes.
      FuzzCheck(vdk::guest::At<vdk::graphics::IndexBufferHeader>(ib).size >=
                    2 * static_cast<uint64_t>(int64_t{s->primitive_count} + 2),
                "the index buffer holds the strip");
    }
  }

  static constexpr uint32_t kMostBlocks = 16;
  struct Blocks {
    uint32_t blocks[kMostBlocks] = {};
    uint32_t& operator[](uint32_t i) { return blocks[i]; }
    uint32_t* begin() { return blocks; }
    uint32_t* end() { return blocks + kMostBlocks; }
    void clear() { std::memset(blocks, 0, sizeof blocks); }
  };

  // Declared first, so the guest memory is set up before the other members and torn down after
  // them.
  tavo::fuzz::GuestFuzzWorld guest_;
  tavo::fuzz::HeapChecks checks_;
  Blocks planted_;
  uint32_t planted_count_ = 0;
  // The number of vertices the position array really holds, not the count written into the mesh.
  int vertices_ = 0;
  uint32_t positions_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Built on the first input and kept, so the guest memory and the device are set up once.
  static RippleWorld world;
  world.Run(data, size);
  return 0;
}
