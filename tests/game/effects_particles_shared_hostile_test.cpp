// The shared emitter under hostile requests: every id of the particle, burst and instance
// families with scales and directions that are NaN, infinite, huge or negative, zero-length
// vectors, an armed override of NaN parameters, and a particle count word below, at and far past
// the pool's 800 records. No request may write past the pool, walk past it or run a burst longer
// than a pool's worth, and the stack pointer is back after each call.
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/guest/guest.h>

#include "effects_particles_shared_fixture.h"

namespace shared_test {
namespace {

constexpr uint32_t kPoolEnd = kPool + 800 * 132;
constexpr uint32_t kGuardWords = 64;
constexpr uint32_t kGuard = 0xDEADBEEF;

class EffectsParticlesSharedHostileTest : public SharedEmitterTest {
 protected:
  void PlantGuard() {
    for (uint32_t i = 0; i < kGuardWords; ++i) PlantU32(kPoolEnd + 4 * i, kGuard);
  }
  bool GuardIntact() const {
    for (uint32_t i = 0; i < kGuardWords; ++i)
      if (ReadU32(kPoolEnd + 4 * i) != kGuard) return false;
    return true;
  }
  // The ids this emitter's own families serve (the screen family is another's).
  static std::vector<uint32_t> FamilyIds() {
    std::vector<uint32_t> ids;
    for (uint32_t id = 0; id < 10000; ++id) {
      const auto handling = particles::SharedEffectHandlingOf(id);
      if (handling == particles::SharedEffectHandling::kSingleParticle ||
          handling == particles::SharedEffectHandling::kBurst ||
          handling == particles::SharedEffectHandling::kInstance)
        ids.push_back(id);
    }
    return ids;
  }
};

TEST_F(EffectsParticlesSharedHostileTest, HostileRequestsStayInsideThePool) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const float scales[] = {nan, inf, -inf, 1.0e30f, -1.0e30f, -1.0f, 0.0f, 5000.0f};
  struct Vector {
    float x, y, z;
  };
  const Vector directions[] = {{0, 0, 0},       {nan, nan, nan},     {inf, -inf, inf},
                               {1e30f, 1e30f, 1e30f}, {-1e30f, 5000.0f, -1e30f}};
  const uint32_t counts[] = {0, 799, 800, 801, 0x7FFFFFFF, 0xFFFFFFFF};
  const std::vector<uint32_t> ids = FamilyIds();
  ASSERT_EQ(ids.size(), 50u);  // 20 single-particle, 10 burst and 20 instance ids
  PlantGuard();
  instance_result_ = 0x40008000;  // a start that succeeds writes its key word there
  PlantU8(kOverrideFlag, 1);
  for (uint32_t i = 0; i < 8; ++i) PlantFloat(kOverrideParams + 4 * i, nan);
  const uint32_t stack = vdk::guest::Ctx().r1.u32;
  for (const uint32_t count : counts) {
    for (const Vector& d : directions) {
      for (const float scale : scales) {
        for (const uint32_t id : ids) {
          PlantU32(kCount, count);
          SetP(d.x, d.y, d.z);
          SetD(d.x, d.y, d.z);
          written_.clear();
          Emit(id, scale);
          ASSERT_LE(written_.size(), 801u) << id << " " << scale;
          ASSERT_TRUE(GuardIntact()) << "id " << id << " scale " << scale << " count " << count;
          ASSERT_EQ(vdk::guest::Ctx().r1.u32, stack) << id;
          const uint32_t after = ReadU32(kCount);
          ASSERT_TRUE(after == count || (count < 800 && after <= 800)) << id;
        }
      }
    }
  }
}

// A count word past the pool makes the writer refuse every particle: no burst follows up on a
// refused record, and the pool walks of ids 163 and 2022 stop at the pool's end.
TEST_F(EffectsParticlesSharedHostileTest, AFullPoolRefusesEveryBurstParticle) {
  PlantGuard();
  PlantU32(kCount, 0xFFFFFFFF);
  SetD(0.0f, 3000.0f, 0.0f);  // id 155: 3001 requested, a pool's worth attempted
  Emit(155, 1.0f);
  EXPECT_EQ(written_.size(), 800u);
  for (const Written& w : written_) EXPECT_EQ(w.record, 0u);
  Emit(69, 1.0f);
  Emit(163, 1.0f);
  Emit(2022, 1.0f);
  EXPECT_TRUE(GuardIntact());
  EXPECT_EQ(ReadU32(kCount), 0xFFFFFFFFu);
}

// Comparisons with a NaN: each handler's test takes its unordered outcome.
TEST_F(EffectsParticlesSharedHostileTest, NaNsTakeTheUnorderedOutcomeOfEachTest) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Row {
    uint32_t id;
    float scale;
    float d[3];
    size_t particles;
  };
  const Row rows[] = {
      {175, nan, {1, 2, 3}, 12},     // S equals zero fails: the ring is written
      {175, 1.0f, {nan, 2, 3}, 12},  // the squared length is not zero: on with NaN directions
      {3031, 1.0f, {nan, 0, 0}, 0},  // not above the threshold: nothing
      {3252, 1.0f, {0, nan, 0}, 0},
      {2030, 1.0f, {nan, 0, 0}, 0},  // not above zero: nothing
      {155, 1.0f, {1, nan, 0}, 0},   // the conversion's NaN word plus one is below one
      {163, nan, {nan, nan, nan}, 1},
  };
  for (const Row& row : rows) {
    written_.clear();
    PlantU32(kCount, 0);
    SetD(row.d[0], row.d[1], row.d[2]);
    Emit(row.id, row.scale);
    EXPECT_EQ(written_.size(), row.particles) << "id " << row.id;
  }
  // A link of NaN ends never equals itself: a second request writes a second one.
  Emit(163, 1.0f);
  EXPECT_EQ(written_.size(), 2u);

  // A stream time of NaN is neither unset nor ahead of the clock: the stream spawns.
  written_.clear();
  PlantFloat(0x8288B420, nan);
  now_ = 3.0f;
  Emit(4604, 1.0f);
  EXPECT_EQ(written_.size(), 1u);
  EXPECT_EQ(ReadFloat(0x8288B420), 3.25f);
}

}  // namespace
}  // namespace shared_test
