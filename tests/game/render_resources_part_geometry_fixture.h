// A mesh planted at literal offsets for the part geometry tests: three source vertices, one part
// of one triangle with two texture-coordinate layers, doubles for the engine's lock, phase and
// allocator and for the core's vertex buffers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/graphics/buffers.h>
#include <vdkruntime/graphics/resource.h>
#include <vdkruntime/heap/process_heap.h>

#include "engine/game/game_api.h"
#include "engine/helpers/helpers_api.h"
#include "engine/memory/memory_api.h"
#include "render/core/core_api.h"
#include "support/guest_test.h"

namespace tavo::render::resources::test {

// Mesh: +0 positions, +4 normals, +8 shade, +16 kinds, +20 entries, +36 vertex count, +38 entry
// count, +88 flags. Part: +0 material, +4 triangles, +6 tex count, +8 layers, +12 corner
// positions, +16 corner tex coords, +24 tex coords, +40 source count, +44 cell, +50 stored count,
// +72 state. State: +0/+4 selectors, +20 input flags, +24 colour mix B, +28 shade mix A.
// Material: +0 first word, +90 option flags, +100 stage count, stages of 72 bytes from +104 (+6
// source byte, +8 third word).
inline constexpr uint32_t kBase = 0x38000000;
inline constexpr uint32_t kMesh = kBase;
inline constexpr uint32_t kPositions = kBase + 0x100;
inline constexpr uint32_t kNormals = kBase + 0x200;
inline constexpr uint32_t kShade = kBase + 0x300;
inline constexpr uint32_t kChannel0 = kBase + 0x340, kChannel2 = kBase + 0x360,
                          kChannel3 = kBase + 0x380;
inline constexpr uint32_t kKinds = kBase + 0x400, kEntries = kBase + 0x440;
inline constexpr uint32_t kPart = kBase + 0x500;
inline constexpr uint32_t kCornerPositions = kBase + 0x600, kCornerTex = kBase + 0x640;
inline constexpr uint32_t kTexCoords = kBase + 0x700;
inline constexpr uint32_t kState = kBase + 0x800;
inline constexpr uint32_t kMaterial = kBase + 0x900;
inline constexpr uint32_t kColours = kBase + 0xC00;
inline constexpr uint32_t kTable = kBase + 0xD00, kTableHead = kBase + 0xD40;
inline constexpr uint32_t kPool = 0x38400000;  // the engine allocator double's blocks
inline constexpr uint32_t kBuildWords = 0x82CDF100;  // selectors A, B, switch, defer, flag byte

class PartGeometryTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    ASSERT_TRUE(vdk::heap::InitProcessHeaps(
        memory(), {.heap_size_mb = 16, .physical_size_mb = 16, .checking = true}));
    Commit(kBase, 0x900000);
    InstallRegisteredFunctions();
    RegisterDouble(engine::game::kEnterLoadLock, [this] { events_.push_back("enter"); });
    RegisterDouble(engine::game::kLeaveLoadLock, [this] { events_.push_back("leave"); });
    RegisterDouble(engine::game::kPushPhaseForResource,
                   [this](uint32_t r) { events_.push_back("push" + std::to_string(r)); });
    RegisterDouble(engine::game::kPopMemoryPhase, [this] { events_.push_back("pop"); });
    RegisterDouble(engine::memory::kEngineAlloc, [this](uint32_t size, uint32_t channel) {
      EXPECT_EQ(channel, 1u);
      if (fail_alloc_after_ >= 0 && allocs_ >= fail_alloc_after_) return 0u;
      ++allocs_;
      const uint32_t block = next_;
      next_ += (size + 15) & ~15u;
      return block;
    });
    RegisterDouble(engine::memory::kEngineFree, [this](vdk::GuestPtr<vdk::be_u32> cell, uint32_t) {
      freed_.push_back(*cell);
      *cell = 0;
    });
    RegisterDouble(core::kCreateVertexBuffer,
                   [this](uint32_t, uint32_t length, uint32_t out, uint32_t region) {
                     regions_.push_back(region);
                     ++vertex_buffers_;
                     if (fail_vertex_buffer_) return 0x8007000Eu;
                     const uint32_t buffer = vdk::graphics::CreateVertexBuffer(length, 0, 0);
                     PlantU32(out, buffer);
                     return buffer != 0 ? 0u : 0x8007000Eu;
                   });
    RegisterDouble(engine::helpers::kGetTableEntryWord, [](uint32_t, int16_t) { return 0u; });
    PlantMesh();
  }
  void TearDown() override {
    const uint32_t cell = ReadU32(kPart + 44);
    if (cell != 0) {
      vdk::graphics::Release(ReadU32(cell + 12));
      if (ReadU32(cell + 24) != 0) vdk::graphics::Release(ReadU32(cell + 24));
    }
    EXPECT_TRUE(vdk::heap::ProcessHeap()->Check().empty());
    vdk::heap::ShutdownProcessHeaps();
    GuestTest::TearDown();
  }
  void PlantPoint(uint32_t at, float x, float y, float z) {
    PlantFloat(at, x);
    PlantFloat(at + 4, y);
    PlantFloat(at + 8, z);
  }
  void PlantMesh() {
    for (uint32_t i = 0; i < 3; ++i) {
      const float k = static_cast<float>(i + 1);
      PlantPoint(kPositions + 12 * i, k, 10 * k, 100 * k);
      PlantPoint(kNormals + 12 * i, -k, 0.5f, 0.25f);
    }
    PlantU32(kShade, kChannel0);
    PlantU32(kShade + 4, 0);
    PlantU32(kShade + 8, kChannel2);
    PlantU32(kShade + 12, kChannel3);
    for (uint32_t i = 0; i < 3; ++i) {
      PlantFloat(kChannel0 + 4 * i, 0.5f);
      PlantFloat(kChannel2 + 4 * i, 0.25f);
      PlantFloat(kChannel3 + 4 * i, 0.75f);
    }
    PlantU32(kMesh + 0, kPositions);
    PlantU32(kMesh + 4, kNormals);
    PlantU32(kMesh + 8, kShade);
    PlantU32(kMesh + 16, kKinds);
    PlantU32(kMesh + 20, kEntries);
    PlantU16(kMesh + 36, 3);
    PlantU16(kMesh + 38, 1);
    PlantU32(kMesh + 88, 0);
    PlantU16(kKinds, 1);
    PlantU32(kEntries, kPart);
    PlantU32(kPart + 0, kMaterial);
    PlantU16(kPart + 4, 1);
    PlantU16(kPart + 6, 4);
    PlantU16(kPart + 8, 2);
    PlantU32(kPart + 12, kCornerPositions);
    PlantU32(kPart + 16, kCornerTex);
    PlantU32(kPart + 24, kTexCoords);
    PlantU16(kPart + 40, 0);
    PlantU32(kPart + 44, 0);
    PlantU16(kPart + 50, 0);
    PlantU32(kPart + 72, kState);
    const uint16_t corners[3] = {2, 0, 1};
    const uint16_t tex[6] = {0, 1, 2, 3, 3, 0};  // layer 0, then layer 1
    for (uint32_t c = 0; c < 3; ++c) PlantU16(kCornerPositions + 2 * c, corners[c]);
    for (uint32_t k = 0; k < 6; ++k) PlantU16(kCornerTex + 2 * k, tex[k]);
    for (uint32_t t = 0; t < 4; ++t) {
      PlantFloat(kTexCoords + 8 * t, static_cast<float>(t) + 0.5f);
      PlantFloat(kTexCoords + 8 * t + 4, static_cast<float>(t) + 0.25f);
    }
    PlantU32(kState + 0, 0x51);
    PlantU32(kState + 4, 0x52);
    PlantU32(kState + 20, 0);
    PlantU32(kColours + 8, 0x11223344);  // source vertex 2
    PlantU32(kBuildWords + 0, 0xA1);
    PlantU32(kBuildWords + 4, 0xB1);
    PlantU32(kBuildWords + 8, 0x5A);
    PlantU32(kBuildWords + 12, 0);
  }
  std::vector<uint32_t> Words(uint32_t at, uint32_t count) {
    std::vector<uint32_t> v;
    for (uint32_t i = 0; i < count; ++i) v.push_back(ReadU32(at + 4 * i));
    return v;
  }
  std::vector<std::string> events_;
  std::vector<uint32_t> regions_, freed_;
  uint32_t next_ = kPool;
  int allocs_ = 0, fail_alloc_after_ = -1, vertex_buffers_ = 0;
  bool fail_vertex_buffer_ = false;
};

inline uint32_t Bits(float f) {
  uint32_t u;
  __builtin_memcpy(&u, &f, 4);
  return u;
}

}  // namespace tavo::render::resources::test
