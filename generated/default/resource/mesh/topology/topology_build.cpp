// Building a mesh's edge topology: faces and shared edges from an indexed triangle list in the
// shared scratch, packed into one resource block with the face-to-edge pointers rebased.
#include <cstdint>
#include <cstring>
#include <vector>

#include <vdk/guest/guest.h>
#include <vdkruntime/crt/memory_string.h>
#include <vdkruntime/heap/allocation.h>

#include "render/resources/device_objects_api.h"
#include "resource/mesh/topology/topology_api.h"

namespace tavo::resource::mesh {

using vdk::GuestPtr;

namespace {

constexpr uint64_t kFaceBytes = sizeof(TopologyFace);
constexpr uint64_t kEdgeBytes = sizeof(TopologyEdge);
// Scratch bytes per triangle: its face and room for three edges.
constexpr uint64_t kScratchBytesPerTriangle = kFaceBytes + 3 * kEdgeBytes;

// The distinct undirected pairs met so far, each to its edge's index and first vertex: the same
// edge the linear search from the first edge finds, since no pair is ever added twice, found in
// constant time; the first vertex kept says whether the edge runs against a request. A slot holds
// the pair (lower << 16 | higher) in its high word, and the index times two, plus 1 when the
// edge's vertex a is the lower, in its low word (all ones: empty; an index stays below 2^31).
class EdgeIndex {
 public:
  struct Found {
    uint32_t index;
    uint16_t first;  // the edge's vertex a
    bool entered;    // a new edge
  };
  // The slots live on between builds, as the build scratch does, so that a build pays no fresh
  // host pages.
  explicit EdgeIndex(uint64_t most_edges) : slots_(Slots()) {
    uint64_t slots = 16;
    while (slots < 2 * most_edges) slots *= 2;
    slots_.resize(slots);
    std::memset(slots_.data(), 0xFF, slots * sizeof(uint64_t));
    mask_ = slots - 1;
  }
  // The pair's edge; when there is none, next_index is entered as the edge (a, b).
  Found FindOrEnter(uint16_t a, uint16_t b, uint32_t next_index) {
    const uint16_t low = a < b ? a : b, high = a < b ? b : a;
    const uint32_t key = uint32_t{low} << 16 | high;
    for (uint64_t slot = Hash(key) & mask_;; slot = (slot + 1) & mask_) {
      const uint64_t s = slots_[slot];
      if (static_cast<uint32_t>(s) == kEmpty) {
        slots_[slot] = uint64_t{key} << 32 | (next_index << 1) | (a == low ? 1u : 0u);
        return {next_index, a, true};
      }
      if (s >> 32 == key) {
        const auto value = static_cast<uint32_t>(s);
        return {value >> 1, (value & 1) != 0 ? low : high, false};
      }
    }
  }

 private:
  static constexpr uint32_t kEmpty = 0xFFFFFFFF;
  static uint64_t Hash(uint32_t key) { return (uint64_t{key} * 0x9E3779B97F4A7C15ull) >> 20; }
  static std::vector<uint64_t>& Slots() {
    thread_local std::vector<uint64_t> slots;
    return slots;
  }
  std::vector<uint64_t>& slots_;
  uint64_t mask_ = 0;
};

}  // namespace

void InitTopologyFace(GuestPtr<TopologyFace> face, uint32_t reversed_a, uint32_t reversed_b,
                      uint32_t reversed_c, uint32_t edge_a, uint32_t edge_b, uint32_t edge_c) {
  vdk::guest::Enter<"InitTopologyFace">();
  face->edge_a = edge_a;
  face->edge_b = edge_b;
  face->edge_c = edge_c;
  uint8_t flags = face->flags & kFaceKeptBits;
  flags = kFaceReversedA.With(flags, (reversed_a & 1) != 0);
  flags = kFaceReversedB.With(flags, (reversed_b & 1) != 0);
  flags = kFaceReversedC.With(flags, (reversed_c & 1) != 0);
  face->flags = flags;
}

void InitTopologyEdge(GuestPtr<TopologyEdge> edge, uint16_t a, uint16_t b) {
  vdk::guest::Enter<"InitTopologyEdge">();
  edge->a = a;
  edge->b = b;
  edge->counter = 0;
}

bool EdgeIsReverseOf(GuestPtr<TopologyEdge> edge, uint16_t x, uint16_t y) {
  vdk::guest::Enter<"EdgeIsReverseOf">();
  return edge->a == y && edge->b == x;
}

bool EdgeJoins(GuestPtr<TopologyEdge> edge, uint16_t a, uint16_t b) {
  vdk::guest::Enter<"EdgeJoins">();
  return (edge->a == a && edge->b == b) || (edge->a == b && edge->b == a);
}

uint8_t ClearFaceLitMark(GuestPtr<TopologyFace> face) {
  vdk::guest::Enter<"ClearFaceLitMark">();
  face->flags = kFaceLit.With(face->flags.get(), false);
  return face->flags;
}

uint32_t FindOrAddEdge(uint32_t edges, GuestPtr<vdk::be_u32> count, uint16_t a, uint16_t b) {
  vdk::guest::Enter<"FindOrAddEdge">();
  const GuestPtr<TopologyEdge> first(edges);
  const uint32_t n = *count;
  for (uint32_t i = 0; i < n; ++i)
    if (EdgeJoins(first + static_cast<int32_t>(i), a, b)) return (first + static_cast<int32_t>(i)).address();
  const GuestPtr<TopologyEdge> added = first + static_cast<int32_t>(n);
  *count = n + 1;
  InitTopologyEdge(added, a, b);
  return added.address();
}

void BuildFacesAndEdges(uint32_t faces, uint32_t edges, GuestPtr<vdk::be_u32> face_count,
                        GuestPtr<vdk::be_u32> edge_count, uint32_t indices,
                        uint32_t triangle_count) {
  vdk::guest::Enter<"BuildFacesAndEdges">();
  const GuestPtr<vdk::be_u16> corners(indices);
  const GuestPtr<TopologyEdge> first_edge(edges);
  EdgeIndex index(3 * uint64_t{triangle_count});
  uint32_t count = 0;
  for (uint32_t t = 0; t < triangle_count; ++t) {
    const GuestPtr<vdk::be_u16> triangle = corners + static_cast<int32_t>(3 * t);
    const uint16_t i[3] = {triangle[0], triangle[1], triangle[2]};
    const GuestPtr<TopologyFace> face = GuestPtr<TopologyFace>(faces) + static_cast<int32_t>(t);
    TopologyFace built;
    uint8_t flags = face->flags & kFaceKeptBits;
    vdk::be_u32* const edge[3] = {&built.edge_a, &built.edge_b, &built.edge_c};
    for (int k = 0; k < 3; ++k) {
      const uint16_t x = i[k], y = i[(k + 1) % 3];
      const EdgeIndex::Found found = index.FindOrEnter(x, y, count);
      const GuestPtr<TopologyEdge> e = first_edge + static_cast<int32_t>(found.index);
      if (found.entered) {
        TopologyEdge added;
        added.a = x;
        added.b = y;
        added.counter = 0;
        *e = added;
        ++count;
      }
      *edge[k] = e.address();
      // Against the request when the edge holds (y, x): its vertex a is y (an edge of one vertex
      // holds its pair both ways).
      if (found.first == y) flags |= static_cast<uint8_t>(0x40 >> k);
    }
    built.flags = flags;
    built.unused_1 = face->unused_1;
    *face = built;
  }
  *face_count = triangle_count;
  *edge_count = count;
}

uint32_t BuildTopology(uint32_t indices, uint32_t triangle_count) {
  vdk::guest::Enter<"BuildTopology">();
  const uint64_t need = kScratchBytesPerTriangle * triangle_count;
  if (need > UINT32_MAX) return 0;  // no scratch of that size exists
  const GuestPtr<TopologyScratch> scratch = kTopologyScratch;
  if (need > scratch->capacity) {
    if (scratch->buffer != 0) vdk::crt::OperatorDelete(scratch->buffer);
    scratch->buffer = 0;
    scratch->capacity = 0;
    const uint32_t buffer = vdk::crt::OperatorNew(static_cast<uint32_t>(need));
    if (buffer == 0) return 0;  // the capacity stays 0 rather than promising a buffer not there
    scratch->buffer = buffer;
    scratch->capacity = static_cast<uint32_t>(need);
  }
  const uint32_t faces = scratch->buffer;
  const uint32_t edges = faces + static_cast<uint32_t>(kFaceBytes * triangle_count);
  vdk::guest::StackLocal<vdk::be_u32> face_count;
  vdk::guest::StackLocal<vdk::be_u32> edge_count;
  BuildFacesAndEdges(faces, edges, face_count.ptr(), edge_count.ptr(), indices, triangle_count);
  return PackTopology(faces, edges, *face_count, *edge_count);
}

uint32_t PackTopology(uint32_t faces, uint32_t edges, uint32_t face_count, uint32_t edge_count) {
  vdk::guest::Enter<"PackTopology">();
  const uint64_t faces_end = kFaceBytes * (uint64_t{face_count} + 1);
  const uint64_t size = faces_end + kEdgeBytes * edge_count;
  if (size > UINT32_MAX) return 0;
  const uint32_t block = render::resources::AllocResourceBlock(static_cast<uint32_t>(size));
  if (block == 0) return 0;
  const uint32_t new_edges = block + static_cast<uint32_t>(faces_end);
  if (edge_count > 0)
    vdk::crt::Memcpy(new_edges, edges, static_cast<uint32_t>(kEdgeBytes * edge_count));
  const GuestPtr<MeshTopology> topology(block);
  topology->edge_count = edge_count;
  topology->edges = new_edges;
  topology->faces = block + sizeof(MeshTopology);
  topology->face_count = face_count;
  if (face_count == 0) return block;
  // The first face's edge A is the first edge of the array it was built in.
  const GuestPtr<TopologyFace> source(faces);
  const GuestPtr<TopologyFace> packed(topology->faces);
  const uint32_t old_base = source->edge_a;
  // A pointer outside the edges (a record's) would send every walk of the faces astray.
  auto rebase = [&](uint32_t pointer, uint32_t& rebased) {
    const uint32_t index = (pointer - old_base) >> 3;
    if (index >= edge_count) return false;
    rebased = new_edges + static_cast<uint32_t>(kEdgeBytes * index);
    return true;
  };
  for (uint32_t f = 0; f < face_count; ++f) {
    const GuestPtr<TopologyFace> from = source + static_cast<int32_t>(f);
    const GuestPtr<TopologyFace> to = packed + static_cast<int32_t>(f);
    uint32_t a = 0, b = 0, c = 0;
    if (!rebase(from->edge_a, a) || !rebase(from->edge_b, b) || !rebase(from->edge_c, c)) {
      render::resources::FreeResourceBlock(block);
      return 0;
    }
    to->edge_a = a;
    to->edge_b = b;
    to->edge_c = c;
    to->flags = static_cast<uint8_t>((to->flags & kFaceKeptBits) |
                                     (from->flags & kFaceReversedBits));
  }
  return block;
}

void ReleaseTopologyBlock(uint32_t topology) {
  vdk::guest::Enter<"ReleaseTopologyBlock">();
  if (topology != 0) render::resources::FreeResourceBlock(topology);
}

}  // namespace tavo::resource::mesh
