// The fixture of the particle scene tests: the registered functions of the effects core installed,
// doubles for what lies outside it (the behaviour factory, the effect kinds' start-up, the effect
// instances, the reset's other services, the engine's hold and pause queries, and the draw-only
// particle pass, which records each draw), the image constants planted, and a test-local frame
// loop standing in for the per-frame effect pass.
#pragma once

#include <algorithm>
#include <cstdint>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/ppc/fpu.h>
#include <vdkruntime/crt/random.h>

#include "effects/behaviours/behaviours_api.h"
#include "effects/classes/classes_api.h"
#include "effects/particles/emitters/shared/shared_emitter_call.h"
#include "effects/particles/particles_api.h"
#include "effects/particles/particles_tuning.h"
#include "effects/particles/step/step_api.h"
#include "engine/game/game_api.h"
#include "render/passes/passes_api.h"
#include "support/guest_test.h"

namespace effects_scene_test {

namespace fx = tavo::effects::particles;
namespace tuning = tavo::effects::particles::tuning;

inline constexpr uint32_t kPool = 0x82C21D80;
inline constexpr uint32_t kRecordSize = 132;
inline constexpr uint32_t kCount = 0x8288B3DC;
inline constexpr uint32_t kMarked = 0x8288B41C;
inline constexpr uint32_t kEngineCounter = 0x82C0628C;
inline constexpr uint32_t kClockScale = 0x82005DA0;
inline constexpr uint32_t kEffectTime = 0x8288B40C;
inline constexpr uint32_t kFrameDelta = 0x8288B414;
inline constexpr uint32_t kAnimSpeed = 0x82C21D7C;
inline constexpr uint32_t kResetWord = 0x82837E4C;
inline constexpr uint32_t kRandomScaleAt = 0x82009F18;
inline constexpr float kRandomScale = 1.0f / 32768.0f;
inline constexpr uint32_t kExpired = 0x01000000;
inline constexpr uint32_t kCapped = 0x80000;

inline constexpr uint32_t kPosition = 0x82C20000;
inline constexpr uint32_t kDirection = 0x82C20010;
inline constexpr uint32_t kMaterial = 0x1234;
inline constexpr uint32_t kView = 0x82500000;
inline constexpr float kDelta = 1.0f / 30.0f;

inline uint32_t RecordAt(uint32_t index) { return kPool + index * kRecordSize; }

// The C runtime's generator on a seed the test steps itself, and the draw forms on it.
struct Rng {
  uint32_t seed;
  float Next() {
    seed = seed * 214013u + 2531011u;
    return static_cast<float>((seed >> 16) & 0x7FFF);
  }
  float Draw(float range, float base) {
    return vdk::ppc::MultiplyAddSingle(Next() * range, kRandomScale, base);
  }
  float Draw(float base) { return vdk::ppc::MultiplyAddSingle(Next(), kRandomScale, base); }
  float Span(float range) { return (Next() * range) * kRandomScale; }
};

class ParticleSceneTest : public GuestTest {
 protected:
  static constexpr uint32_t kSeed = 4242;

  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    PlantFloat(0x82005388, 1.0f);
    PlantFloat(0x8200538C, 2.0f);
    PlantFloat(0x82005390, 0.0f);
    PlantFloat(kRandomScaleAt, kRandomScale);
    PlantFloat(kClockScale, 0.5f);
    PlantFloat(0x820056A4, 1.5f);
    PlantFloat(0x82005D9C, 0.25f);
    PlantFloat(0x82009990, 2.0f);
    PlantFloat(0x82009390, 3.0f);
    PlantFloat(0x820092EC, 0.75f);
    PlantFloat(0x8200F3AC, 0.5f);
    PlantLabel(tuning::kE6, 0.5f);
    PlantLabel(tuning::kE26, 1.5f);
    PlantLabel(tuning::kS15, 0.375f);
    PlantLabel(tuning::kE22, 12.0f);
    PlantLabel(tuning::kE21, 0.8f);
    PlantU32(kEngineCounter, 100);
    RegisterDouble(tavo::effects::classes::kRegisterEffectKinds, [this]() { ++kind_startups; });
    RegisterDouble(tavo::effects::behaviours::kCreateEffectBehaviour,
                   [this](uint32_t index, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                          uint32_t, uint32_t, float, float) { behaviours.push_back(index); });
    RegisterDouble(tavo::effects::classes::kCreateEffectInstance,
                   [this](uint32_t kind, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                          uint32_t, uint32_t, float, float, float, float, uint32_t,
                          uint32_t) -> uint32_t {
                     instances.push_back(kind);
                     return 0;
                   });
    RegisterDouble(tavo::engine::game::kIsEngineHeld, []() -> uint8_t { return 0; });
    RegisterDouble(tavo::engine::game::kIsGamePaused, []() -> uint8_t { return 0; });
    RegisterDouble<void()>(0x821A2DB8, [this]() { ++reset_services; });
    RegisterDouble<void()>(0x821A5150, [this]() { ++reset_services; });
    RegisterDouble(tavo::render::passes::kHideGaugeA, [this]() { ++reset_services; });
    RegisterDouble(tavo::render::passes::kHideGaugeB, [this]() { ++reset_services; });
    RegisterDouble<void(uint32_t, uint32_t)>(
        0x8218C338, [this](uint32_t index, uint32_t) { ++draws; (void)index; });
    PlantU32(kCount, 0);
    PlantU32(kMarked, 0);
    vdk::crt::Srand(kSeed);
  }

  template <typename Label>
  void PlantLabel(Label label, float value) {
    if constexpr (!std::is_same_v<Label, float>) PlantFloat(label.address(), value);
  }
  void PlantVec(uint32_t at, float x, float y, float z) {
    PlantFloat(at, x);
    PlantFloat(at + 4, y);
    PlantFloat(at + 8, z);
  }
  std::vector<float> Vec(uint32_t at) const {
    return {ReadFloat(at), ReadFloat(at + 4), ReadFloat(at + 8)};
  }
  void Spawn(uint32_t id, float scale) {
    fx::kSpawnEffect(static_cast<int32_t>(id), kPosition, kDirection,
                     static_cast<int32_t>(kMaterial), scale);
  }
  // rand() calls made since the test's seed (bounded search).
  int RandCalls() const {
    uint32_t seed = kSeed;
    for (int n = 0; n < 100000; ++n) {
      if (seed == vdk::crt::RandSeed()) return n;
      seed = seed * 214013u + 2531011u;
    }
    return -1;
  }

  // The pass's particle half: the clock read into the effect time, the frame step, the
  // compaction, then every record of the pool stepped in pool order; a pass that had particles
  // clears the reset word.
  void RunFrame(uint32_t frame, bool check_pool = false) {
    PlantU32(kEngineCounter, 100 + frame);
    PlantFloat(kEffectTime, fx::kComputeEffectTime());
    PlantFloat(kFrameDelta, kDelta);
    fx::kCompactParticlePool();
    if (check_pool && !CheckCompactedPool()) return;
    const uint32_t count = fx::BoundedParticleCount();
    for (uint32_t i = 0; i < count; ++i) fx::kDrawParticleRecord(i, kView);
    if (count != 0) PlantU32(kResetWord, 0);
  }

  // The pool just after compaction: the count within the pool, no ended record, the capped count
  // equal to the live records of the capped class and within its limit.
  bool CheckCompactedPool() {
    const uint32_t count = ReadU32(kCount);
    EXPECT_LE(count, 800u);
    uint32_t marked = 0;
    bool ok = true;
    for (uint32_t i = 0; i < std::min(count, 800u); ++i) {
      const uint32_t kind = ReadU32(RecordAt(i));
      if ((kind & kExpired) != 0) ok = false;
      if ((kind & kCapped) != 0) ++marked;
    }
    EXPECT_TRUE(ok) << "an ended record after compaction";
    EXPECT_EQ(ReadU32(kMarked), marked);
    EXPECT_LE(marked, 35u);
    return ok;
  }

  std::vector<uint32_t> behaviours;
  std::vector<uint32_t> instances;
  int kind_startups = 0;
  int reset_services = 0;
  int draws = 0;
};

}  // namespace effects_scene_test
