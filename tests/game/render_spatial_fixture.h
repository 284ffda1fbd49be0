// The spatial module's test fixture: the module's functions installed, an engine allocator
// double that records every request and hands out blocks from a test heap (the first channel
// zero-filled, the second filled with 0xCD as a channel that does not clear), a free double that
// records the cell and the block it held and clears the cell, error-report doubles, and helpers
// that plant dynamic meshes and part headers by their literal layout.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "engine/memory/memory_api.h"
#include "render/spatial/spatial_api.h"
#include "script/errors/errors_api.h"
#include "support/guest_test.h"

namespace tavo::render::spatial::test {

// DynamicMesh offsets.
inline constexpr uint32_t kPositions = 0, kNormals = 4, kWord8 = 8, kByte12 = 12, kByte13 = 13,
                          kKinds = 16, kParts = 20, kRecords = 24, kGroupBoxes = 28,
                          kAlignMode = 32, kVertexCount = 36, kSlotCount = 38, kRecordCount = 40,
                          kGroupCount = 42, kRadius = 44, kCentre = 48, kEdgeCount = 64,
                          kWord72 = 72, kWord76 = 76, kWord80 = 80, kWord88 = 88, kMeshSize = 92;

// The empty-box constants of the image (minimum corner, maximum corner) and the zero constant.
inline constexpr uint32_t kEmptyMinConstant = 0x820092CC;
inline constexpr uint32_t kEmptyMaxConstant = 0x820093B8;
inline constexpr uint32_t kZeroConstant = 0x82005390;
inline constexpr uint32_t kModuleIdByte = 0x8283DD94;

// The tests' own cells and vectors, and the heap the allocator double hands out.
inline constexpr uint32_t kScratch = 0x82680000;
inline constexpr uint32_t kHeap = 0x82700000;
inline constexpr uint32_t kHeapEnd = 0x82800000;

inline uint32_t Bits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}

class SpatialTest : public GuestTest {
 protected:
  struct Allocation {
    uint32_t size;
    uint32_t channel;
    uint32_t block;
    bool operator==(const Allocation&) const = default;
  };
  struct Release {
    uint32_t cell;
    uint32_t block;
    bool operator==(const Release&) const = default;
  };
  struct Report {
    uint16_t fatal_below;
    uint8_t module;
    uint32_t context;
    uint16_t code;
    uint32_t a, b, c, extra;
    bool operator==(const Report&) const = default;
  };

  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    PlantFloat(kEmptyMinConstant, 1e30f);
    PlantFloat(kEmptyMaxConstant, -1e30f);
    PlantFloat(kZeroConstant, 0.0f);
    PlantU8(kModuleIdByte, 7);
    RegisterDouble(engine::memory::kEngineAlloc, [this](uint32_t size, uint32_t channel) {
      uint32_t block = 0;
      if (fail_at_ != allocations_.size() && size <= kHeapEnd - next_) {
        block = next_;
        next_ += (size + 15) & ~15u;
        for (uint32_t i = 0; i < size; ++i)
          PlantU8(block + i, channel == 0 ? 0 : 0xCD);
      }
      allocations_.push_back({size, channel, block});
      return block;
    });
    RegisterDouble(engine::memory::kEngineFree, [this](vdk::GuestPtr<vdk::be_u32> cell, uint32_t) {
      releases_.push_back({cell.address(), ReadU32(cell.address())});
      PlantU32(cell.address(), 0);
    });
    RegisterDouble(script::errors::kClearError,
                   [this](uint32_t context) { cleared_.push_back(context); });
    RegisterDouble(script::errors::kRaiseError,
                   [this](uint16_t fatal_below, uint8_t module, uint32_t context, uint16_t code,
                          uint32_t a, uint32_t b, uint32_t c, uint32_t extra) {
                     reports_.push_back({fatal_below, module, context, code, a, b, c, extra});
                   });
  }

  // Zeroed bytes of the heap, outside the record of allocations.
  uint32_t Take(uint32_t size) {
    const uint32_t block = next_;
    next_ += (size + 15) & ~15u;
    for (uint32_t i = 0; i < size; ++i)
      PlantU8(block + i, 0);
    return block;
  }

  // A mesh planted by hand: vertices positions (and a normal array), slots kind and part words
  // (all 0), the counts.
  uint32_t PlantMesh(int16_t vertices, int16_t slots) {
    const uint32_t mesh = Take(kMeshSize);
    PlantU32(mesh + kPositions, Take(12 * static_cast<uint32_t>(vertices)));
    PlantU32(mesh + kNormals, Take(12 * static_cast<uint32_t>(vertices)));
    PlantU32(mesh + kKinds, Take(2 * static_cast<uint32_t>(slots)));
    PlantU32(mesh + kParts, Take(4 * static_cast<uint32_t>(slots)));
    PlantU16(mesh + kVertexCount, static_cast<uint16_t>(vertices));
    PlantU16(mesh + kSlotCount, static_cast<uint16_t>(slots));
    return mesh;
  }
  // A header of size bytes in slot, with the kind.
  uint32_t PlantPart(uint32_t mesh, uint32_t slot, uint16_t kind, uint32_t size) {
    const uint32_t header = Take(size);
    PlantU16(ReadU32(mesh + kKinds) + 2 * slot, kind);
    PlantU32(ReadU32(mesh + kParts) + 4 * slot, header);
    return header;
  }
  void PlantVertex(uint32_t mesh, uint32_t index, float x, float y, float z) {
    const uint32_t at = ReadU32(mesh + kPositions) + 12 * index;
    PlantFloat(at, x);
    PlantFloat(at + 4, y);
    PlantFloat(at + 8, z);
  }
  std::vector<float> ReadFloats(uint32_t address, uint32_t count) const {
    std::vector<float> out;
    for (uint32_t i = 0; i < count; ++i)
      out.push_back(ReadFloat(address + 4 * i));
    return out;
  }
  std::vector<uint16_t> ReadU16s(uint32_t address, uint32_t count) const {
    std::vector<uint16_t> out;
    for (uint32_t i = 0; i < count; ++i)
      out.push_back(ReadU16(address + 2 * i));
    return out;
  }
  std::vector<uint32_t> Sizes() const {
    std::vector<uint32_t> out;
    for (const Allocation& a : allocations_)
      out.push_back(a.size);
    return out;
  }

  static MeshPtr Mesh(uint32_t address) { return MeshPtr(address); }

  std::vector<Allocation> allocations_;
  std::vector<Release> releases_;
  std::vector<uint32_t> cleared_;
  std::vector<Report> reports_;
  size_t fail_at_ = SIZE_MAX;  // the index of an allocation that fails
  uint32_t next_ = kHeap;
};

}  // namespace tavo::render::spatial::test
