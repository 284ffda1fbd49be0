// A guest memory world for the mesh resources' tests: the checking heaps, a 1280 x 720 device
// planted as the game's mesh device (its log records the draws), the engine allocator and memory
// phases as doubles over the process heap (every block tracked, one refusal on request), byte
// streams over guest buffers, and a builder of hand-made chunk records.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/crt/byte_stream.h>
#include <vdkruntime/graphics/device.h>
#include <vdkruntime/heap/process_heap.h>

#include "engine/game/game_api.h"
#include "engine/memory/memory_api.h"
#include "game_data/asset_chunks.h"
#include "render/resources/render_mesh_api.h"
#include "resource/mesh/classes/chunk_stream_api.h"
#include "resource/mesh/mesh_api.h"
#include "runtime/graphics_fixture.h"

namespace tavo::resource::mesh::test {

// Chunk streams made by hand (the shared builder of the data set's writers).
using ::tavo::test::game_data::ChunkBuilder;
using ::tavo::test::game_data::Indices16;
using ::tavo::test::game_data::Pattern;

class ResourceMeshTest : public GraphicsTest {
 public:
  static constexpr uint32_t kMeshDeviceWord = 0x82B398B0;
  static constexpr uint32_t kPoolFlag = 0x829A3E90;
  static constexpr uint32_t kMeshTable = 0x82010F58;
  static constexpr uint32_t kStream = kScratch + 0x2000;      // the 32-byte stream record
  static constexpr uint32_t kObjects = kScratch + 0x3000;     // meshes and other records
  static constexpr uint32_t kStreamData = kScratch + 0x10000; // the stream's bytes
  static constexpr uint32_t kStreamCapacity = kScratchSize - 0x10000;

 protected:

  void SetUp() override {
    GraphicsTest::SetUp();
    ASSERT_TRUE(vdk::heap::ProcessHeap() != nullptr);
    InstallRegisteredFunctions();
    device_ = CreateDevice();
    PlantU32(kMeshDeviceWord, device_);
    PlantU32(kPoolFlag, 0);
    RegisterDouble(engine::game::kPushPhaseForResource, [this](uint32_t phase) {
      EXPECT_EQ(phase, 0u);
      ++depth_;
    });
    RegisterDouble(engine::game::kPopMemoryPhase, [this] { --depth_; });
    RegisterDouble(engine::memory::kEngineAlloc, [this](uint32_t size, uint32_t channel) {
      EXPECT_EQ(channel, 1u);
      EXPECT_GT(depth_, 0);
      if (allocations_++ == refuse_allocation_) return 0u;
      const uint32_t block = vdk::heap::ProcessHeap()->Allocate(size == 0 ? 1 : size);
      if (block != 0) live_.insert(block);
      return block;
    });
    RegisterDouble(engine::memory::kEngineFree, [this](vdk::GuestPtr<vdk::be_u32> cell, uint32_t) {
      EXPECT_GT(depth_, 0);
      const uint32_t block = *cell;
      EXPECT_EQ(live_.erase(block), 1u) << "a block freed that was not handed out: " << block;
      vdk::heap::ProcessHeap()->Free(block);
      *cell = 0;
    });
  }
  void TearDown() override {
    EXPECT_EQ(depth_, 0);
    for (const uint32_t block : live_) vdk::heap::ProcessHeap()->Free(block);
    GraphicsTest::TearDown();
  }

  // A level-1 mesh at kObjects + offset with the mesh parameters applied: stride, index size,
  // flag (key 7).
  uint32_t MakeMesh(uint32_t stride = 32, uint32_t index_size = 2, uint32_t offset = 0) {
    const uint32_t mesh = kObjects + offset;
    render::resources::ConstructRenderMesh(mesh, RenderMeshLevel::k1, 0);
    PlantU32(mesh + 56, stride);
    PlantU32(mesh + 60, index_size);
    PlantU32(mesh + 32, ReadU32(mesh + 32) | 1);  // parameters applied
    return mesh;
  }

  // An input stream over the bytes.
  uint32_t InputStream(const std::vector<uint8_t>& bytes) {
    EXPECT_LE(bytes.size(), kStreamCapacity);
    PlantBytes(kStreamData, bytes);
    return vdk::crt::OpenMemoryInputStream(kStream, kStreamData, static_cast<uint32_t>(bytes.size()));
  }
  uint32_t OutputStream(uint32_t capacity = kStreamCapacity) {
    return vdk::crt::OpenMemoryOutputStream(kStream, kStreamData, capacity);
  }
  // What the stream has read or written so far.
  uint32_t Position() const { return vdk::crt::StreamPosition(kStream); }
  std::vector<uint8_t> Written() { return ReadBytes(kStreamData, Position()); }

  // A buffer's whole contents (vertex or index buffer).
  std::vector<uint8_t> BufferBytes(uint32_t buffer) {
    if (buffer == 0) return {};
    return ReadBytes(ReadU32(buffer + 16), ReadU32(buffer + 20));
  }

  uint32_t device_ = 0;
  int depth_ = 0;
  int allocations_ = 0;
  int refuse_allocation_ = -1;  // the allocation (counted from 0) the allocator refuses
  std::set<uint32_t> live_;     // blocks handed out and not freed
};

}  // namespace tavo::resource::mesh::test
