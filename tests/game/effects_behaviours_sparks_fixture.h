// Set-up shared by the tests of the small sprite behaviours: image constants planted with
// distinct values (the seven classes' method tables are planted by the shared class fixture,
// effects_behaviours_class_fixture.h; the addresses here name them), the renderer's drawing
// routines recorded, and the C runtime's rand() sequence worked out here (multiplier
// 214013, increment 2531011, bits 16 to 30) from the seed the class fixture sets.
#pragma once

#include <cmath>
#include <cstdint>

#include "effects_behaviours_class_fixture.h"

namespace tavo::test {

class EffectsBehavioursSparksFixture : public EffectsBehavioursClassFixture {
 protected:
  // Image constants (address, value planted).
  static constexpr float kOne = 1.0f;   // 0x82005388
  static constexpr float kTwo = 2.0f;   // 0x8200538C
  static constexpr float kZero = 0.0f;  // 0x82005390
  static constexpr float k539C = 0.3125f;
  static constexpr float k56A0 = 0.4375f;
  static constexpr float kHalf = 0.5f;  // 0x820056A8
  static constexpr float k5D9C = 3.5f;
  static constexpr float k5DA4 = 4.0f;
  static constexpr float k5DB8 = 0.8f;
  static constexpr float k5DCC = 0.375f;
  static constexpr float k5DD0 = 1.5f;
  static constexpr float k91A0 = 0.125f;
  static constexpr float k91D0 = 0.0625f;
  static constexpr float k91D4 = 3.0f;
  static constexpr float k92B0 = 0.9f;
  static constexpr float k92EC = 0.75f;
  static constexpr float k9398 = 1.25f;
  static constexpr float k93AC = 0.3f;
  static constexpr float k93C0 = 0.6f;
  static constexpr float k9990 = 5.0f;
  static constexpr float k99DC = 0.4f;
  static constexpr float k9A80 = 6.0f;
  static constexpr float k9B40 = 16.0f;
  static constexpr float k9BD0 = 1.2f;
  static constexpr float kRs = 1.0f / 32767.0f;  // 0x82009F18
  static constexpr float kF41C = 0.25f;
  static constexpr float kF424 = 9.8f;
  static constexpr float kF500 = 0.7f;
  static constexpr float kRise = 0.1f;  // the image data at 0x82837E98

  // Method tables and members.
  static constexpr uint32_t kSparkTable = 0x8200F9B8;
  static constexpr uint32_t kStillTable = 0x8200F9CC;
  static constexpr uint32_t kAnimatedTable = 0x8200F9E0;
  static constexpr uint32_t kDriftingTable = 0x8200F9F4;
  static constexpr uint32_t kGlowTable = 0x8200FA08;
  static constexpr uint32_t kBeamTable = 0x8200FA1C;
  static constexpr uint32_t kShardTable = 0x8200FC94;

  // Renderer routines the classes call.
  static constexpr uint32_t kPlainBillboard = 0x821EC558;
  static constexpr uint32_t kCameraQuad = 0x821EB488;
  static constexpr uint32_t kBeamQuad = 0x821E86A0;
  static constexpr uint32_t kFlush = 0x821E1988;
  static constexpr uint32_t kSuspendDepth = 0x821E7808;
  static constexpr uint32_t kRestoreDepth = 0x821E7878;

  // Spawn arguments, outside the effect heap.
  static constexpr uint32_t kPosition = 0x82400000;
  static constexpr uint32_t kSecond = 0x82400010;
  static constexpr uint32_t kFirstFloat = 0x82400020;
  static constexpr uint32_t kMaterial = 0x82500040;
  static constexpr uint32_t kView = 0x82500080;

  void SetUp() override {
    EffectsBehavioursClassFixture::SetUp();
    const struct {
      uint32_t address;
      float value;
    } constants[] = {
        {0x82005388, kOne},  {0x8200538C, kTwo},  {0x82005390, kZero}, {0x8200539C, k539C},
        {0x820056A0, k56A0}, {0x820056A8, kHalf}, {0x82005D9C, k5D9C}, {0x82005DA4, k5DA4},
        {0x82005DB8, k5DB8}, {0x82005DCC, k5DCC}, {0x82005DD0, k5DD0}, {0x820091A0, k91A0},
        {0x820091D0, k91D0}, {0x820091D4, k91D4}, {0x820092B0, k92B0}, {0x820092EC, k92EC},
        {0x82009398, k9398}, {0x820093AC, k93AC}, {0x820093C0, k93C0}, {0x82009990, k9990},
        {0x820099DC, k99DC}, {0x82009A80, k9A80}, {0x82009B40, k9B40}, {0x82009BD0, k9BD0},
        {0x82009F18, kRs},   {0x8200F41C, kF41C}, {0x8200F424, kF424}, {0x8200F500, kF500},
        {0x82837E98, kRise},
    };
    for (const auto& c : constants)
      PlantFloat(c.address, c.value);
    RecordCalls({kPlainBillboard, kCameraQuad, kBeamQuad, kFlush, kSuspendDepth, kRestoreDepth,
                 kSetRenderAlpha});
    PlantVector(kPosition, 1.0f, 2.0f, 3.0f);
    PlantVector(kSecond, 0.5f, -0.25f, 2.0f);
    PlantFloat(kFirstFloat, 6.5f);
  }

  void PlantVector(uint32_t address, float x, float y, float z) {
    PlantFloat(address, x);
    PlantFloat(address + 4, y);
    PlantFloat(address + 8, z);
  }

  // The next value of the C runtime's rand() after the fixture's seed of 1.
  int NextRand() {
    rand_state_ = rand_state_ * 214013u + 2531011u;
    return static_cast<int>((rand_state_ >> 16) & 0x7FFF);
  }
  // (f32)((f32)((f32)rand() * scale) * RS + offset), the last step fused.
  float Term(float scale, float offset) {
    const float scaled = static_cast<float>(NextRand()) * scale;
    return std::fma(scaled, kRs, offset);
  }

  // The calls of the renderer's drawing routines, in order, without the alpha calls.
  size_t DrawCallCount() const {
    return CallsOf(kPlainBillboard).size() + CallsOf(kCameraQuad).size() +
           CallsOf(kBeamQuad).size();
  }

  uint32_t rand_state_ = 1;
};

}  // namespace tavo::test
