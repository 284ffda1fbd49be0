// The screen drawers' surroundings: a device, a render context, the two screen-ring buffers and
// the gauge fan buffer over memory the test reads, a quad index buffer, the image constants the
// drawers read and doubles for the material and shader-parameter routines they call.
#pragma once

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/graphics/device.h>
#include <vdkruntime/graphics/recording.h>
#include <vdkruntime/graphics/states.h>

#include "runtime/graphics_fixture.h"

namespace tavo::test {

class ScreenDrawFixture : public GraphicsTest {
 protected:
  static constexpr uint32_t kDeviceCell = 0x829A45D0;
  static constexpr uint32_t kContextCell = 0x82C42194;
  static constexpr uint32_t kContext = 0x30000000;
  static constexpr uint32_t kContextSize = 0x60000;
  static constexpr uint32_t kWork = 0x30100000;
  static constexpr uint32_t kMaterial = kWork;         // 392 bytes
  static constexpr uint32_t kMetrics = kWork + 0x400;  // 116 bytes
  static constexpr uint32_t kArgs = kWork + 0x800;     // argument records
  static constexpr uint32_t kRingData0 = 0x31000000;
  static constexpr uint32_t kRingData1 = 0x31100000;
  static constexpr uint32_t kFanData = 0x31200000;
  static constexpr uint32_t kIndexData = 0x31210000;
  static constexpr uint32_t kRingBytes = 0x8CA00;
  static constexpr uint32_t kIndexQuads = 64;

  // Ring words.
  static constexpr uint32_t kRingCount = 0x82B37FE4;
  static constexpr uint32_t kRingIndex = 0x82B38324;
  static constexpr uint32_t kRingBuffers = 0x82B38328;
  static constexpr uint32_t kRingData = 0x82B27FD4;
  static constexpr uint32_t kFanBuffer = 0x82B38330;
  static constexpr uint32_t kFanCounter = 0x82B27FD8;
  static constexpr uint32_t kQuadIndexBuffer = 0x82B13DC0;
  // Bound-state cache words.
  static constexpr uint32_t kCacheTexture0 = 0x82AABB90;
  static constexpr uint32_t kCacheSourceBlend = 0x82AABCD8;
  static constexpr uint32_t kCacheDestinationBlend = 0x82AABCDC;
  static constexpr uint32_t kCacheAlphaTest = 0x82AABCE0;
  static constexpr uint32_t kCacheAlphaBlend = 0x82AABCE4;
  static constexpr uint32_t kCacheCull = 0x82AABD0C;
  static constexpr uint32_t kCacheDepthWrite = 0x82AABD10;
  static constexpr uint32_t kCacheDepthTest = 0x82AABD14;
  // Callees by address.
  static constexpr uint32_t kApplyStage = 0x821D0BF8;
  static constexpr uint32_t kPrepare = 0x821ECCD8;
  static constexpr uint32_t kClassify = 0x821ECBB8;
  static constexpr uint32_t kDisableParams = 0x822079C0;
  static constexpr uint32_t kEnableParams = 0x822079A0;
  static constexpr uint32_t kOpenLightList = 0x821DBED0;
  static constexpr uint32_t kFlush = 0x821E1988;
  // The colour word the material preparation double leaves in the context (+0x5A660).
  static constexpr uint32_t kPreparedColour = 0x80C0A060;

  void SetUp() override {
    GraphicsTest::SetUp();
    Commit(kContext, kContextSize);
    Commit(kWork, 0x10000);
    Commit(kRingData0, 0x220000);
    InstallRegisteredFunctions();
    device_ = CreateDevice();
    PlantU32(kDeviceCell, device_);
    PlantU32(kContextCell, kContext);
    PlantFloat(0x82005388, 1.0f);
    PlantFloat(0x82005390, 0.0f);
    PlantFloat(0x82005DB8, 255.0f);
    PlantFloat(0x82005DBC, -1.0f);
    PlantFloat(0x820056A8, 0.5f);
    PlantFloat(0x820104BC, 1.0f);
    ring_[0] = PlantBuffer(5, kRingData0, kRingBytes);
    ring_[1] = PlantBuffer(5, kRingData1, kRingBytes);
    fan_ = PlantBuffer(5, kFanData, 0x900);
    for (uint32_t q = 0; q < kIndexQuads; ++q) {
      const uint16_t b = static_cast<uint16_t>(4 * q);
      const uint16_t quad[6] = {b, static_cast<uint16_t>(b + 1), static_cast<uint16_t>(b + 2),
                                b, static_cast<uint16_t>(b + 2), static_cast<uint16_t>(b + 3)};
      for (uint32_t i = 0; i < 6; ++i)
        PlantU16(kIndexData + 12 * q + 2 * i, quad[i]);
    }
    PlantU32(kQuadIndexBuffer, PlantBuffer(6, kIndexData, 12 * kIndexQuads));
    PlantU32(kRingBuffers, ring_[0]);
    PlantU32(kRingBuffers + 4, ring_[1]);
    PlantU32(kFanBuffer, fan_);
    PlantU32(kRingCount, 0);
    PlantU32(kRingIndex, 0);
    PlantU32(kContext + 0x5A6CC, 0x3F800000);  // render alpha 1.0
    RegisterDouble<void()>(kApplyStage, [this] { applied_.push_back(Current()); });
    RegisterDouble<void()>(kPrepare, [this] {
      prepared_.push_back(Current());
      PlantU32(kContext + 0x5A660, kPreparedColour);
    });
    RegisterDouble<void()>(kClassify, [this] { classified_.push_back(Current()); });
    RegisterDouble<void()>(kOpenLightList, [] {});
    RegisterDouble<void()>(kFlush, [this] { ++flushes_; });
    RegisterDouble<void()>(kDisableParams, [this] {
      ++disables_;
      PlantU32(kContext + 0x5A6B8, 0);
    });
    RegisterDouble<void()>(kEnableParams, [this] {
      ++enables_;
      PlantU32(kContext + 0x5A6B8, 1);
    });
  }

  void TearDown() override {
    PlantU32(kDeviceCell, 0);
    GraphicsTest::TearDown();
  }

  // What a material routine saw: the current material, its flag word, the context's two flag
  // words and its record word (+4).
  struct Seen {
    uint32_t material, material_flags, mask, flags, record;
  };
  Seen Current() const {
    const uint32_t material = ReadU32(kContext + 0x5A644);
    return {material, material != 0 ? ReadU32(material) : 0, ReadU32(kContext + 8),
            ReadU32(kContext + 0xC), ReadU32(kContext + 4)};
  }

  // Metrics: height +8, width +0xC, origin +0x58 and +0x5C; the letterbox height at +0.
  void PlantMetrics(uint32_t width, uint32_t height, int32_t ox, int32_t oy,
                    uint32_t base_height = 0) {
    for (uint32_t i = 0; i < 116; i += 4)
      PlantU32(kMetrics + i, 0);
    PlantU32(kMetrics + 0, base_height);
    PlantU32(kMetrics + 8, height);
    PlantU32(kMetrics + 0xC, width);
    PlantU32(kMetrics + 0x58, static_cast<uint32_t>(ox));
    PlantU32(kMetrics + 0x5C, static_cast<uint32_t>(oy));
  }

  // Vertex i of ring buffer b: x +0, y +4, z +8, w +12, colour +16, u +20, v +24.
  static uint32_t RingVertex(uint32_t buffer, uint32_t i) {
    return (buffer == 0 ? kRingData0 : kRingData1) + 36 * i;
  }
  float RingFloat(uint32_t buffer, uint32_t i, uint32_t offset) const {
    return ReadFloat(RingVertex(buffer, i) + offset);
  }
  uint32_t RingColour(uint32_t buffer, uint32_t i) const {
    return ReadU32(RingVertex(buffer, i) + 16);
  }

  const std::vector<vdk::graphics::RecordedDraw>& Draws() const {
    return vdk::graphics::DeviceLog(device_)->draws;
  }
  uint32_t RenderState(uint32_t code) const { return vdk::graphics::GetRenderState(device_, code); }

  uint32_t device_ = 0;
  uint32_t ring_[2] = {};
  uint32_t fan_ = 0;
  std::vector<Seen> applied_, prepared_, classified_;
  int flushes_ = 0, disables_ = 0, enables_ = 0;
};

}  // namespace tavo::test
