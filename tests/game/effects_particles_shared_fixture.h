// The shared effect emitter's test fixture: image constants of chosen exact values, the caller's
// vectors, a test model of rand(), and doubles of the pool writer, the vector routines, the clock,
// the view count and the effect-instance routines that record every call.
#pragma once

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/crt/random.h>

#include "effects/particles/clock/clock_api.h"
#include "effects/particles/emitters/shared/shared_emitters_api.h"
#include "effects/classes/classes_api.h"
#include "effects/particles/particles_records.h"
#include "effects/particles/pool/pool_api.h"
#include "effects/particles/vectors/vectors_api.h"
#include "engine/game/game_api.h"
#include "effects_particles_rand_model.h"
#include "support/guest_test.h"

namespace shared_test {

namespace particles = tavo::effects::particles;
namespace classes = tavo::effects::classes;
using tavo::test::RandModel;

// The caller's position and direction, and a material word.
inline constexpr uint32_t kVectors = 0x40000000;
inline constexpr uint32_t kP = kVectors;
// Sixteen bytes after kP, so the three floats at kP and a fourth word behind them stay clear of
// this vector. The instance double reads four floats from each address.
inline constexpr uint32_t kD = kVectors + 0x10;
inline constexpr uint32_t kMaterial = 0x4000A000;
// Record n starts at kPool + 132 * n, so record 2 is at 0x82C21E88. The animation speed is the
// word directly before record 0.
inline constexpr uint32_t kPool = 0x82C21D80;
inline constexpr uint32_t kCount = 0x8288B3DC;
inline constexpr uint32_t kAnimSpeed = 0x82C21D7C;
inline constexpr uint32_t kOverrideFlag = 0x8288B3E4;
inline constexpr uint32_t kOverrideParams = 0x82C1D550;
inline constexpr uint32_t kOverrideMaterial = 0x8288B3EC;
// 2 to the power -15, which a float holds exactly, so scaling an integer of up to 24 bits by it
// loses nothing.
inline constexpr float kRs = 1.0f / 32768.0f;

// The image constants the handlers read, at values whose sums and products are exact.
struct Constant {
  uint32_t address;
  float value;
};
inline constexpr Constant kConstants[] = {
    {0x82005388, 1.0f},    {0x8200538C, 2.0f},   {0x82005390, 0.0f},   {0x8200539C, 0.75f},
    {0x820056A4, 3.0f},    {0x820056A8, 0.5f},   {0x82005D9C, 0.25f},  {0x82005DA0, 0.0625f},
    {0x82005DA4, 1.5f},    {0x82005DB8, 255.0f}, {0x82005DBC, -1.0f},  {0x82005DCC, 0.375f},
    {0x8200913C, 5.0f},    {0x82009198, 6.0f},   {0x820091A0, 0.125f}, {0x820091D4, 1.25f},
    {0x820092B0, 7.0f},    {0x820092EC, 9.0f},   {0x82009388, 3.5f},   {0x82009390, 4.0f},
    {0x82009394, 0.625f},  {0x82009398, 8.0f},   {0x820093AC, 16.0f},  {0x82009990, 2.5f},
    {0x820099DC, 32.0f},   {0x82009A84, 11.0f},  {0x82009AA8, 0.875f}, {0x82009AB8, 64.0f},
    {0x82009B40, 4.5f},    {0x82009D84, 1.75f},  {0x82009F18, kRs},    {0x8200F3B4, 12.0f},
    {0x8200F410, 13.0f},   {0x8200F41C, 0.1875f}, {0x8200F438, 20.0f}, {0x8200F464, 21.0f},
    {0x8200F470, 22.0f},   {0x8200F4A4, 10.0f},  {0x8200F4A8, 0.3125f}, {0x8200F4AC, 23.0f},
    {0x8200F4B0, 0.5f},    {0x8200F4B4, 24.0f},  {0x8200F4B8, 0.5f},   {0x8200F4BC, 0.25f},
    {0x8200F4C0, 0.75f},   {0x8200F4C4, 26.0f},  {0x8200F4C8, 0.5f},   {0x8200F4CC, 0.25f},
    {0x8200F4D0, 0.125f},  {0x8200F4D4, 30.0f},  {0x8200F4D8, 31.0f},  {0x8200F4DC, 0.5f},
    {0x8200F4E0, 0.25f},   {0x8200F4E4, 3.0f},   {0x8200F4E8, 100.0f}, {0x8200F4EC, 40.0f},
    {0x8200F4F0, 48.0f},   {0x8200F4F4, 56.0f},
};
// Lets an expectation take its constant from the same table SetUp plants, so changing a value
// there moves both sides together.
inline float K(uint32_t address) {
  for (const Constant& c : kConstants)
    if (c.address == address) return c.value;
  // Records a failure without leaving the function, because the fatal macros need a void return.
  // The caller goes on with 0.
  ADD_FAILURE() << "no planted constant at " << std::hex << address;
  return 0.0f;
}

// One call of the pool writer as the double saw it.
struct Written {
  uint32_t kind;
  uint32_t position_address;
  float position[3];
  uint32_t velocity_address;
  // Stays all zero when velocity_address is 0, since the double then reads nothing.
  float velocity[3];
  float life, width, length;
  uint32_t material;
  float anim_speed;  // ParticleAnimSpeed at the call
  uint32_t record;   // what the double returned
};

// The double fills this by position, in the argument order of the instance start. A field moved
// here must move there too, and swapping two words of the same type would still compile.
struct InstanceCall {
  uint32_t kind, a, b, r6, r7, r8, r9, material, w84;
  float f1, f2, f3, f4;
  uint32_t w124, w132;
  float a_values[4], b_values[4];
};

// Tests drive the emitter through Emit and then read the recorded calls. The doubles capture this,
// so the control members near the end take effect at the next call and may change between two
// calls.
class SharedEmitterTest : public GuestTest {
 protected:
  static constexpr uint32_t kSeed = 0x1234;

  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    // Covers 0x40000000 to 0x4000FFFF: both vectors, the material word, and the instance address
    // 0x40008000 that tests hand out.
    Commit(kVectors, 0x10000);
    for (const Constant& c : kConstants) PlantFloat(c.address, c.value);
    // The runtime generator and the model start from one seed. Expected values match only if a
    // test draws from rand_ in the same order and as often as the emitter does.
    vdk::crt::Srand(kSeed);
    rand_ = RandModel{kSeed};
    SetP(10.0f, 20.0f, 30.0f);
    SetD(1.0f, 2.0f, 3.0f);

    RegisterDouble(particles::kWriteParticle, [this](uint32_t kind, uint32_t position,
                                                     uint32_t velocity, float life, float width,
                                                     float length, uint32_t material) {
      Written w{};
      w.kind = kind;
      w.position_address = position;
      for (int i = 0; i < 3; ++i) w.position[i] = ReadFloat(position + 4 * i);
      w.velocity_address = velocity;
      // Address 0 means the particle has no velocity, so nothing may be read through it.
      if (velocity != 0)
        for (int i = 0; i < 3; ++i) w.velocity[i] = ReadFloat(velocity + 4 * i);
      w.life = life;
      w.width = width;
      w.length = length;
      w.material = material;
      w.anim_speed = ReadFloat(kAnimSpeed);
      const uint32_t count = ReadU32(kCount);
      // The comparison is unsigned, so a count of 0xFFFFFFFF is refused like 800. The last
      // accepted count, 799, fills the record that ends exactly at kPool + 105600.
      if (!refuse_particles_ && count < 800) {
        const uint32_t r = kPool + count * 132;
        PlantU32(r, kind);
        for (int i = 0; i < 3; ++i) {
          PlantFloat(r + 12 + 4 * i, w.position[i]);
          // The position is stored twice, at +12 and again at +28. Without a velocity the words
          // from +44 keep whatever the record held before.
          PlantFloat(r + 28 + 4 * i, w.position[i]);
          if (velocity != 0) PlantFloat(r + 44 + 4 * i, w.velocity[i]);
        }
        PlantFloat(r + 80, width);
        PlantFloat(r + 84, length);
        PlantFloat(r + 104, life);
        PlantU32(r + 108, material);
        PlantU32(r + 128, 0);
        PlantU32(kCount, count + 1);
        w.record = r;
      }
      // Refused particles are recorded as well, with record 0, so the size of written_ counts
      // attempts and not filled records.
      written_.push_back(w);
      return w.record;
    });
    RegisterDouble(particles::kOffsetAlongDirection, [this](uint32_t p, uint32_t d) {
      offsets_.push_back({p, d});
      // Moves only x, by a step that is easy to spot: a position of (10, 20, 30) becomes (110, 20,
      // 30).
      PlantFloat(p, ReadFloat(p) + 100.0f);
    });
    RegisterDouble(particles::kPerpendicularVector, [this](uint32_t d, uint32_t u, uint32_t w) {
      perpendiculars_.push_back({d, u, w});
      // Ignores the direction and writes the fixed kU and kW, so positions built on them can be
      // worked out by hand for whatever direction a test sets.
      for (int i = 0; i < 3; ++i) {
        PlantFloat(u + 4 * i, kU[i]);
        PlantFloat(w + 4 * i, kW[i]);
      }
    });
    RegisterDouble(particles::kVec3Equal, [this](uint32_t a, uint32_t b) {
      for (int i = 0; i < 3; ++i)
        if (!(ReadFloat(a + 4 * i) == ReadFloat(b + 4 * i))) return 0;
      return 1;
    });
    RegisterDouble(particles::kComputeEffectTime, [this] { return now_; });
    RegisterDouble(tavo::engine::game::kGetPlayerViewCount, [this] { return view_count_; });
    RegisterDouble(classes::kCreateEffectInstance,
                   [this](uint32_t kind, uint32_t a, uint32_t b, uint32_t r6, uint32_t r7,
                          uint32_t r8, uint32_t r9, uint32_t material, uint32_t w84, float f1,
                          float f2, float f3, float f4, uint32_t w124, uint32_t w132) {
                     InstanceCall c{kind, a, b, r6, r7, r8, r9, material, w84, f1, f2,
                                    f3, f4, w124, w132, {}, {}};
                     // Copied during the call because the addresses may point at the emitter's own
                     // locals, whose contents need not outlast it.
                     for (int i = 0; i < 4; ++i) {
                       c.a_values[i] = ReadFloat(a + 4 * i);
                       c.b_values[i] = ReadFloat(b + 4 * i);
                     }
                     instances_.push_back(c);
                     return instance_result_;
                   });
    RegisterDouble(classes::kFindEffectInstance, [this](uint32_t kind) {
      finds_.push_back(kind);
      return found_instance_;
    });
    RegisterDouble(classes::kEndEffectInstancesOfKind,
                   [this](uint32_t kind) { ended_kinds_.push_back(kind); });
    RegisterDouble(classes::kEndTaggedEffectInstances, [this](uint32_t kind, uint32_t key) {
      ended_tagged_.push_back({kind, key});
    });
  }

  void SetP(float x, float y, float z) {
    PlantFloat(kP, x);
    PlantFloat(kP + 4, y);
    PlantFloat(kP + 8, z);
  }
  void SetD(float x, float y, float z) {
    PlantFloat(kD, x);
    PlantFloat(kD + 4, y);
    PlantFloat(kD + 8, z);
  }
  float P(int i) const { return ReadFloat(kP + 4 * i); }
  float D(int i) const { return ReadFloat(kD + 4 * i); }

  // Passes the addresses of P and D, so the emitter can write through them. Tests read such
  // changes back with P(i) and D(i), and a second Emit starts from the changed values.
  void Emit(uint32_t id, float scale) { particles::kEmitSharedEffect(id, kP, kD, kMaterial, scale); }

  // The record the double gave the n-th particle.
  uint32_t RecordOf(size_t n) const { return written_.at(n).record; }

  static constexpr float kU[3] = {0.0f, 1.0f, 0.0f};
  static constexpr float kW[3] = {0.0f, 0.0f, 1.0f};

  struct TwoWords {
    uint32_t a, b;
  };
  struct ThreeWords {
    uint32_t a, b, c;
  };

  RandModel rand_{kSeed};
  std::vector<Written> written_;
  std::vector<TwoWords> offsets_;
  std::vector<ThreeWords> perpendiculars_;
  std::vector<InstanceCall> instances_;
  std::vector<uint32_t> finds_;
  std::vector<uint32_t> ended_kinds_;
  std::vector<TwoWords> ended_tagged_;
  bool refuse_particles_ = false;
  float now_ = 0.0f;
  uint8_t view_count_ = 1;
  // The address the start double returns, with 0 standing for a refused start. Another value must
  // point at committed memory, because ids such as 2023 store a key word at +8.
  uint32_t instance_result_ = 0;
  uint32_t found_instance_ = 0;
};

}  // namespace shared_test
