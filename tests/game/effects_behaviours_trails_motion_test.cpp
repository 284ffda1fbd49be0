// The motion trail (id 24, the spiral trail): construction and restarts through the factory, the
// pairs laid around the axis along the way travelled, the ageing with its rand() draws, the draw,
// expiry, finish and release, the singleton restart rule, and hostile counts.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/ppc/fpu.h>
#include <vdkruntime/crt/random.h>

#include "effects_behaviours_trails_fixture.h"
#include "engine/game/engine_state_records.h"

namespace tavo::test {
namespace {

namespace bh = effects::behaviours;

constexpr uint32_t kWord = 0x8288D5E8;
constexpr uint32_t kView = 0x00009ABC;

uint32_t Particle(uint32_t object, uint32_t slot) {
  return object + 0x50 + 36 * slot;
}

class EffectsBehavioursTrailsMotionTest : public EffectsBehavioursTrailsFixture {
 protected:
  void SetUp() override {
    EffectsBehavioursTrailsFixture::SetUp();
    // The first draws of rand() after Srand(1), then the seed put back.
    for (int i = 0; i < 64; ++i) rands_.push_back(static_cast<float>(vdk::crt::Rand()));
    vdk::crt::Srand(1);
  }
  float NextRand() { return rands_.at(next_++); }

  // A particle as the update leaves it; the axis is (1, 0, 0), so its velocity is (-1, 0, 0).
  struct P {
    float x, y, z, size, fade, life;
  };
  // Emission at cur +- (0, 2 sin, 2 cos) of phase a, with the table entries k / 512.
  void Lay(std::vector<P>& out, float cx, float a) {
    const int32_t i = vdk::ppc::ConvertToInt32TowardZero(128.0f * a);
    const float sn = SineEntry(static_cast<uint32_t>(i));
    const float cs = SineEntry(128u - static_cast<uint32_t>(i));
    for (const float sign : {1.0f, -1.0f}) {
      const float size = (NextRand() + 0.5f) / 32768.0f;  // fma(r * 1, 1, 0.5) / 32768
      out.push_back({cx, sign * (2.0f * sn), sign * (2.0f * cs), size, 1.0f, 0.1875f});
    }
  }
  // One update's ageing of a live particle (two rand() draws).
  void Age(P& p) {
    p.life = p.life - kStep;
    if (!(p.life > 0.0f)) return;
    p.fade = p.fade - kStep;
    const float f = p.fade < 0.0f ? 0.0f : p.fade;
    const float q = kStep * f;
    const float rx = NextRand() * (1.0f / 32768.0f);
    p.x = p.x + vdk::ppc::Fmadd(-1.0f, q, vdk::ppc::Fmadd(rx, 1.0f, -0.5f));
    const float ry = NextRand() * (1.0f / 32768.0f);
    p.y = p.y + vdk::ppc::Fmadd(-0.0f, q, vdk::ppc::Fmadd(ry, 1.0f, -0.5f));
    p.z = p.z + vdk::ppc::Fmadd(p.size, 0.25f,
                                vdk::ppc::Fmadd(1.0f - f, kStep, -0.0f * q));
  }
  void ExpectRing(uint32_t obj, uint32_t first_slot, const std::vector<P>& ps) {
    for (size_t i = 0; i < ps.size(); ++i) {
      SCOPED_TRACE(i);
      const uint32_t at = Particle(obj, (first_slot + static_cast<uint32_t>(i)) & 511);
      EXPECT_EQ(ReadFloat(at), ps[i].x);
      EXPECT_EQ(ReadFloat(at + 4), ps[i].y);
      EXPECT_EQ(ReadFloat(at + 8), ps[i].z);
      EXPECT_EQ(ReadFloat(at + 0x18), ps[i].size);
      EXPECT_EQ(ReadFloat(at + 0x1C), ps[i].fade);
      EXPECT_EQ(ReadFloat(at + 0x20), ps[i].life);
      ExpectVector(at + 0x0C, -1.0f, -0.0f, -0.0f);
    }
  }

  std::vector<float> rands_;
  size_t next_ = 0;
};

TEST_F(EffectsBehavioursTrailsMotionTest, RestartsLayWindingPairsThatAgeExpireAndFinish) {
  const uint32_t handle = SpawnAt(24, 10, 0, 0, 1, 0, 0, kM1, 0.7f);
  ASSERT_NE(handle, 0u);
  EXPECT_EQ(Singleton(kWord), handle);
  uint32_t obj = AddressOf(handle);
  EXPECT_EQ(ReadU32(obj), 0x8200FB4Cu);
  EXPECT_EQ(ReadU32(obj + 0x48), 1u);
  EXPECT_EQ(ReadU32(obj + 0x4C), 0u);
  EXPECT_EQ(ReadU32(obj + 0x3C), 0u);
  ExpectVector(obj + 0x08, 10, 0, 0);
  ExpectVector(obj + 0x20, 1, 0, 0);
  ExpectVector(obj + 0x2C, 0, 0, 0);
  EXPECT_EQ(ReadFloat(obj + 0x14), 1.0f);
  EXPECT_EQ(ReadU32(obj + 0x18), kM1);
  EXPECT_EQ(ReadFloat(obj + 0x04), 10.0f);

  // Frame 1: one pair at the position, phase 16 * 0.0625 = 1: sine entry 128, cosine entry 0.
  std::vector<P> ps;
  Lay(ps, 10.0f, 1.0f);
  for (P& p : ps) Age(p);
  RunFrame(kView);
  obj = AddressOf(handle);
  EXPECT_EQ(ReadFloat(obj + 0x38), 1.0f);
  EXPECT_EQ(ReadU32(obj + 0x3C), 2u);
  EXPECT_EQ(ReadU32(obj + 0x40), 2u);
  EXPECT_EQ(ReadU32(obj + 0x44), 0u);
  EXPECT_EQ(ReadU32(obj + 0x48), 0u);
  EXPECT_EQ(ReadU32(obj + 0x4C), 1u);
  ExpectRing(obj, 0, ps);
  ASSERT_EQ(drawn_.size(), 2u);
  for (uint32_t i = 0; i < 2; ++i) {
    EXPECT_EQ(drawn_[i].centre, Particle(obj, i));
    EXPECT_EQ(drawn_[i].material, kM1);
    EXPECT_EQ(drawn_[i].width, ps[i].size);
    EXPECT_EQ(drawn_[i].height, ps[i].size);
    EXPECT_EQ(drawn_[i].view, kView);
    EXPECT_EQ(drawn_[i].time, 1u);
  }

  // A restart links the positions: n = trunc(2 + 0.5) = 2, four passes with step 1 from 10 to
  // 14, pairs at 11, 12, 12, 13; the phase advances by 0.25 per pass.
  EXPECT_EQ(SpawnAt(24, 14, 0, 0, 1, 0, 0, kM2, 0.0f), handle);
  EXPECT_EQ(LiveCount(), 1u);
  obj = AddressOf(handle);
  ExpectVector(obj + 0x2C, 10, 0, 0);
  std::vector<P> laid;
  const float xs[] = {11, 12, 12, 13};
  for (int pass = 0; pass < 4; ++pass) Lay(laid, xs[pass], 1.0f + 0.25f * (pass + 1));
  for (P& p : ps) Age(p);
  for (P& p : laid) Age(p);
  drawn_.clear();
  RunFrame(kView);
  obj = AddressOf(handle);
  EXPECT_EQ(ReadFloat(obj + 0x38), 2.0f);
  EXPECT_EQ(ReadU32(obj + 0x3C), 10u);
  EXPECT_EQ(ReadU32(obj + 0x40), 10u);
  ExpectRing(obj, 0, ps);
  ExpectRing(obj, 2, laid);
  ASSERT_EQ(drawn_.size(), 10u);
  EXPECT_EQ(drawn_[9].material, kM2);

  // Frame 3: the first pair expires (life 0.0625 - 0.0625 is not above 0); frame 4 the rest;
  // frame 5 finds none live, finishes and is reaped; its Release clears the word.
  RunFrame(kView);
  obj = AddressOf(handle);
  EXPECT_EQ(ReadU32(obj + 0x3C), 8u);
  EXPECT_EQ(ReadU32(obj + 0x44), 2u);
  EXPECT_EQ(ReadU32(obj + 0x4C), 0u);
  RunFrame(kView);
  obj = AddressOf(handle);
  EXPECT_EQ(ReadU32(obj + 0x3C), 0u);
  EXPECT_EQ(ReadU32(obj + 0x44), 10u);
  EXPECT_EQ(ReadU8(obj + 0x1C), 0u);
  RunFrame(kView);
  EXPECT_EQ(AddressOf(handle), 0u);
  EXPECT_EQ(Singleton(kWord), 0u);
  EXPECT_EQ(bh::kGetMotionTrail(), 0u);
  EXPECT_EQ(LiveCount(), 0u);

  // The next request builds a fresh trail with an empty ring.
  const uint32_t next = SpawnAt(24, 0, 0, 0, 0, 1, 0, kM1, 0.0f);
  ASSERT_NE(next, 0u);
  EXPECT_EQ(Singleton(kWord), next);
  EXPECT_EQ(ReadU32(AddressOf(next) + 0x3C), 0u);
  EXPECT_EQ(ReadU32(AddressOf(next) + 0x4C), 0u);
}

TEST_F(EffectsBehavioursTrailsMotionTest, AFinishedTrailRestartedBeforeTheReapLivesOn) {
  const uint32_t handle = SpawnAt(24, 0, 0, 0, 1, 0, 0, kM1, 0.0f);
  PlantU32(kEngineFrameCounter, ReadU32(kEngineFrameCounter) + 1);
  bh::kUpdateEffectBehaviours();  // emits a pair
  uint32_t obj = AddressOf(handle);
  PlantU32(obj + 0x3C, 0);  // as if the pair had expired
  PlantU32(kEngineFrameCounter, ReadU32(kEngineFrameCounter) + 1);
  bh::kUpdateEffectBehaviours();
  EXPECT_EQ(ReadU8(AddressOf(handle) + 0x1C), 1u);
  EXPECT_EQ(Singleton(kWord), handle);  // only the Release clears the word
  EXPECT_EQ(SpawnAt(24, 1, 0, 0, 1, 0, 0, kM1, 0.0f), handle);
  EXPECT_EQ(ReadU8(AddressOf(handle) + 0x1C), 0u);
  bh::kReapFinishedEffectBehaviours();
  EXPECT_NE(AddressOf(handle), 0u);
  EXPECT_EQ(LiveCount(), 1u);
}

TEST_F(EffectsBehavioursTrailsMotionTest, TwoRequestsBetweenUpdatesKeepOnlyTheLastTwoPositions) {
  const uint32_t handle = SpawnAt(24, 0, 0, 0, 1, 0, 0, kM1, 0.0f);
  RunFrame(kView);
  SpawnAt(24, 5, 0, 0, 1, 0, 0, kM1, 0.0f);
  SpawnAt(24, 7, 0, 0, 1, 0, 0, kM1, 0.0f);
  const uint32_t obj = AddressOf(handle);
  ExpectVector(obj + 0x2C, 5, 0, 0);
  ExpectVector(obj + 0x08, 7, 0, 0);
}

TEST_F(EffectsBehavioursTrailsMotionTest, VectorsNamingNoMemoryKeepTheFields) {
  const uint32_t handle = SpawnAt(24, 3, 4, 5, 1, 0, 0, kM1, 0.0f);
  Spawn(24, 0x00000020u, 0xFFFFFFFCu, kM2, 0.0f);
  const uint32_t obj = AddressOf(handle);
  ExpectVector(obj + 0x08, 3, 4, 5);
  ExpectVector(obj + 0x20, 1, 0, 0);
  EXPECT_EQ(ReadU32(obj + 0x18), kM2);
}

TEST_F(EffectsBehavioursTrailsMotionTest, ConstructorReleaseDestructorAndAccessors) {
  const uint32_t obj = 0x82B8D400;
  for (uint32_t i = 0; i < 0x50; i += 4) PlantU32(obj + i, 0xA5A5A5A5u);
  EXPECT_EQ(bh::kConstructMotionTrail(obj), obj);
  EXPECT_EQ(ReadU32(obj), 0x8200FB4Cu);
  for (uint32_t offset : {0x2Cu, 0x30u, 0x34u, 0x38u}) EXPECT_EQ(ReadFloat(obj + offset), 0.0f);
  for (uint32_t offset = 0x3C; offset <= 0x4C; offset += 4) EXPECT_EQ(ReadU32(obj + offset), 0u);
  EXPECT_EQ(ReadU32(obj + 0x20), 0xA5A5A5A5u);
  bh::kSetMotionTrail(0x1234);
  EXPECT_EQ(bh::kGetMotionTrail(), 0x1234u);
  EXPECT_EQ(bh::kFinishMotionTrail(obj), obj);
  EXPECT_EQ(Singleton(kWord), 0u);
  EXPECT_EQ(ReadU8(obj + 0x1C), 1u);
  EXPECT_EQ(bh::kDestructMotionTrail(obj), obj);
  EXPECT_EQ(ReadU32(obj), 0x8200F9A4u);
}

TEST_F(EffectsBehavioursTrailsMotionTest, PassCountsAndRingRoom) {
  struct Case {
    float step;          // frame delta
    uint32_t live;       // live particles before the update
    uint32_t written;    // particles the update lays
    uint32_t live_after_room;
  };
  // n = trunc(step / 0.03125 + 0.5); passes 2n, at most 128; four reserved per pass, and the
  // room step drops at most the live particles.
  const Case cases[] = {
      {0.0f, 100, 0, 100},      // n = 0: nothing laid
      {0.0625f, 496, 8, 480},   // 496 + 16 >= 512: 16 dropped
      {0.0625f, 495, 8, 495},
      {0.25f, 460, 32, 396},    // n = 8: 16 passes, 64 reserved
      {4.0f, 100, 256, 0},      // 128 passes: 512 reserved, all 100 dropped
      {-1.0f, 10, 256, 0},      // a negative n is a huge unsigned count: 128 passes
  };
  PlantFloat(kMotionLife, 100.0f);  // no new particle expires in its first update
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    const uint32_t handle = SpawnAt(24, 0, 0, 0, 1, 0, 0, kM1, 0.0f);
    uint32_t obj = AddressOf(handle);
    PlantU32(obj + 0x4C, 1);
    PlantU32(obj + 0x3C, c.live);
    PlantU32(obj + 0x40, c.live);
    for (uint32_t k = 0; k < 512; ++k) PlantFloat(Particle(obj, k) + 0x20, 100.0f);
    PlantFloat(kEffectFrameDelta, c.step);
    bh::kUpdateMotionTrail(obj);
    obj = AddressOf(handle);
    EXPECT_EQ(ReadU32(obj + 0x3C), c.live_after_room + c.written);
    EXPECT_EQ(ReadU32(obj + 0x44), c.live - c.live_after_room);
    EXPECT_EQ(ReadU32(obj + 0x40), (c.live + c.written) & 511);
    bh::kDestroyAllEffectBehaviours();
    EXPECT_EQ(Singleton(kWord), 0u);
  }
}

TEST_F(EffectsBehavioursTrailsMotionTest, WindingAnglesTakeTheirOwnScales) {
  // Cosine index 64 * a, sine index 32 * a; no jitter, lift or size, so the ageing only moves x
  // by -q and z by (1 - fade) * step.
  PlantFloat(kSineScaleA, 64.0f);
  PlantFloat(kSineScaleB, 32.0f);
  PlantFloat(kMotionSize, 0.0f);
  PlantFloat(kJitterCentre, 0.0f);
  PlantFloat(kLiftConst, 0.0f);
  const uint32_t handle = SpawnAt(24, 10, 0, 0, 1, 0, 0, kM1, 0.0f);
  bh::kUpdateMotionTrail(AddressOf(handle));  // phase 16 * 0.0625 = 1
  const uint32_t obj = AddressOf(handle);
  ASSERT_EQ(ReadU32(obj + 0x3C), 2u);
  // Offset 2 * (0, sine entry 32, cosine entry 128 - 64) = (0, 0.125, 0.25).
  const float x = 10.0f - 0.0625f * 0.9375f;
  ExpectVector(Particle(obj, 0), x, 0.125f, 0.25f + 0.00390625f);
  ExpectVector(Particle(obj, 1), x, -0.125f, -0.25f + 0.00390625f);
}

TEST_F(EffectsBehavioursTrailsMotionTest, HostileCountsAndIndicesStayInTheRing) {
  const uint32_t handle = SpawnAt(24, 0, 0, 0, 1, 0, 0, kM1, 0.0f);
  const uint32_t obj = AddressOf(handle);
  PlantU32(obj + 0x3C, 0xFFFFFFFFu);
  PlantU32(obj + 0x40, 0x7FFFFFFFu);
  PlantU32(obj + 0x44, 0x80001234u);
  PlantU32(obj + 0x4C, 0xFFFFFFFFu);
  bh::kUpdateMotionTrail(obj);
  EXPECT_LE(ReadU32(obj + 0x3C), 512u);
  EXPECT_LE(ReadU32(obj + 0x40), 511u);
  EXPECT_LE(ReadU32(obj + 0x44), 511u);
  PlantU32(obj + 0x3C, 0xFFFFFFFFu);
  bh::kDrawMotionTrail(obj, kView);
  EXPECT_EQ(drawn_.size(), 512u);
  for (const Drawn& d : drawn_) {
    EXPECT_GE(d.centre, Particle(obj, 0));
    EXPECT_LT(d.centre, Particle(obj, 512));
  }
}

}  // namespace
}  // namespace tavo::test
