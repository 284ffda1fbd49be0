// Mesh topology chunks as a mesh record or a mod may hold them: record sizes and counts that
// disagree with their chunks, cut payloads, face pointers anywhere, vertex indices past the mesh.
// The input's first two bytes give the mesh's vertex count, the rest is the chunk stream. A kept
// topology must lie inside its one block, with every face pointing at one of its edges and every
// edge inside the mesh; it is marked against a light, its silhouette emitted into a block of
// exactly the room promised, written, read back to the same records, and freed. The input is also
// packed as raw face and edge arrays and built as an index list. Every block is exact in the
// checking heap and freed by the end (fuzz_heap_checks.h).
#include <cstdint>
#include <cstring>
#include <vector>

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

namespace {

using tavo::fuzz::FuzzCheck;
namespace mesh = tavo::resource::mesh;

void NoPhase(uint32_t) {}
void NoPop() {}

class TopologyWorld {
 public:
  TopologyWorld() : guest_(32, 1) {
    tavo::fuzz::BindEngineAllocator(guest_.base());
    vdk::runtime::WriteFunctionTable(guest_.base(), tavo::engine::game::kPushPhaseForResource.kAddress,
                                     vdk::guest::HostFunction<&NoPhase>());
    vdk::runtime::WriteFunctionTable(guest_.base(), tavo::engine::game::kPopMemoryPhase.kAddress,
                                     vdk::guest::HostFunction<&NoPop>());
    *vdk::GuestPtr<vdk::be_f32>(0x82005390) = 0.0f;
  }

  void Run(const uint8_t* data, size_t size) {
    vdk::heap::GuestHeap& heap = *vdk::heap::ProcessHeap();
    if (size < 2 || size > 1 << 16) return;
    const uint32_t vertex_count = (uint32_t{data[0]} << 8 | data[1]) % 4096;
    const uint32_t bytes = Copy(data + 2, size - 2);
    const uint32_t stream = heap.AllocateZeroed(1, sizeof(vdk::crt::ByteStream));
    const uint32_t cell = heap.AllocateZeroed(1, 4);
    vdk::crt::OpenMemoryInputStream(stream, bytes, static_cast<uint32_t>(size - 2));
    mesh::ReadTopologyChunks(stream, vdk::GuestPtr<vdk::be_u32>(cell), vertex_count);
    tavo::fuzz::HeapChecks::AfterStep(heap);
    const uint32_t topology = *vdk::GuestPtr<vdk::be_u32>(cell);
    if (topology != 0) {
      CheckTopology(topology, vertex_count);
      Exercise(topology, vertex_count, stream);
      mesh::ReleaseTopologyBlock(topology);
    }
    // The same bytes as raw arrays: the first half faces, the second edges.
    const uint32_t half = static_cast<uint32_t>(size - 2) / 2;
    const uint32_t packed = mesh::PackTopology(bytes, bytes + half, half / 16, (half) / 8);
    if (packed != 0) {
      CheckTopology(packed, 0x10000);
      mesh::ReleaseTopologyBlock(packed);
    }
    // And as an index list.
    const uint32_t built = mesh::BuildTopology(bytes, static_cast<uint32_t>(size - 2) / 6);
    FuzzCheck(built != 0, "a build of a list that fits");
    CheckTopology(built, 0x10000);
    mesh::ReleaseTopologyBlock(built);
    heap.Free(cell);
    heap.Free(stream);
    heap.Free(bytes);
    tavo::fuzz::HeapChecks::AfterStep(heap);
    FuzzCheck(tavo::fuzz::EngineBlocks().empty(), "every resource block freed");
    checks_.AfterRun(heap);
  }

 private:
  static uint32_t Copy(const uint8_t* data, size_t size) {
    const uint32_t block = vdk::heap::ProcessHeap()->Allocate(static_cast<uint32_t>(size));
    for (size_t i = 0; i < size; ++i) vdk::guest::At<vdk::be_u8>(block + static_cast<uint32_t>(i)) = data[i];
    return block;
  }

  static void CheckTopology(uint32_t topology, uint32_t vertex_count) {
    const vdk::GuestPtr<mesh::MeshTopology> t(topology);
    const uint32_t faces = t->faces, edges = t->edges, face_count = t->face_count,
                   edge_count = t->edge_count;
    FuzzCheck(tavo::fuzz::EngineBlocks().count(topology) == 1, "a topology is a resource block");
    FuzzCheck(faces == topology + 16 && edges == topology + 16 * (uint64_t{face_count} + 1),
              "faces and edges where the packed form puts them");
    for (uint32_t f = 0; f < face_count; ++f) {
      const vdk::GuestPtr<mesh::TopologyFace> face(faces + 16 * f);
      for (uint32_t pointer : {face->edge_a.get(), face->edge_b.get(), face->edge_c.get()})
        FuzzCheck(pointer >= edges && (pointer - edges) % 8 == 0 && (pointer - edges) / 8 < edge_count,
                  "every face points at one of its edges");
    }
    for (uint32_t e = 0; e < edge_count; ++e) {
      const vdk::GuestPtr<mesh::TopologyEdge> edge(edges + 8 * e);
      FuzzCheck(edge->a < vertex_count && edge->b < vertex_count, "every edge inside the mesh");
    }
  }

  void Exercise(uint32_t topology, uint32_t vertex_count, uint32_t stream) {
    vdk::heap::GuestHeap& heap = *vdk::heap::ProcessHeap();
    const vdk::GuestPtr<mesh::MeshTopology> t(topology);
    const uint32_t positions = heap.AllocateZeroed(1, 12 * vertex_count + 1);
    for (uint32_t v = 0; v < 3 * vertex_count; ++v)
      vdk::guest::At<vdk::be_f32>(positions + 4 * v) = static_cast<float>((v * 2654435761u) % 17) - 8.0f;
    const uint32_t light = heap.AllocateZeroed(1, 16);
    vdk::guest::At<vdk::be_f32>(light) = 0.5f;
    vdk::guest::At<vdk::be_f32>(light + 4) = -1.0f;
    vdk::guest::At<vdk::be_f32>(light + 8) = 0.25f;
    mesh::MarkLitFaces(topology, 12, positions, light);
    const uint32_t out = heap.Allocate(6 * t->edge_count + 1);
    const uint32_t count = heap.AllocateZeroed(1, 4);
    mesh::EmitSilhouetteTriangles(topology, out, vdk::GuestPtr<vdk::be_u32>(count), 0);
    FuzzCheck(*vdk::GuestPtr<vdk::be_u32>(count) <= t->edge_count, "a triangle per edge at most");
    tavo::fuzz::HeapChecks::AfterStep(heap);
    // Written and read back: the same faces and edges.
    const uint32_t capacity = 40 + 16 * t->face_count + 8 * t->edge_count;
    const uint32_t written = heap.Allocate(capacity);
    vdk::crt::OpenMemoryOutputStream(stream, written, capacity);
    mesh::WriteTopologyChunks(stream, topology);
    const uint32_t length = vdk::crt::StreamPosition(stream);
    FuzzCheck(length == capacity, "the four chunks in full");
    vdk::crt::OpenMemoryInputStream(stream, written, length);
    const uint32_t cell = heap.AllocateZeroed(1, 4);
    mesh::ReadTopologyChunks(stream, vdk::GuestPtr<vdk::be_u32>(cell), vertex_count);
    const uint32_t again = *vdk::GuestPtr<vdk::be_u32>(cell);
    FuzzCheck(again != 0, "a written topology reads back");
    const vdk::GuestPtr<mesh::MeshTopology> a(again);
    FuzzCheck(a->face_count == t->face_count && a->edge_count == t->edge_count, "the same counts");
    for (uint32_t e = 0; e < t->edge_count; ++e)
      FuzzCheck(std::memcmp(&vdk::guest::At<vdk::be_u32>(t->edges + 8 * e),
                            &vdk::guest::At<vdk::be_u32>(a->edges + 8 * e), 8) == 0,
                "the same edges");
    for (uint32_t f = 0; f < t->face_count; ++f) {
      const vdk::GuestPtr<mesh::TopologyFace> x(t->faces + 16 * f), y(a->faces + 16 * f);
      FuzzCheck(((x->flags ^ y->flags) & 0x70) == 0 && x->edge_a - t->edges == y->edge_a - a->edges &&
                    x->edge_b - t->edges == y->edge_b - a->edges &&
                    x->edge_c - t->edges == y->edge_c - a->edges,
                "the same faces");
    }
    mesh::ReleaseTopologyBlock(again);
    for (uint32_t block : {cell, written, count, out, light, positions}) heap.Free(block);
  }

  tavo::fuzz::GuestFuzzWorld guest_;
  tavo::fuzz::HeapChecks checks_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TopologyWorld world;
  world.Run(data, size);
  return 0;
}
