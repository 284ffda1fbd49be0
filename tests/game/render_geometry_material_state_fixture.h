// A graphics device with the renderer's globals planted at their addresses for the material state
// tests: the device pointer, the pixel-shader table, the render context with a material and its
// texture records, the image constants the state code reads, and a double for the draw
// parameters. States are read back from the device and from draws replayed from its log.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>

#include <gtest/gtest.h>

#include <vdkruntime/graphics/device.h>
#include <vdkruntime/graphics/log_replay.h>
#include <vdkruntime/graphics/states.h>

#include "render/geometry/geometry_api.h"
#include "runtime/graphics_fixture.h"

namespace tavo::render::geometry::test {

namespace g = vdk::graphics;

inline constexpr uint32_t kDevicePointer = 0x829A45D0;
inline constexpr uint32_t kPixelShaders = 0x829A40D0;
inline constexpr uint32_t kContextPointer = 0x82C42194;
inline constexpr uint32_t kStateCache = 0x82AABCD8;
inline constexpr uint32_t kSamplerCache = 0x82AABB70;  // eight blocks of 36 bytes
inline constexpr uint32_t kCurrentStage = 0x82AABB68;
inline constexpr uint32_t kComputeDrawParams = 0x821DC158;
inline constexpr uint32_t kOne = 0x82005388;
inline constexpr uint32_t kZero = 0x82005390;
inline constexpr uint32_t kColourScale = 0x82005DB8;
inline constexpr uint32_t kOpaqueAlphaConstant = 0x82009C4C;
inline constexpr float kOpaque = 0.75f;

// Render context words.
inline constexpr uint32_t kCtxMesh = 4;
inline constexpr uint32_t kCtxMask = 8;
inline constexpr uint32_t kCtxFlags = 12;
inline constexpr uint32_t kCtxDrawFlags = 0x14;
inline constexpr uint32_t kCtxSecondColours = 0x5A588;
inline constexpr uint32_t kCtxFinalTexture = 0x5A58C;
inline constexpr uint32_t kCtxFinalDone = 0x5A590;
inline constexpr uint32_t kCtxMaterial = 0x5A644;
inline constexpr uint32_t kCtxCamera = 0x5A648;
inline constexpr uint32_t kCtxObjectParams = 0x5A6B0;
inline constexpr uint32_t kCtxLastObjectParams = 0x5A6B4;
inline constexpr uint32_t kCtxObjectFlag = 0x5A6B8;
inline constexpr uint32_t kCtxTranslucentTexture = 0x5A6BC;
inline constexpr uint32_t kCtxDrawMode = 0x5A6C0;
inline constexpr uint32_t kCtxAlpha = 0x5A6CC;

// Cache words.
inline constexpr uint32_t kCacheSource = kStateCache + 0;
inline constexpr uint32_t kCacheDestination = kStateCache + 4;
inline constexpr uint32_t kCacheAlphaTest = kStateCache + 8;
inline constexpr uint32_t kCacheBlend = kStateCache + 12;
inline constexpr uint32_t kCacheCull = kStateCache + 52;
inline constexpr uint32_t kCacheDepthWrite = kStateCache + 56;
inline constexpr uint32_t kCachePixelShader = kStateCache + 68;

// Material offsets: render flags, stage count, stage s at +104 + 72 s (texture +0, blend mode +4,
// blend parameter +5, motion flags +7, stage flags +8).
inline constexpr uint32_t kStageBytes = 72;
inline constexpr uint32_t StageOffset(uint32_t s) {
  return 104 + kStageBytes * s;
}

// Upload mark of the scene shader constants (the scene constants' words).
inline constexpr uint32_t kSceneWords = 0x82CDF410;

class MaterialStateTest : public GraphicsTest {
 protected:
  static constexpr uint32_t kArea = 0x39000000;  // apart from the guest heap
  static constexpr uint32_t kContext = kArea;
  static constexpr uint32_t kMaterial = kArea + 0x60000;
  static constexpr uint32_t kTextureRecordA = kArea + 0x61000;
  static constexpr uint32_t kTextureRecordB = kArea + 0x61200;
  static constexpr uint32_t kMesh = kArea + 0x62000;
  static constexpr uint32_t kPassTable = kArea + 0x62100;
  static constexpr uint32_t kVertices = kArea + 0x63000;

  void SetUp() override {
    GraphicsTest::SetUp();
    Commit(kArea, 0x70000);
    InstallRegisteredFunctions();
    RegisterDouble<void()>(kComputeDrawParams, [this] { ++draw_params_; });
    device_ = CreateDevice();
    PlantU32(kDevicePointer, device_);
    for (uint32_t slot : {41u, 43u, 45u})
      PlantU32(kPixelShaders + 4 * slot, 0x5F000000 + slot);
    PlantU32(kContextPointer, kContext);
    PlantU32(kContext + kCtxMaterial, kMaterial);
    PlantU32(kContext + kCtxMask, 0xFDFFFFFF);   // no mirrored winding
    PlantU32(kContext + kCtxFlags, 0xFFFFFBFF);  // culling off unless a case sets 0x400
    PlantFloat(kContext + kCtxAlpha, 1.0f);
    PlantFloat(kOne, 1.0f);
    PlantFloat(kZero, 0.0f);
    PlantFloat(kColourScale, 255.0f);
    PlantFloat(kOpaqueAlphaConstant, kOpaque);
    gpu_a_ = PlantTexture(16, 16, kArgb8Linear, 16 * 16 * 4);
    gpu_b_ = PlantTexture(16, 16, kArgb8Linear, 16 * 16 * 4);
    PlantTextureRecord(kTextureRecordA, gpu_a_, 1, 0);
    PlantTextureRecord(kTextureRecordB, gpu_b_, 1, 0);
    PlantU32(kMaterial, 0xFFFFFFFF);
    for (uint32_t s = 0; s < 4; ++s)
      PlantU8(kMaterial + StageOffset(s) + 4, 255);
    for (uint32_t i = 0; i < 12; ++i)
      PlantFloat(kVertices + 4 * i, 0.0f);
    InvalidateRenderStateCache();
  }

  void PlantTextureRecord(uint32_t record, uint32_t gpu, uint8_t loaded, uint32_t flags) {
    PlantU8(record + 4, loaded);
    PlantU32(record + 16, gpu);
    PlantU32(record + 20, flags);
  }

  // Stage s of the material.
  void PlantStage(uint32_t s, uint32_t texture, uint8_t mode, uint8_t param = 0, uint8_t motion = 0,
                  uint32_t stage_flags = 0) {
    const uint32_t at = kMaterial + StageOffset(s);
    PlantU32(at + 0, texture);
    PlantU8(at + 4, mode);
    PlantU8(at + 5, param);
    PlantU8(at + 7, motion);
    PlantU32(at + 8, stage_flags);
  }

  // The alpha-test, blend, factor and depth-write states as a previous draw left them, on the
  // device and in the cache: alpha test on, blending off, both factors INVSRCCOLOR (5, which no
  // stage mode sets) and the depth write given.
  static constexpr uint32_t kLeftAlphaTest = 1, kLeftBlend = 0, kLeftFactor = 5;
  void LeaveStates(uint32_t depth_write) {
    const std::pair<uint32_t, uint32_t> states[] = {{kCacheAlphaTest, g::rs::kAlphaTestEnable},
                                                    {kCacheBlend, g::rs::kAlphaBlendEnable},
                                                    {kCacheSource, g::rs::kSourceBlend},
                                                    {kCacheDestination, g::rs::kDestinationBlend},
                                                    {kCacheDepthWrite, g::rs::kDepthWriteEnable}};
    const uint32_t values[] = {kLeftAlphaTest, kLeftBlend, kLeftFactor, kLeftFactor, depth_write};
    for (size_t i = 0; i < 5; ++i) {
      g::SetRenderState(device_, states[i].second, values[i]);
      PlantU32(states[i].first, values[i]);
    }
  }

  // Records a draw, so that the log holds the device state at this point.
  const g::BoundState& Draw() {
    g::DrawVerticesFromMemory(device_, g::primitive::kTriangleList, 3, kVertices, 16);
    EXPECT_FALSE(Log().draws.empty());
    replay_ = std::make_unique<g::LogReplay>(Log());
    return replay_->At(Log().draws.size() - 1).state;
  }
  static uint32_t Rs(const g::BoundState& s, uint32_t code) { return s.render_states[code / 4]; }

  uint32_t Device(uint32_t code) const { return g::GetRenderState(device_, code); }
  uint32_t Sampler(uint32_t sampler, uint32_t code) const {
    return g::GetSamplerState(device_, sampler, code);
  }
  const g::FrameLog& Log() const { return *g::DeviceLog(device_); }

  uint32_t device_ = 0;
  uint32_t gpu_a_ = 0;
  uint32_t gpu_b_ = 0;
  int draw_params_ = 0;
  std::unique_ptr<g::LogReplay> replay_;
};

}  // namespace tavo::render::geometry::test
