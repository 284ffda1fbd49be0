// Building the edge topology of 20,000 triangles (a 101 x 101 vertex grid, every inner edge shared
// by two faces in opposite directions): the guest build in the shared scratch and its packing into
// a resource block, against the same algorithm (the same pair look-up, the same face and edge
// order, the same packed layout) on native-endian host arrays.
#include <cstdint>
#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/game/game_api.h"
#include "engine/memory/memory_api.h"
#include "guest_pair_bench.h"
#include "resource/mesh/mesh_api.h"

namespace {

using tavo::bench::Get;
using tavo::bench::GuestBenchEnvironment;
using tavo::bench::TimePair;
namespace mesh = tavo::resource::mesh;

constexpr uint32_t kSide = 101;
// Two triangles per grid cell: 2 * 100 * 100 = 20000.
constexpr uint32_t kTriangles = 2 * (kSide - 1) * (kSide - 1);
constexpr uint32_t kRegion = 0x38000000;
constexpr uint32_t kIndices = kRegion;
constexpr uint32_t kBlocks = kRegion + 0x100000;  // one resource block at a time
constexpr uint32_t kRegionBytes = 0x400000;

// Returns the same address for every request, so a second block would overwrite the first: each
// topology must be released before the next is built. The matching free only clears the caller's
// cell.
uint32_t BenchAlloc(uint32_t, uint32_t) { return kBlocks; }
void BenchFree(vdk::GuestPtr<vdk::be_u32> cell, uint32_t) { *cell = 0; }
void NoPop() {}
void NoPush(uint32_t) {}

std::vector<uint16_t> GridTriangles() {
  std::vector<uint16_t> out;
  for (uint32_t y = 0; y + 1 < kSide; ++y)
    for (uint32_t x = 0; x + 1 < kSide; ++x) {
      // The highest vertex number is 101 * 101 - 1 = 10200, which fits in 16 bits. For v = 0 the
      // cell gives (0, 1, 101) and (1, 102, 101), whose shared edge runs 1 to 101 in the first and
      // 101 to 1 in the second.
      const auto v = static_cast<uint16_t>(y * kSide + x);
      const auto right = static_cast<uint16_t>(v + 1), up = static_cast<uint16_t>(v + kSide),
                 diagonal = static_cast<uint16_t>(v + kSide + 1);
      out.insert(out.end(), {v, right, up, right, diagonal, up});
    }
  return out;
}

// Must stay 16 bytes, as the packed block places face t at 16 * (t + 1), and an edge must stay 8
// bytes for the offsets to hold.
struct HostFace {
  uint8_t flags;
  uint8_t unused[3];
  uint32_t edge[3];  // offsets into the edges, as the packed block holds pointers
};
struct HostEdge {
  uint16_t a, b;
  int32_t counter;
};

// The native build: the same open-addressed pair look-up, the same scratch, the same packing.
class HostTopologyBuilder {
 public:
  void Build(const std::vector<uint16_t>& indices, uint32_t n) {
    faces_.resize(n);
    // Room for the worst case, in which no two faces share an edge.
    edges_.resize(3 * size_t{n});
    // At least twice as many slots as possible edges, so a probe always meets an empty slot and
    // ends. For 20000 faces the first power of two not below 120000 is 131072.
    uint64_t slots = 16;
    while (slots < 6 * uint64_t{n}) slots *= 2;
    slots_.resize(slots);
    // All bits set marks a slot as empty. The low half of a used slot is an edge number times two
    // plus a bit, far below 0xFFFFFFFF for this mesh.
    std::memset(slots_.data(), 0xFF, slots * sizeof(uint64_t));
    const uint64_t mask = slots - 1;
    uint32_t count = 0;
    for (uint32_t t = 0; t < n; ++t) {
      HostFace& face = faces_[t];
      uint8_t flags = face.flags & 0x0F;
      for (int k = 0; k < 3; ++k) {
        const uint16_t x = indices[3 * t + k], y = indices[3 * t + (k + 1) % 3];
        // Sorting the two ends gives both directions one key: 1 to 101 and 101 to 1 both become 1
        // << 16 | 101 = 65637.
        const uint16_t low = x < y ? x : y, high = x < y ? y : x;
        const uint32_t key = uint32_t{low} << 16 | high;
        uint64_t slot = ((uint64_t{key} * 0x9E3779B97F4A7C15ull) >> 20) & mask;
        // Steps to the next slot, wrapping at the end, until it finds this pair or an empty slot.
        while (static_cast<uint32_t>(slots_[slot]) != 0xFFFFFFFF && slots_[slot] >> 32 != key)
          slot = (slot + 1) & mask;
        if (static_cast<uint32_t>(slots_[slot]) == 0xFFFFFFFF) {
          // The high half keeps the key, the low half the edge number and whether the first face
          // ran it from low to high. Edges are numbered in the order they are first met, which the
          // comparison with the guest build relies on.
          slots_[slot] = uint64_t{key} << 32 | (count << 1) | (x == low ? 1u : 0u);
          edges_[count] = {x, y, 0};
          ++count;
        }
        const auto value = static_cast<uint32_t>(slots_[slot]);
        face.edge[k] = 8 * (value >> 1);
        // The chosen end is where the stored edge starts, so the flag is set when this face runs
        // it backwards: 0x40, 0x20 and 0x10 for sides 0, 1 and 2. In the first cell the second
        // face ends with 101 to 1, so it gets 0x10.
        if (((value & 1) != 0 ? low : high) == y) flags |= 0x40 >> k;
      }
      face.flags = flags;
    }
    // Packed: header, faces, edges in one block.
    block_.resize(16 * (size_t{n} + 1) + 8 * size_t{count});
    // The edges follow the 16-byte header and the faces directly, at byte 320016 for 20000 faces.
    std::memcpy(block_.data() + 16 * (size_t{n} + 1), edges_.data(), 8 * size_t{count});
    for (uint32_t t = 0; t < n; ++t) {
      HostFace& packed = *reinterpret_cast<HostFace*>(block_.data() + 16 * (size_t{t} + 1));
      // Replaces only the three direction bits and keeps the low four already in the block.
      packed.flags = static_cast<uint8_t>((packed.flags & 0x0F) | (faces_[t].flags & 0x70));
      for (int k = 0; k < 3; ++k) packed.edge[k] = faces_[t].edge[k] - faces_[0].edge[0];
    }
    edge_count_ = count;
  }
  uint32_t edge_count() const { return edge_count_; }
  // The reference points into the packed block, so it holds only until the next Build, and t must
  // be below that build's face count.
  const HostFace& face(uint32_t t) const {
    return *reinterpret_cast<const HostFace*>(block_.data() + 16 * (size_t{t} + 1));
  }

 private:
  std::vector<HostFace> faces_;
  std::vector<HostEdge> edges_;
  std::vector<uint64_t> slots_;  // as the guest build's pair look-up keeps them
  std::vector<uint8_t> block_;
  uint32_t edge_count_ = 0;
};

// The guest header holds the face and edge addresses, then the two counts. Guest faces hold edge
// addresses, so the edge base is subtracted before they are compared with the host's offsets.
bool SameTopology(uint32_t topology, const HostTopologyBuilder& host) {
  if (Get(topology + 8) != kTriangles || Get(topology + 12) != host.edge_count()) return false;
  const uint32_t faces = Get(topology), edges = Get(topology + 4);
  for (uint32_t t = 0; t < kTriangles; ++t) {
    const HostFace& f = host.face(t);
    // Masks out all but the direction bits, as the low four are not results of the build.
    if (((vdk::guest::At<vdk::be_u8>(faces + 16 * t) ^ f.flags) & 0x70) != 0) return false;
    for (uint32_t k = 0; k < 3; ++k)
      if (Get(faces + 16 * t + 4 + 4 * k) - edges != f.edge[k]) return false;
  }
  return true;
}

void BM_BuildTopologyGuestVsNative(benchmark::State& state) {
  GuestBenchEnvironment env(64);
  vdk::memory::GuestMemory::Active()->Commit(kRegion, kRegionBytes);
  tavo::bench::TableOverrides overrides;
  namespace game = tavo::engine::game;
  namespace mem = tavo::engine::memory;
  const struct {
    uint32_t address;
    vdk::GuestFunction fn;
    vdk::runtime::TypedFunction typed;
  } stand_ins[] = {
      {game::kPopMemoryPhase.kAddress, vdk::guest::HostFunction<&NoPop>(), vdk::guest::TypedHostFunction<&NoPop>()},
      {game::kPushPhaseForResource.kAddress, vdk::guest::HostFunction<&NoPush>(), vdk::guest::TypedHostFunction<&NoPush>()},
      {mem::kEngineAlloc.kAddress, vdk::guest::HostFunction<&BenchAlloc>(), vdk::guest::TypedHostFunction<&BenchAlloc>()},
      {mem::kEngineFree.kAddress, vdk::guest::HostFunction<&BenchFree>(), vdk::guest::TypedHostFunction<&BenchFree>()},
  };
  // The replacements must be in place before the first BuildTopology below, so that its block
  // comes from the fixed address.
  for (const auto& s : stand_ins) overrides.Install(s.address, s.fn, s.typed);
  const std::vector<uint16_t> indices = GridTriangles();
  for (size_t i = 0; i < indices.size(); ++i)
    vdk::guest::At<vdk::be_u16>(kIndices + 2 * static_cast<uint32_t>(i)) = indices[i];
  HostTopologyBuilder host;
  // This untimed build also sizes the vectors, so the timed native passes reuse their memory.
  host.Build(indices, kTriangles);
  const uint32_t topology = mesh::BuildTopology(kIndices, kTriangles);
  if (topology == 0 || !SameTopology(topology, host))
    state.SkipWithError("the native baseline computed something else");
  // Released only after the comparison has read it, and before the timed passes reuse the same
  // address.
  mesh::ReleaseTopologyBlock(topology);
  TimePair(
      state, kTriangles,
      [&] {
        host.Build(indices, kTriangles);
        benchmark::ClobberMemory();
      },
      [&] {
        // Build and release are timed together, since only one block can exist at a time.
        mesh::ReleaseTopologyBlock(mesh::BuildTopology(kIndices, kTriangles));
        benchmark::ClobberMemory();
      },
      "native_ns", "guest_ns");
}
BENCHMARK(BM_BuildTopologyGuestVsNative);

}  // namespace
