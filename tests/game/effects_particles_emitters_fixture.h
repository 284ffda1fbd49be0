// The pattern emitters' test fixture: the pool's spawn as a double that records every call and
// hands out records of the pool (or none, as a full pool does), a model of rand() stepped beside
// the C runtime's, the random draw forms as they are defined (each rand() result as a float; the
// product with a range rounded, then one fused multiply-add with the random scale), and the
// chosen or image values of the tuning labels.
#pragma once

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/ppc/fpu.h>
#include <vdkruntime/crt/random.h>

#include "effects/particles/emitters/pattern/pattern_emitters_api.h"
#include "effects/particles/particles_records.h"
#include "effects/particles/particles_tuning.h"
#include "effects/particles/pool/pool_api.h"
#include "effects_particles_rand_model.h"
#include "effects_particles_test_vectors.h"
#include "support/guest_test.h"

namespace tavo::test {

namespace fx = effects::particles;
namespace tuning = effects::particles::tuning;

// A tuning label's value (chosen, or read from the planted image).
using tuning::Value;


// One call of the spawn as the double saw it.
struct SpawnCall {
  uint32_t kind;
  Vec position;
  bool has_vector;
  Vec vector;
  float param, width, height;
  uint32_t material;
  float size_scale;    // the spawn size scale at the call
  float stamp_offset;  // the stamp offset at the call
  uint32_t record;     // what the double returned
};

class PatternEmitterFixture : public GuestTest {
 protected:
  static constexpr uint32_t kPosition = 0x82400000;
  static constexpr uint32_t kDirection = 0x82400010;
  static constexpr uint32_t kHandle = 0x8250ABC0;
  static constexpr uint32_t kSeed = 12345;
  // 2^-15: u * scale is exact for every rand() result.
  static constexpr float kScale = 1.0f / 32768.0f;

  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    PlantFloat(0x82005388, 1.0f);
    PlantFloat(0x82005390, 0.0f);
    PlantFloat(0x82009F18, kScale);
    // The labels that are floats of the image.
    PlantFloat(0x820056A4, 0.375f);
    PlantFloat(0x82005D9C, 1.5f);
    PlantFloat(0x82009990, 3.25f);
    PlantFloat(0x82009390, 2.75f);
    *fx::kParticleAnimSpeed = 1.0f;
    *fx::kSpawnStampOffset = 0.0f;
    RegisterDouble(fx::kWriteParticle,
                   [this](uint32_t kind, uint32_t position, uint32_t vector, float param,
                          float width, float height, uint32_t material) -> uint32_t {
                     SpawnCall call{kind,
                                    ReadVec(position),
                                    vector != 0,
                                    vector != 0 ? ReadVec(vector) : Vec{},
                                    param,
                                    width,
                                    height,
                                    material,
                                    *fx::kSpawnSizeScale,
                                    *fx::kSpawnStampOffset,
                                    0};
                     if (!full_) {
                       call.record =
                           fx::ParticleAddress(static_cast<uint32_t>(calls_.size()) % 800);
                       // As the spawn does: the size scale copied into the record.
                       PlantFloat(call.record + 88, call.size_scale);
                     }
                     calls_.push_back(call);
                     return call.record;
                   });
    vdk::crt::Srand(kSeed);
    rand_ = RandModel(kSeed);
  }


  // The rand() model: the next result, stepping the model's seed.
  float U() { return rand_.Next(); }
  float Draw(float range, float base) { return rand_.Draw(range, base); }
  float Draw(float base) { return rand_.Draw(base); }
  float Span(float range) { return rand_.Span(range); }
  float Spread(float h) { return rand_.Spread(h); }
  // Skips n results of the model.
  void Skip(int n) { rand_.Skip(n); }
  // True when the C runtime made exactly the model's number of calls.
  bool SameRandCalls() const { return vdk::crt::RandSeed() == rand_.seed(); }

  // Number of rand() calls the runtime made since the seed was set (at most max).
  int RandCallsSince(uint32_t seed, int max = 100000) const {
    return RandCallsBetween(seed, vdk::crt::RandSeed(), max);
  }

  // The parameter block: a at +0, b at +16, scalar at +28, its flag and its word.
  void PlantBlock(Vec a, Vec b, float scalar, uint32_t word) {
    PlantVec(0x82C1D550, a);
    PlantVec(0x82C1D560, b);
    PlantFloat(0x82C1D56C, scalar);
    PlantU32(0x8288B3EC, word);
    PlantU8(0x8288B3E4, 1);
  }
  Vec BlockA() { return ReadVec(0x82C1D550); }
  Vec BlockB() { return ReadVec(0x82C1D560); }
  float BlockScalar() { return ReadFloat(0x82C1D56C); }
  uint32_t BlockWord() { return ReadU32(0x8288B3EC); }

  std::vector<SpawnCall> calls_;
  bool full_ = false;
  RandModel rand_{kSeed};
};

// Record fields the emitters write after a spawn.
inline constexpr uint32_t kAxis2X = 60, kAxis2Y = 64, kAxis2Z = 68, kUserWord = 76, kSizeScale = 88,
                          kWidthRate = 92, kHeightRate = 96, kAlphaRate = 100, kAlpha = 112;

}  // namespace tavo::test
