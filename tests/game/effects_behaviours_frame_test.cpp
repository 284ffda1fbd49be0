// The per-frame effect pass: the order of its calls, the focus position, the clock (first pass,
// pause, hold, clamps), the particle mode latch, the countdown, the particle endings with their
// effect-68 chance, the material animation's inputs, the grouped draw, and the registry run
// through two passes of one engine frame.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/crt/random.h>

#include "effects/behaviours/behaviours_api.h"
#include "effects_behaviours_base_fixture.h"
#include "engine/scene/scene_records.h"

namespace tavo::test {
namespace {

namespace bh = effects::behaviours;

using Log = std::vector<std::string>;

constexpr uint32_t kView = 0x82600000;
constexpr uint32_t kOne = 0x82005388;
constexpr uint32_t kZero = 0x82005390;
constexpr uint32_t kCeiling = 0x8200F120;
constexpr uint32_t kReplacement = 0x8200F514;
constexpr uint32_t kChanceScale = 0x82009E78;
constexpr uint32_t kRandomScale = 0x82009F18;
constexpr uint32_t kChanceOffset = 0x820093C0;
constexpr uint32_t kStarted = 0x8288B424;
constexpr uint32_t kFocus = 0x82C21D70;
constexpr uint32_t kFocusCurrent = 0x82C3BA90;
constexpr uint32_t kFocusPrevious = 0x82C3BB40;
constexpr uint32_t kViewWord = 0x82837E50;
constexpr uint32_t kSpawnContext = 0x82837E4C;
constexpr uint32_t kEffectTime = 0x8288B40C;
constexpr uint32_t kTimePrevious = 0x8288B410;
constexpr uint32_t kDelta = 0x8288B414;
constexpr uint32_t kModeRequest = 0x82B3CA1A;
constexpr uint32_t kModeLatch = 0x8288B42C;
constexpr uint32_t kLinkLock = 0x8288B3E5;
constexpr uint32_t kParticleCount = 0x8288B3DC;
constexpr uint32_t kMarkedCount = 0x8288B41C;
constexpr uint32_t kCountdown = 0x8288B3E6;
constexpr uint32_t kTexture = 0x82B13DC8;
constexpr uint32_t kParity = 0x8288B3E0;
constexpr uint32_t kPassActive = 0x8288B3F8;
constexpr uint32_t kAuxWord = 0x8288B3FC;
constexpr uint32_t kSequenceEnded = 0x82AABB14;
constexpr uint32_t kSequenced = 0x82AABB15;
constexpr uint32_t kHoldLast = 0x82AABB16;
constexpr uint32_t kRate = 0x82C21D7C;
constexpr uint32_t kSequenceTime = 0x82C420D0;
constexpr uint32_t kPool = 0x82C21D80;
constexpr uint32_t kRecordSize = 132;

class EffectsBehavioursFrameTest : public EffectsBehavioursBaseFixture {
 protected:
  void SetUp() override {
    EffectsBehavioursBaseFixture::SetUp();
    PlantFloat(kOne, 1.0f);
    PlantFloat(kZero, 0.0f);
    // The replacement is smaller than the ceiling, not equal to it, so a delta that was replaced
    // can be told from one that was merely cut down to the ceiling.
    PlantFloat(kCeiling, 0.1f);
    PlantFloat(kReplacement, 0.03125f);
    PlantFloat(kChanceScale, 1.0f);
    PlantFloat(kRandomScale, 1.0f);
    PlantFloat(kChanceOffset, 40000.0f);  // no chance unless a test lowers it
    // Both words start non-zero, so a test can tell whether the pass cleared them. The view word
    // is cleared even without particles, while the spawn context is cleared only when there are
    // some.
    PlantU32(kSpawnContext, 9);
    PlantU32(kViewWord, 5);
    const std::pair<uint32_t, const char*> view_calls[] = {
        {0x821E6830, "inverse"}, {0x8218B938, "fade"},  {0x821A54C8, "classes draw"},
        {0x821EC468, "layer"},   {0x8218B450, "strips"}, {0x8218AF48, "trails"}};
    for (auto [address, name] : view_calls) {
      const std::string n = name;
      RegisterDouble<void(uint32_t)>(address, [this, n](uint32_t view) {
        EXPECT_EQ(view, kView) << n;
        log_.push_back(n);
        // The texture word is sampled at these two draws because the steps just before them leave
        // a texture behind (77 and 78). A zero here proves that it was cleared in between.
        if (n == "fade" || n == "classes draw") textures_.push_back(ReadU32(kTexture));
      });
    }
    RegisterDouble<void(uint32_t)>(0x8218A0A8, [this](uint32_t out) {
      log_.push_back("focus");
      EXPECT_EQ(out, kFocus);
      PlantFloat(out, focus_[0]);
      PlantFloat(out + 4, focus_[1]);
      PlantFloat(out + 8, focus_[2]);
    });
    RegisterDouble<uint8_t()>(0x82102528, [this] {
      log_.push_back("paused?");
      return paused_;
    });
    RegisterDouble<uint8_t()>(0x820FFBE0, [this] {
      log_.push_back("held?");
      return held_;
    });
    RegisterDouble<void()>(0x821F1E48, [this] { log_.push_back("hook"); });
    RegisterDouble<float()>(0x8218A100, [this] {
      log_.push_back("clock");
      return clock_;
    });
    RegisterDouble<void()>(0x8218B868, [this] {
      log_.push_back("lists");
      PlantU32(kTexture, 77);
    });
    RegisterDouble<void()>(0x821A5430, [this] {
      log_.push_back("classes step");
      PlantU32(kTexture, 78);
    });
    RegisterDouble<void()>(0x821E1988, [this] {
      log_.push_back("flush");
      // The texture is read at the moment of the flush, which shows whether the pass flushes
      // before or after it changes the texture.
      flush_textures_.push_back(ReadU32(kTexture));
    });
    RegisterDouble<uint32_t(uint32_t)>(0x821D38B0, [this](uint32_t material) {
      // The inputs are globals that the pass sets anew for each record, so they have to be copied
      // during the call; afterwards only the last values, or cleared ones, would remain.
      material_inputs_.push_back({ReadU8(kSequenced), ReadU8(kHoldLast), ReadFloat(kRate),
                                  ReadFloat(kSequenceTime)});
      if (material == kEndingMaterial) PlantU8(kSequenceEnded, 1);
      return material + 1;  // the texture
    });
    RegisterDouble<void()>(0x8218A298, [this] {
      log_.push_back("compact");
      // Flags are captured before any compaction. This double removes nothing by itself, so ended
      // records stay in place unless compact_to_ changes the count. The limit of 800 keeps the
      // loop inside the pool when a test plants a huge count.
      for (uint32_t i = 0; i < ReadU32(kParticleCount) && i < 800; ++i)
        flags_at_compact_.push_back(ReadU32(Rec(i)));
      if (compact_to_ >= 0) PlantU32(kParticleCount, static_cast<uint32_t>(compact_to_));
    });
    RegisterDouble<void(uint32_t, uint32_t)>(0x8218D408, [this](uint32_t index, uint32_t view) {
      EXPECT_EQ(view, kView);
      // The pass-active word must be 1 while particles are drawn; another test checks that it is
      // back to 0 afterwards.
      EXPECT_EQ(ReadU32(kPassActive), 1u);
      drawn_.push_back(index);
    });
    RegisterDouble<void(int32_t, uint32_t, uint32_t, int32_t, float)>(
        0x821949C0, [this](int32_t id, uint32_t position, uint32_t direction, int32_t material,
                           float scale) {
          // All arguments are stored as 32-bit words, the scale by its bits, so one vector
          // comparison covers the whole call.
          spawns_.push_back({static_cast<uint32_t>(id), position, direction,
                             static_cast<uint32_t>(material), std::bit_cast<uint32_t>(scale)});
        });
  }

  static uint32_t Rec(uint32_t i) { return kPool + i * kRecordSize; }
  // A record that stays alive: no ending flags, alpha 1, material 0x100 + i.
  void PlantRecords(uint32_t count) {
    PlantU32(kParticleCount, count);
    for (uint32_t i = 0; i < count; ++i) {
      // Clears all 33 words of the record, so nothing from an earlier case survives. The alpha
      // must be set after this, because an alpha of 0 ends a record.
      for (uint32_t o = 0; o < kRecordSize; o += 4) PlantU32(Rec(i) + o, 0);
      PlantFloat(Rec(i) + 112, 1.0f);
      PlantU32(Rec(i) + 108, 0x100 + i);
    }
  }
  void Run() { bh::kRunEffectsFrame(kView); }
  // One record whose word 0xA0000 asks for a spawn and whose alpha is 0, a frame run after
  // srand(1) with the chance offset given: the spawns it made.
  size_t SpawnsAfterSeedOne(float offset) {
    // The records come first, because planting them clears the flags and alpha set below. The seed
    // comes last, directly before the run, so that the chance test gets the first number of the
    // sequence.
    PlantRecords(1);
    PlantU32(Rec(0), 0xA0000);
    PlantFloat(Rec(0) + 112, 0.0f);
    PlantFloat(kChanceOffset, offset);
    spawns_.clear();
    vdk::crt::Srand(1);
    Run();
    return spawns_.size();
  }

  // The ordinary materials planted by these tests never equal this value, so only a test that
  // picks it on purpose sees the animation end.
  static constexpr uint32_t kEndingMaterial = 0xE0;
  struct MaterialInputs {
    uint32_t sequenced;
    uint32_t hold_last;
    float rate;
    float time;
  };
  float focus_[3] = {1.0f, 2.0f, 3.0f};
  float clock_ = 10.0f;
  // A negative value leaves the count as it is; zero or more is written as the count after
  // compaction.
  int compact_to_ = -1;
  std::vector<uint32_t> textures_;
  std::vector<uint32_t> flush_textures_;
  std::vector<uint32_t> drawn_;
  std::vector<uint32_t> flags_at_compact_;
  std::vector<MaterialInputs> material_inputs_;
  std::vector<std::vector<uint32_t>> spawns_;
};

TEST_F(EffectsBehavioursFrameTest, APassWithoutParticlesRunsItsStepsInOrder) {
  AddBehaviour(0, "a");
  PlantU32(kFrameCounter, 3);
  // A previous time other than 0 keeps this from being treated as the clock's first pass.
  PlantFloat(kTimePrevious, 9.5f);
  Run();
  // The paused and held questions come up three times: before the hook, for the clock and before
  // the behaviours update. With no particles the list stops at the trails; neither the compaction
  // nor the final alpha restore appears.
  EXPECT_EQ(log_, (Log{"focus",   "inverse",      "paused?",      "held?",        "hook",
                       "clock",   "paused?",      "held?",        "lists",        "fade",
                       "classes step", "classes draw", "paused?", "held?",        "update a",
                       "get alpha", "draw a " + std::to_string(kView), "set alpha 50", "flush",
                       "layer",   "strips",       "trails"}));
  // The particle texture is cleared before the fade list, the instances and the behaviours.
  EXPECT_EQ(textures_, (std::vector<uint32_t>{0, 0}));
  EXPECT_EQ(flush_textures_, (std::vector<uint32_t>{0}));
  EXPECT_EQ(ReadU32(kViewWord), 0u);
  EXPECT_EQ(ReadU32(kSpawnContext), 9u);  // kept without particles
}

TEST_F(EffectsBehavioursFrameTest, TheEmptyHookRunsOnlyWhenNothingHoldsTheGame) {
  struct Case {
    uint32_t driver;
    uint8_t paused;
    uint8_t held;
    bool hook;
  };
  // Each blocking condition is raised alone, so a condition the pass ignored would show up as an
  // unexpected hook call.
  for (const Case c : {Case{0, 0, 0, true}, Case{1, 0, 0, false}, Case{0, 1, 0, false},
                       Case{0, 0, 1, false}}) {
    PlantU32(kSceneDriver, c.driver);
    paused_ = c.paused;
    held_ = c.held;
    log_.clear();
    Run();
    EXPECT_EQ(std::count(log_.begin(), log_.end(), "hook"), c.hook ? 1 : 0);
  }
}

TEST_F(EffectsBehavioursFrameTest, TheParticleTextureIsClearedBeforeTheBehavioursDraw) {
  AddBehaviour(0, "a");
  PlantU32(kFrameCounter, 2);
  // The behaviour's update leaves a texture behind; its draw must see 0.
  RegisterDouble<void(uint32_t)>(kMethods + 12, [this](uint32_t) { PlantU32(kTexture, 79); });
  // These replace the fixture's update and draw methods for the behaviour. The first two zeros in
  // the result come from the fade and instance draws, the third from this draw.
  RegisterDouble<void(uint32_t, uint32_t)>(kMethods + 16, [this](uint32_t, uint32_t) {
    textures_.push_back(ReadU32(kTexture));
  });
  Run();
  EXPECT_EQ(textures_, (std::vector<uint32_t>{0, 0, 0}));
}

TEST_F(EffectsBehavioursFrameTest, TheFirstPassDoesNotWriteThePreviousFocusPosition) {
  // The value -7 is a marker: it survives the first pass because there is no earlier position to
  // save. The 4 planted in the focus word must disappear, since the pass reads a new position
  // before copying it.
  PlantFloat(kFocusPrevious, -7.0f);
  PlantFloat(kFocus, 4.0f);
  Run();
  EXPECT_EQ(ReadU8(kStarted), 1u);
  EXPECT_EQ(ReadFloat(kFocusPrevious), -7.0f);
  EXPECT_EQ(ReadFloat(kFocusCurrent), 1.0f);
  EXPECT_EQ(ReadFloat(kFocusCurrent + 4), 2.0f);
  EXPECT_EQ(ReadFloat(kFocusCurrent + 8), 3.0f);
  focus_[0] = 5.0f;
  focus_[1] = 6.0f;
  focus_[2] = 7.0f;
  Run();
  // The old current position moves to the previous one before the new one is stored; in the other
  // order both would hold 5.
  EXPECT_EQ(ReadFloat(kFocusPrevious), 1.0f);
  EXPECT_EQ(ReadFloat(kFocusPrevious + 8), 3.0f);
  EXPECT_EQ(ReadFloat(kFocusCurrent), 5.0f);
  EXPECT_EQ(ReadFloat(kFocusCurrent + 8), 7.0f);
}

TEST_F(EffectsBehavioursFrameTest, TheClockStartsPausesAndClampsItsDelta) {
  struct Case {
    const char* name;
    float previous;
    float now;
    uint8_t paused;
    uint8_t held;
    float time;
    float new_previous;
    float delta;
  };
  // A previous time of 0 marks the first pass, which takes the clock even while paused. Pausing or
  // holding keeps the old time, with a delta of 0. A jump from 10 to 12 still moves the time to
  // 12, but its delta of 2 exceeds 0.1 and becomes 0.03125. A clock that runs backwards is
  // followed, with the delta raised to 0.
  const Case cases[] = {
      {"first pass", 0.0f, 10.0f, 0, 0, 10.0f, 10.0f, 0.0f},
      {"first pass while paused", 0.0f, 10.0f, 1, 0, 10.0f, 10.0f, 0.0f},
      {"running", 10.0f, 10.0625f, 0, 0, 10.0625f, 10.0625f, 0.0625f},
      {"paused", 10.0f, 12.0f, 1, 0, 10.0f, 10.0f, 0.0f},
      {"held", 10.0f, 12.0f, 0, 3, 10.0f, 10.0f, 0.0f},
      {"a jump above the ceiling", 10.0f, 12.0f, 0, 0, 12.0f, 12.0f, 0.03125f},
      {"backwards", 10.0f, 9.0f, 0, 0, 9.0f, 9.0f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlantFloat(kTimePrevious, c.previous);
    clock_ = c.now;
    paused_ = c.paused;
    held_ = c.held;
    Run();
    EXPECT_EQ(ReadFloat(kEffectTime), c.time);
    EXPECT_EQ(ReadFloat(kTimePrevious), c.new_previous);
    EXPECT_EQ(ReadFloat(kDelta), c.delta);
  }
}

TEST_F(EffectsBehavioursFrameTest, ADeltaAtTheCeilingIsKept) {
  PlantFloat(kCeiling, 0.0625f);
  PlantFloat(kTimePrevious, 10.0f);
  clock_ = 10.0625f;
  Run();
  EXPECT_EQ(ReadFloat(kDelta), 0.0625f);
  // Floats near 10 are 2^-20 apart, so this is the smallest possible step past the ceiling: 10.125
  // + 2^-20 - 10.0625 = 0.0625 + 2^-20.
  clock_ = 10.125f + 0x1p-20f;  // just above the ceiling: replaced
  Run();
  EXPECT_EQ(ReadFloat(kDelta), 0.03125f);
}

TEST_F(EffectsBehavioursFrameTest, AChanceOfExactlyZeroSpawnsNothing) {
  // After srand(1) the draw is 41: with both scales 1.0, y = 41 - offset.
  for (auto [offset, spawns] : {std::pair{41.0f, false}, {41.0f - 0x1p-18f, true}}) {
    EXPECT_EQ(SpawnsAfterSeedOne(offset), spawns ? 1u : 0u) << offset;
  }
}

TEST_F(EffectsBehavioursFrameTest, ANanPreviousClockCountsAsStartedAndGivesANanDelta) {
  PlantU32(kTimePrevious, 0x7FC00000);
  clock_ = 3.0f;
  Run();
  EXPECT_EQ(ReadFloat(kTimePrevious), 3.0f);
  // A NaN fails every ordered comparison, so neither the ceiling nor the floor replaces the delta.
  // The previous time does recover, so the next pass subtracts from an ordinary number again.
  EXPECT_TRUE(std::isnan(ReadFloat(kDelta)));
}

TEST_F(EffectsBehavioursFrameTest, TheParticleModeLatchFollowsTheRequestUnlessLocked) {
  struct Case {
    uint8_t request;
    uint32_t latch;
    uint8_t lock;
    uint32_t new_latch;
    bool emptied;
  };
  // Any non-zero request counts as 1, so a request of 2 stores 1. A locked latch keeps its value
  // even when the request differs. The pool is emptied only when the latch changes, not on each
  // pass with a request.
  const Case cases[] = {
      {1, 0, 0, 1, true},  {0, 1, 0, 0, true},  {1, 1, 0, 1, false},
      {0, 0, 0, 0, false}, {1, 0, 1, 0, false}, {0, 1, 1, 1, false},
      {2, 0, 0, 1, true},  {0, 5, 0, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int{c.request} << " " << c.latch << " " << int{c.lock});
    PlantU8(kModeRequest, c.request);
    PlantU32(kModeLatch, c.latch);
    PlantU8(kLinkLock, c.lock);
    PlantU32(kParticleCount, 0);
    // The marked count serves as a witness: it falls from 4 to 0 only if the pass emptied the
    // pool.
    PlantU32(kMarkedCount, 4);
    Run();
    EXPECT_EQ(ReadU32(kModeLatch), c.new_latch);
    EXPECT_EQ(ReadU32(kMarkedCount), c.emptied ? 0u : 4u);
  }
}

TEST_F(EffectsBehavioursFrameTest, TheLatchEmptiesThePoolBeforeTheParticlePass) {
  PlantRecords(3);
  PlantU8(kModeRequest, 1);
  Run();
  EXPECT_EQ(ReadU32(kParticleCount), 0u);
  EXPECT_TRUE(drawn_.empty());
  // Ending on the trails means that the particle part was skipped altogether, because the count
  // was already 0 when the pass got there.
  EXPECT_EQ(log_.back(), "trails");
}

TEST_F(EffectsBehavioursFrameTest, TheCountdownCountsUpToTenThenStops) {
  // The byte is signed, and zero means idle. Any other value goes up by one, and a result of
  // exactly 10 becomes 0. A value already at 10 therefore goes on to 11, 127 wraps to -128, and -1
  // reaches 0 by plain counting.
  const std::pair<int8_t, int8_t> cases[] = {{0, 0},  {1, 2},   {9, 0},    {-5, -4},
                                             {10, 11}, {127, -128}, {-1, 0}};
  for (auto [before, after] : cases) {
    PlantU8(kCountdown, static_cast<uint8_t>(before));
    Run();
    EXPECT_EQ(static_cast<int8_t>(ReadU8(kCountdown)), after) << int{before};
  }
  // Started with 1, it is 0 on the ninth pass.
  PlantU8(kCountdown, 1);
  for (int pass = 1; pass <= 9; ++pass) {
    Run();
    EXPECT_EQ(ReadU8(kCountdown) == 0, pass == 9) << pass;
  }
}

TEST_F(EffectsBehavioursFrameTest, ParticlesAreDrawnGroupedByTextureInFirstRecordOrder) {
  // Textures A, B, A, C, B: materials give texture material + 1.
  const uint32_t materials[] = {0x10, 0x20, 0x10, 0x30, 0x20};
  PlantRecords(5);
  // The materials are replaced after PlantRecords, which gives each record a different one and so
  // would leave nothing to group.
  for (uint32_t i = 0; i < 5; ++i) PlantU32(Rec(i) + 108, materials[i]);
  PlantU32(kSpawnContext, 9);
  Run();
  // The first record not yet drawn decides the next texture, and the later records that share it
  // follow at once: 0 brings 2, then 1 brings 4, then 3 stands alone.
  EXPECT_EQ(drawn_, (std::vector<uint32_t>{0, 2, 1, 4, 3}));
  // The behaviours' flush, then three groups, each opened by a flush made before its texture is
  // set (so it sees the previous group's), then the closing flush.
  EXPECT_EQ(flush_textures_, (std::vector<uint32_t>{0, 0, 0x11, 0x21, 0x31}));
  // Word +124 was planted as 0 and must be 1 for each record that has been drawn.
  for (uint32_t i = 0; i < 5; ++i) EXPECT_EQ(ReadU32(Rec(i) + 124), 1u);
  EXPECT_EQ(ReadU32(kSpawnContext), 0u);
  EXPECT_EQ(ReadU32(kPassActive), 0u);
  EXPECT_EQ(ReadU32(kAuxWord), 0u);
  EXPECT_EQ(ReadU8(kSequenced), 0u);
  // The alpha read before the particles is put back at the end.
  EXPECT_EQ(log_[log_.size() - 2], "trails");
  EXPECT_EQ(log_.back(), "set alpha 50");
}

TEST_F(EffectsBehavioursFrameTest, TheParityAlternatesOnPassesWithParticles) {
  PlantRecords(1);
  Run();
  EXPECT_EQ(ReadU32(kParity), 1u);
  Run();
  EXPECT_EQ(ReadU32(kParity), 0u);
  PlantU32(kParticleCount, 0);
  Run();
  // A pass without particles leaves the parity alone; had it flipped, the value would be 1 again.
  EXPECT_EQ(ReadU32(kParity), 0u);
}

TEST_F(EffectsBehavioursFrameTest, TheMaterialAnimationGetsTheRecordsInputs) {
  PlantRecords(3);
  // For kind 12 the speed stored at +88 is ignored: the 7.0 planted next must not reach the
  // material.
  PlantU32(Rec(0), 12);                     // kind 12: the speed is 1.0
  PlantFloat(Rec(0) + 88, 7.0f);
  PlantU32(Rec(1), 5 | 0x400000 | 0x4000000);  // unsequenced, runs on
  PlantFloat(Rec(1) + 88, 2.5f);
  PlantU32(Rec(1) + 4, 0xFFFFFFFF);         // converted as unsigned
  PlantU32(Rec(2) + 4, 300);
  PlantFloat(Rec(2) + 88, 0.5f);
  Run();
  ASSERT_EQ(material_inputs_.size(), 3u);
  EXPECT_EQ(material_inputs_[0].rate, 1.0f);
  EXPECT_EQ(material_inputs_[0].sequenced, 1u);
  EXPECT_EQ(material_inputs_[0].hold_last, 1u);
  EXPECT_EQ(material_inputs_[1].rate, 2.5f);
  EXPECT_EQ(material_inputs_[1].sequenced, 0u);
  EXPECT_EQ(material_inputs_[1].hold_last, 0u);
  // Read as signed, 0xFFFFFFFF would give -1. As unsigned it is 4294967295, which rounds to 2^32
  // in float.
  EXPECT_EQ(material_inputs_[1].time, 4294967296.0f);
  EXPECT_EQ(material_inputs_[2].rate, 0.5f);
  EXPECT_EQ(material_inputs_[2].time, 300.0f);
  // The texture returned for material 0x102 is kept in the record at +120, where the grouped draw
  // can find it.
  EXPECT_EQ(ReadU32(Rec(2) + 120), 0x103u);
  EXPECT_EQ(ReadU8(kHoldLast), 0u);
}

TEST_F(EffectsBehavioursFrameTest, RecordsEndByTheirTests) {
  struct Case {
    const char* name;
    uint32_t flags;
    float birth;
    float limit;
    float z;
    float alpha;
    uint32_t material;
    bool ends;
    float new_limit;
  };
  // The effect clock is 10 (first pass: the clock is taken as it is).
  const float nan = std::nanf("");
  // The limit at +104 means what the flags say. For 0x10000 it is a maximum age: 10 - 6 = 4
  // survives a limit of 4, and 10 - 5 = 5 does not. For 0x200000 it loses 1 per pass and ends the
  // record below 0, so 1 survives as 0. For 0x40000 and 0x100000 it bounds the height from above
  // or below. With the age and countdown flags both set, only the age is tested and the limit
  // stays at 4.
  const Case cases[] = {
      {"alive", 0, 0, 5, 0, 1, 0x10, false, 5},
      {"age within", 0x10000, 6, 4, 0, 1, 0x10, false, 4},
      {"age over", 0x10000, 5, 4, 0, 1, 0x10, true, 4},
      {"countdown left", 0x200000, 0, 1.5f, 0, 1, 0x10, false, 0.5f},
      {"countdown out", 0x200000, 0, 0.5f, 0, 1, 0x10, true, -0.5f},
      {"age before countdown", 0x210000, 9, 4, 0, 1, 0x10, false, 4},
      {"above", 0x40000, 0, 2, 3, 1, 0x10, true, 2},
      {"not above", 0x40000, 0, 2, 1, 1, 0x10, false, 2},
      {"below", 0x100000, 0, 2, 1, 1, 0x10, true, 2},
      {"both: only above is tested", 0x140000, 0, 2, 1, 1, 0x10, false, 2},
      {"faded", 0, 0, 5, 0, 0, 0x10, true, 5},
      {"nan alpha", 0, 0, 5, 0, nan, 0x10, true, 5},
      {"age at the limit", 0x10000, 6, 4, 0, 1, 0x10, false, 4},
      {"countdown to zero", 0x200000, 0, 1, 0, 1, 0x10, false, 0},
      {"at the upper limit", 0x40000, 0, 2, 2, 1, 0x10, false, 2},
      {"at the lower limit", 0x100000, 0, 2, 2, 1, 0x10, false, 2},
      {"not below", 0x100000, 0, 2, 3, 1, 0x10, false, 2},
      // The tests are ordered so that an unordered comparison ends the record.
      {"nan age limit", 0x10000, 0, nan, 0, 1, 0x10, true, nan},
      {"nan birth time", 0x10000, nan, 4, 0, 1, 0x10, true, 4},
      {"nan countdown", 0x200000, 0, nan, 0, 1, 0x10, true, nan},
      {"nan height, upper limit", 0x40000, 0, 2, nan, 1, 0x10, true, 2},
      {"nan upper limit", 0x40000, 0, nan, 0, 1, 0x10, true, nan},
      {"nan height, lower limit", 0x100000, 0, 2, nan, 1, 0x10, true, 2},
      {"nan limit untested", 0, 0, nan, nan, 1, 0x10, false, nan},
      {"animation ended", 0, 0, 5, 0, 1, kEndingMaterial, true, 5},
      {"already ended", 0x01000000, 0, 5, 0, 1, 0x10, true, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlantRecords(1);
    PlantU32(Rec(0), c.flags);
    PlantFloat(Rec(0) + 8, c.birth);
    PlantFloat(Rec(0) + 104, c.limit);
    PlantFloat(Rec(0) + 36, c.z);
    PlantFloat(Rec(0) + 112, c.alpha);
    PlantU32(Rec(0) + 108, c.material);
    // Makes each case a first pass, so the clock is exactly 10 whatever the case before it left
    // behind.
    PlantFloat(kTimePrevious, 0.0f);
    // The material double raises this word for the ending material, so it is lowered here before
    // each case.
    PlantU8(kSequenceEnded, 0);
    flags_at_compact_.clear();
    Run();
    // The ended bit is read from the flags captured at compaction, so the decision must already be
    // made when the compaction starts.
    ASSERT_EQ(flags_at_compact_.size(), 1u);
    EXPECT_EQ((flags_at_compact_[0] & 0x01000000) != 0, c.ends);
    const float limit = ReadFloat(Rec(0) + 104);
    // NaN is not equal to itself, so an expected NaN needs its own check.
    if (std::isnan(c.new_limit)) {
      EXPECT_TRUE(std::isnan(limit));
    } else {
      EXPECT_EQ(limit, c.new_limit);
    }
  }
}

TEST_F(EffectsBehavioursFrameTest, AnEndingRecordWithBothChanceBitsMaySpawnEffect68) {
  struct Case {
    uint32_t flags;
    float offset;
    bool spawns;
  };
  // rand() is 0..32767; with both scales 1.0, y = r - offset: an offset of -1 always passes and
  // one of 40000 never does.
  const Case cases[] = {{0xA0000, -1.0f, true},   {0xA0000, 40000.0f, false},
                        {0x20000, -1.0f, false},  {0x80000, -1.0f, false}};
  for (const Case& c : cases) {
    // Record 0 stays alive throughout, so a spawn can only come from record 1, and the addresses
    // checked below prove that its own fields were used.
    PlantRecords(2);
    PlantU32(Rec(1), c.flags);
    PlantFloat(Rec(1) + 112, 0.0f);  // ends
    PlantU32(Rec(1) + 108, 0x4444);
    PlantFloat(kChanceOffset, c.offset);
    spawns_.clear();
    Run();
    if (c.spawns) {
      ASSERT_EQ(spawns_.size(), 1u);
      // The position and direction are passed as addresses inside the ending record, at +28 and
      // +44, not as copies.
      EXPECT_EQ(spawns_[0], (std::vector<uint32_t>{68, Rec(1) + 28, Rec(1) + 44, 0x4444,
                                                   std::bit_cast<uint32_t>(1.0f)}));
    } else {
      EXPECT_TRUE(spawns_.empty()) << c.flags;
    }
  }
}

TEST_F(EffectsBehavioursFrameTest, TheChanceIsOneFusedMultiplySubtract) {
  // After srand(1) the draw is (2745024 >> 16) & 0x7FFF = 41. With the scale 1 + 2^-23 the
  // product 41 + 1.28125 * 2^-18 rounds to 41 + 2^-18; subtracting that offset leaves the
  // product's rounding error (+0.28125 * 2^-18) when fused, 0 when rounded twice: only the fused
  // form spawns. An offset of 41 + 2^-17 leaves a negative result either way.
  PlantFloat(kRandomScale, 1.0f + 0x1p-23f);
  // The helper replants only the offset, so the random scale set above holds for both runs.
  for (auto [offset, spawns] : {std::pair{41.0f + 0x1p-18f, true}, {41.0f + 0x1p-17f, false}}) {
    EXPECT_EQ(SpawnsAfterSeedOne(offset), spawns ? 1u : 0u) << offset;
  }
}

TEST_F(EffectsBehavioursFrameTest, AHostileParticleCountIsBoundedByThePool) {
  PlantRecords(3);
  PlantU32(kParticleCount, 0xFFFFFFFF);
  // The count is out of range twice, before the material loop and again after the compaction, so
  // each of the two loops needs its own limit.
  compact_to_ = 0x7FFFFFFF;
  Run();
  EXPECT_EQ(material_inputs_.size(), 800u);
  EXPECT_LE(drawn_.size(), 800u);
}

TEST_F(EffectsBehavioursFrameTest, ACompactionToNothingDrawsNoGroup) {
  PlantRecords(2);
  compact_to_ = 0;
  Run();
  EXPECT_TRUE(drawn_.empty());
  // With no records left, no group opens a flush of its own. The closing steps still run, as the
  // cleared spawn context shows.
  EXPECT_EQ(flush_textures_.size(), 2u);  // the behaviours' flush and the closing one
  EXPECT_EQ(ReadU32(kSpawnContext), 0u);
}

TEST_F(EffectsBehavioursFrameTest, TwoPassesOfOneEngineFrameUpdateOnceAndDrawTwice) {
  AddBehaviour(0, "a");
  // The frame counter is not changed between the two runs, which is how the pass knows that it is
  // still in the same engine frame and must not update again.
  PlantU32(kFrameCounter, 8);
  Run();
  Run();
  EXPECT_EQ(std::count(log_.begin(), log_.end(), "update a"), 1);
  EXPECT_EQ(std::count(log_.begin(), log_.end(), "draw a " + std::to_string(kView)), 2);
}

TEST_F(EffectsBehavioursFrameTest, AFinishInDrawIsReapedByTheNextPassBeforeItsUpdate) {
  const uint32_t a = AddBehaviour(0, "a");
  // The fixture's draw finishes the behaviour when this word is set, which is after the reap and
  // update of that same pass. The behaviour therefore stays in the table until the next pass.
  PlantU32(AddressOf(a) + kFinishInDraw, 1);
  PlantU32(kFrameCounter, 1);
  Run();
  // The first pass does update the behaviour, so the log is cleared to count only what happens in
  // the second one.
  log_.clear();
  PlantU32(kFrameCounter, 2);
  Run();
  const auto release = std::find(log_.begin(), log_.end(), "release a");
  ASSERT_NE(release, log_.end());
  EXPECT_EQ(std::count(log_.begin(), log_.end(), "update a"), 0);
  EXPECT_EQ(ReadU32(kTable), 0u);
}

TEST_F(EffectsBehavioursFrameTest, WhileTheSceneDriverRunsFinishedBehavioursStay) {
  const uint32_t a = AddBehaviour(0, "a");
  Finish(a);
  PlantU32(kSceneDriver, 1);
  // The block is planted as already set. While the scene driver is non-zero the draws do not clear
  // it, so the finished behaviour survives both runs.
  PlantU32(kReapBlocked, 1);
  PlantU32(kFrameCounter, 1);
  Run();
  Run();
  EXPECT_EQ(ReadU32(kTable), a);
  PlantU32(kSceneDriver, 0);
  Run();  // this pass's draw clears the block
  // The reap comes before the draw within a pass. The block is still set when this pass reaps, so
  // the slot is freed one pass later.
  EXPECT_EQ(ReadU32(kTable), a);
  Run();
  EXPECT_EQ(ReadU32(kTable), 0u);
}

}  // namespace
}  // namespace tavo::test
