// The particle step tests' fixture: the pool and the frame globals at their addresses, the
// image constants the step reads, and doubles for the draw and the perpendicular axes.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/crt/random.h>

#include "effects/particles/particles_tuning.h"
#include "effects/particles/step/step_api.h"
#include "effects_particles_rand_model.h"
#include "support/guest_test.h"

namespace tavo::test {

// A tuning value, whichever form it has (a chosen float or an image constant).
template <typename T>
float Tune(T value) {
  return effects::particles::tuning::Value(value);
}


class EffectsParticlesStepTest : public GuestTest {
 protected:
  static constexpr uint32_t kPool = 0x82C21D80;
  static constexpr uint32_t kStep = 0x8288B414;
  static constexpr uint32_t kClock = 0x8288B40C;
  static constexpr uint32_t kPreviousTicks = 0x82C191A8;
  static constexpr uint32_t kSplashMaterial = 0x82B88400;
  static constexpr uint32_t kView = 0x82500000;
  static constexpr uint32_t kMaterial = 0x82510000;
  static constexpr uint32_t kSplashFlag = 0x20000;
  static constexpr uint32_t kCapped = 0x80000;
  static constexpr uint32_t kExpired = 0x01000000;
  static constexpr float kRandomScaleValue = 1.0f / 32768.0f;

  static uint32_t Particle(uint32_t index) { return kPool + 132 * index; }

  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    PlantFloat(0x82009F18, kRandomScaleValue);  // the random scale
    PlantFloat(0x820056A4, 1.5f);               // image constants some labels are
    PlantFloat(0x82005D9C, 0.25f);
    PlantFloat(0x82009990, 2.0f);
    PlantFloat(0x82009390, 3.0f);
    PlantFloat(0x820092EC, 0.75f);
    PlantFloat(0x8200F3AC, 0.5f);
    PlantFloat(0x82005388, 1.0f);
    PlantFloat(0x82005390, 0.0f);
    PlantFloat(kStep, 0.5f);
    PlantFloat(kClock, 5.0f);
    PlantU32(kPreviousTicks, 0);
    PlantU32(kSplashMaterial, 0);
    RegisterDouble<void(uint32_t, uint32_t)>(
        0x8218C338, [this](uint32_t index, uint32_t view) { draws_.push_back({index, view}); });
    RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
        0x8218AC50, [this](uint32_t v, uint32_t a, uint32_t b) {
          perpendicular_calls_.push_back(v);
          PlantVector(a, 1.0f, 0.0f, 0.0f);
          PlantVector(b, 0.0f, 1.0f, 0.0f);
        });
  }

  void PlantVector(uint32_t at, float x, float y, float z) {
    PlantFloat(at, x);
    PlantFloat(at + 4, y);
    PlantFloat(at + 8, z);
  }
  std::vector<float> Vector(uint32_t at) const {
    return {ReadFloat(at), ReadFloat(at + 4), ReadFloat(at + 8)};
  }

  // A record at rest: position (10, 20, 30), vector (1, 0, 0), size 2 x 2, alpha 1, born at 1.0.
  void PlantParticle(uint32_t index, uint32_t kind) {
    const uint32_t p = Particle(index);
    for (uint32_t k = 0; k < 132; k += 4) PlantU32(p + k, 0);
    PlantU32(p, kind);
    PlantFloat(p + 8, 1.0f);
    PlantVector(p + 28, 10.0f, 20.0f, 30.0f);
    PlantVector(p + 44, 1.0f, 0.0f, 0.0f);
    PlantFloat(p + 80, 2.0f);
    PlantFloat(p + 84, 2.0f);
    PlantU32(p + 108, kMaterial);
    PlantFloat(p + 112, 1.0f);
  }
  bool Expired(uint32_t index) const { return (ReadU32(Particle(index)) & kExpired) != 0; }
  void Step(uint32_t index) { effects::particles::kDrawParticleRecord(index, kView); }

  std::vector<std::pair<uint32_t, uint32_t>> draws_;
  std::vector<uint32_t> perpendicular_calls_;
};

}  // namespace tavo::test
