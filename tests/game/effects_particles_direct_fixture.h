// A fixture for the emitters of the timed and direct topics: the image constants they read,
// planted with values that keep the draws exact; a double of the particle writer that records
// each call and hands out records of a test area (or refuses them); a double of the effect
// clock; and a step-by-step model of rand() for the expected values.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include <vdkruntime/crt/random.h>

#include "effects/particles/clock/clock_api.h"
#include "effects/particles/pool/pool_api.h"
#include "effects_particles_rand_model.h"
#include "support/guest_test.h"

namespace tavo::test {

namespace particles = effects::particles;

// Guest globals the emitters read and write (literal addresses).
inline constexpr uint32_t kAnimSpeedAt = 0x82C21D7C;
inline constexpr uint32_t kEffectTimeAt = 0x8288B40C;
inline constexpr uint32_t kResetWordAt = 0x82837E4C;
inline constexpr uint32_t kPassParityAt = 0x8288B3E0;
inline constexpr uint32_t kOverrideFlagAt = 0x8288B3E4;
inline constexpr uint32_t kOverrideAt = 0x82C1D550;
inline constexpr uint32_t kOverrideMaterialAt = 0x8288B3EC;
inline constexpr uint32_t kRateNextAt = 0x8288B43C;
inline constexpr uint32_t kRateNextAltAt = 0x8288B440;
inline constexpr uint32_t kRandomScaleAt = 0x82009F18;
inline constexpr float kRandomScaleValue = 1.0f / 32768.0f;

// Where the writer double puts its records, and the caller's vectors.
inline constexpr uint32_t kRecords = 0x82500000;
inline constexpr uint32_t kP = 0x82510000;
inline constexpr uint32_t kD = 0x82510010;
inline constexpr uint32_t kMaterial = 0x8260ABC0;

// One call of the particle writer as the double saw it.
struct Written {
  uint32_t kind = 0;
  float position[3] = {};
  float vector[3] = {};
  uint32_t vector_address = 0;
  float param = 0, width = 0, height = 0;
  uint32_t material = 0;
  float anim_speed = 0;  // the spawn size scale at the call
  uint32_t record = 0;   // what the double returned
};

class DirectEmitterFixture : public GuestTest {
 protected:
  static constexpr uint32_t kSeed = 12345;

  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    for (const auto& [address, value] : kConstants)
      PlantFloat(address, value);
    RegisterDouble(particles::kWriteParticle,
                   [this](uint32_t kind, uint32_t position, uint32_t vector, float param,
                          float width, float height, uint32_t material) -> uint32_t {
                     Written w;
                     w.kind = kind;
                     for (int k = 0; k < 3; ++k)
                       w.position[k] = ReadFloat(position + 4 * k);
                     w.vector_address = vector;
                     if (vector != 0)
                       for (int k = 0; k < 3; ++k)
                         w.vector[k] = ReadFloat(vector + 4 * k);
                     w.param = param;
                     w.width = width;
                     w.height = height;
                     w.material = material;
                     w.anim_speed = ReadFloat(kAnimSpeedAt);
                     if (!refuse_)
                       w.record = kRecords + 132 * static_cast<uint32_t>(written_.size());
                     written_.push_back(w);
                     return w.record;
                   });
    RegisterDouble(particles::kComputeEffectTime, [this]() -> float {
      ++clock_reads_;
      return clock_;
    });
    vdk::crt::Srand(kSeed);
  }

  void PlantVector(uint32_t at, float x, float y, float z) {
    PlantFloat(at, x);
    PlantFloat(at + 4, y);
    PlantFloat(at + 8, z);
  }
  float RecordFloat(size_t n, uint32_t offset) const {
    return ReadFloat(written_.at(n).record + offset);
  }
  int RandCalls() const { return RandCallsBetween(kSeed, vdk::crt::RandSeed()); }

  // The image constants the emitters read, with values that keep the arithmetic exact.
  static constexpr std::pair<uint32_t, float> kConstants[] = {
      {0x82005390, 0.0f},   {0x82005388, 1.0f},
      {0x8200538C, 2.0f},   {kRandomScaleAt, kRandomScaleValue},
      {0x82005D9C, 0.25f},  {0x820092EC, 0.5f},
      {0x820093AC, 3.0f},   {0x8200F40C, 0.375f},
      {0x8200913C, 7.0f},   {0x82009388, 1.5f},
      {0x8200F45C, 0.75f},  {0x8200F400, 4.0f},
      {0x820056A8, 0.5f},   {0x8200F460, 2.0f},
      {0x820056A0, 0.125f}, {0x82005DB8, 255.0f},
      {0x820093C0, 5.0f},   {0x82005DC0, 64.0f},
      {0x8200F458, 2.0f},   {0x8200F454, 1.0f},
      {0x82009394, 10.0f},  {0x82005DA4, 8.0f},
      {0x82009390, 4.0f},   {0x82005DCC, 16.0f},
      {0x820056A4, 0.5f},   {0x8200F470, 1.5f},
      {0x8200F464, 6.0f},   {0x8200F41C, 2.5f},
      {0x820099EC, 0.875f}, {0x82009990, 3.0f},
      {0x82009B40, 1.0f},   {0x8200F490, 0.5f},
      {0x82009BD0, -2.0f}};

  std::vector<Written> written_;
  bool refuse_ = false;
  float clock_ = 100.0f;
  int clock_reads_ = 0;
};

}  // namespace tavo::test
