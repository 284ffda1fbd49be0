// SoundAllocTest with the constants the listener code reads planted: 1.0, 0.0, the centre 0.5,
// a front default and an initial largest gain that differ from every computed value, the side
// weight, the speed of sound, the three switches on, and a distance table of 128 ascending
// entries i / 127.
#pragma once

#include <cstdint>

#include "game/sound_alloc_fixture.h"

namespace tavo::test {

// Twelve floats: position, velocity, front, top.
struct ListenerTestPose {
  float position[3];
  float velocity[3] = {0, 0, 0};
  float front[3] = {0, 0, 1};
  float top[3] = {0, 1, 0};
};

class SoundListenerTest : public SoundAllocTest {
 protected:
  static constexpr float kCentre = 0.5f;
  static constexpr float kFrontDefault = 0.75f;
  static constexpr float kInitialMaxGain = -1000.0f;
  static constexpr float kSpeedOfSound = 340.0f;

  static constexpr uint32_t kPanSwitch = 0x828377B0;
  static constexpr uint32_t kDopplerSwitch = 0x828377B1;
  static constexpr uint32_t kDistanceSwitch = 0x828377B2;
  static constexpr uint32_t kSpeedWord = 0x828377B4;
  static constexpr uint32_t kSideWeight = 0x828379CC;
  static constexpr uint32_t kDistanceTable = 0x828377C8;

  void SetUp() override {
    SoundAllocTest::SetUp();
    PlantFloat(0x82005388, 1.0f);
    PlantFloat(0x82005390, 0.0f);
    PlantFloat(0x820056A8, kCentre);
    PlantFloat(0x82005DD0, kFrontDefault);
    PlantFloat(0x8200A43C, kInitialMaxGain);
    PlantFloat(kSideWeight, 1.0f);
    PlantFloat(kSpeedWord, kSpeedOfSound);
    SetSwitches(1, 1, 1);
    for (uint32_t i = 0; i < 128; ++i)
      PlantFloat(kDistanceTable + 4 * i, TableEntry(i));
  }

  static float TableEntry(uint32_t i) { return static_cast<float>(i) / 127.0f; }

  void SetSwitches(uint8_t pan, uint8_t doppler, uint8_t distance) {
    PlantU8(kPanSwitch, pan);
    PlantU8(kDopplerSwitch, doppler);
    PlantU8(kDistanceSwitch, distance);
  }

  using Pose = ListenerTestPose;

  void PlantPose(uint32_t address, const Pose& pose) {
    for (int i = 0; i < 3; ++i) {
      PlantFloat(address + 4 * i, pose.position[i]);
      PlantFloat(address + 12 + 4 * i, pose.velocity[i]);
      PlantFloat(address + 24 + 4 * i, pose.front[i]);
      PlantFloat(address + 36 + 4 * i, pose.top[i]);
    }
  }
};

}  // namespace tavo::test
