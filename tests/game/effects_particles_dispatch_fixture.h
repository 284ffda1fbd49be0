// The fixture of the effect dispatcher's and the cluster emitters' tests: the image constants
// planted, doubles for every entry the dispatcher calls (the pool writer records each particle
// asked for), and a host model of the C runtime's rand() and of the draw forms.
#pragma once

#include <cstdint>
#include <optional>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/ppc/fpu.h>
#include <vdkruntime/crt/random.h>

#include "effects/behaviours/behaviours_api.h"
#include "effects/classes/classes_api.h"
#include "effects/particles/dispatch/dispatch_api.h"
#include "effects/particles/dispatch/dispatch_internal.h"
#include "effects/particles/particles_api.h"
#include "effects/particles/particles_tuning.h"
#include "engine/game/game_api.h"
#include "effects_particles_rand_model.h"
#include "effects_particles_test_vectors.h"
#include "support/guest_test.h"

namespace effects_dispatch_test {

namespace fx = tavo::effects::particles;
namespace tuning = tavo::effects::particles::tuning;

inline constexpr uint32_t kOneAddress = 0x82005388;
inline constexpr uint32_t kZeroAddress = 0x82005390;
inline constexpr uint32_t kRandomScaleAddress = 0x82009F18;
inline constexpr float kRandomScale = 1.0f / 32768.0f;

inline constexpr uint32_t kSizeScale = 0x82C21D7C;
inline constexpr uint32_t kResetFlag = 0x82837E4C;
inline constexpr uint32_t kEffectTime = 0x8288B40C;
inline constexpr uint32_t kParamsSet = 0x8288B3E4;
inline constexpr uint32_t kStyleFlag = 0x8288B3E7;
inline constexpr uint32_t kParamsWord = 0x8288B3EC;
inline constexpr uint32_t kParams = 0x82C1D550;
inline constexpr uint32_t kStarted = 0x8288B450;

// Caller vectors of the tests (in the image's zero-filled data).
inline constexpr uint32_t kPosition = 0x82C20000;
inline constexpr uint32_t kDirection = 0x82C20010;
inline constexpr uint32_t kMaterial = 0x1234;

// A tuning label's value as the test planted it.
inline float L(float value) {
  return value;
}
inline float L(vdk::GuestPtr<vdk::be_f32> image_value) {
  return *image_value;
}

using tavo::test::PlantVec;
using tavo::test::ReadVec;
using tavo::test::Vec;

// One particle the pool writer was asked for.
struct Spawned {
  uint32_t kind;
  Vec position;
  std::optional<Vec> vector;
  float param, width, height;
  uint32_t material;
  float size_scale;  // the spawn size scale at the call
};

struct Behaviour {
  uint32_t index, position, direction, material, vector_a, vector_b, word;
  float scale, value;
};

// The C runtime's rand() on a seed of the test's own, and the draw forms on it.
using Rng = tavo::test::RandModel;

inline uint32_t StepSeed(uint32_t seed, int calls) {
  tavo::test::RandModel model(seed);
  model.Skip(calls);
  return model.seed();
}

class EffectsParticlesDispatchTest : public GuestTest {
 protected:
  static constexpr uint32_t kSeed = 12345;

  void SetUp() override {
    GuestTest::SetUp();
    PlantFloat(kOneAddress, 1.0f);
    PlantFloat(kZeroAddress, 0.0f);
    PlantFloat(kRandomScaleAddress, kRandomScale);
    // The tuning labels that are floats of the image.
    PlantLabel(tuning::kE6, 0.5f);
    PlantLabel(tuning::kE9, 0.75f);
    PlantLabel(tuning::kE26, 1.5f);
    PlantLabel(tuning::kS15, 0.375f);
    PlantLabel(tuning::kE22, 12.0f);
    PlantLabel(tuning::kE21, 0.8f);
    RegisterDouble(fx::kWriteParticle,
                   [this](uint32_t kind, uint32_t position, uint32_t vector, float param,
                          float width, float height, uint32_t material) -> uint32_t {
                     Spawned s{kind,   ReadVec(position), std::nullopt,         param, width,
                               height, material,          ReadFloat(kSizeScale)};
                     if (vector != 0) s.vector = ReadVec(vector);
                     spawned.push_back(s);
                     if (refuse_particles) return 0;
                     return fx::ParticleAddress(static_cast<uint32_t>(spawned.size() - 1));
                   });
    RegisterDouble(fx::kComputeEffectTime, [this]() -> float { return clock; });
    RegisterDouble(tavo::effects::classes::kRegisterEffectKinds, [this]() { ++kind_startups; });
    RegisterDouble(
        tavo::effects::behaviours::kCreateEffectBehaviour,
        [this](uint32_t index, uint32_t position, uint32_t direction, uint32_t material, uint32_t,
               uint32_t a, uint32_t b, uint32_t word, float scale, float value) {
          behaviours.push_back({index, position, direction, material, a, b, word, scale, value});
        });
    RegisterDouble(tavo::engine::game::kIsEngineHeld, [this]() -> uint8_t { return held; });
    RegisterDouble(tavo::engine::game::kIsGamePaused, [this]() -> uint8_t { return paused; });
    RegisterDouble(fx::kEmitSharedEffect, [this](uint32_t id, uint32_t position, uint32_t direction,
                                                 uint32_t material, float scale) {
      shared.push_back({id, position, direction, material, 0, 0, 0, scale, 0});
    });
    vdk::crt::Srand(kSeed);
  }

  // A label that is a float of the image gets the value planted; a chosen float keeps its own.
  template <typename Label>
  void PlantLabel(Label label, float value) {
    if constexpr (!std::is_same_v<Label, float>) PlantFloat(label.address(), value);
  }
  void Spawn(uint32_t id, float scale = 1.0f) {
    fx::SpawnEffect(static_cast<int32_t>(id), kPosition, kDirection, kMaterial, scale);
  }
  // rand() calls made since the test's seed.
  int RandCalls() const {
    return tavo::test::RandCallsBetween(kSeed, vdk::crt::RandSeed(), 99999);
  }

  std::vector<Spawned> spawned;
  std::vector<Behaviour> behaviours;
  std::vector<Behaviour> shared;
  int kind_startups = 0;
  float clock = 10.0f;
  uint8_t held = 0;
  uint8_t paused = 0;
  bool refuse_particles = false;
};

}  // namespace effects_dispatch_test
