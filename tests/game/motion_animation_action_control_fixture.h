// A planted animated object for the animation state and action control tests: an object node
// (type 2) whose game object's first word is its animation state, two actions with clips, the
// engine clock and the image's time constants.
#pragma once

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "support/guest_test.h"

class AnimatedObjectTest : public GuestTest {
 protected:
  static constexpr uint32_t kNode = 0x82600000;
  static constexpr uint32_t kObject = 0x82600100;
  static constexpr uint32_t kState = 0x82600200;  // 400 bytes
  static constexpr uint32_t kDescription = 0x82600400;
  static constexpr uint32_t kActionA = 0x82600500;  // 132 bytes each
  static constexpr uint32_t kActionB = 0x82600600;
  static constexpr uint32_t kClipA = 0x82600700;  // 96 bytes each
  static constexpr uint32_t kClipB = 0x82600780;
  static constexpr uint32_t kScratch = 0x82601000;

  static constexpr uint32_t kEngineClock = 0x82C0628C;
  static constexpr uint32_t kFixedSteppingWord = 0x82885F80;

  // Entries of other subsystems the routines call.
  static constexpr uint32_t kEvaluateObjectAnimation = 0x8211C1A0;
  static constexpr uint32_t kSetAnimationFrameRate = 0x821255C0;
  static constexpr uint32_t kRandomIntInRange = 0x8223AC80;

  void SetUp() override {
    GuestTest::SetUp();
    PlantFloat(0x82005DA0, 0.001f);   // milliseconds to seconds
    PlantFloat(0x82005DA8, 1000.0f);  // seconds to milliseconds
    PlantFloat(0x82005388, 1.0f);     // the fixed step
    PlantFloat(0x82005390, 0.0f);     // the restart position
    PlantFloat(0x82005DBC, -1.0f);    // a new object's previous position
    InstallRegisteredFunctions();
    PlantU32(kNode, 2);
    PlantU32(kNode + 4, kObject);
    PlantU32(kObject, kState);
    PlantU32(kState + 20, kDescription);
    PlantAction(kActionA, kClipA, 100, 30);
    PlantAction(kActionB, kClipB, 40, 25);
    RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t)>(
        kEvaluateObjectAnimation, [this](uint32_t node, uint32_t a, uint32_t b) {
          evaluations_.push_back({node, a, b});
          return 1u;
        });
    RegisterDouble<void(uint32_t, uint32_t)>(kSetAnimationFrameRate,
                                             [this](uint32_t state, uint32_t rate) {
                                               rates_set_.push_back(rate & 0xFF);
                                               PlantU8(state + 240, static_cast<uint8_t>(rate));
                                             });
    RegisterDouble<int32_t(uint32_t, int32_t, int32_t)>(
        kRandomIntInRange, [this](uint32_t stream, int32_t lo, int32_t hi) {
          random_calls_.push_back({static_cast<int32_t>(stream), lo, hi});
          return random_answer_;
        });
  }

  // An action with its clip of the frame count and default rate.
  void PlantAction(uint32_t action, uint32_t clip, uint16_t frames, uint8_t rate) {
    PlantU32(action + 84, clip);
    PlantU8(action + 129, rate);
    PlantU16(clip + 80, frames);
    PlantU8(clip + 82, rate);
  }

  // The current action, its rate and its start time.
  void Play(uint32_t action, uint8_t rate, uint32_t start) {
    PlantU32(kState + 4, action);
    PlantU8(kState + 240, rate);
    PlantU32(kState + 200, start);
  }

  struct Call3 {
    uint32_t a, b, c;
    bool operator==(const Call3&) const = default;
  };
  struct RandomCall {
    int32_t stream, lo, hi;
    bool operator==(const RandomCall&) const = default;
  };
  std::vector<Call3> evaluations_;
  std::vector<uint32_t> rates_set_;
  std::vector<RandomCall> random_calls_;
  int32_t random_answer_ = 0;
};
