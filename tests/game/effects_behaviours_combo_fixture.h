// Shared set-up of the combo window tests: the image's constants and tables planted with simple
// exact values, the render view group the layout reads, a sine table, the window's method table,
// and spawns of ids 28 and 29 carrying a command.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/platform/env.h>

#include "effects_behaviours_class_fixture.h"
#include "hooks/combo_window.h"

namespace tavo::test {

// Plants the guest memory that the combo window's code reads and replaces its view group and
// sprite drawing calls with recording doubles, so tests can check results as plain numbers.
// Command writes a position and a command record, then spawns through the factory, which leaves
// the window's handle in a global word for its selector. Window resolves that word, Update runs
// one frame on the result, and Score reads the digits back from globals. A switch set with SetEnv
// counts only after the hooks are reset.
class EffectsBehavioursComboFixture : public EffectsBehavioursClassFixture {
 protected:
  // Image constants (test values).
  static constexpr float kOne = 1.0f, kZero = 0.0f, kTwo = 2.0f, kMinusOne = -1.0f;
  static constexpr float kToggle = 3.0f;    // K(0x82009398)
  static constexpr float kResume = 4.0f;    // K(0x82009390)
  static constexpr float kSetScore = 5.0f;  // K(0x82005DCC)
  // Equal to none of the planted action codes, so such a command only adds its scalar to the
  // score: 99990 plus 15 leaves 5 after the wrap at 100000.
  static constexpr float kNoAction = 9.0f;
  // Each added score raises the meter by this much. Two additions give 1.0, and two frames that
  // drain 0.25 each bring it to 0.5.
  static constexpr float kMeterStep = 0.5f;                          // K(0x820056A8)
  static constexpr double kPeriodScale = 0.5;                        // D(0x82009278)
  static constexpr float kPeriods[4] = {1.0f, 0.5f, 0.25f, 0.125f};  // T
  static constexpr float kWrapAbove = 10.0f;                         // K(0x82009D88)
  static constexpr float kTenth = 0.1f;                              // K(0x820056A4)
  static constexpr float kWrap = 10.0f;                              // K(0x820091D4)
  static constexpr float kSteps = 512.0f;                            // K(0x8200FA98)
  static constexpr float kMargin = 4.0f;                             // K(0x8200F99C)
  static constexpr double kDecay = 0.5;                              // D(0x8200FBE0)
  static constexpr float kAlpha = 0.75f;                             // K(0x82005DB8)
  static constexpr float kPitch = 0.25f;                             // K(0x8200F6F4)
  static constexpr float kDefaultWidth = 256.0f;                     // K(0x8200FE28)
  static constexpr float kSeam = 0.0078125f;

  // Globals.
  static constexpr uint32_t kSuspended = 0x8288B4D4, kState = 0x8288D618, kTimer = 0x8288D614,
                            kDuration = 0x8288D5AC, kInverse = 0x8288D5B0, kHandles = 0x8288D654,
                            kFlags = 0x82837E9C, kLayoutWidth = 0x8288D61C, kRows = 0x8288D528,
                            kDigits = 0x8288D55C, kPending = 0x8288D584, kShown = 0x8288B488,
                            kMeter = 0x8288D620, kPeak = 0x8288D628, kSum = 0x8288D630,
                            kRate = 0x8288D638, kBounce = 0x8288D644, kAmplitude = 0x82837EA4,
                            kThreshold = 0x82837EB4, kChain = 0x8288D640, kBlink = 0x8288D64C,
                            kPhase = 0x8288D650, kLabelIndex = 0x82837EBC,
                            kBackdropRect = 0x8288B4C0, kBackdropTex = 0x82837EC0,
                            kSeamWord = 0x8288D668, kDigitOffsets = 0x8288D4D8,
                            kPanelWidth = 0x8288D54C, kPanelHeight = 0x8288D550,
                            kLabelSize = 0x8288D554, kLayoutUnit = 0x8288B4D0,
                            kDigitSize = 0x8288B4B0, kOverrideFlag = 0x8288B3E4,
                            kOverride = 0x82C1D550, kSineTablePointer = 0x82837E90;
  // Hostile tests also write this address into the first word of a short block, to make it pass
  // for a window by its table alone.
  static constexpr uint32_t kVtable = 0x8200FE2C;
  static constexpr uint32_t kCopyViewGroup = 0x821BD688;
  static constexpr uint32_t kDrawScreenSprite = 0x821E30E0;
  static constexpr uint32_t kGroupWord = 0x82C06308;
  // Test data outside the effect heap.
  static constexpr uint32_t kPosition = 0x82400000;
  // Starts 16 bytes after kPosition, whose record takes 12 bytes (x, y, width), so the two records
  // never overlap.
  static constexpr uint32_t kCommand = 0x82400010;
  static constexpr uint32_t kSineTable = 0x82410000;
  static constexpr uint32_t kMaterial = 0x00C0FFEE;
  static constexpr uint32_t kTarget = 0x82420000;

  // One screen sprite as DrawScreenSprite receives it.
  struct Sprite {
    // The members keep the order of the double's arguments because each sprite is built by
    // aggregate initialisation. Swapping two floats would still compile but would mislabel the
    // edges.
    uint32_t target;
    float left, top, right, bottom, u_start, u_end, v_start, v_end;
    uint32_t material;
  };

  void SetUp() override {
    EffectsBehavioursClassFixture::SetUp();
    // Makes the hooks read their switches again, so a mode chosen by an earlier test does not
    // carry over.
    tavo::hooks::testing::ResetComboHooks();
    PlantFloat(0x82005388, kOne);
    PlantFloat(0x82005390, kZero);
    PlantFloat(0x8200538C, kTwo);
    PlantFloat(0x82005DBC, kMinusOne);
    PlantFloat(0x82009398, kToggle);
    PlantFloat(0x82009390, kResume);
    PlantFloat(0x82005DCC, kSetScore);
    PlantFloat(0x820056A8, kMeterStep);
    PlantDouble(0x82009278, kPeriodScale);
    for (uint32_t k = 0; k < 4; ++k)
      PlantFloat(0x8200F980 + 4 * k, kPeriods[k]);
    PlantFloat(0x82009D88, kWrapAbove);
    PlantFloat(0x820056A4, kTenth);
    PlantFloat(0x820091D4, kWrap);
    PlantFloat(0x8200FA98, kSteps);
    PlantFloat(0x8200F99C, kMargin);
    PlantDouble(0x8200FBE0, kDecay);
    PlantFloat(0x82005DB8, kAlpha);
    PlantFloat(0x8200F6F4, kPitch);
    PlantFloat(0x8200FE28, kDefaultWidth);
    PlantFloat(kSeamWord, kSeam);
    // Label rectangles: the panel, two labels.
    PlantRect(0x8200F8E0, 0.0f, 0.0f, 0.5f, 0.25f);
    PlantRect(0x8200F8F0, 0.5f, 0.25f, 0.75f, 0.5f);
    PlantRect(0x8200F900, 0.75f, 0.25f, 1.0f, 0.5f);
    // Layout source: slot k at (k / 16, 1 / 8); the cell (0.0625, 0.125); digit sizes.
    for (uint32_t k = 0; k < 10; ++k) {
      // Ten pairs of 8 bytes end at 0x8200F960, exactly where the cell size starts; an eleventh
      // slot would overwrite it.
      PlantFloat(0x8200F910 + 8 * k, 0.0625f * static_cast<float>(k));
      PlantFloat(0x8200F914 + 8 * k, 0.125f);
    }
    PlantFloat(0x8200F960, 0.0625f);
    PlantFloat(0x8200F964, 0.125f);
    PlantFloat(0x8200F968, 0.0625f);
    PlantFloat(0x8200F96C, 0.25f);
    PlantFloat(0x8200F970, 0.03125f);
    PlantFloat(0x8200F974, 0.125f);
    PlantU32(0x8200F978, 5);
    PlantU32(0x8200F97C, 5);
    PlantFloat(0x8200FBD4, 0.0f);  // shown lift
    PlantFloat(0x8200FBD8, 0.5f);  // hidden lift
    // Digit d's cell at (d / 16, 0.5).
    for (uint32_t d = 0; d < 10; ++d) {
      // The ten pairs end at 0x8200F8E0, where the panel's rectangle begins. Digit 9 starts at
      // 0.5625, and every multiple of 1/16 is exact in a float.
      PlantFloat(0x8200F890 + 8 * d, 0.0625f * static_cast<float>(d));
      PlantFloat(0x8200F894 + 8 * d, 0.5f);
    }
    PlantRect(kBackdropTex, 0.125f, 0.625f, 0.25f, 0.75f);
    PlantU32(kLabelIndex, 1);
    // The sine table: entry k is sin(2 pi k / 512).
    PlantU32(kSineTablePointer, kSineTable);
    // One full period: entry 128 is 1 and entry 384 is -1. The length has to agree with kSteps and
    // with the mask in Sine.
    for (uint32_t k = 0; k < 512; ++k)
      PlantFloat(kSineTable + 4 * k, static_cast<float>(std::sin(2.0 * M_PI * k / 512.0)));
    // The render view group: height 400, width 200 (ratio 0.5).
    PlantU16(kGroupWord, 3);
    RegisterDouble<uint32_t(int16_t, uint32_t)>(kCopyViewGroup,
                                                [this](int16_t group, uint32_t destination) {
                                                  groups_.push_back(group);
                                                  // The sizes are integers, height in the first word
                                                  // and width in the second; 200 / 400 gives the ratio
                                                  // 0.5.
                                                  PlantU32(destination, 400);
                                                  PlantU32(destination + 4, 200);
                                                  return 1u;
                                                });
    RegisterDouble<void(uint32_t, float, float, float, float, float, float, float, float,
                        uint32_t)>(
        kDrawScreenSprite, [this](uint32_t target, float l, float t, float r, float b, float u0,
                                  float u1, float v0, float v1, uint32_t material) {
          // Sprites pile up in call order over all draws, so a test that counts those of one draw
          // clears the vector first.
          sprites_.push_back({target, l, t, r, b, u0, u1, v0, v1, material});
        });
    RecordCalls(0x82197168);
    // A quarter second per frame keeps slides easy to trace: one lasting 0.5 s is halfway after
    // one Update and done after the second.
    PlantFloat(kEffectFrameDelta, 0.25f);
  }

  void TearDown() override {
    // Both environment stores are cleared before the hooks are reset, so nothing is left for them
    // to read again. A new switch has to join this list, or it would leak into later tests of the
    // process.
    for (const char* name : {"TAVO_NONINTRUSIVE", "TAVO_TEST_COMBO_CLOSE", "TAVO_COMBO_CLOSE"}) {
      unsetenv(name);
      vdk::platform::env::unset(name);
    }
    tavo::hooks::testing::ResetComboHooks();
    EffectsBehavioursClassFixture::TearDown();
  }

  void PlantRect(uint32_t address, float a, float b, float c, float d) {
    PlantFloat(address, a);
    PlantFloat(address + 4, b);
    PlantFloat(address + 8, c);
    PlantFloat(address + 12, d);
  }

  // A spawn of id 28 (selector 0) or 29 (selector 1) with a command; the handle of the window.
  uint32_t Command(uint32_t id, float action, float duration, float scalar, float x = 100.0f,
                   float y = 50.0f, float width = 0.0f) {
    PlantFloat(kPosition, x);
    PlantFloat(kPosition + 4, y);
    PlantFloat(kPosition + 8, width);
    PlantFloat(kCommand, action);
    PlantFloat(kCommand + 4, duration);
    // A fixed third value. The amount to score travels as the spawn's scalar, so a score taken
    // from this record would show up as 123.
    PlantFloat(kCommand + 8, 123.0f);
    Spawn(id, kPosition, kCommand, kMaterial, scalar);
    // Only ids 28 and 29 have a handle word here; id 29 reads the one at 0x8288D658.
    return ReadU32(kHandles + 4 * (id - 28));
  }
  // The window of selector s now (0 when there is none).
  uint32_t Window(uint32_t s) {
    const uint32_t handle = ReadU32(kHandles + 4 * s);
    return handle == 0 ? 0 : AddressOf(handle);
  }
  // Passes on whatever Window returns, including 0, so spawn a window first.
  void Update(uint32_t s) { effects::behaviours::kUpdateComboScore(Window(s)); }

  int32_t Score(uint32_t s) {
    int32_t value = 0;
    // Digits are stored units first, one per 32-bit word, 20 bytes per selector. Reading from the
    // top, 99950 builds up as 9, 99, 999, 9995, 99950.
    for (int k = 4; k >= 0; --k)
      value = value * 10 + static_cast<int32_t>(ReadU32(kDigits + 20 * s + 4 * k));
    return value;
  }
  void PlantScore(uint32_t s, int32_t value) {
    // The inverse of Score: 12 is stored as 2, 1, 0, 0, 0. The value must lie in 0 to 99999, since
    // higher digits are dropped and a negative remainder would become a huge unsigned word.
    for (uint32_t k = 0; k < 5; ++k) {
      PlantU32(kDigits + 20 * s + 4 * k, static_cast<uint32_t>(value % 10));
      value /= 10;
    }
  }
  // The mask wraps the index around the period, so 513 reads entry 1 and an unsigned -1 reads
  // entry 511.
  float Sine(uint32_t k) { return ReadFloat(kSineTable + 4 * (k & 511)); }

  // Sets a switch for the hooks (they read it again after ResetComboHooks); TearDown clears them.
  static void SetEnv(const char* name, const char* value) {
    setenv(name, value, 1);
    vdk::platform::env::set(name, value);
  }

  std::vector<int16_t> groups_;
  std::vector<Sprite> sprites_;
};

}  // namespace tavo::test
