// Set-up shared by the puff pool tests: the image constants the two pools read (simple values,
// so expected numbers can be worked out by hand), the sine table, the frame period (both method
// tables are planted by the shared class fixture, effects_behaviours_class_fixture.h), and a double of the billboard routine that records every puff drawn with the render
// alpha it was drawn at.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "effects_behaviours_class_fixture.h"

namespace tavo::test {

class EffectsBehavioursPuffPoolsFixture : public EffectsBehavioursClassFixture {
 protected:
  static constexpr uint32_t kPoolVtable = 0x8200FD1C;
  static constexpr uint32_t kTrailVtable = 0x8200FDA0;
  static constexpr uint32_t kPoolHandleWord = 0x8288D5E0;
  static constexpr uint32_t kTrailHandleWord = 0x8288D5E4;
  static constexpr uint32_t kAnchors = 0x8288D68C;
  static constexpr uint32_t kAnchorDirections = 0x8288D66C;
  static constexpr uint32_t kFramePeriod = 0x82C062DC;
  static constexpr uint32_t kSineTablePointer = 0x82837E90;
  static constexpr uint32_t kBillboard = 0x821E9618;
  // Test data outside the effect heap.
  static constexpr uint32_t kSineTable = 0x82CA0000;
  static constexpr uint32_t kPosition = 0x82CA1000;
  static constexpr uint32_t kDirection = 0x82CA1010;
  static constexpr uint32_t kMaterial = 0x4D415400;
  static constexpr uint32_t kPass = 0x5A55;

  // Image constants and their planted values.
  static constexpr float kZero = 0.0f, kOne = 1.0f, kHalf = 0.5f;
  static constexpr float kInitialSize = 0.25f;   // 0x8200FD18
  static constexpr float kMarker = 3.0f;         // 0x8200F4A4
  static constexpr float kFullAlpha = 1.0f;      // 0x82005DB8
  static constexpr float kRandScale = 1.0f / 32768.0f;  // 0x82009F18
  static constexpr float kSide = 0.5f;           // 0x820099AC
  static constexpr float kSideRange = 2.0f;      // 0x8200F510
  static constexpr float kLift = 0.25f;          // 0x820092EC
  static constexpr float kLiftRange = 1.0f;      // 0x8200FAA0
  static constexpr float kDriftScale = 0.125f;   // 0x820056A4
  static constexpr float kStepScale = 2.0f;      // 0x8200940C
  static constexpr float kGrowthRange = 4.0f;    // 0x8200FAA4
  static constexpr float kGrowthScale = 0.5f;    // 0x8200F400
  static constexpr float kFadeRange = 1.0f;      // 0x8200F4A8
  static constexpr float kPoolFadeScale = 0.25f;   // 0x82009198
  static constexpr float kTrailFadeScale = 0.75f;  // 0x82005DA8
  static constexpr float kPhaseScale = 1.0f;     // 0x8200FAA8
  static constexpr float kPhaseSteps = 128.0f;   // 0x8200FA98
  static constexpr float kJitterRange = 2.0f;    // 0x8200F478
  static constexpr float kJitterBase = 0.75f;    // 0x8200F414
  static constexpr float kDelta = 0.125f;        // the frame step

  struct Billboard {
    uint32_t centre, material;
    float width, height, u0, v0, u1, v1;
    uint32_t pass, word;
    float alpha;  // the render alpha at the call
  };

  void SetUp() override {
    EffectsBehavioursClassFixture::SetUp();
    const std::pair<uint32_t, float> constants[] = {
        {0x82005390, kZero},        {0x82005388, kOne},          {0x820056A8, kHalf},
        {0x8200FD18, kInitialSize}, {0x8200F4A4, kMarker},       {0x82005DB8, kFullAlpha},
        {0x82009F18, kRandScale},   {0x820099AC, kSide},         {0x8200F510, kSideRange},
        {0x820092EC, kLift},        {0x8200FAA0, kLiftRange},    {0x820056A4, kDriftScale},
        {0x8200940C, kStepScale},   {0x8200FAA4, kGrowthRange},  {0x8200F400, kGrowthScale},
        {0x8200F4A8, kFadeRange},   {0x82009198, kPoolFadeScale}, {0x82005DA8, kTrailFadeScale},
        {0x8200FAA8, kPhaseScale},  {0x8200FA98, kPhaseSteps},   {0x8200F478, kJitterRange},
        {0x8200F414, kJitterBase},
    };
    for (const auto& [address, value] : constants) PlantFloat(address, value);
    PlantU32(kSineTablePointer, kSineTable);
    for (uint32_t i = 0; i < 512; ++i) {
      PlantFloat(kSineTable + 4 * i,
                 static_cast<float>(std::sin(2.0 * 3.14159265358979323846 * i / 512.0)));
    }
    PlantFloat(kEffectFrameDelta, kDelta);
    PlantFloat(kFramePeriod, kDelta);  // ratio 1: a running ring's element gets no extra group
    RegisterDouble<uint32_t(uint32_t, uint32_t, float, float, float, float, float, float,
                            uint32_t, uint32_t)>(
        kBillboard, [this](uint32_t centre, uint32_t material, float w, float h, float u0,
                           float v0, float u1, float v1, uint32_t pass, uint32_t word) {
          billboards_.push_back({centre, material, w, h, u0, v0, u1, v1, pass, word,
                                 render_alpha_});
          return 0u;
        });
  }

  void PlantVector(uint32_t address, float x, float y, float z) {
    PlantFloat(address, x);
    PlantFloat(address + 4, y);
    PlantFloat(address + 8, z);
  }

  // The C runtime's rand() sequence from seed 1, worked out here: state * 214013 + 2531011,
  // result bits 16..30.
  static std::vector<float> RandFrom1(int count, int skip = 0) {
    uint32_t state = 1;
    std::vector<float> out;
    for (int i = 0; i < skip + count; ++i) {
      state = state * 214013u + 2531011u;
      if (i >= skip) out.push_back(static_cast<float>((state >> 16) & 0x7FFF));
    }
    return out;
  }

  std::vector<Billboard> billboards_;
};

}  // namespace tavo::test
