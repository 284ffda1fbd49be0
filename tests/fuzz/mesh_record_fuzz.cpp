// Mesh records on any bytes: the input's first two bytes give the mesh's vertex stride and index
// size (the parameters the level sets before reading), the rest is the record stream. The reader
// must keep inside its blocks whatever the chunks say: a mesh it builds holds buffers that take
// its fill lengths and indices that name its vertices, it frees every data block it allocated,
// and the heaps' red zones are checked after every run.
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
#include "render/core/device/vertex_pool_records.h"
#include "resource/mesh/mesh_api.h"

namespace {

namespace mesh = tavo::resource::mesh;
using tavo::fuzz::FuzzCheck;
using vdk::guest::At;

void PushPhase(uint32_t) {}
void PopPhase() {}

class MeshRecordWorld {
 public:
  MeshRecordWorld() : guest_(32, 64) {
    tavo::fuzz::BindEngineAllocator(guest_.base());
    vdk::runtime::WriteFunctionTable(guest_.base(), tavo::engine::game::kPushPhaseForResource.kAddress,
                                     vdk::guest::HostFunction<&PushPhase>());
    vdk::runtime::WriteFunctionTable(guest_.base(), tavo::engine::game::kPopMemoryPhase.kAddress,
                                     vdk::guest::HostFunction<&PopPhase>());
    *tavo::render::core::kVertexPoolsEnabled = 0;
  }

  void Run(const uint8_t* data, size_t size) {
    vdk::heap::GuestHeap& heap = *vdk::heap::ProcessHeap();
    const uint32_t stride = size > 0 ? data[0] % 80 : 32;
    const uint32_t index_size = size > 1 ? (data[1] % 8 == 0 ? data[1] : data[1] % 8) : 2;
    const size_t skip = size > 2 ? 2 : size;
    const uint32_t length = static_cast<uint32_t>(size - skip);

    const uint32_t object = heap.AllocateZeroed(1, sizeof(mesh::RenderMesh));
    const uint32_t stream = heap.AllocateZeroed(1, sizeof(vdk::crt::ByteStream));
    const uint32_t bytes = heap.Allocate(length == 0 ? 1 : length);
    FuzzCheck(object != 0 && stream != 0 && bytes != 0, "the run's blocks");
    if (length > 0) std::memcpy(vdk::guest::Base() + bytes, data + skip, length);
    mesh::RenderMesh& m = At<mesh::RenderMesh>(object);
    m.table = mesh::kRenderMesh1Table;
    m.vertex_stride = stride;
    m.index_size = index_size;
    m.described_flags = mesh::kDescribedMesh;

    vdk::crt::OpenMemoryInputStream(stream, bytes, length);
    FuzzCheck(mesh::ReadMeshRecord(object, stream) == stream, "the stream comes back");
    tavo::fuzz::HeapChecks::AfterStep(heap);
    FuzzCheck(tavo::fuzz::EngineBlocks().empty(), "every data block is freed");
    FuzzCheck(vdk::crt::StreamPosition(stream) <= length, "the reader stays in the data");

    if (mesh::MeshBuffersBuilt(object) != 0) {
      const uint32_t vertices = m.vertex_buffer;
      const uint32_t indices = m.index_buffer;
      FuzzCheck(vertices != 0 && indices != 0, "a built mesh holds both buffers");
      const uint64_t vertex_fill = uint64_t{stride} * m.vertex_count;
      const uint64_t index_count = 3 * uint64_t{m.face_count};
      FuzzCheck(vertex_fill <= At<vdk::be_u32>(vertices + 20), "the vertices fit their buffer");
      FuzzCheck(index_count * index_size <= At<vdk::be_u32>(indices + 20), "the indices fit theirs");
      const uint32_t index_data = At<vdk::be_u32>(indices + 16);
      for (uint64_t i = 0; i < index_count; ++i) {
        const uint32_t at = index_data + static_cast<uint32_t>(i * index_size);
        const uint32_t index = index_size == 2 ? uint32_t{At<vdk::be_u16>(at)} : uint32_t{At<vdk::be_u32>(at)};
        FuzzCheck(index < m.vertex_count, "every index names a vertex");
      }
    } else {
      FuzzCheck(m.vertex_buffer == 0 && m.index_buffer == 0, "an unbuilt mesh holds no buffer");
    }
    mesh::ReleaseMeshBuffers(object);
    heap.Free(bytes);
    heap.Free(stream);
    heap.Free(object);
    checks_.AfterRun(heap);
  }

 private:
  tavo::fuzz::GuestFuzzWorld guest_;
  tavo::fuzz::HeapChecks checks_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static MeshRecordWorld world;
  world.Run(data, size);
  return 0;
}
