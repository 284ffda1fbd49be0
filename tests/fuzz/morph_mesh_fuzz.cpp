// The morph mesh's record reader on chunk streams as a mod may hold them: the mesh's target
// count (past the twenty slots too), stride and vertex count from the input's first bytes, then
// any chunks: headers cut short, sizes past the data or of gigabytes, class names over their
// buffer, scalar chunks not of 4 bytes, target chunks cut short or of any length. The mesh is a
// block of exactly its size in the checking heap, so no slot past the twentieth may be written;
// every third input is also written back and read again. The run releases every buffer, frees
// every block and checks the heap.
#include <cstdint>
#include <cstring>

#include <vdk/guest/guest.h>
#include <vdkruntime/crt/byte_stream.h>
#include <vdkruntime/function_table.h>
#include <vdkruntime/heap/process_heap.h>

#include "engine/game/game_api.h"
#include "fuzz_engine_allocator.h"
#include "fuzz_guest_world.h"
#include "fuzz_heap_checks.h"
#include "fuzz_target.h"
#include "resource/mesh/mesh_api.h"
#include "resource/mesh/mesh_api.h"

namespace {

using tavo::fuzz::FuzzCheck;
namespace mesh = tavo::resource::mesh;

void KeepPhase(uint32_t) {}
void RestorePhase() {}

class MorphMeshWorld {
 public:
  MorphMeshWorld() : world_(16, 16) {
    tavo::fuzz::BindEngineAllocator(world_.base());
    vdk::runtime::WriteFunctionTable(world_.base(), tavo::engine::game::kPushPhaseForResource.kAddress,
                                     vdk::guest::HostFunction<&KeepPhase>());
    vdk::runtime::WriteFunctionTable(world_.base(), tavo::engine::game::kPopMemoryPhase.kAddress,
                                     vdk::guest::HostFunction<&RestorePhase>());
  }

  void Run(const uint8_t* data, size_t size) {
    vdk::heap::GuestHeap& heap = *vdk::heap::ProcessHeap();
    const uint8_t count = size > 0 ? data[0] : 0;
    const uint8_t stride = size > 1 ? data[1] : 0;
    const uint8_t vertices = size > 2 ? data[2] : 0;
    const size_t skip = size < 3 ? size : 3;
    const uint32_t length = static_cast<uint32_t>(size - skip);

    const uint32_t object = heap.AllocateZeroed(1, sizeof(mesh::MorphMesh));
    FuzzCheck(object != 0, "the mesh");
    vdk::GuestPtr<mesh::MorphMesh> m(object);
    m->target_count = count % 25;
    m->target_stride = stride % 16;
    m->level15.level7.level3.level1.vertex_count = vertices;
    const uint32_t input = heap.Allocate(length == 0 ? 1 : length);
    std::memcpy(world_.base() + input, data + skip, length);
    const uint32_t stream = heap.AllocateZeroed(1, 32);
    vdk::crt::OpenMemoryInputStream(stream, input, length);
    mesh::ReadMorphMesh(object, stream);
    tavo::fuzz::HeapChecks::AfterStep(heap);
    CheckTargets(*m);

    if (count % 3 == 0) {
      const uint32_t capacity = 64 + 20 * 4096;
      const uint32_t out = heap.Allocate(capacity);
      vdk::crt::OpenMemoryOutputStream(stream, out, capacity);
      mesh::WriteMorphMesh(object, stream);
      const uint32_t written = vdk::guest::At<vdk::crt::ByteStream>(stream).position;
      mesh::ReleaseMorphTargets(object);
      vdk::crt::OpenMemoryInputStream(stream, out, written);
      mesh::ReadMorphMesh(object, stream);
      CheckTargets(*m);
      heap.Free(out);
    }

    mesh::ReleaseMorphTargets(object);
    mesh::ReleaseVertexBuffer(mesh::kDefaultMorphStream.address());
    FuzzCheck(tavo::fuzz::EngineBlocks().empty(), "the reader frees every block it took");
    heap.Free(stream);
    heap.Free(input);
    heap.Free(object);
    checks_.AfterRun(heap);
  }

 private:
  // Built targets lie in the first target-count slots, each of the recorded length, and hold at
  // least the mesh's vertices at the target stride.
  static void CheckTargets(const mesh::MorphMesh& m) {
    if ((m.level15.level7.level3.level1.state_flags & mesh::kStateMorphTargets) == 0) return;
    FuzzCheck(m.target_count <= mesh::kMorphTargetLimit, "no more targets than slots");
    FuzzCheck(uint64_t{m.level15.level7.level3.level1.vertex_count} * m.target_stride <=
                  m.part_length,
              "targets long enough for the vertices");
    for (uint32_t i = m.target_count; i < mesh::kMorphTargetLimit; ++i)
      FuzzCheck(m.target_buffers[i] == 0, "no buffer past the count");
  }

  tavo::fuzz::GuestFuzzWorld world_;
  tavo::fuzz::HeapChecks checks_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static MorphMeshWorld world;
  world.Run(data, size);
  return 0;
}
