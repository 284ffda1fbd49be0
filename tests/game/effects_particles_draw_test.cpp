// Drawing one pool particle for a view: the display offset, render alpha and depth byte, the
// sprite routine each type and draw mode chooses and the stop answer that ends a particle, and the
// composite shapes (glow chain, bolt, motion streaks, whirls, ripple strips).
#include <cmath>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/ppc/fpu.h>
#include <vdkruntime/crt/math.h>
#include <vdkruntime/crt/random.h>

#include "effects/particles/draw/draw_api.h"
#include "effects/particles/draw/draw_internal.h"
#include "effects/particles/particles_tuning.h"
#include "effects_particles_rand_model.h"
#include "support/guest_test.h"

namespace tavo::test {
namespace {

namespace fx = effects::particles;
namespace tuning = effects::particles::tuning;

// Draws single particles from planted pool records and checks three results: the alphas set, the
// renderer calls in order, and what the draw wrote back to the record. The kind word steers it
// all: the low byte is the type, the top nibble the draw mode, and single bits between them mark
// expired, not depth tested and lifted. SetUp installs the real functions and then puts doubles
// over the renderer and two vector helpers, so the particle code itself runs. Effect time, frame
// delta and the draw words are shared guest memory, which a test must plant before it draws.
constexpr uint32_t kPool = 0x82C21D80;
constexpr uint32_t kRecordSize = 132;
constexpr uint32_t kEffectTime = 0x8288B40C;
constexpr uint32_t kFrameDelta = 0x8288B414;
constexpr uint32_t kAnimSpeed = 0x82C21D7C;
constexpr uint32_t kDrawWords = 0x82B88C00;  // +0 keep overlay, +4 streak cross, +8 anchor,
                                             // +20 wind, +32 flat streak off, +33 depth byte
constexpr uint32_t kRandomScale = 0x82009F18;
constexpr uint32_t kE6Address = 0x820056A4;
constexpr uint32_t kE9Address = 0x82005D9C;
constexpr uint32_t kE26Address = 0x82009990;
constexpr uint32_t kE21Address = 0x820092EC;
// Scales a random integer to a fraction: 16384 becomes 0.5 and 32767 stays just below 1.
constexpr float kRs = 1.0f / 32768.0f;
// SetUp plants this value and the next three at their guest addresses, so the drawing and the
// expected results use the same numbers. Change a value here and both sides follow.
constexpr float kE6 = 0.5f;
constexpr float kE9 = 0.25f;
constexpr float kE26 = 3.0f;
constexpr float kE21 = 0.8f;  // the smallest sideways speed of a mode-3 particle
constexpr uint32_t kMaterial = 0x82500000;
constexpr uint32_t kView = 0x82510000;
// Or-ed into the kind word to end a particle; the type and mode stay readable, as in 0x11 becoming
// 0x01000011.
constexpr uint32_t kExpired = 0x01000000;

struct V3 {
  float x, y, z;
  // Compares floats exactly, with no tolerance. Expected values must therefore be computed in the
  // same order of operations as the drawing, and a NaN component never compares equal.
  bool operator==(const V3&) const = default;
};

// One recorded renderer call. The order inside points, floats and words follows the double that
// recorded it, so index 1 of floats is a height for a quad and a frame for a beam.
struct Call {
  char what;  // 'q' axis quad, 'b' beam, 's' sheet, 'd' default, 'f' flat, 'o' overlay, 'c' corners
  std::vector<V3> points;
  std::vector<float> floats;
  std::vector<uint32_t> words;
};


// Holds the recorders and the planting helpers. Each double appends to calls_ or alphas_, so a
// test that draws more than once clears calls_ or counts on from the earlier entries.
class EffectsParticlesDrawTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    // Must run before the doubles are registered, so that they replace the installed routines and
    // not the other way round.
    InstallRegisteredFunctions();
    PlantFloat(kRandomScale, kRs);
    PlantFloat(kE6Address, kE6);
    PlantFloat(kE9Address, kE9);
    PlantFloat(kE26Address, kE26);
    PlantFloat(kE21Address, kE21);
    // Zero time and zero delta keep particles still; a test of orbiting, scrolling or turning
    // plants its own values.
    PlantFloat(kEffectTime, 0.0f);
    PlantFloat(kFrameDelta, 0.0f);
    RegisterDouble<void(double)>(0x821EC988, [this](double a) { alphas_.push_back(float(a)); });
    RegisterDouble<void(uint32_t, uint32_t, uint32_t, uint32_t, float)>(
        0x821E67A8, [this](uint32_t a, uint32_t b, uint32_t m, uint32_t v, float alpha) {
          // Vectors are read out of guest memory during the call. Keeping only the addresses would
          // show whatever the drawing left there at the end.
          calls_.push_back({'o', {Vec(a), Vec(b)}, {alpha}, {m, v}});
        });
    RegisterDouble<uint32_t(uint32_t, uint32_t, float, float, uint32_t, int64_t, uint32_t,
                            uint32_t)>(
        0x821E9DE0, [this](uint32_t c, uint32_t m, float w, float h, uint32_t v, int64_t frame,
                           uint32_t a, uint32_t b) {
          calls_.push_back(
              {'q', {Vec(c), Vec(a), Vec(b)}, {w, h}, {m, v, static_cast<uint32_t>(frame)}});
          // The routine's answer, set by the test: non-zero asks for the particle to be ended.
          return stop_;
        });
    RegisterDouble<void(uint32_t, uint32_t, uint32_t, float, float, float, uint32_t, float)>(
        0x821EB990, [this](uint32_t a, uint32_t b, uint32_t m, float w, float frame, float sw,
                           uint32_t flag, float ew) {
          // This routine returns nothing, so a beam has no stop answer that could end its
          // particle.
          calls_.push_back({'b', {Vec(a), Vec(b)}, {w, frame, sw, ew}, {m, flag}});
        });
    RegisterDouble<uint32_t(uint32_t, uint32_t, float, float, float)>(
        0x821EAF10, [this](uint32_t m, uint32_t c, float w, float h, float frame) {
          calls_.push_back({'s', {Vec(c)}, {w, h, frame}, {m}});
          return stop_;
        });
    // Both sprite routines take the same arguments, so one lambda serves both and only the tag
    // tells their calls apart.
    for (auto [address, tag] : {std::pair{0x821EC558u, 'd'}, std::pair{0x821EC738u, 'f'}}) {
      const char t = tag;
      RegisterDouble<uint32_t(uint32_t, uint32_t, float, float, uint32_t, uint32_t)>(
          address, [this, t](uint32_t c, uint32_t m, float w, float h, uint32_t v, uint32_t f) {
            calls_.push_back({t, {Vec(c)}, {w, h}, {m, v, f}});
            return stop_;
          });
    }
    RegisterDouble<void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x821E85C0, [this](uint32_t v, uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t m) {
          calls_.push_back({'c', {Vec(a), Vec(b), Vec(c), Vec(d)}, {}, {v, m}});
        });
    // The axes across a direction: (0, 0, 1) and (0, 1, 0) whatever the direction.
    RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(0x8218AC50,
                                                       [this](uint32_t, uint32_t a, uint32_t b) {
                                                         // Fixed axes make sideways offsets easy to read: an
                                                         // offset along the first axis shows up in z, one
                                                         // along the second in y.
                                                         PlantVec(a, {0.0f, 0.0f, 1.0f});
                                                         PlantVec(b, {0.0f, 1.0f, 0.0f});
                                                       });
    RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
        0x82189FC0, [this](uint32_t out, uint32_t a, uint32_t b) {
          // Both inputs are read before out is written, so the result stays right even if out is
          // one of the inputs. For example (1, 0, 0) and (0, 1, 0) give (0, 0, 1).
          const V3 u = Vec(a), w = Vec(b);
          PlantVec(out, {u.y * w.z - u.z * w.y, u.z * w.x - u.x * w.z, u.x * w.y - u.y * w.x});
          PlantFloat(out + 12, 1.0f);
        });
  }
  V3 Vec(uint32_t a) const { return {ReadFloat(a), ReadFloat(a + 4), ReadFloat(a + 8)}; }
  void PlantVec(uint32_t a, V3 v) {
    PlantFloat(a, v.x);
    PlantFloat(a + 4, v.y);
    PlantFloat(a + 8, v.z);
  }
  // Records lie end to end: record 1 starts at 0x82C21D80 + 132 = 0x82C21E04.
  static uint32_t Rec(uint32_t i) { return kPool + i * kRecordSize; }
  // A live particle of the kind at record i with a material, position, size and alpha.
  void PlantParticle(uint32_t i, uint32_t kind, V3 position = {1.0f, 2.0f, 3.0f}) {
    // Only the fields below are written. The vectors at +12, +44 and +60 keep what an earlier draw
    // or test step left, so a test that depends on them plants them itself.
    const uint32_t r = Rec(i);
    PlantU32(r, kind);
    // The frame: 7 comes back as an integer in the quad and sprite calls and as 7.0 in the beam
    // and sheet calls.
    PlantU32(r + 4, 7);
    PlantVec(r + 28, position);
    // Width 2 at +80, height 3 at +84, animation speed 1.5 at +88 and alpha 0.5 at +112 all
    // differ, so a mixed-up field shows in the recorded call.
    PlantFloat(r + 80, 2.0f);
    PlantFloat(r + 84, 3.0f);
    PlantFloat(r + 88, 1.5f);
    PlantU32(r + 108, kMaterial);
    PlantFloat(r + 112, 0.5f);
  }
  std::vector<float> alphas_;
  std::vector<Call> calls_;
  // Zero by default, which lets a particle survive its draw and be drawn again.
  uint32_t stop_ = 0;
};

// The renderer's routines the drawing calls, at their addresses.
static_assert(fx::kDrawAxisQuad.kAddress == 0x821E9DE0);
// SetUp registers its doubles by bare address. If an entry's address differed, its double would
// catch nothing, so these checks stop the build instead.
static_assert(fx::kDrawBeamSegment.kAddress == 0x821EB990);
static_assert(fx::kDrawFacingSprite.kAddress == 0x821EAF10);
static_assert(fx::kDrawDefaultSprite.kAddress == 0x821EC558);
static_assert(fx::kDrawModeOneSprite.kAddress == 0x821EC738);
static_assert(fx::kDrawQuadCorners.kAddress == 0x821E85C0);

TEST_F(EffectsParticlesDrawTest, TheAliasAndTheEntryReachOneFunction) {
  static_assert(fx::kDrawParticle.kAddress == fx::kDrawParticleRecordInView.kAddress);
  static_assert(fx::kDrawParticleRecordInView.kAddress == 0x8218C338);
  // Type 0 with mode 0 takes the default sprite, and the particle stays alive after the first
  // draw, so the second name has something to draw.
  PlantParticle(0, 0x00000000);
  fx::kDrawParticle(0, kView);
  fx::kDrawParticleRecordInView(0, kView);
  ASSERT_EQ(calls_.size(), 2u);
  EXPECT_EQ(calls_[0].what, 'd');
  EXPECT_EQ(calls_[1].what, 'd');
}

TEST_F(EffectsParticlesDrawTest, WithoutMaterialOnlyAlphaDepthAndScaleAreSetAndThePositionKept) {
  PlantParticle(0, 0x04000007);  // type 7, not depth tested
  PlantU32(Rec(0) + 108, 0);
  PlantVec(Rec(0) + 12, {2.0f, 0.0f, 1.0f});  // orbit radius 2, rate 1
  PlantFloat(Rec(0) + 8, 0.0f);
  PlantFloat(kEffectTime, 0.5f);
  // The planted 7 is neither of the two values the draw stores, so the 0 read back proves that the
  // byte was written.
  PlantU8(kDrawWords + 33, 7);
  fx::kDrawParticleRecordInView(0, kView);
  EXPECT_TRUE(calls_.empty());
  EXPECT_EQ(alphas_, std::vector<float>{0.5f});
  EXPECT_EQ(ReadU8(kDrawWords + 33), 0u);
  EXPECT_EQ(ReadFloat(kAnimSpeed), 1.5f);
  // The orbit offset is taken back even though no sprite was drawn; left in place, it would add up
  // from draw to draw.
  EXPECT_EQ(Vec(Rec(0) + 28), (V3{1.0f, 2.0f, 3.0f}));
}

TEST_F(EffectsParticlesDrawTest, OrbitingTypesAreDrawnAtTheirOffsetAndPutBack) {
  PlantParticle(0, 0x00000007);
  PlantVec(Rec(0) + 12, {2.0f, 0.0f, 1.0f});
  PlantFloat(Rec(0) + 8, 0.25f);
  // The angle is the time since the value at +8 times the rate: (0.75 - 0.25) * 1 = 0.5. With
  // radius 2 that gives s of about 0.959 and c of about 1.755, so the sprite lands near (1.959,
  // 3.755, 5.714).
  PlantFloat(kEffectTime, 0.75f);
  fx::kDrawParticleRecordInView(0, kView);
  const float s = 2.0f * vdk::crt::Sinf(0.5f);
  const float c = 2.0f * vdk::crt::Cosf(0.5f);
  ASSERT_EQ(calls_.size(), 1u);
  // The brackets round s + c matter: adding the two to 3.0 one after the other could round
  // differently and fail the exact comparison.
  EXPECT_EQ(calls_[0].points[0], (V3{1.0f + s, 2.0f + c, 3.0f + (s + c)}));
  EXPECT_EQ(ReadU8(kDrawWords + 33), 1u);
  EXPECT_EQ(Vec(Rec(0) + 28), (V3{1.0f, 2.0f, 3.0f}));
}

TEST_F(EffectsParticlesDrawTest, TypeEightOrbitsWithTwoRadiiAndAPhase) {
  PlantParticle(0, 0x00000008, {0.0f, 0.0f, 0.0f});
  PlantVec(Rec(0) + 12, {1.0f, 3.0f, 2.0f});
  PlantFloat(Rec(0) + 52, 0.125f);
  PlantFloat(kEffectTime, 0.5f);
  fx::kDrawParticleRecordInView(0, kView);
  // Here the rate is the third float at +12 and the phase is added from +52: 0.5 * 2 + 0.125 =
  // 1.125. The first two floats are the radii, 1 for the terms in x and y and 3 for those in x and
  // z.
  const float angle = 0.5f * 2.0f + 0.125f;
  const float s = vdk::crt::Sinf(angle), c = vdk::crt::Cosf(angle);
  ASSERT_EQ(calls_.size(), 1u);
  EXPECT_EQ(calls_[0].points[0], (V3{1.0f * s + 3.0f * c, 1.0f * c, 3.0f * s}));
}

TEST_F(EffectsParticlesDrawTest, AlphaAboveTheDefaultIsDrawnAtItAndKept) {
  PlantParticle(0, 0);
  // Twice the limit, so the renderer must be given the limit itself while the record keeps the
  // larger value.
  PlantFloat(Rec(0) + 112, tuning::kE11 * 2.0f);
  fx::kDrawParticleRecordInView(0, kView);
  EXPECT_EQ(alphas_, std::vector<float>{tuning::kE11});
  EXPECT_EQ(ReadFloat(Rec(0) + 112), tuning::kE11 * 2.0f);
}

TEST_F(EffectsParticlesDrawTest,
       TypeThirtyThreeTakesItsAlphaFromTheVectorAndTypeTwelveDrawsAtUnitScale) {
  PlantParticle(0, 0x00000021);
  // The first float at +44 is a fraction of the default alpha. The product replaces the 0.5
  // planted at +112, so this type writes its alpha back to the record.
  PlantFloat(Rec(0) + 44, 0.5f);
  fx::kDrawParticleRecordInView(0, kView);
  EXPECT_EQ(ReadFloat(Rec(0) + 112), 0.5f * tuning::kE11);
  // The record asks for speed 1.5, but type 12 sets 1.0.
  PlantParticle(1, 0x0000000C);
  fx::kDrawParticleRecordInView(1, kView);
  EXPECT_EQ(ReadFloat(kAnimSpeed), 1.0f);
}

TEST_F(EffectsParticlesDrawTest, AnOverlayIsDrawnOnceUnlessKept) {
  PlantParticle(0, 0x00000011);
  // Far above the limit used for sprites, to show that an overlay passes its alpha on unchanged.
  PlantFloat(Rec(0) + 112, 5.0f);
  PlantVec(Rec(0) + 44, {9.0f, 8.0f, 7.0f});
  fx::kDrawParticleRecordInView(0, kView);
  ASSERT_EQ(calls_.size(), 1u);
  EXPECT_EQ(calls_[0].what, 'o');
  EXPECT_EQ(calls_[0].points[1], (V3{9.0f, 8.0f, 7.0f}));
  EXPECT_EQ(calls_[0].floats[0], 5.0f);  // unclamped
  EXPECT_EQ(calls_[0].words, (std::vector<uint32_t>{kMaterial, kView}));
  EXPECT_EQ(ReadU32(Rec(0)), 0x01000011u);
  PlantParticle(1, 0x00000011);
  // With the keep word set, the draw leaves the kind word alone, so the overlay can be drawn
  // again.
  PlantU32(kDrawWords, 1);
  fx::kDrawParticleRecordInView(1, kView);
  EXPECT_EQ(ReadU32(Rec(1)), 0x00000011u);
}

TEST_F(EffectsParticlesDrawTest, AnExpiredParticleOrAnIndexPastThePoolDrawsNothing) {
  PlantParticle(0, kExpired | 0x10000000);
  fx::kDrawParticleRecordInView(0, kView);
  EXPECT_TRUE(calls_.empty());
  // The alpha is set before the expired bit is looked at, hence one entry although nothing is
  // drawn.
  EXPECT_EQ(alphas_.size(), 1u);
  // The pool's indices run from 0 to 799, so 800 is the first one refused. 0xFFFFFFFF would pass a
  // signed upper limit as -1. Both return before the alpha is set, and the count stays at 1.
  fx::kDrawParticleRecordInView(800, kView);
  fx::kDrawParticleRecordInView(0xFFFFFFFF, kView);
  EXPECT_EQ(alphas_.size(), 1u);
}

// One row per draw mode: the tag of the routine expected and whether that routine's stop answer
// may end the particle.
struct SpriteCase {
  const char* name;
  uint32_t kind;
  char routine;
  bool stop_ends;
};

TEST_F(EffectsParticlesDrawTest, EachDrawModeReachesItsSpriteRoutineAndItsStopAnswer) {
  // Mode 9 with type 5 ends up at the default sprite. Mode 7 draws a beam, which gives no answer,
  // so its particle outlives a stop of 1.
  const SpriteCase cases[] = {
      {"default", 0x00000000, 'd', true}, {"mode 1", 0x10000000, 'f', true},
      {"mode 2", 0x20000000, 'q', true},  {"mode 8", 0x80000000, 's', true},
      {"mode 7", 0x70000000, 'b', false}, {"mode 9 by type", 0x90000005, 'd', true},
  };
  for (const SpriteCase& c : cases) {
    for (uint32_t stop : {0u, 1u}) {
      SCOPED_TRACE(c.name);
      calls_.clear();
      stop_ = stop;
      // Planted again in each pass, because a stop answer of 1 leaves the expired bit in the kind
      // word and nothing more would be drawn.
      PlantParticle(0, c.kind);
      // The vectors at +12 and +60 are the axes of the mode 2 quad, and the one at +44 is the far
      // end of the mode 7 beam.
      PlantVec(Rec(0) + 12, {1.0f, 0.0f, 0.0f});
      PlantVec(Rec(0) + 60, {0.0f, 1.0f, 0.0f});
      PlantVec(Rec(0) + 44, {4.0f, 5.0f, 6.0f});
      fx::kDrawParticleRecordInView(0, kView);
      ASSERT_EQ(calls_.size(), 1u);
      EXPECT_EQ(calls_[0].what, c.routine);
      EXPECT_EQ(calls_[0].points[0], (V3{1.0f, 2.0f, 3.0f}));
      const bool ended = (ReadU32(Rec(0)) & kExpired) != 0;
      EXPECT_EQ(ended, stop != 0 && c.stop_ends);
    }
  }
}

TEST_F(EffectsParticlesDrawTest, SpriteRoutinesGetTheMaterialViewSizesAndFrame) {
  PlantParticle(0, 0x20000000);
  PlantVec(Rec(0) + 12, {1.0f, 0.0f, 0.0f});
  PlantVec(Rec(0) + 60, {0.0f, 1.0f, 0.0f});
  fx::kDrawParticleRecordInView(0, kView);
  EXPECT_EQ(calls_[0].points[1], (V3{1.0f, 0.0f, 0.0f}));
  EXPECT_EQ(calls_[0].points[2], (V3{0.0f, 1.0f, 0.0f}));
  EXPECT_EQ(calls_[0].floats, (std::vector<float>{2.0f, 3.0f}));
  EXPECT_EQ(calls_[0].words, (std::vector<uint32_t>{kMaterial, kView, 7}));
  calls_.clear();
  PlantParticle(0, 0x70000000);
  PlantVec(Rec(0) + 44, {4.0f, 5.0f, 6.0f});
  fx::kDrawParticleRecordInView(0, kView);
  EXPECT_EQ(calls_[0].points[1], (V3{4.0f, 5.0f, 6.0f}));
  // Width 2, frame 7, and both end widths 0. The flag below is 1 for a single beam; the bolt's
  // segments pass 0.
  EXPECT_EQ(calls_[0].floats, (std::vector<float>{2.0f, 7.0f, 0.0f, 0.0f}));
  EXPECT_EQ(calls_[0].words, (std::vector<uint32_t>{kMaterial, 1}));
  calls_.clear();
  PlantParticle(0, 0x80000000);
  fx::kDrawParticleRecordInView(0, kView);
  EXPECT_EQ(calls_[0].floats, (std::vector<float>{2.0f, 3.0f, 7.0f}));
  EXPECT_EQ(calls_[0].words, (std::vector<uint32_t>{kMaterial}));
}

TEST_F(EffectsParticlesDrawTest, ALiftedDefaultSpriteIsDrawnAHeightHigher) {
  PlantParticle(0, 0x08000000);
  fx::kDrawParticleRecordInView(0, kView);
  ASSERT_EQ(calls_.size(), 1u);
  // The lift is one sprite height: 3 + 3 = 6. It applies to the drawn point only, and the record's
  // z stays 3.
  EXPECT_EQ(calls_[0].points[0], (V3{1.0f, 2.0f, 6.0f}));
  EXPECT_EQ(Vec(Rec(0) + 28).z, 3.0f);
}

TEST_F(EffectsParticlesDrawTest, ModeThreeTurnsItsQuadToTheHorizontalVelocityOrEndsWhenItStops) {
  PlantParticle(0, 0x30000000);
  // Only x and y count: sqrt(9 + 16) = 5, whatever the 9 in z. The quad's axes become (-0.8, 0.6,
  // 0) across the movement and (-0.6, -0.8, 0) against it.
  PlantVec(Rec(0) + 44, {3.0f, 4.0f, 9.0f});
  fx::kDrawParticleRecordInView(0, kView);
  ASSERT_EQ(calls_.size(), 1u);
  const float k = 1.0f / 5.0f;
  EXPECT_EQ(calls_[0].points[1], (V3{-4.0f * k, 3.0f * k, 0.0f}));
  EXPECT_EQ(calls_[0].points[2], (V3{-3.0f * k, -4.0f * k, 0.0f}));
  calls_.clear();
  // Half the smallest speed is 0.4, below 0.8, so the particle is ended instead of drawn. The 9
  // upwards does not save it.
  PlantVec(Rec(0) + 44, {kE21 * 0.5f, 0.0f, 9.0f});
  fx::kDrawParticleRecordInView(0, kView);
  EXPECT_TRUE(calls_.empty());
  EXPECT_EQ(ReadU32(Rec(0)), 0x31000000u);
}

TEST_F(EffectsParticlesDrawTest, TheGlowChainDrawsTenQuadsScrollingAlongItsSegment) {
  PlantParticle(0, 0x00000020, {0.0f, 0.0f, 0.0f});
  PlantVec(Rec(0) + 44, {8.0f, 0.0f, 0.0f});
  // Dividing by the scroll rate makes rate times time come out at about 0.25, so the chain starts
  // a quarter of a step along.
  PlantFloat(kEffectTime, 0.25f / tuning::kE19);  // scroll fraction
  vdk::crt::Srand(11);
  RandModel model(11);
  // The chain takes a single random number. The seed check below fails if the drawing uses more or
  // fewer, which would shift the sequence for whatever draws next.
  model.Next();
  fx::kDrawParticleRecordInView(0, kView);
  EXPECT_EQ(vdk::crt::RandSeed(), model.seed());
  ASSERT_EQ(calls_.size(), 10u);
  const float phase = tuning::kE19 * (0.25f / tuning::kE19);
  // Only the fraction of the phase moves the chain, so the quads slide forward by up to one step
  // and then start over.
  const float f = phase - std::trunc(phase);
  // The step is half the segment: 8 * 0.5 = 4. Starting from about 0.25 * 4 = 1, the quads stand
  // at x near 5, 9 and so on to 41, well past the segment's end.
  const float step = 8.0f * kE6;
  float x = f * step;
  for (int k = 0; k < 10; ++k) {
    SCOPED_TRACE(k);
    // Added up step by step and not computed as k * step, so that the rounding matches.
    x = x + step;
    EXPECT_EQ(calls_[k].what, 'q');
    EXPECT_EQ(calls_[k].points[0], (V3{x, 0.0f, 0.0f}));
    EXPECT_EQ(calls_[k].points[1], (V3{0.0f, 0.0f, 1.0f}));
    const float t = float(k - 5);
    // The first five sizes grow from 2 to 4 by 0.5. From the sixth on, t runs from 0 to 4 and each
    // quad is 0.5 smaller than the one before.
    const float size = k < 5 ? 2.0f * (1.0f + float(k) * kE9) : 2.0f * tuning::kE2 - t * 2.0f * kE9;
    EXPECT_EQ(calls_[k].floats, (std::vector<float>{size, size}));
    const float alpha = k < 5 ? float(k) * tuning::kChainAlphaStep
                              : tuning::kChainFadeBase - t * tuning::kChainAlphaStep;
    // Entry 0 is the particle's own alpha, set before the chain starts, so quad k is found at k +
    // 1. The first quad has alpha 0.
    EXPECT_EQ(alphas_[k + 1], alpha);
  }
}

TEST_F(EffectsParticlesDrawTest, TheBoltRunsFiveJitteredSegmentsAndEndsUndisplaced) {
  PlantParticle(0, 0x00000019, {0.0f, 0.0f, 0.0f});
  PlantVec(Rec(0) + 44, {4.0f, 0.0f, 0.0f});
  vdk::crt::Srand(5);
  RandModel model(5);
  fx::kDrawParticleRecordInView(0, kView);
  ASSERT_EQ(calls_.size(), 5u);
  // One step is 4 * 0.25 = 1, and the jitter reaches a quarter of that, 0.25, to either side. Five
  // steps end at x = 5, one beyond the planted vector.
  const float step = 4.0f * kE9;
  const float amp = step * kE9;
  // This number is drawn before any jitter. The model must draw in the same order as the bolt, or
  // every later value is off. Fmadd rounds once, where a separate multiply and add would round
  // twice.
  const float joint =
      vdk::ppc::Fmadd(float(model.Next()) * tuning::kJointWidthSpread, kRs, tuning::kE28);
  V3 prev{0.0f, 0.0f, 0.0f};
  for (int k = 0; k < 5; ++k) {
    SCOPED_TRACE(k);
    float a = 0.0f, b = 0.0f;
    // The last point is not displaced and draws no numbers, which makes 1 + 4 * 2 = 9 draws in
    // all.
    if (k < 4) {
      // Maps the random integer to the range from -amp up to just below amp: 0 gives -0.25 and
      // 16384 gives 0.
      a = vdk::ppc::Fmadd(float(model.Next()) * (amp + amp), kRs, -amp);
      b = vdk::ppc::Fmadd(float(model.Next()) * (amp + amp), kRs, -amp);
    }
    const V3 point{step * float(k + 1), b, a};  // axes (0, 0, 1) and (0, 1, 0)
    EXPECT_EQ(calls_[k].what, 'b');
    EXPECT_EQ(calls_[k].points[0], prev);
    EXPECT_EQ(calls_[k].points[1].x, point.x);
    EXPECT_EQ(calls_[k].points[1].y, 0.0f + 0.0f * a + 1.0f * b);
    EXPECT_EQ(calls_[k].points[1].z, 0.0f + 1.0f * a + 0.0f * b);
    // The bolt's two outer ends have width 0. Inside it, neighbouring segments share one joint
    // width, so they meet without a step.
    EXPECT_EQ(calls_[k].floats[2], k == 0 ? 0.0f : joint);
    EXPECT_EQ(calls_[k].floats[3], k == 4 ? 0.0f : joint);
    EXPECT_EQ(calls_[k].words[1], 0u);
    // The recorded end point is taken over, so the next pass checks that the segments join
    // exactly.
    prev = calls_[k].points[1];
  }
  EXPECT_EQ(calls_[4].points[1], (V3{step * 5.0f, 0.0f, 0.0f}));
  EXPECT_EQ(vdk::crt::RandSeed(), model.seed());  // nine draws
}

TEST_F(EffectsParticlesDrawTest, AStreakTooShortSidewaysIsNotDrawnAndKeepsItsWidth) {
  PlantParticle(0, 0x40000000, {0.0f, 0.0f, 5.0f});
  // The earlier position is (0, 0, 0) and the particle stands at (0, 0, 5), so it moved only
  // upwards. With no sideways length to divide by, the draw stops before it writes the width.
  PlantVec(Rec(0) + 12, {0.0f, 0.0f, 0.0f});
  fx::kDrawParticleRecordInView(0, kView);
  EXPECT_TRUE(calls_.empty());
  EXPECT_EQ(ReadFloat(Rec(0) + 80), 2.0f);
}

TEST_F(EffectsParticlesDrawTest, StreakModesDrawTheirQuadsOverTheLastMovement) {
  // Movement (3, 4, 12): h = 5, l = 13.
  const float h = 5.0f, l = 13.0f;
  // Multiplied by a reciprocal and not divided: the two can differ in the last bit, and the
  // comparison is exact.
  const V3 along{3.0f * (1.0f / l), 4.0f * (1.0f / l), 12.0f * (1.0f / l)};
  const V3 centre{tuning::kE7 * 3.0f, tuning::kE7 * 4.0f, tuning::kE7 * 12.0f};
  for (uint32_t mode : {4u, 5u}) {
    for (uint32_t cross_flag : {0u, 1u}) {
      SCOPED_TRACE(mode * 10 + cross_flag);
      calls_.clear();
      PlantU32(kDrawWords + 4, cross_flag);
      // Planted anew for each pass, because the draw replaces the 2 at +80 with the streak's
      // length times kE7.
      PlantParticle(0, mode << 28, {3.0f, 4.0f, 12.0f});
      PlantVec(Rec(0) + 12, {0.0f, 0.0f, 0.0f});
      fx::kDrawParticleRecordInView(0, kView);
      EXPECT_EQ(ReadFloat(Rec(0) + 80), l * tuning::kE7);
      const V3 side{-4.0f * (1.0f / h), 12.0f * (1.0f / h), 0.0f};
      const V3 cross{along.y * side.z - along.z * side.y, along.z * side.x - along.x * side.z,
                     along.x * side.y - along.y * side.x};
      // Mode 5 draws two quads along the same line, with the side and the cross vector as their
      // widths; mode 4 draws one of them.
      const size_t quads = mode == 5 ? 2 : 1;
      ASSERT_EQ(calls_.size(), quads);
      EXPECT_EQ(calls_[0].points[0], centre);
      EXPECT_EQ(calls_[0].points[2], along);
      EXPECT_EQ(calls_[0].floats[1], l * tuning::kE7);
      if (mode == 5) {
        EXPECT_EQ(calls_[0].points[1], side);
        EXPECT_EQ(calls_[1].points[1], cross);
        EXPECT_EQ(calls_[0].floats[0], kE26);
      } else {
        // For the single quad the flag chooses the width axis: 0 takes the cross vector and 1 the
        // side vector. Mode 5 ignores it.
        EXPECT_EQ(calls_[0].points[1], cross_flag == 0 ? cross : side);
        EXPECT_EQ(calls_[0].floats[0], kE6);
      }
    }
  }
}

TEST_F(EffectsParticlesDrawTest, AFlatStreakIgnoresTheVerticalMovementAndCanBeSwitchedOff) {
  PlantParticle(0, 0x60000000, {3.0f, 4.0f, 12.0f});
  PlantVec(Rec(0) + 12, {0.0f, 0.0f, 0.0f});
  fx::kDrawParticleRecordInView(0, kView);
  ASSERT_EQ(calls_.size(), 1u);
  // The movement of 12 in z is dropped, so the centre stays at z = 0 and the length is 5, not 13.
  EXPECT_EQ(calls_[0].points[0], (V3{tuning::kE7 * 3.0f, tuning::kE7 * 4.0f, 0.0f}));
  EXPECT_EQ(calls_[0].points[1], (V3{-4.0f * (1.0f / 5.0f), 3.0f * (1.0f / 5.0f), 0.0f}));
  EXPECT_EQ(calls_[0].floats, (std::vector<float>{tuning::kE25, 5.0f * tuning::kE7}));
  calls_.clear();
  // The byte at +32 turns off this mode's drawing. Everything else is still in place for a streak,
  // so an empty list can only come from the switch.
  PlantU8(kDrawWords + 32, 1);
  PlantVec(Rec(0) + 28, {3.0f, 4.0f, 12.0f});
  fx::kDrawParticleRecordInView(0, kView);
  EXPECT_TRUE(calls_.empty());
}

TEST_F(EffectsParticlesDrawTest, AnAnchoredWhirlDrawsItsRingsDownwardsAndTurns) {
  const uint32_t r = Rec(0);
  PlantParticle(0, 0x00000014, {0.0f, 0.0f, 1.0f});
  // An anchored whirl is centred on this point in x and y, while its own height is added in z: 30
  // + 1 = 31.
  PlantVec(kDrawWords + 8, {10.0f, 20.0f, 30.0f});
  // Three angle steps above the lowest angle of 0, so the angle alone would leave room for more;
  // the ring count of two ends the loop first.
  const float theta = 3.0f * tuning::kWhirlAngleStepA;
  PlantVec(r + 44, {theta, 2.0f, 1.0f});  // angle, angular speed, spacing factor
  PlantVec(r + 60, {0.0f, 2.0f, 0.0f});   // lowest angle, two rings
  PlantFloat(r + 92, 4.0f);               // radius rate
  PlantFloat(r + 112, 0.5f);
  PlantFloat(kFrameDelta, 0.5f);
  vdk::crt::Srand(3);
  RandModel model(3);
  fx::kDrawParticleRecordInView(0, kView);
  ASSERT_EQ(calls_.size(), 2u);
  // Spacing factor 1 times 0.5: every ring lies 0.5 below the one before.
  const float s = 1.0f * kE6;
  V3 top{10.0f + vdk::crt::Sinf(theta) * 2.0f, 20.0f + vdk::crt::Cosf(theta) * 2.0f,
         (30.0f + 1.0f) + (theta * tuning::kWhirlRiseA) * s};
  // The first ring runs from the current angle to one step below it, so the top edge is worked out
  // from theta and the loop starts a step lower.
  float angle = theta - tuning::kWhirlAngleStepA;
  float alpha = 0.5f;
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(k);
    // The lower edge of one ring is the upper edge of the next, which keeps the strip closed. The
    // other two corners hang 3 lower, the particle's height.
    const V3 old = top;
    top = {10.0f + vdk::crt::Sinf(angle) * 2.0f, 20.0f + vdk::crt::Cosf(angle) * 2.0f, top.z - s};
    EXPECT_EQ(calls_[k].points[0], top);
    EXPECT_EQ(calls_[k].points[1], old);
    EXPECT_EQ(calls_[k].points[2], (V3{old.x, old.y, old.z - 3.0f}));
    EXPECT_EQ(calls_[k].points[3], (V3{top.x, top.y, top.z - 3.0f}));
    EXPECT_EQ(calls_[k].words, (std::vector<uint32_t>{kView, kMaterial}));
    EXPECT_EQ(alphas_[k + 1], alpha);
    // Each ring loses the alpha divided by the ring count: 0.5 / 2 = 0.25, so the rings are drawn
    // at 0.5 and 0.25.
    alpha = alpha - 0.5f / 2.0f;
    angle = angle - tuning::kWhirlAngleStepA;
  }
  // After the rings one more alpha is set, a random share of the particle's 0.5, and it is the
  // only random number used.
  EXPECT_EQ(alphas_.back(), (float(model.Next()) * 0.5f) * kRs);
  // The angle turns by the old speed, 2 * 0.5 = 1; the speed grows separately. The radius gains 4
  // * 0.5 = 2 and becomes 4.
  EXPECT_EQ(ReadFloat(r + 44), theta + 2.0f * 0.5f);
  EXPECT_EQ(ReadFloat(r + 48), 2.0f + 0.5f * tuning::kE24);
  EXPECT_EQ(ReadFloat(r + 80), 2.0f + 4.0f * 0.5f);
}

TEST_F(EffectsParticlesDrawTest, AWhirlWithinOneStepOfItsLimitDrawsNoRingButStillMoves) {
  const uint32_t r = Rec(0);
  PlantParticle(0, 0x00000016, {1.0f, 1.0f, 1.0f});
  // Half a step above the lowest angle leaves no room for a whole ring. The movement below must
  // happen all the same, or the whirl would stand still for good.
  PlantVec(r + 44, {0.5f * tuning::kWhirlAngleStepB, 2.0f, 1.0f});
  PlantVec(r + 60, {0.0f, 3.0f, 0.0f});
  PlantFloat(r + 88, 2.0f);  // drift factor
  PlantFloat(r + 92, 4.0f);
  PlantVec(kDrawWords + 20, {1.0f, -1.0f, 0.5f});
  PlantFloat(kFrameDelta, 0.5f);
  fx::kDrawParticleRecordInView(0, kView);
  EXPECT_TRUE(calls_.empty());
  EXPECT_EQ(ReadFloat(r + 48), 2.0f + 0.5f * tuning::kS4);
  EXPECT_EQ(ReadFloat(r + 80), 2.0f + (0.5f * 4.0f) * tuning::kE24);
  EXPECT_EQ(ReadFloat(r + 44), 0.5f * tuning::kWhirlAngleStepB + (2.0f * 0.5f) * tuning::kE2);
  // Each axis moves by wind * drift factor * delta: 1 * 2 * 0.5 = 1 in x, -1 in y and 0.5 in z,
  // which ends at (2, 0, 1.5).
  EXPECT_EQ(Vec(r + 28), (V3{1.0f + 1.0f, 1.0f - 1.0f, 1.0f + 0.5f}));
}

TEST_F(EffectsParticlesDrawTest, AWhirlThatNeverReachesItsLimitDrawsABoundedNumberOfRings) {
  const uint32_t r = Rec(0);
  PlantParticle(0, 0x00000014);
  PlantVec(r + 44, {1.0f, 0.0f, 1.0f});
  // Neither stop condition can be met in practice: the count never reaches -1, and the angle would
  // need a vast number of steps. Only the limit on rings ends the loop.
  PlantVec(r + 60, {-1.0e30f, -1.0f, 0.0f});  // a negative ring count and a far limit
  fx::kDrawParticleRecordInView(0, kView);
  EXPECT_LE(calls_.size(), 512u);
  EXPECT_GT(calls_.size(), 0u);
}

TEST_F(EffectsParticlesDrawTest, ARippleStripFadesInThenOutAndEnds) {
  const uint32_t r = Rec(0);
  PlantParticle(0, 0x00000017, {1.0f, 2.0f, 3.0f});
  PlantVec(r + 44, {1.0f, 0.0f, 0.0f});
  // The target of 0.25 is already below the alpha of 0.5, so the fade-in is finished in the first
  // draw.
  PlantVec(r + 60, {2.0f, 1.0f, 0.25f});  // speed, fading in, target alpha below the alpha
  PlantFloat(kFrameDelta, 0.5f);
  fx::kDrawParticleRecordInView(0, kView);
  ASSERT_EQ(calls_.size(), 1u);
  EXPECT_EQ(calls_[0].points[0], (V3{1.0f, 2.0f, 3.0f}));
  // The strip reaches 2 along its direction, the width at +80, and 3 in y, the height at +84.
  EXPECT_EQ(calls_[0].points[1], (V3{3.0f, 2.0f, 3.0f}));
  EXPECT_EQ(calls_[0].points[2], (V3{3.0f, 5.0f, 3.0f}));
  EXPECT_EQ(calls_[0].points[3], (V3{1.0f, 5.0f, 3.0f}));
  // Moved by speed * delta = 2 * 0.5 = 1, after drawing: the corners above still start at the old
  // x of 1.
  EXPECT_EQ(Vec(r + 28), (V3{2.0f, 2.0f, 3.0f}));
  EXPECT_EQ(ReadFloat(r + 64), 0.0f);  // fading out from now on
  // The alpha is set to the target itself, not left above it.
  EXPECT_EQ(ReadFloat(r + 112), 0.25f);
  // Less alpha than one frame of 0.5 takes away, so the fade would go below zero; it stops at 0
  // and the expired bit is set.
  PlantFloat(r + 112, tuning::kE29 * 0.25f);
  fx::kDrawParticleRecordInView(0, kView);
  EXPECT_EQ(ReadFloat(r + 112), 0.0f);
  EXPECT_EQ(ReadU32(r), 0x01000017u);
}


// Every type byte and draw mode with hostile field values (zero-length vectors, NaN, infinities,
// huge and negative counts): the drawing stays inside its own record, the neighbouring records
// keep every byte, the kind word gains at most the expired bit, and the renderer is called a
// bounded number of times.
TEST_F(EffectsParticlesDrawTest, HostileKindsAndFieldsStayInsideTheRecord) {
  const float values[] = {0.0f, NAN, INFINITY, -INFINITY, 1.0e30f, -1.0e30f, -3.0f};
  // 33 words are the 132 bytes of a record. Records 0 and 2 surround the one drawn, and every word
  // has its own value, so a stray write on either side shows where it landed.
  for (uint32_t i = 0; i < 33; ++i) {
    PlantU32(Rec(0) + 4 * i, 0xA5A50000u + i);
    PlantU32(Rec(2) + 4 * i, 0x5A5A0000u + i);
  }
  for (const float v : values) {
    PlantFloat(kEffectTime, v);
    PlantFloat(kFrameDelta, v);
    // Offsets 8 to 28 are floats. The loop stops before +32 and +33, which are single bytes and
    // would switch off the flat streak.
    for (uint32_t w = 8; w < 32; w += 4)
      PlantFloat(kDrawWords + w, v);  // the whirl anchor and the wind
    for (uint32_t mode = 0; mode < 16; ++mode) {
      for (uint32_t type = 0; type < 256; ++type) {
        const uint32_t kind = (mode << 28) | type;
        const uint32_t r = Rec(1);
        PlantU32(r, kind);
        // Overwrites everything after the kind, including the frame, the sizes and the vectors
        // that serve as counts and limits.
        for (uint32_t off = 4; off < kRecordSize; off += 4)
          PlantFloat(r + off, v);
        // A real material is put back, since without one the drawing ends early and the shapes
        // would not be tried.
        PlantU32(r + 108, kMaterial);
        calls_.clear();
        fx::kDrawParticleRecordInView(1, kView);
        // Leaves room above the 512 rings a whirl may draw. ASSERT stops at the first bad kind,
        // which helps with 7 * 16 * 256 = 28672 draws.
        ASSERT_LE(calls_.size(), 600u) << "kind " << kind << " value " << v;
        // The expired bit is masked out because a draw may set it; any other change to the kind
        // word fails.
        ASSERT_EQ(ReadU32(r) & ~kExpired, kind) << "kind " << kind << " value " << v;
        ASSERT_EQ(ReadU32(r + 108), kMaterial) << "kind " << kind << " value " << v;
      }
    }
  }
  for (uint32_t i = 0; i < 33; ++i) {
    EXPECT_EQ(ReadU32(Rec(0) + 4 * i), 0xA5A50000u + i);
    EXPECT_EQ(ReadU32(Rec(2) + 4 * i), 0x5A5A0000u + i);
  }
}


// The two comparisons at their limits: a mode-3 particle moving sideways at exactly the smallest
// speed is still drawn; a ripple strip whose fade-in lands exactly on its target alpha switches
// to fading out.
TEST_F(EffectsParticlesDrawTest, LimitsOfTheModeThreeSpeedAndTheRippleTarget) {
  // Replaces the 0.8 from SetUp with 0.5, which a float holds exactly, so the planted speed can
  // equal the limit to the last bit.
  PlantFloat(kE21Address, 0.5f);
  PlantParticle(0, 0x30000000);
  PlantVec(Rec(0) + 44, {0.0f, 0.5f, 0.0f});
  fx::kDrawParticleRecordInView(0, kView);
  EXPECT_EQ(calls_.size(), 1u);
  EXPECT_EQ(ReadU32(Rec(0)), 0x30000000u);

  calls_.clear();
  const uint32_t r = Rec(1);
  PlantParticle(1, 0x00000017);
  PlantVec(r + 44, {1.0f, 0.0f, 0.0f});
  PlantFloat(kFrameDelta, 0.125f);
  // Computed as the fade itself goes, from alpha 0.5 over a delta of 0.125, so the new alpha
  // equals the target exactly and the switch must happen on equality, not only above it.
  const float target = 0.5f + 0.125f * tuning::kRippleFadeIn;
  PlantVec(r + 60, {0.0f, 1.0f, target});
  fx::kDrawParticleRecordInView(1, kView);
  EXPECT_EQ(ReadFloat(r + 112), target);
  EXPECT_EQ(ReadFloat(r + 64), 0.0f);
  // Fading out onto exactly 0.0 ends the strip.
  PlantFloat(r + 112, 0.125f * tuning::kE29);
  fx::kDrawParticleRecordInView(1, kView);
  EXPECT_EQ(ReadFloat(r + 112), 0.0f);
  EXPECT_EQ(ReadU32(r), 0x01000017u);
}


// A drifting whirl of two rings: centred on its own position, each ring one angle step lower and
// one spacing down, and its radius growing by E9 per ring (the first ring already drawn wider).
TEST_F(EffectsParticlesDrawTest, ADriftingWhirlWidensDownwards) {
  const uint32_t r = Rec(0);
  PlantParticle(0, 0x00000016, {1.0f, 2.0f, 3.0f});
  PlantVec(r + 44, {0.0f, 0.0f, 1.0f});      // angle, speed, spacing factor
  // The lowest angle is far away, so the count of two ends the loop.
  PlantVec(r + 60, {-100.0f, 2.0f, 0.0f});   // lowest angle, two rings
  fx::kDrawParticleRecordInView(0, kView);
  ASSERT_EQ(calls_.size(), 2u);
  const float s = 1.0f * tuning::kWhirlDrop;
  const float a1 = 0.0f - tuning::kWhirlAngleStepB;
  const float a2 = a1 - tuning::kWhirlAngleStepB;
  // At angle 0 the sine is 0 and the cosine 1, so the strip starts at (1, 2 + 2, 3) = (1, 4, 3).
  const V3 top0 = {1.0f, 2.0f + 2.0f, 3.0f};
  const V3 top1 = {1.0f + vdk::crt::Sinf(a1) * 2.0f, 2.0f + vdk::crt::Cosf(a1) * 2.0f, 3.0f - s};
  // The radius here is 2 + 0.25 = 2.25, while the point before it still lies at 2. The height is
  // taken down in two subtractions, as the drawing does, to round alike.
  const V3 top2 = {1.0f + vdk::crt::Sinf(a2) * (2.0f + kE9), 2.0f + vdk::crt::Cosf(a2) * (2.0f + kE9),
                   (3.0f - s) - s};
  EXPECT_EQ(calls_[0].points[0], top1);
  EXPECT_EQ(calls_[0].points[1], top0);
  EXPECT_EQ(calls_[1].points[0], top2);
  EXPECT_EQ(calls_[1].points[1], top1);
  EXPECT_EQ(calls_[1].points[3], (V3{top2.x, top2.y, top2.z - 3.0f}));
}

}  // namespace
}  // namespace tavo::test
