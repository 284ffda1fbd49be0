// Reading a 1 MB mesh record (the class name, the counts, 960 KB of vertices, 64 KB of 16-bit
// indices) from a guest memory stream into a mesh, its two GPU buffers built and filled, against a
// memcpy of the same bytes between host buffers, in one run. Checked to build before timing.
// Counters: ns per record byte of each side and their ratio (guest / memcpy).
#include <cstdint>
#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>

#include <vdk/guest/guest.h>
#include <vdkruntime/crt/byte_stream.h>
#include <vdkruntime/function_table.h>
#include <vdkruntime/heap/process_heap.h>

#include "engine/game/game_api.h"
#include "engine/memory/memory_api.h"
#include "guest_pair_bench.h"
#include "render/core/device/vertex_pool_records.h"
#include "resource/mesh/classes/chunk_stream_api.h"
#include "resource/mesh/mesh_api.h"

namespace {

namespace mesh = tavo::resource::mesh;
using tavo::bench::GuestBenchEnvironment;
using tavo::bench::TimePair;

constexpr uint32_t kVertexStride = 48;
constexpr uint32_t kVertexCount = 20480;  // 960 KB
// The largest face count whose 16-bit indices still fit in 64 KB: 10922 * 6 = 65532 bytes, while
// one more face would need 65538.
constexpr uint32_t kFaceCount = 10922;    // 65532 bytes of indices

// The four functions here stand in for the engine's phase and allocation entries: the phase calls
// do nothing, and blocks come from the process heap whatever the second argument says.
void PushPhase(uint32_t) {}
void PopPhase() {}
uint32_t Alloc(uint32_t size, uint32_t) { return vdk::heap::ProcessHeap()->Allocate(size); }
// Takes the guest address of the cell that holds the block's address, not the block itself, and
// zeroes the cell after the free so that it does not keep pointing at a freed block.
void Free(vdk::GuestPtr<vdk::be_u32> cell, uint32_t) {
  vdk::heap::ProcessHeap()->Free(*cell);
  *cell = 0;
}

// Appends two words, highest byte first whatever the host's byte order. The callers pass the
// payload's size, without these 8 header bytes.
void PutChunkHeader(std::vector<uint8_t>& out, uint32_t tag, uint32_t size) {
  for (const uint32_t word : {tag, size})
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(word >> shift));
}

// The record is 48 bytes of headers and counts, the class name array, 983040 vertex bytes and
// 65532 index bytes, with the counts ahead of the data they describe.
std::vector<uint8_t> MakeRecord() {
  std::vector<uint8_t> out;
  PutChunkHeader(out, mesh::kTagClassName, sizeof(mesh::kMeshClassName));
  out.insert(out.end(), mesh::kMeshClassName, mesh::kMeshClassName + sizeof(mesh::kMeshClassName));
  for (const auto& [tag, value] : {std::pair{mesh::kTagVertexCount, kVertexCount},
                                   std::pair{mesh::kTagFaceCount, kFaceCount}}) {
    PutChunkHeader(out, tag, 4);
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
  }
  PutChunkHeader(out, mesh::kTagVertexData, kVertexStride * kVertexCount);
  for (uint32_t i = 0; i < kVertexStride * kVertexCount; ++i) out.push_back(static_cast<uint8_t>(i * 7));
  PutChunkHeader(out, mesh::kTagIndexData, 6 * kFaceCount);
  for (uint32_t i = 0; i < 3 * kFaceCount; ++i) {
    // The remainder keeps each index below the vertex count: i = 157 gives 20567 % 20480 = 87. As
    // 131 shares no factor with 20480, every vertex is used before the sequence repeats.
    const uint32_t index = (i * 131) % kVertexCount;
    out.push_back(static_cast<uint8_t>(index >> 8));
    out.push_back(static_cast<uint8_t>(index));
  }
  return out;
}

void BM_MeshRecordRead1Mb(benchmark::State& state) {
  GuestBenchEnvironment env(32, 16);
  if (vdk::heap::ProcessHeap() == nullptr) {
    state.SkipWithError("no process heap");
    return;
  }
  using vdk::runtime::WriteFunctionTable;
  WriteFunctionTable(env.base(), tavo::engine::game::kPushPhaseForResource.kAddress,
                     vdk::guest::HostFunction<&PushPhase>());
  WriteFunctionTable(env.base(), tavo::engine::game::kPopMemoryPhase.kAddress,
                     vdk::guest::HostFunction<&PopPhase>());
  WriteFunctionTable(env.base(), tavo::engine::memory::kEngineAlloc.kAddress,
                     vdk::guest::HostFunction<&Alloc>());
  WriteFunctionTable(env.base(), tavo::engine::memory::kEngineFree.kAddress,
                     vdk::guest::HostFunction<&Free>());
  *tavo::render::core::kVertexPoolsEnabled = 0;

  const std::vector<uint8_t> record = MakeRecord();
  const uint32_t length = static_cast<uint32_t>(record.size());
  vdk::heap::GuestHeap& heap = *vdk::heap::ProcessHeap();
  const uint32_t data = heap.Allocate(length);
  const uint32_t stream = heap.AllocateZeroed(1, sizeof(vdk::crt::ByteStream));
  const uint32_t object = heap.AllocateZeroed(1, sizeof(mesh::RenderMesh));
  if (data == 0 || stream == 0 || object == 0) {
    state.SkipWithError("no guest blocks");
    return;
  }
  std::memcpy(env.base() + data, record.data(), length);
  mesh::RenderMesh& m = vdk::guest::At<mesh::RenderMesh>(object);
  m.table = mesh::kRenderMesh1Table;
  m.vertex_stride = kVertexStride;
  m.index_size = 2;
  m.described_flags = mesh::kDescribedMesh;
  // Each pass opens the stream again on the same bytes, because a complete read leaves its
  // position at the end.
  const auto read = [&] {
    vdk::crt::OpenMemoryInputStream(stream, data, length);
    mesh::ReadMeshRecord(object, stream);
  };
  // One untimed pass comes first: the buffers must exist and the position must equal the record's
  // length, so a read that stops early ends the benchmark before anything is timed.
  read();
  if (mesh::MeshBuffersBuilt(object) == 0 || vdk::crt::StreamPosition(stream) != length) {
    state.SkipWithError("the record did not build");
    return;
  }
  // Zero-filled here, so its pages have already been touched when the memcpy is timed.
  std::vector<uint8_t> copy(length);
  TimePair(
      state, length,
      [&] {
        std::memcpy(copy.data(), record.data(), length);
        benchmark::DoNotOptimize(copy.data());
      },
      read, "memcpy_ns_per_byte", "guest_ns_per_byte");
  // The buffers go first, while the mesh object through which they are released is still
  // allocated.
  mesh::ReleaseMeshBuffers(object);
  heap.Free(object);
  heap.Free(stream);
  heap.Free(data);
}
BENCHMARK(BM_MeshRecordRead1Mb)->Unit(benchmark::kMicrosecond)->Iterations(50);

}  // namespace
