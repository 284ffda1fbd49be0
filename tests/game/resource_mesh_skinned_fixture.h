// A skinned mesh over a graphics device: the resource blocks from the checking heap (each block
// tracked, so one left over or freed twice is seen), the image's class name, an input and an
// output byte stream over guest memory, keyed lists planted as the parameters of the mesh's
// groups, and a chunk stream built by hand byte for byte.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/crt/byte_stream.h>
#include <vdkruntime/graphics/resource.h>
#include <vdkruntime/heap/process_heap.h>

#include "engine/game/game_api.h"
#include "engine/memory/memory_api.h"
#include "render/resources/device_objects_api.h"
#include "resource/mesh/mesh_api.h"
#include "runtime/graphics_fixture.h"

namespace tavo::resource::mesh::test {

// Tags in file order of their bytes.
inline constexpr uint32_t kClas = 0x73616C63, kAdbv = 0x76626461, kAded = 0x64656461;
inline constexpr uint32_t kDesc = 0x63736564, kSiib = 0x62696973;
inline constexpr uint32_t kNbvx = 0x7876626E, kNbfa = 0x6166626E, kVebf = 0x66626576,
                          kNibf = 0x6662696E;

// The class names as stored: the image's outer name (planted) and the inner level's.
inline constexpr const char* kOuterText = "SkinnedMeshRec";
inline constexpr const char* kInnerText = "SkinVertexData";

// A chunk stream written by hand.
class Chunks {
 public:
  Chunks& Raw(const std::vector<uint8_t>& bytes) {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return *this;
  }
  Chunks& Word(uint32_t value) {
    return Raw({static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16),
                static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)});
  }
  Chunks& Header(uint32_t tag, uint32_t size) { return Word(tag).Word(size); }
  Chunks& Chunk(uint32_t tag, const std::vector<uint8_t>& payload) {
    return Header(tag, static_cast<uint32_t>(payload.size())).Raw(payload);
  }
  Chunks& WordChunk(uint32_t tag, uint32_t value) { return Header(tag, 4).Word(value); }
  // A class-name chunk of `size` bytes: the name, then zeros.
  Chunks& Name(const std::string& name, uint32_t size) {
    std::vector<uint8_t> payload(size, 0);
    for (size_t i = 0; i < name.size() && i < size; ++i)
      payload[i] = static_cast<uint8_t>(name[i]);
    return Chunk(kClas, payload);
  }
  const std::vector<uint8_t>& bytes() const { return bytes_; }
  size_t size() const { return bytes_.size(); }

 private:
  std::vector<uint8_t> bytes_;
};

// Bytes 0, 1, 2, ... of a payload.
inline std::vector<uint8_t> Counting(size_t n, uint8_t first = 0) {
  std::vector<uint8_t> bytes(n);
  for (size_t i = 0; i < n; ++i)
    bytes[i] = static_cast<uint8_t>(first + i);
  return bytes;
}

class SkinnedMeshTest : public GraphicsTest {
 protected:
  static constexpr uint32_t kMesh = kScratch + 0x10000;
  static constexpr uint32_t kOtherMesh = kScratch + 0x10400;
  static constexpr uint32_t kList = kScratch + 0x11000;
  static constexpr uint32_t kStream = kScratch + 0x12000;
  static constexpr uint32_t kInput = kScratch + 0x20000;
  static constexpr uint32_t kOutput = kScratch + 0x60000;
  static constexpr uint32_t kOutputCapacity = 0x20000;
  static constexpr uint32_t kSkinnedTable = 0x82010F7C;
  static constexpr uint32_t kOuterName = 0x82012680;
  static constexpr uint32_t kMeshDevicePointer = 0x82B398B0;
  static constexpr uint32_t kStateCache = 0x82AABCD8;
  static constexpr uint32_t kDeclarations = 0x829A42D0;

  void SetUp() override {
    GraphicsTest::SetUp();
    InstallRegisteredFunctions();
    RegisterDouble(engine::game::kPushPhaseForResource, [this](uint32_t) { ++depth_; });
    RegisterDouble(engine::game::kPopMemoryPhase, [this] { --depth_; });
    RegisterDouble(engine::memory::kEngineAlloc, [this](uint32_t size, uint32_t channel) {
      EXPECT_EQ(channel, 1u);
      EXPECT_GT(depth_, 0);
      if (refuse_from_ >= 0 && allocations_++ >= refuse_from_) return 0u;
      const uint32_t block = vdk::heap::ProcessHeap()->Allocate(size == 0 ? 1 : size);
      if (block != 0) live_.insert(block);
      return block;
    });
    RegisterDouble(engine::memory::kEngineFree, [this](vdk::GuestPtr<vdk::be_u32> cell, uint32_t) {
      EXPECT_GT(depth_, 0);
      const uint32_t block = *cell;
      EXPECT_EQ(live_.erase(block), 1u) << "freed a block not handed out: " << std::hex << block;
      vdk::heap::ProcessHeap()->Free(block);
      *cell = 0;
    });
    device_ = CreateDevice(64, 32);
    PlantU32(kMeshDevicePointer, device_);
    PlantU32(0x829A3E90, 0);  // buffers through the graphics layer
    std::vector<uint8_t> name(16, 0);
    for (size_t i = 0; kOuterText[i] != 0; ++i)
      name[i] = static_cast<uint8_t>(kOuterText[i]);
    PlantBytes(kOuterName, name);
    PlantU32(kDeclarations + 4 * 13, 0x5D00000D);
    ConstructMesh(kMesh);
    ConstructMesh(kOtherMesh);
  }

  void TearDown() override {
    EXPECT_EQ(depth_, 0);
    GraphicsTest::TearDown();
  }

  // A skinned mesh as its constructor leaves it: the class table, every field 0.
  void ConstructMesh(uint32_t mesh) {
    for (uint32_t offset = 0; offset < 208; offset += 4)
      PlantU32(mesh + offset, 0);
    PlantU32(mesh, kSkinnedTable);
  }

  // Plants the (key, value) pairs as a keyed list at kList; returns their count.
  uint32_t PlantList(const std::vector<std::pair<uint32_t, uint32_t>>& pairs) {
    for (size_t i = 0; i < pairs.size(); ++i) {
      PlantU32(kList + 8 * static_cast<uint32_t>(i), pairs[i].first);
      PlantU32(kList + 8 * static_cast<uint32_t>(i) + 4, pairs[i].second);
    }
    return static_cast<uint32_t>(pairs.size());
  }
  // Group 1 of a mesh of 72-byte vertices and 16-bit indices.
  static std::vector<std::pair<uint32_t, uint32_t>> Group1() {
    return {{0x10001, 72}, {0x10002, 2}, {0x10003, 0x5A000001}, {0x10004, 0x5F000001},
            {0x10005, 5},  {0x10006, 6}, {0x10007, 1}};
  }
  // Group 3 with the given source vertex size.
  static std::vector<std::pair<uint32_t, uint32_t>> Group3(uint32_t vertex_size = 72) {
    return {{0x30001, vertex_size}, {0x30002, 0x96},  {0x30003, 0x104},
            {0x30004, 0x128},       {0x30005, 0x112}, {0x30006, 0x120}};
  }
  static std::vector<std::pair<uint32_t, uint32_t>> Group7(uint32_t allow = 1) {
    return {{0x70001, 0x156}, {0x70002, 0x160}, {0x70003, 0x164}, {0x70004, 0x168},
            {0x70005, 0x176}, {0x70006, 0x172}, {0x70007, allow}};
  }
  static std::vector<std::pair<uint32_t, uint32_t>> Joined(
      std::initializer_list<std::vector<std::pair<uint32_t, uint32_t>>> groups) {
    std::vector<std::pair<uint32_t, uint32_t>> all;
    for (const auto& g : groups)
      all.insert(all.end(), g.begin(), g.end());
    return all;
  }
  // The mesh's groups 1, 3 and 7 applied.
  void Describe(uint32_t mesh, uint32_t vertex_size = 72) {
    const uint32_t n = PlantList(Joined({Group1(), Group3(vertex_size), Group7()}));
    ASSERT_TRUE(ReadSkinDescriptions(mesh, kList, n));
  }

  uint32_t OpenInput(const Chunks& chunks) { return OpenInput(chunks.bytes()); }
  uint32_t OpenInput(const std::vector<uint8_t>& bytes) {
    if (!bytes.empty()) PlantBytes(kInput, bytes);
    return vdk::crt::OpenMemoryInputStream(kStream, kInput, static_cast<uint32_t>(bytes.size()));
  }
  uint32_t OpenOutput() {
    return vdk::crt::OpenMemoryOutputStream(kStream, kOutput, kOutputCapacity);
  }
  std::vector<uint8_t> Written() const {
    return ReadBytes(kOutput, vdk::crt::StreamPosition(kStream));
  }

  // n vertices of 72 bytes, vertex v's byte k = v * 72 + k (mod 256).
  std::vector<uint8_t> Vertices(uint32_t n) const { return Counting(72 * n); }

  uint32_t ReferenceCount(uint32_t resource) const { return ReadU32(resource + 4); }

  int depth_ = 0;
  int allocations_ = 0;
  int refuse_from_ = -1;
  std::set<uint32_t> live_;
  uint32_t device_ = 0;
};

}  // namespace tavo::resource::mesh::test
