// Set-up shared by the trail behaviour tests: the image constants the trails read planted with
// values chosen so the arithmetic is exact (the trails' method tables are planted by the shared
// class fixture, effects_behaviours_class_fixture.h), the frame step, the size curve, and doubles for the drawing routines that record each drawn quad or sprite with the
// render alpha it was drawn at.
#pragma once

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "effects/behaviours/trails/trails_api.h"
#include "effects_behaviours_class_fixture.h"
#include "render/passes/passes_api.h"

namespace tavo::test {

class EffectsBehavioursTrailsFixture : public EffectsBehavioursClassFixture {
 protected:
  // Two material words the trail tests spawn with.
  static constexpr uint32_t kM1 = 0x83001000;
  static constexpr uint32_t kM2 = 0x83002000;
  // Image constants (planted values in the comments).
  static constexpr uint32_t kOneConst = 0x82005388;        // 1.0
  static constexpr uint32_t kTwoConst = 0x8200538C;        // 2.0 (ribbon fill factor)
  static constexpr uint32_t kZeroConst = 0x82005390;       // 0.0
  static constexpr uint32_t kSizeStep = 0x8200539C;        // 1.0 (motion size)
  static constexpr uint32_t kLiftConst = 0x820056A4;       // 0.25 (motion lift)
  static constexpr uint32_t kHalfConst = 0x820056A8;       // 0.5
  static constexpr uint32_t kTintedLoss = 0x82005DA8;      // 64.0
  static constexpr uint32_t kFullConst = 0x82005DB8;       // 255.0
  static constexpr uint32_t kGreenWeight = 0x820091D0;     // 120.0
  static constexpr uint32_t kMotionLife = 0x820091D4;      // 0.1875 (3 frame steps)
  static constexpr uint32_t kPeriodConst = 0x8200938C;     // 8.0 (phase period)
  static constexpr uint32_t kTintedFill = 0x82009390;      // 1.0
  static constexpr uint32_t kJitterCentre = 0x820099AC;    // 0.5
  static constexpr uint32_t kRibbonLoss = 0x82009CE4;      // 160.0
  static constexpr uint32_t kRandomScale = 0x82009F18;     // 1.0
  static constexpr uint32_t kRadius = 0x8200F40C;          // 2.0
  static constexpr uint32_t kMarker = 0x8200F4A4;          // 999.0
  static constexpr uint32_t kRibbonWidth = 0x8200F514;     // 4.0
  static constexpr uint32_t kSizeTable = 0x8200F560;       // word 0x8200F560 + 4j = 100 + j,
                                                           // j = -18..50
  static constexpr uint32_t kRedWeight = 0x8200FA44;       // 100.0
  static constexpr uint32_t kBlueWeight = 0x8200FA48;      // 150.0
  static constexpr uint32_t kGreenByT = 0x8200FA4C;        // 50.0
  static constexpr uint32_t kRibbonSteps = 0x8200FA50;     // 0.25
  static constexpr uint32_t kTintedWidth = 0x8200FA68;     // 2.0
  static constexpr uint32_t kTintedFirst = 0x8200FA6C;     // 200.0
  static constexpr uint32_t kTintedSteps = 0x8200FA70;     // 0.125
  static constexpr uint32_t kSineScaleB = 0x8200FA90;      // 128.0 (sine index)
  static constexpr uint32_t kSineScaleA = 0x8200FA98;      // 128.0 (cosine index)
  static constexpr uint32_t kMotionSize = 0x8200FAA0;      // 1/32768
  static constexpr uint32_t kPhaseRate = 0x8200FB60;       // 16.0
  static constexpr uint32_t kFramePeriod = 0x82C062DC;     // 0.03125
  static constexpr uint32_t kOverrideFlag = 0x8288B3E4;
  static constexpr uint32_t kOverrideScalar = 0x82C1D56C;
  static constexpr uint32_t kSineTablePointer = 0x82837E90;
  static constexpr uint32_t kSineTable = 0x82B8C800;       // 512 planted floats
  static constexpr float kStep = 0.0625f;                  // the frame delta of the tests

  // Outside routines.
  static constexpr uint32_t kPerpendicularVector = 0x8218AC50;
  static constexpr uint32_t kBlendMode11 = 0x821D26A0;

  // Guest scratch for the spawn arguments.
  static constexpr uint32_t kArgs = 0x82B8D000;

  // Tables (deleting destructor, Release, Trigger, Update, Draw).
  static constexpr uint32_t kRibbonTable = 0x8200FA30;
  static constexpr uint32_t kTintedTable = 0x8200FA54;
  static constexpr uint32_t kMotionTable = 0x8200FB4C;

  struct Drawn {
    uint32_t centre, material;
    float width, height;
    uint32_t view, time, axis_a, axis_b, colour;
    float alpha;
  };

  void SetUp() override {
    EffectsBehavioursClassFixture::SetUp();
    const std::pair<uint32_t, float> floats[] = {
        {kOneConst, 1.0f},       {kTwoConst, 2.0f},         {kZeroConst, 0.0f},
        {kSizeStep, 1.0f}, {kLiftConst, 0.25f},  {kHalfConst, 0.5f},
        {kTintedLoss, 64.0f},    {kFullConst, 255.0f},      {kGreenWeight, 120.0f},
        {kMotionLife, 0.1875f},  {kPeriodConst, 8.0f},      {kTintedFill, 1.0f},
        {kJitterCentre, 0.5f},   {kRibbonLoss, 160.0f},     {kRandomScale, 1.0f},
        {kRadius, 2.0f},         {kMarker, 999.0f},         {kRibbonWidth, 4.0f},
        {kRedWeight, 100.0f},    {kBlueWeight, 150.0f},     {kGreenByT, 50.0f},
        {kRibbonSteps, 0.25f},   {kTintedWidth, 2.0f},      {kTintedFirst, 200.0f},
        {kTintedSteps, 0.125f},  {kSineScaleB, 128.0f},     {kSineScaleA, 128.0f},
        {kMotionSize, 1.0f / 32768.0f},     {kPhaseRate, 16.0f},       {kFramePeriod, 0.03125f}};
    for (const auto& [address, value] : floats) PlantFloat(address, value);
    for (int j = -18; j <= 50; ++j) PlantU32(kSizeTable + 4 * j, static_cast<uint32_t>(100 + j));
    PlantFloat(kEffectFrameDelta, kStep);
    PlantU32(kSineTablePointer, kSineTable);
    // The table entries are k / 512 (exact values that tell every index apart).
    for (uint32_t k = 0; k < 512; ++k) PlantFloat(kSineTable + 4 * k, SineEntry(k));
    RecordCalls(kBlendMode11);
    RegisterDouble(effects::particles::kPerpendicularVector,
                   [this](uint32_t v, uint32_t a, uint32_t b) {
                     perpendicular_.push_back({v, a, b});
                     PlantVector(a, 1.0f, 0.0f, 0.0f);
                     PlantVector(b, 0.0f, 1.0f, 0.0f);
                   });
    RegisterDouble(render::passes::kDrawColoredMaterialOrientedQuad,
                   [this](uint32_t centre, uint32_t material, float w, float h, uint32_t view,
                          int64_t time, uint32_t a, uint32_t b, uint32_t colour) {
                     drawn_.push_back({centre, material, w, h, view, static_cast<uint32_t>(time),
                                       a, b, colour, render_alpha_});
                     return 0u;
                   });
    RegisterDouble(render::passes::kDrawTimedColoredMaterialBillboard,
                   [this](uint32_t centre, uint32_t material, float w, float h, uint32_t view,
                          uint32_t time, uint32_t colour) {
                     drawn_.push_back({centre, material, w, h, view, time, 0, 0, colour,
                                       render_alpha_});
                     return 0u;
                   });
    RegisterDouble(render::passes::kDrawTimedMaterialBillboard,
                   [this](uint32_t centre, uint32_t material, float w, float h, uint32_t view,
                          uint32_t time) {
                     drawn_.push_back({centre, material, w, h, view, time, 0, 0, 0,
                                       render_alpha_});
                     return 0u;
                   });
  }

  static float SineEntry(uint32_t k) { return static_cast<float>(k & 511) / 512.0f; }

  void PlantVector(uint32_t address, float x, float y, float z) {
    PlantFloat(address, x);
    PlantFloat(address + 4, y);
    PlantFloat(address + 8, z);
  }
  void ExpectVector(uint32_t address, float x, float y, float z) {
    EXPECT_EQ(ReadFloat(address), x);
    EXPECT_EQ(ReadFloat(address + 4), y);
    EXPECT_EQ(ReadFloat(address + 8), z);
  }

  // Spawns id at (x, y, z) with the second vector (dx, dy, dz).
  uint32_t SpawnAt(uint32_t id, float x, float y, float z, float dx, float dy, float dz,
                   uint32_t material, float value) {
    PlantVector(kArgs, x, y, z);
    PlantVector(kArgs + 16, dx, dy, dz);
    return Spawn(id, kArgs, kArgs + 16, material, value);
  }
  uint32_t Singleton(uint32_t word) { return ReadU32(word); }
  uint32_t LiveCount() { return ReadU32(kBehaviourCount); }

  struct Perpendicular {
    uint32_t v, a, b;
  };
  std::vector<Perpendicular> perpendicular_;
  std::vector<Drawn> drawn_;
};

}  // namespace tavo::test
