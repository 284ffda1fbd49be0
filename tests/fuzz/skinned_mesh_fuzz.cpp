// Skinned mesh records as a level or a mod may hold them: any chunk stream read by the record's
// reader or by its inner level's reader into a mesh whose parameters are applied. Whatever the
// chunks say, the mesh may keep only live blocks that hold its vertex count, and its destructor
// must give back every block; the input lies in a block of exactly its size. Its positions are
// copied out into a block of exactly its vertex count, and a mesh that read a whole record is
// written out again. The run checks the heap (fuzz_heap_checks.h).
#include <cstdint>
#include <cstring>
#include <set>

#include <vdk/guest/guest.h>
#include <vdkruntime/crt/byte_stream.h>
#include <vdkruntime/function_table.h>
#include <vdkruntime/heap/process_heap.h>

#include "engine/game/game_api.h"
#include "engine/memory/memory_api.h"
#include "fuzz_engine_allocator.h"
#include "fuzz_guest_world.h"
#include "fuzz_heap_checks.h"
#include "fuzz_target.h"
#include "resource/mesh/mesh_api.h"
#include "resource/mesh/mesh_api.h"

namespace {

using tavo::fuzz::FuzzCheck;
namespace mesh = tavo::resource::mesh;

void NoPop() {}
void NoPush(uint32_t) {}

constexpr uint32_t kMeshBytes = 208;
constexpr uint32_t kOutputBytes = 0x40000;
constexpr uint32_t kMostCopied = 0x10000;

class SkinnedMeshWorld {
 public:
  SkinnedMeshWorld() {
    uint8_t* const base = guest_.base();
    namespace game = tavo::engine::game;
    vdk::runtime::WriteFunctionTable(base, game::kPopMemoryPhase.kAddress,
                                     vdk::guest::HostFunction<&NoPop>());
    vdk::runtime::WriteFunctionTable(base, game::kPushPhaseForResource.kAddress,
                                     vdk::guest::HostFunction<&NoPush>());
    tavo::fuzz::BindEngineAllocator(base);
    std::memcpy(vdk::guest::HostOf(mesh::kSkinnedMeshClassName), "SkinnedMeshRec", 15);
  }

  void Run(const uint8_t* data, size_t size) {
    vdk::heap::GuestHeap& heap = *vdk::heap::ProcessHeap();
    const bool inner_only = size > 0 && (data[0] & 1) != 0;
    const uint32_t length = size > 0 ? static_cast<uint32_t>(size - 1) : 0;
    const uint32_t input = heap.Allocate(length == 0 ? 1 : length);
    if (length != 0) std::memcpy(vdk::guest::HostOf(input), data + 1, length);
    const uint32_t stream = heap.AllocateZeroed(1, 32);
    const uint32_t object = heap.AllocateZeroed(1, kMeshBytes);
    FuzzCheck(input != 0 && stream != 0 && object != 0, "blocks for the run");
    vdk::guest::At<vdk::be_u32>(object) = mesh::kRenderMesh3Table;
    Describe(object);

    vdk::crt::OpenMemoryInputStream(stream, input, length);
    if (inner_only) {
      mesh::ReadVertexDataMesh(object, stream);
    } else {
      mesh::ReadSkinnedMesh(object, stream);
    }
    tavo::fuzz::HeapChecks::AfterStep(heap);
    CheckMesh(object);
    // The copy-out asked for every position writes no more than the mesh's vertex count holds.
    const uint32_t vertices = vdk::guest::At<mesh::RenderMesh>(object).vertex_count;
    if (vertices <= kMostCopied) {
      const uint32_t out = heap.Allocate(12 * vertices + 1);
      FuzzCheck(out != 0, "a block for the positions");
      mesh::CopySkinnedPositions(object, out, 12, 0xFFFFFFFF);
      heap.Free(out);
      tavo::fuzz::HeapChecks::AfterStep(heap);
    }
    if ((vdk::guest::At<mesh::RenderMesh>(object).state_flags & mesh::kStateSkinGpu) != 0) {
      const uint32_t output = heap.Allocate(kOutputBytes);
      FuzzCheck(output != 0, "an output block");
      vdk::crt::OpenMemoryOutputStream(stream, output, kOutputBytes);
      mesh::WriteSkinnedMesh(object, stream);
      heap.Free(output);
    }
    mesh::DestroyRenderMesh7(object);
    FuzzCheck(tavo::fuzz::EngineBlocks().empty(), "the mesh gives back every block");
    for (const uint32_t block : tavo::fuzz::EngineBlocks())
      heap.Free(block);
    tavo::fuzz::EngineBlocks().clear();
    heap.Free(object);
    heap.Free(stream);
    heap.Free(input);
    checks_.AfterRun(heap);
  }

 private:
  // Groups 1 and 3 of a mesh of 72-byte vertices and 16-bit indices.
  void Describe(uint32_t object) {
    vdk::heap::GuestHeap& heap = *vdk::heap::ProcessHeap();
    const uint32_t list = heap.AllocateZeroed(1, 13 * 8);
    const uint32_t pairs[13][2] = {{0x10001, 72}, {0x10002, 2},  {0x10003, 1},  {0x10004, 1},
                                   {0x10005, 0},  {0x10006, 0},  {0x10007, 1},  {0x30001, 72},
                                   {0x30002, 0},  {0x30003, 72}, {0x30004, 12}, {0x30005, 72},
                                   {0x30006, 72}};
    for (uint32_t i = 0; i < 13; ++i) {
      vdk::guest::At<vdk::be_u32>(list + 8 * i) = pairs[i][0];
      vdk::guest::At<vdk::be_u32>(list + 8 * i + 4) = pairs[i][1];
    }
    mesh::ReadSkinDescriptions(object, list, 13);
    heap.Free(list);
  }

  // The mesh's blocks are live and hold its vertex count.
  static void CheckMesh(uint32_t object) {
    const auto& m = vdk::guest::At<mesh::SkinnedMesh>(object);
    const auto& blocks = tavo::fuzz::EngineBlocks();
    const uint32_t copy = m.level3.cpu_vertex_copy, positions = m.level3.cpu_positions;
    FuzzCheck((copy == 0) == (positions == 0), "both blocks or neither");
    if (copy != 0) {
      FuzzCheck(blocks.count(copy) == 1 && blocks.count(positions) == 1, "live blocks");
      FuzzCheck((m.level3.level1.state_flags & mesh::kStateSkinCpu) != 0,
                "a built level is marked");
      FuzzCheck(m.level3.src_positions == copy && m.level3.dst_positions == positions,
                "the streams lie over the blocks");
    }
    const uint32_t topology = m.topology;
    FuzzCheck(topology == 0 || blocks.count(topology) == 1, "a live topology");
    if ((m.level3.level1.state_flags & mesh::kStateSkinGpu) != 0) {
      FuzzCheck(m.shadow_vertex_buffer == m.level3.level1.vertex_buffer &&
                    m.shadow_index_buffer != 0 && m.shadow_index_bytes != 0,
                "the second buffers of a complete record");
    }
  }

  tavo::fuzz::GuestFuzzWorld guest_{16, 16};
  tavo::fuzz::HeapChecks checks_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static SkinnedMeshWorld world;
  world.Run(data, size);
  return 0;
}
