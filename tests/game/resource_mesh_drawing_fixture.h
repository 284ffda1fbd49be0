// A device the mesh code draws on (planted as the mesh device and the library device), the
// engine allocator served from the checking process heap, memory streams, and render meshes of
// any level built in heap blocks.
#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/crt/byte_stream.h>
#include <vdkruntime/graphics/buffers.h>
#include <vdkruntime/graphics/device.h>
#include <vdkruntime/heap/process_heap.h>

#include "engine/game/game_api.h"
#include "engine/memory/memory_api.h"
#include "render/resources/render_mesh_api.h"
#include "resource/mesh/skinned_mesh/skinned_mesh_api.h"
#include "runtime/graphics_fixture.h"

namespace tavo::resource::mesh::test {

class MeshDrawingTest : public GraphicsTest {
 protected:
  static constexpr uint32_t kMeshDeviceCell = 0x82B398B0;
  static constexpr uint32_t kLibraryDeviceCell = 0x829A45D0;
  static constexpr uint32_t kSnapshotDeviceCell = 0x82B399DC;
  static constexpr uint32_t kDefaultStream = 0x82B398A4;
  static constexpr uint32_t kStreamCountCell = 0x82B398AC;
  static constexpr uint32_t kZeroConstant = 0x82005390;
  static constexpr uint32_t kStageCache = 0x82AABB70;  // 36-byte blocks, texture at +32
  static constexpr uint32_t kVertexShaderCache = 0x82AABD18;
  static constexpr uint32_t kPixelShaderCache = 0x82AABD1C;
  static constexpr uint32_t kDeclarationCache = 0x82AABD20;
  static constexpr uint32_t kSkinnedName = 0x82012680;  // 16 bytes of the image
  // The render context (its object parameter block 0: the scene constants' defaults).
  static constexpr uint32_t kContextPointer = 0x82C42194, kContext = 0x39000000;

  void SetUp() override {
    GraphicsTest::SetUp();
    InstallRegisteredFunctions();
    device_ = CreateDevice();
    PlantU32(kMeshDeviceCell, device_);
    PlantU32(kLibraryDeviceCell, device_);
    PlantU32(kSnapshotDeviceCell, device_);
    PlantFloat(kZeroConstant, 0.0f);
    Commit(kContext, 0x60000);
    PlantU32(kContextPointer, kContext);
    PlantU32(kDefaultStream, 0);
    PlantString(kSkinnedName, "SkinnedMeshOut");
    RegisterDouble(engine::game::kPushPhaseForResource, [](uint32_t) {});
    RegisterDouble(engine::game::kPopMemoryPhase, [] {});
    RegisterDouble(engine::memory::kEngineAlloc, [this](uint32_t size, uint32_t) {
      const uint32_t block = vdk::heap::ProcessHeap()->Allocate(size);
      if (block != 0) blocks_.insert(block);
      return block;
    });
    RegisterDouble(engine::memory::kEngineFree,
                   [this](vdk::GuestPtr<vdk::be_u32> ref, uint32_t) {
                     EXPECT_EQ(blocks_.erase(*ref), 1u) << "a block the allocator handed out";
                     vdk::heap::ProcessHeap()->Free(*ref);
                     *ref = 0;
                   });
  }

  // A render mesh of the level in a zeroed heap block, constructed.
  uint32_t NewMesh(render::resources::RenderMeshLevel level) {
    const uint32_t object = vdk::heap::ProcessHeap()->AllocateZeroed(1, 324);
    render::resources::ConstructRenderMesh(object, level, 1);
    return object;
  }
  // A zeroed heap block.
  uint32_t NewBlock(uint32_t size) { return vdk::heap::ProcessHeap()->AllocateZeroed(1, size); }
  // A memory stream over size bytes at data (input) or a capacity (output).
  uint32_t InputStream(uint32_t data, uint32_t size) {
    return vdk::crt::OpenMemoryInputStream(NewBlock(32), data, size);
  }
  uint32_t OutputStream(uint32_t buffer, uint32_t capacity) {
    return vdk::crt::OpenMemoryOutputStream(NewBlock(32), buffer, capacity);
  }
  // The skinned level's descriptions: a mesh of 72-byte vertices and 16-bit indices (group 1),
  // its CPU skinning (group 3, source vertices of 72 bytes) and its GPU skinning (group 7).
  void DescribeSkinned(uint32_t mesh) {
    static constexpr uint32_t kPairs[][2] = {
        {0x10001, 72},    {0x10002, 2},     {0x10003, 0x5A000001}, {0x10004, 0x5F000001},
        {0x10005, 5},     {0x10006, 6},     {0x10007, 1},          {0x30001, 72},
        {0x30002, 0x96},  {0x30003, 0x104}, {0x30004, 0x128},      {0x30005, 0x112},
        {0x30006, 0x120}, {0x70001, 0x156}, {0x70002, 0x160},      {0x70003, 0x164},
        {0x70004, 0x168}, {0x70005, 0x176}, {0x70006, 0x172},      {0x70007, 1}};
    constexpr uint32_t n = sizeof kPairs / sizeof kPairs[0];
    const uint32_t list = NewBlock(8 * n);
    for (uint32_t i = 0; i < n; ++i) {
      PlantU32(list + 8 * i, kPairs[i][0]);
      PlantU32(list + 8 * i + 4, kPairs[i][1]);
    }
    ASSERT_TRUE(resource::mesh::ReadSkinDescriptions(mesh, list, n));
  }
  // A whole skinned level: described, 3 vertices of 72 bytes and one triangle in GPU buffers,
  // the CPU copy and positions, and a second index buffer of 6 bytes, so that the level's record
  // ends with a non-zero size and its reader stops there.
  void BuildSkinnedLevel(uint32_t mesh) {
    DescribeSkinned(mesh);
    const uint32_t vertices = NewBlock(216), indices = NewBlock(6);
    for (uint32_t i = 0; i < 216; ++i) PlantU8(vertices + i, static_cast<uint8_t>(i + 7));
    const uint8_t triangle[6] = {0, 0, 0, 1, 0, 2};
    for (uint32_t i = 0; i < 6; ++i) PlantU8(indices + i, triangle[i]);
    ASSERT_TRUE(resource::mesh::InitSkinCpuData(mesh, 1, vertices, 216, indices, 6, 3, 1));
    PlantU32(mesh + 148, 6);
  }
  // The bytes of a vertex buffer.
  std::vector<uint8_t> BufferBytes(uint32_t buffer) {
    const uint32_t size = ReadU32(buffer + 20);
    const uint32_t data = vdk::graphics::LockVertexBuffer(buffer, 0, 0, 0);
    std::vector<uint8_t> bytes(size);
    for (uint32_t i = 0; i < size; ++i) bytes[i] = ReadU8(data + i);
    vdk::graphics::UnlockVertexBuffer(buffer);
    return bytes;
  }

  uint32_t device_ = 0;
  std::set<uint32_t> blocks_;
};

}  // namespace tavo::resource::mesh::test
