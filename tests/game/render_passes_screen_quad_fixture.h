// The material screen quad's surroundings: a device, a render context, the screen ring's buffers
// and the quad index buffer, the stage application as a double that records the flag words it
// sees, the object shader-parameter switches, and view 0 as the view copy answers it.
#pragma once

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/graphics/recording.h>

#include "runtime/graphics_fixture.h"

namespace tavo::test {

class ScreenQuadFixture : public GraphicsTest {
 protected:
  static constexpr uint32_t kDeviceCell = 0x829A45D0;
  static constexpr uint32_t kContextCell = 0x82C42194;
  static constexpr uint32_t kOne = 0x82005388;
  static constexpr uint32_t kZero = 0x82005390;
  static constexpr uint32_t kApplyImmediateStates = 0x821D0BF8;
  static constexpr uint32_t kCopyRenderView = 0x821BD708;

  static constexpr uint32_t kContext = 0x30000000;
  static constexpr uint32_t kContextSize = 0x60000;
  static constexpr uint32_t kWork = 0x30100000;
  static constexpr uint32_t kMaterial = kWork;
  static constexpr uint32_t kView = kWork + 0x800;  // view 0 as the copy gives it
  static constexpr uint32_t kQuad = kWork + 0xC00;
  static constexpr uint32_t kRingData = 0x31000000;  // two buffers of 0x8CA00 bytes
  static constexpr uint32_t kIndexData = 0x31200000;

  // What the immediate states saw: the current material, its flags, the context's draw flags
  // (+8), state flags (+0xC), defer word (+0x14) and record word (+4).
  struct Applied {
    uint32_t material, material_flags, draw_flags, state_flags, defer_word, record_word;
  };

  void SetUp() override {
    GraphicsTest::SetUp();
    Commit(kContext, kContextSize);
    Commit(kWork, 0x1000);
    Commit(kRingData, 0x210000);
    InstallRegisteredFunctions();
    device_ = CreateDevice();
    PlantU32(0x82B38328, PlantBuffer(5, kRingData, 0x8CA00));
    PlantU32(0x82B3832C, PlantBuffer(5, kRingData + 0x100000, 0x8CA00));
    PlantU32(0x82B37FE4, 0);
    PlantU32(0x82B38324, 0);
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    for (uint32_t i = 0; i < 6; ++i) PlantU16(kIndexData + 2 * i, indices[i]);
    PlantU32(0x82B13DC0, PlantBuffer(6, kIndexData, 12));
    RegisterDouble<void()>(0x822079C0, [] {});
    RegisterDouble<void()>(0x822079A0, [] {});
    PlantU32(kDeviceCell, device_);
    PlantU32(kContextCell, kContext);
    PlantFloat(kOne, 1.0f);
    PlantFloat(kZero, 0.0f);
    PlantU32(kContext + 0x5A644, 0x12345678);
    PlantU32(kContext + 0x08, 0);
    PlantU32(kContext + 0x0C, 0);
    PlantU32(kContext + 0x14, 0x8000);
    PlantU32(kMaterial, 0x400);
    PlantView(256, 128, 32, -16);
    RegisterDouble<void()>(kApplyImmediateStates, [this] {
      const uint32_t material = ReadU32(kContext + 0x5A644);
      applied_.push_back({material, material != 0 ? ReadU32(material) : 0,
                          ReadU32(kContext + 0x08), ReadU32(kContext + 0x0C),
                          ReadU32(kContext + 0x14), ReadU32(kContext + 0x04)});
    });
    RegisterDouble<uint32_t(int16_t, int16_t, uint32_t)>(
        kCopyRenderView, [this](int16_t first, int16_t view, uint32_t destination) {
          copied_views_.push_back(view);
          EXPECT_EQ(first, 0);
          if (!view_present_) return 0u;
          for (uint32_t i = 0; i < 112; i += 4) PlantU32(destination + i, ReadU32(kView + i));
          return 1u;
        });
  }

  void TearDown() override {
    PlantU32(kDeviceCell, 0);
    GraphicsTest::TearDown();
  }

  // View 0: height at +8, width at +12, origin at +88 and +92.
  void PlantView(uint32_t width, uint32_t height, int32_t origin_x, int32_t origin_y) {
    for (uint32_t i = 0; i < 116; i += 4) PlantU32(kView + i, 0);
    PlantU32(kView + 8, height);
    PlantU32(kView + 12, width);
    PlantU32(kView + 88, static_cast<uint32_t>(origin_x));
    PlantU32(kView + 92, static_cast<uint32_t>(origin_y));
  }

  const std::vector<vdk::graphics::RecordedDraw>& Draws() const {
    return vdk::graphics::DeviceLog(device_)->draws;
  }

  uint32_t device_ = 0;
  bool view_present_ = true;
  std::vector<Applied> applied_;
  std::vector<int16_t> copied_views_;
};

}  // namespace tavo::test
