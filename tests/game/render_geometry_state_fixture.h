// A graphics device behind the renderer's device word, a render context with a current camera,
// one material with its four stages and texture records, for the tests of the render-state
// caches and of what sets states through them.
#pragma once

#include <cstdint>

#include <gtest/gtest.h>

#include <vdkruntime/graphics/device.h>
#include <vdkruntime/graphics/states.h>

#include "runtime/graphics_fixture.h"

namespace tavo::render::geometry::test {

namespace g = vdk::graphics;

class GeometryStateTest : public GraphicsTest {
 protected:
  static constexpr uint32_t kDevicePointer = 0x829A45D0;
  static constexpr uint32_t kContextPointer = 0x82C42194;
  static constexpr uint32_t kContext = 0x39000000;
  static constexpr uint32_t kStateCache = 0x82AABCD8;
  static constexpr uint32_t kStageCache = 0x82AABB70;
  static constexpr uint32_t kCurrentStage = 0x82AABB68;
  static constexpr uint32_t kZeroFloat = 0x82005390;
  static constexpr uint32_t kMaterial = kScratch + 0x90000;
  static constexpr uint32_t kCamera = kScratch + 0x91000;
  static constexpr uint32_t kDesc = kScratch + 0x91800;
  static constexpr uint32_t kTextureRecords = kScratch + 0x92000;  // 336 bytes each

  // Cache words (offsets in the render-state cache) and device codes.
  static constexpr uint32_t kSourceBlendWord = 0, kDestinationBlendWord = 4,
                            kAlphaTestWord = 8, kAlphaBlendWord = 12, kCullWord = 52,
                            kDepthWriteWord = 56, kDepthEnableWord = 60;

  void SetUp() override {
    GraphicsTest::SetUp();
    InstallRegisteredFunctions();
    device_ = CreateDevice();
    PlantU32(kDevicePointer, device_);
    Commit(kContext, 0x60000);
    PlantU32(kContextPointer, kContext);
    PlantU32(kContext + 0x5A644, kMaterial);
    PlantU32(kContext + 0x5A648, kCamera);
    PlantFloat(kZeroFloat, 0.0f);
  }

  static uint32_t Stage(uint32_t n) { return kMaterial + 104 + 72 * n; }
  static uint32_t TextureRecord(uint32_t n) { return kTextureRecords + 336 * n; }
  static uint32_t SamplerBlock(uint32_t s) { return kStageCache + 36 * s; }

  // Texture record n holding a real GPU texture; returns the GPU texture.
  uint32_t PlantStageTexture(uint32_t stage, uint32_t n) {
    const uint32_t texture = PlantTexture(4, 4, kArgb8, 64);
    PlantU32(TextureRecord(n) + 16, texture);
    PlantU8(TextureRecord(n) + 4, 1);
    PlantU32(Stage(stage), TextureRecord(n));
    return texture;
  }

  uint32_t RenderState(uint32_t code) const { return g::GetRenderState(device_, code); }
  uint32_t SamplerState(uint32_t sampler, uint32_t code) const {
    return g::GetSamplerState(device_, sampler, code);
  }
  uint32_t Bound(uint32_t sampler) const { return g::GetTexture(device_, sampler); }
  uint32_t CacheWord(uint32_t offset) const { return ReadU32(kStateCache + offset); }
  // Sets the device state behind the cache's back.
  void Desync(uint32_t code, uint32_t value) { g::SetRenderState(device_, code, value); }

  uint32_t device_ = 0;
};

}  // namespace tavo::render::geometry::test
