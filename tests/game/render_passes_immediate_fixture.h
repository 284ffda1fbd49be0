// A graphics device behind the renderer's device word, a render context, materials, the
// immediate batch's two vertex buffers and the quad index buffer, the image constants the
// immediate drawing reads, and doubles that log the calls into the other renderer subsystems.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/graphics/buffers.h>
#include <vdkruntime/graphics/device.h>
#include <vdkruntime/graphics/recording.h>

#include "runtime/graphics_fixture.h"

namespace tavo::render::passes::test {

namespace g = vdk::graphics;

class ImmediateTest : public GraphicsTest {
 protected:
  static constexpr uint32_t kDevicePointer = 0x829A45D0;
  static constexpr uint32_t kContextPointer = 0x82C42194;
  static constexpr uint32_t kContext = 0x39000000;
  static constexpr uint32_t kShaderTables = 0x829A3ED0;  // vertex, pixel shaders, declarations
  static constexpr uint32_t kStateCache = 0x82AABCD8;
  static constexpr uint32_t kStageCache = 0x82AABB70;  // 36 bytes a sampler, texture at +32
  // The batch: count, buffer index, material, texture, start, the two buffers.
  static constexpr uint32_t kCount = 0x82B38308;
  static constexpr uint32_t kBufferIndex = 0x82B3830C;
  static constexpr uint32_t kBatchMaterial = 0x82B38310;
  static constexpr uint32_t kBatchTexture = 0x82B38314;
  static constexpr uint32_t kStart = 0x82B38318;
  static constexpr uint32_t kBuffers = 0x82B3831C;
  static constexpr uint32_t kVertexData = 0x82B27FD0;
  static constexpr uint32_t kQuadIndexBuffer = 0x82B13DC0;
  // Context words.
  static constexpr uint32_t kRecordWord = kContext + 4;
  static constexpr uint32_t kRenderMask = kContext + 8;
  static constexpr uint32_t kRenderFlags = kContext + 0xC;
  static constexpr uint32_t kDrawFlags = kContext + 0x14;
  static constexpr uint32_t kCurrentMaterial = kContext + 0x5A644;
  static constexpr uint32_t kTranslucentTexture = kContext + 0x5A6BC;
  static constexpr uint32_t kRenderAlpha = kContext + 0x5A6CC;
  // Materials of 392 bytes, texture records of 336.
  static constexpr uint32_t kMaterialA = kScratch + 0x90000;
  static constexpr uint32_t kMaterialB = kScratch + 0x90200;
  static constexpr uint32_t kTextureRecord = kScratch + 0x90400;
  static constexpr uint32_t kPoints = kScratch + 0x91000;

  void SetUp() override {
    GraphicsTest::SetUp();
    InstallRegisteredFunctions();
    device_ = CreateDevice(64, 32);
    PlantU32(kDevicePointer, device_);
    Commit(kContext, 0x60000);
    PlantU32(kContextPointer, kContext);
    PlantFloat(0x82005388, 1.0f);
    PlantFloat(0x82005390, 0.0f);
    PlantFloat(0x82005DB8, 255.0f);
    PlantFloat(0x820104D4, 1.0f / 255.0f);
    PlantFloat(0x820056A8, 0.5f);
    for (uint32_t slot = 0; slot < 128; ++slot) {
      PlantU32(kShaderTables + 4 * slot, 0x5A000000 + slot);
      PlantU32(kShaderTables + 512 + 4 * slot, 0x5F000000 + slot);
      PlantU32(kShaderTables + 1024 + 4 * slot, 0x5D000000 + slot);
    }
    buffers_[0] = g::CreateVertexBuffer(0x2EE00, 0, 0);
    buffers_[1] = g::CreateVertexBuffer(0x2EE00, 0, 0);
    ASSERT_NE(buffers_[0], 0u);
    ASSERT_NE(buffers_[1], 0u);
    PlantU32(kBuffers, buffers_[0]);
    PlantU32(kBuffers + 4, buffers_[1]);
    index_buffer_ = g::CreateIndexBuffer(48 * 16, 0, 1, 0);
    PlantU32(kQuadIndexBuffer, index_buffer_);
    LogCall(0x821CBE08, "AdvanceMaterialAnimation");
    LogCall(0x821DBED0, "PrepareDrawParameterBlock");
    LogCall(0x821DC158, "ComputeMaterialDrawParams");
    LogCall(0x8220F5A0, "UploadViewProjection");
    LogCall(0x821D0BF8, "ApplyCurrentMaterialStage");
    LogCall(0x821CE690, "ApplyImmediateMaterialStates");
    LogCall(0x821CF130, "ApplyContextStateFlag");
    LogCall(0x821D26B0, "ApplyMaterialRenderStates");
    RegisterDouble<uint32_t(uint32_t)>(0x8220F798, [this](uint32_t world) {
      calls_.push_back("UploadMatrixViewProjection");
      world_matrix_.clear();
      for (uint32_t i = 0; i < 16; ++i) world_matrix_.push_back(ReadFloat(world + 4 * i));
      return 0u;
    });
    g::DeviceLog(device_)->Clear();
  }

  void TearDown() override {
    PlantU32(kDevicePointer, 0);
    GraphicsTest::TearDown();
  }

  // A double at the address that logs its name (and, for a one-argument routine, nothing more).
  void LogCall(uint32_t address, const char* name) {
    RegisterRawDouble(address, [this, name](vdk::PPCContext&, uint8_t*) { calls_.push_back(name); });
  }

  // Lock buffer k whole (as the batch would have) and make it current at count and start.
  uint32_t UseBuffer(uint32_t k, uint32_t count, uint32_t start) {
    PlantU32(kBufferIndex, k);
    const uint32_t data = g::LockVertexBuffer(buffers_[k], 0, 0, 0);
    PlantU32(kVertexData, data);
    PlantU32(kCount, count);
    PlantU32(kStart, start);
    return data;
  }

  const g::FrameLog& Log() const { return *g::DeviceLog(device_); }
  uint32_t Vertex(uint32_t data, uint32_t i) const { return data + 24 * i; }

  uint32_t device_ = 0;
  uint32_t buffers_[2] = {};
  uint32_t index_buffer_ = 0;
  std::vector<std::string> calls_;
  std::vector<float> world_matrix_;
};

}  // namespace tavo::render::passes::test
