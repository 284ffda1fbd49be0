// Processor skinning on a skinned mesh whose words come from outside data: the vertex count, the
// loaded vertex size and the eight stream words (each either an offset into the mesh's blocks or
// a raw address), with the vertex copy's bytes (weights and bone indices included) from the
// input. The skinning may write only inside the positions block and read only inside the copy and
// the palette; the run frees every block and checks the heap.
#include <cstdint>
#include <cstring>

#include <vdk/guest/guest.h>
#include <vdkruntime/heap/process_heap.h>

#include "fuzz_guest_world.h"
#include "fuzz_heap_checks.h"
#include "fuzz_target.h"
#include "resource/mesh/mesh_api.h"

namespace {

using tavo::fuzz::FuzzCheck;
namespace mesh = tavo::resource::mesh;

constexpr uint32_t kMaxVertices = 64;

class SkinningStreamsWorld {
 public:
  void Run(const uint8_t* data, size_t size) {
    Reader in{data, size};
    vdk::heap::GuestHeap& heap = *vdk::heap::ProcessHeap();
    vdk::guest::At<vdk::be_f32>(tavo::image::kZero.address()) = 0.0f;
    vdk::guest::At<vdk::be_f32>(tavo::image::kOne.address()) = 1.0f;
    const uint32_t count = in.Word() % (kMaxVertices + 1);
    const int32_t vertex_size = static_cast<int32_t>(in.Word() % 160) - 16;
    const uint32_t allocated_size = vertex_size > 0 ? static_cast<uint32_t>(vertex_size) : 1;
    const uint32_t copy = heap.Allocate(allocated_size * (count == 0 ? 1 : count));
    const uint32_t positions = heap.Allocate(12 * (count == 0 ? 1 : count));
    const uint32_t palette = heap.Allocate(sizeof(mesh::BoneMatrices));
    const uint32_t object = heap.AllocateZeroed(1, sizeof(mesh::SkinnedMesh));
    FuzzCheck(copy != 0 && positions != 0 && palette != 0 && object != 0, "blocks");
    uint32_t stream_words[8];
    for (uint32_t& w : stream_words) w = in.Word();
    for (uint32_t i = 0; i < allocated_size * (count == 0 ? 1 : count); ++i)
      vdk::guest::At<uint8_t>(copy + i) = in.Byte();
    for (uint32_t i = 0; i < sizeof(mesh::BoneMatrices); i += 4)
      vdk::guest::At<vdk::be_f32>(palette + i) = (i / 4) % 5 == 0 ? 1.0f : 0.25f;
    const vdk::GuestPtr<mesh::SkinnedMesh> m(object);
    mesh::VertexDataMesh& d = m->level3;
    d.level1.described_flags = mesh::kDescribedMesh | mesh::kDescribedSkinCpu;
    d.level1.state_flags = 0x1 | mesh::kStateSkinCpuBuffers;
    d.level1.vertex_count = count;
    d.cpu_vertex_copy = copy;
    d.cpu_positions = positions;
    d.source_vertex_size = vertex_size;
    // Each stream word: bit 31 set, the low bits an offset into its block; else a raw value.
    const uint32_t blocks[8] = {copy, 0, copy, 0, copy, 0, positions, 0};
    vdk::be_u32* words[8] = {&d.src_positions, &d.src_stride, &d.weights, &d.weight_stride,
                             &d.bone_indices, &d.bone_index_stride, &d.dst_positions, &d.dst_stride};
    for (int k = 0; k < 8; ++k) {
      const uint32_t w = stream_words[k];
      *words[k] = (w & 0x80000000u) != 0 && blocks[k] != 0 ? blocks[k] + (w & 0x3FF) : w;
    }
    mesh::ApplyCpuSkinning(m, vdk::GuestPtr<mesh::BoneMatrices>(palette));
    tavo::fuzz::HeapChecks::AfterStep(heap);
    heap.Free(object);
    heap.Free(palette);
    heap.Free(positions);
    heap.Free(copy);
    checks_.AfterRun(heap);
  }

 private:
  struct Reader {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    uint8_t Byte() { return at < size ? data[at++] : 0; }
    uint32_t Word() {
      uint32_t w = 0;
      for (int i = 0; i < 4; ++i) w = (w << 8) | Byte();
      return w;
    }
  };
  tavo::fuzz::GuestFuzzWorld world_;
  tavo::fuzz::HeapChecks checks_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static SkinningStreamsWorld world;
  world.Run(data, size);
  return 0;
}
