// The effects drawing pass of the other views: the order of its draws, the pause questions, the
// particles drawn in groups of one draw key (each key's first record deciding the order), the
// words it sets around them, and its bounds on the pool.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "effects/particles/views/views_api.h"
#include "support/guest_test.h"

namespace tavo::test {
namespace {

namespace fx = effects::particles;

// Runs the real effects drawing pass over planted guest memory and checks what it draws, in what
// order and with which words set. SetUp puts doubles on routines the pass calls; they append to
// log_ and sample guest words during the call, because the pass changes those words again before
// it returns. A test plants a count and draw keys, runs the pass on kView, then compares the
// record indices in drawn_ with the textures and flushes seen. Tests that loop over cases clear
// the logs they compare, since the fixture's fields carry over from one run to the next.
constexpr uint32_t kPool = 0x82C21D80;
constexpr uint32_t kRecordSize = 132;
constexpr uint32_t kCount = 0x8288B3DC;
constexpr uint32_t kSceneDriverActive = 0x82B3CB84;
constexpr uint32_t kCurrentTexture = 0x82B13DC8;
constexpr uint32_t kPassActive = 0x8288B3F8;
constexpr uint32_t kAuxWord = 0x8288B3FC;
constexpr uint32_t kSpawnContext = 0x82837E4C;
constexpr uint32_t kModeByte = 0x82AABB15;
constexpr uint32_t kView = 0x82600000;

class EffectsParticlesViewsTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    // A nonzero start value separates a pass that leaves this word alone (still 9 with an empty
    // pool) from one that clears it (0 once particles are drawn).
    PlantU32(kSpawnContext, 9);
    const std::pair<uint32_t, const char*> view_draws[] = {
        {0x821E6830, "inverse"},    {0x8218B938, "fade"},  {0x821A54C8, "classes"},
        {0x82196FC0, "behaviours"}, {0x821EC468, "layer"}, {0x8218B450, "strips"},
        {0x8218AF48, "trails"}};
    for (auto [address, name] : view_draws) {
      // The double outlives this loop, so it captures its own copy of the name.
      const std::string n = name;
      RegisterDouble<void(uint32_t)>(address, [this, n](uint32_t view) {
        EXPECT_EQ(view, kView);
        log_.push_back(n);
        // Sampled inside the call: with particles in the pool the mode byte is already 0 here
        // while the active word is still 1. After the pass both are 0, so a later read could not
        // show this order.
        if (n == "trails") {
          trails_mode_byte_ = ReadU8(kModeByte);
          trails_active_ = ReadU32(kPassActive);
        }
      });
    }
    RegisterDouble<uint8_t()>(0x82102528, [this] {
      log_.push_back("paused?");
      return paused_;
    });
    RegisterDouble<uint8_t()>(0x820FFBE0, [this] {
      log_.push_back("held?");
      return held_;
    });
    RegisterDouble<void()>(0x821F1E48, [this] { log_.push_back("hook"); });
    // 0.625 is exact in binary, so it survives the trip through double and back and can be
    // compared for equality.
    RegisterDouble<float()>(0x821ECA50, [this] {
      log_.push_back("get alpha");
      return 0.625f;
    });
    RegisterDouble<void(double)>(0x821EC988, [this](double a) {
      log_.push_back("set alpha");
      set_alpha_.push_back(float(a));
    });
    RegisterDouble<void()>(0x821E1988, [this] {
      log_.push_back("flush");
      // A flush comes before the next group's key is stored, so this records the texture of the
      // group that is ending.
      textures_at_flush_.push_back(ReadU32(kCurrentTexture));
    });
    RegisterDouble<void(uint32_t, uint32_t)>(0x8218C338, [this](uint32_t index, uint32_t view) {
      EXPECT_EQ(view, kView);
      EXPECT_EQ(ReadU8(kModeByte), 1u);
      EXPECT_EQ(ReadU32(kPassActive), 1u);
      drawn_.push_back(index);
      textures_.push_back(ReadU32(kCurrentTexture));
      // Shortens the pool in the middle of the pass. The default of -1 matches no pool index, so
      // other tests keep their count.
      if (shrink_at_ == static_cast<int>(index)) PlantU32(kCount, shrink_to_);
    });
  }
  // Index 800 gives the first address past the pool, which the bounds test uses as a guard.
  static uint32_t Rec(uint32_t i) { return kPool + i * kRecordSize; }
  void PlantKeys(const std::vector<uint32_t>& keys) {
    PlantU32(kCount, static_cast<uint32_t>(keys.size()));
    for (uint32_t i = 0; i < keys.size(); ++i) {
      PlantU32(Rec(i) + 120, keys[i]);
      PlantU32(Rec(i) + 124, 1);  // stale marks: the pass clears them
    }
  }
  int Count(const std::string& what) const {
    int n = 0;
    for (const std::string& s : log_)
      n += s == what;
    return n;
  }
  std::vector<std::string> log_;
  std::vector<uint32_t> drawn_;
  std::vector<uint32_t> textures_;
  std::vector<uint32_t> textures_at_flush_;
  std::vector<float> set_alpha_;
  uint8_t paused_ = 0;
  uint8_t held_ = 0;
  int shrink_at_ = -1;
  uint32_t shrink_to_ = 0;
  // 99 is neither expected value, so the checks fail if the trails double never ran.
  uint32_t trails_mode_byte_ = 99;
  uint32_t trails_active_ = 99;
};

TEST_F(EffectsParticlesViewsTest, TheAliasesAndTheEntryAreOneFunction) {
  static_assert(fx::kDrawEffectsPass.kAddress == 0x821947E0);
  static_assert(fx::kDrawEffectsForView.kAddress == fx::kDrawEffectsPass.kAddress);
  static_assert(fx::kDrawEffectsOnly.kAddress == fx::kDrawEffectsPass.kAddress);
  PlantU32(kCount, 0);
  fx::kDrawEffectsForView(kView);
  fx::kDrawEffectsOnly(kView);
  // Both aliases are also called, and each call must reach the one pass: two calls, two trails.
  EXPECT_EQ(Count("trails"), 2);
}

TEST_F(EffectsParticlesViewsTest, AnEmptyPoolDrawsTheOtherLayersAndLeavesAlphaAndContextAlone) {
  PlantU32(kCount, 0);
  fx::kDrawEffectsPass(kView);
  EXPECT_EQ(log_, (std::vector<std::string>{"inverse", "paused?", "held?", "hook", "fade",
                                            "classes", "behaviours", "layer", "strips", "trails"}));
  EXPECT_EQ(ReadU32(kSpawnContext), 9u);
}

// One row of inputs, with the questions and hook expected between "inverse" and "fade".
struct PauseCase {
  const char* name;
  uint32_t driver;
  uint8_t paused;
  uint8_t held;
  std::vector<std::string> asked;
};

TEST_F(EffectsParticlesViewsTest, TheEmptyHookRunsOnlyWhenNothingHoldsTheGame) {
  // The questions stop at the first one that holds the game: a set driver word skips both, and a
  // paused answer skips the held one. The held row answers 2 so that a nonzero byte other than 1
  // must count too.
  const PauseCase cases[] = {
      {"free", 0, 0, 0, {"paused?", "held?", "hook"}},
      {"paused (low byte)", 0, 1, 0, {"paused?"}},
      {"held", 0, 0, 2, {"paused?", "held?"}},
      {"scene driver drawing", 1, 0, 0, {}},
  };
  for (const PauseCase& c : cases) {
    SCOPED_TRACE(c.name);
    log_.clear();
    PlantU32(kCount, 0);
    PlantU32(kSceneDriverActive, c.driver);
    paused_ = c.paused;
    held_ = c.held;
    fx::kDrawEffectsPass(kView);
    std::vector<std::string> expected = {"inverse"};
    expected.insert(expected.end(), c.asked.begin(), c.asked.end());
    ASSERT_GE(log_.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(log_.begin(), log_.begin() + expected.size()), expected);
    // "fade" directly after the prefix shows that nothing more was asked, such as a hook call
    // after a paused answer.
    EXPECT_EQ(log_[expected.size()], "fade");
  }
}

TEST_F(EffectsParticlesViewsTest, GroupsComeInTheOrderOfEachKeysFirstRecord) {
  // Record 0 opens group A and takes record 2 with it; record 1 then opens B, record 2 is skipped
  // as already marked, and record 3 opens C.
  PlantKeys({0xA, 0xB, 0xA, 0xC});
  fx::kDrawEffectsPass(kView);
  EXPECT_EQ(drawn_, (std::vector<uint32_t>{0, 2, 1, 3}));
  EXPECT_EQ(textures_, (std::vector<uint32_t>{0xA, 0xA, 0xB, 0xC}));
  // One flush before each of the three groups and one after the last.
  EXPECT_EQ(Count("flush"), 4);
  for (uint32_t i = 0; i < 4; ++i)
    EXPECT_EQ(ReadU32(Rec(i) + 124), 1u);
  EXPECT_EQ(set_alpha_, std::vector<float>{0.625f});
  EXPECT_EQ(ReadU32(kSpawnContext), 0u);
  EXPECT_EQ(ReadU8(kModeByte), 0u);
  EXPECT_EQ(ReadU32(kPassActive), 0u);
  EXPECT_EQ(ReadU32(kAuxWord), 0u);
  EXPECT_EQ(trails_mode_byte_, 0u);
  EXPECT_EQ(trails_active_, 1u);
  // The trails come after the last flush, and the alpha goes back last.
  const std::vector<std::string> tail(log_.end() - 3, log_.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"flush", "trails", "set alpha"}));
}

TEST_F(EffectsParticlesViewsTest, OneKeyIsOneGroupWithTwoFlushes) {
  PlantKeys({7, 7, 7});
  fx::kDrawEffectsPass(kView);
  EXPECT_EQ(drawn_, (std::vector<uint32_t>{0, 1, 2}));
  EXPECT_EQ(Count("flush"), 2);
  // The first flush runs before key 7 is stored and sees 0; the second closes the group and sees
  // 7.
  EXPECT_EQ(textures_at_flush_, (std::vector<uint32_t>{0, 7}));
}

TEST_F(EffectsParticlesViewsTest, AKeyOfAllOnesIsDrawnLikeAnyOther) {
  // The all-ones key sits between ordinary ones, so a pass that took it for a "no key" mark would
  // lose record 1 or stop before record 2.
  PlantKeys({1, 0xFFFFFFFF, 2});
  fx::kDrawEffectsPass(kView);
  EXPECT_EQ(drawn_, (std::vector<uint32_t>{0, 1, 2}));
}

TEST_F(EffectsParticlesViewsTest, ADrawThatShortensThePoolShortensTheScan) {
  PlantKeys({1, 1, 1, 1});
  // Drawing record 1 sets the count to 2, so the scan must read the count again and stop before
  // record 2.
  shrink_at_ = 1;
  shrink_to_ = 2;
  fx::kDrawEffectsPass(kView);
  EXPECT_EQ(drawn_, (std::vector<uint32_t>{0, 1}));
}

TEST_F(EffectsParticlesViewsTest, ACountAbove800IsNeverWalkedPastThePool) {
  PlantU32(kCount, 5000);
  for (uint32_t i = 0; i < 800; ++i)
    PlantU32(Rec(i) + 120, i % 3);
  PlantU32(Rec(800) + 124, 0x55);  // the word after the pool keeps its value
  fx::kDrawEffectsPass(kView);
  EXPECT_EQ(drawn_.size(), 800u);
  // Keys 0, 1 and 2 repeat through the pool: three groups, plus the closing flush.
  EXPECT_EQ(Count("flush"), 4);
  EXPECT_EQ(ReadU32(Rec(800) + 124), 0x55u);
}


// Counts above the pool with a different key in every record: each record is drawn once, in pool
// order, one group per key, and nothing past the pool is read as a record.
TEST_F(EffectsParticlesViewsTest, HostileCountsDrawEachRecordOnce) {
  // The full pool, one over it, the largest signed value, and two values that are negative when
  // read as signed; a signed comparison would draw nothing for those.
  for (const uint32_t count : {800u, 801u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu}) {
    drawn_.clear();
    log_.clear();
    PlantU32(kCount, count);
    for (uint32_t i = 0; i < 800; ++i) {
      // Keys 1000 to 1799 are all different, so there are 800 groups and, with the closing flush,
      // 801 flushes.
      PlantU32(Rec(i) + 120, 1000 + i);
      PlantU32(Rec(i) + 124, 1);
    }
    fx::kDrawEffectsPass(kView);
    ASSERT_EQ(drawn_.size(), 800u) << count;
    for (uint32_t i = 0; i < 800; ++i)
      ASSERT_EQ(drawn_[i], i) << count;
    EXPECT_EQ(Count("flush"), 801) << count;
  }
}

}  // namespace
}  // namespace tavo::test
