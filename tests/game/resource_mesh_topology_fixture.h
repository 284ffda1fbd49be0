// A guest world for the mesh topology: the checking heaps, the engine allocator and the resource
// phase as doubles that track every block, the zero constant, an index list and a memory stream,
// and the topology read back as host values (edges by index, so two blocks compare).
#pragma once

#include <array>
#include <cstdint>
#include <set>
#include <vector>

#include <gtest/gtest.h>
#include <vdkruntime/crt/byte_stream.h>
#include <vdkruntime/heap/allocation.h>

#include "engine/game/game_api.h"
#include "engine/memory/memory_api.h"
#include "resource/mesh/mesh_api.h"
#include "support/guest_test.h"

namespace tavo::resource::mesh::test {

using Triangle = std::array<uint16_t, 3>;

struct HostEdge {
  uint16_t a, b;
  int32_t counter;
  bool operator==(const HostEdge&) const = default;
};
struct HostFace {
  uint8_t flags;                 // bits 4 to 7
  std::array<uint32_t, 3> edge;  // indices into the edges
  bool operator==(const HostFace&) const = default;
};
struct HostTopology {
  std::vector<HostFace> faces;
  std::vector<HostEdge> edges;
  bool operator==(const HostTopology&) const = default;
};

class TopologyTest : public GuestTest {
 protected:
  static constexpr uint32_t kWork = 0x38000000;  // indices, streams, outputs
  static constexpr uint32_t kIndices = kWork;
  static constexpr uint32_t kStream = kWork + 0x40000;
  static constexpr uint32_t kStreamData = kWork + 0x40100;
  static constexpr uint32_t kCell = kWork + 0x80000;
  static constexpr uint32_t kOut = kWork + 0x80100;
  static constexpr uint32_t kPositions = kWork + 0x90001;  // unaligned on purpose
  static constexpr uint32_t kLight = kWork + 0xA0002;
  static constexpr uint32_t kScratchCell = 0x82B3C264;

  void SetUp() override {
    GuestTest::SetUp();
    StartCheckingHeaps(32);
    Commit(kWork, 0x100000);
    InstallRegisteredFunctions();
    PlantFloat(0x82005390, 0.0f);
    PlantU32(kScratchCell, 0);
    PlantU32(kScratchCell + 4, 0);
    RegisterDouble(engine::game::kPushPhaseForResource, [this](uint32_t phase) {
      phases.push_back(phase);
    });
    RegisterDouble(engine::game::kPopMemoryPhase, [this] { phases.pop_back(); });
    RegisterDouble(engine::memory::kEngineAlloc, [this](uint32_t size, uint32_t second) {
      EXPECT_EQ(second, 1u);
      EXPECT_EQ(phases, std::vector<uint32_t>{0});
      asked.push_back(size);
      if (refuse_blocks) return 0u;
      const uint32_t block = vdk::crt::Malloc(size);  // exactly the size: overruns are found
      // The second channel does not clear: a block may hold an earlier block's bytes.
      for (uint32_t i = 0; i < size && i < stale.size(); ++i) PlantU8(block + i, stale[i]);
      live.insert(block);
      return block;
    });
    RegisterDouble(engine::memory::kEngineFree, [this](vdk::GuestPtr<vdk::be_u32> cell,
                                                       uint32_t second) {
      EXPECT_EQ(second, 1u);
      const uint32_t block = *cell;
      EXPECT_EQ(live.erase(block), 1u) << "a block freed that was not handed out";
      vdk::crt::Free(block);
      *cell = 0;
    });
  }
  void TearDown() override {
    for (uint32_t block : live) vdk::crt::Free(block);
    const uint32_t scratch = ReadU32(kScratchCell);
    if (scratch != 0) vdk::crt::OperatorDelete(scratch);
    StopCheckingHeaps();
    GuestTest::TearDown();
  }

  void PlantTriangles(const std::vector<Triangle>& triangles, uint32_t at = kIndices) {
    for (size_t t = 0; t < triangles.size(); ++t)
      for (size_t k = 0; k < 3; ++k) PlantU16(at + static_cast<uint32_t>(6 * t + 2 * k), triangles[t][k]);
  }
  uint32_t Build(const std::vector<Triangle>& triangles) {
    PlantTriangles(triangles);
    return BuildTopology(kIndices, static_cast<uint32_t>(triangles.size()));
  }

  // The block read back: its header must place faces and edges as the packed form does, and every
  // face pointer must name an edge of the block.
  HostTopology Read(uint32_t block) {
    HostTopology t;
    const uint32_t faces = ReadU32(block), edges = ReadU32(block + 4);
    const uint32_t face_count = ReadU32(block + 8), edge_count = ReadU32(block + 12);
    EXPECT_EQ(faces, block + 16);
    EXPECT_EQ(edges, block + 16 * (face_count + 1));
    for (uint32_t e = 0; e < edge_count; ++e)
      t.edges.push_back({ReadU16(edges + 8 * e), ReadU16(edges + 8 * e + 2),
                         static_cast<int32_t>(ReadU32(edges + 8 * e + 4))});
    for (uint32_t f = 0; f < face_count; ++f) {
      HostFace face{static_cast<uint8_t>(ReadU8(faces + 16 * f) & 0xF0), {}};
      for (uint32_t k = 0; k < 3; ++k) {
        const uint32_t pointer = ReadU32(faces + 16 * f + 4 + 4 * k);
        EXPECT_EQ((pointer - edges) % 8, 0u);
        EXPECT_LT((pointer - edges) / 8, edge_count);
        face.edge[k] = (pointer - edges) / 8;
      }
      t.faces.push_back(face);
    }
    return t;
  }

  // The same topology by the linear search from the first edge, on the host.
  static HostTopology BruteForce(const std::vector<Triangle>& triangles) {
    HostTopology t;
    for (const Triangle& tri : triangles) {
      HostFace face{0, {}};
      for (int k = 0; k < 3; ++k) {
        const uint16_t x = tri[k], y = tri[(k + 1) % 3];
        uint32_t found = 0;
        while (found < t.edges.size() && !((t.edges[found].a == x && t.edges[found].b == y) ||
                                            (t.edges[found].a == y && t.edges[found].b == x)))
          ++found;
        if (found == t.edges.size()) t.edges.push_back({x, y, 0});
        face.edge[k] = found;
        if (t.edges[found].a == y && t.edges[found].b == x) face.flags |= 0x40 >> k;
      }
      t.faces.push_back(face);
    }
    return t;
  }

  uint32_t OpenInput(const std::vector<uint8_t>& bytes) {
    PlantBytes(kStreamData, bytes);
    return vdk::crt::OpenMemoryInputStream(kStream, kStreamData, static_cast<uint32_t>(bytes.size()));
  }
  uint32_t OpenOutput() { return vdk::crt::OpenMemoryOutputStream(kStream, kStreamData, 0x30000); }
  std::vector<uint8_t> Written() {
    return ReadBytes(kStreamData, vdk::crt::StreamPosition(kStream));
  }

  std::vector<uint32_t> phases;
  std::set<uint32_t> live;
  std::vector<uint32_t> asked;  // the size of every block asked for
  std::vector<uint8_t> stale;   // the bytes every new block starts with
  bool refuse_blocks = false;
};

// Chunk bytes as a file holds them: the tag word and the size big-endian, then the payload.
inline void AppendWord(std::vector<uint8_t>& out, uint32_t word) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(word >> shift));
}
inline void AppendChunk(std::vector<uint8_t>& out, uint32_t tag, const std::vector<uint8_t>& payload) {
  AppendWord(out, tag);
  AppendWord(out, static_cast<uint32_t>(payload.size()));
  out.insert(out.end(), payload.begin(), payload.end());
}
inline std::vector<uint8_t> Word(uint32_t value) {
  std::vector<uint8_t> out;
  AppendWord(out, value);
  return out;
}

}  // namespace tavo::resource::mesh::test
