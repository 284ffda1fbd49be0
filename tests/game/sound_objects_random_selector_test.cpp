// The random selector: the stored form in both byte orders written back byte for byte, the pick
// with given rolls (the repeat rule, the twenty rolled entries, a roll past the weights, negative
// weights, unloaded targets), 10,000 picks with the game's random numbers against the weights,
// the collection of its targets, and hostile stored forms (counts past the stream, no memory, a
// stream cut at every byte, a second read).
#include <bit>
#include <cstdint>
#include <deque>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/crt/random.h>

#include "motion/animation/sound/sound_glue_api.h"
#include "sound/objects/random_selector_api.h"
#include "sound_objects_selector_bytes.h"
#include "sound_objects_selector_fixture.h"

namespace tavo::sound::objects::test {
namespace {

using streams::test::kStream;

constexpr uint32_t kCount = 24, kStoredValue = 28, kValue = 32, kEntries = 36, kLastIndex = 40,
                   kLastTarget = 44;
constexpr uint32_t kTargets = 0x82C05000, kTargetRoom = 0x82C05100, kIds = 0x82C05200,
                   kIdRoom = 0x82C05300;

uint64_t IdOf(uint32_t index) {
  return 0x0000010000000000ull + index;
}

class SoundObjectsRandomSelector : public SelectorTest {
 protected:
  uint32_t ReadSelector(const Bytes& bytes) {
    return ReadNew(
        +[] { return kSoundRandomSelectorCreate(); }, kSoundRandomSelectorRead.kAddress, bytes);
  }
  // A selector over targets 0 .. weights.size() - 1 (ids IdOf(i)), the first `loaded` of them
  // loaded.
  uint32_t Selector(const std::vector<float>& weights, size_t loaded) {
    RandomSelectorFields f{.id = 0x0000000200000002ull, .message_value = 0.5f, .entries = {}};
    for (size_t i = 0; i < weights.size(); ++i) {
      f.entries.push_back({weights[i], IdOf(static_cast<uint32_t>(i))});
      if (i < loaded) LoadTemplate(IdOf(static_cast<uint32_t>(i)));
    }
    return ReadSelector(RandomSelectorBytes(f));
  }
  // The rolls the next picks get instead of the game's random numbers.
  void Rolls(std::deque<uint32_t> rolls) {
    rolls_ = std::move(rolls);
    RegisterDouble(motion::animation::kRandomScaled, [this](uint32_t n) -> uint32_t {
      EXPECT_EQ(n, 1000u);
      EXPECT_FALSE(rolls_.empty());
      const uint32_t roll = rolls_.front();
      rolls_.pop_front();
      return roll;
    });
  }
  // The index of the template that made the last instance, -1 when none was made.
  int Pick(uint32_t selector) {
    made_by_.clear();
    const uint32_t instance = kSoundRandomSelectorCreateInstance(selector);
    if (instance == 0) return made_by_.empty() ? -1 : -2;
    return static_cast<int>((made_by_.at(0) - kTemplates) / 16);
  }
  std::deque<uint32_t> rolls_;
};

TEST_F(SoundObjectsRandomSelector, ReadsBothByteOrdersAndWritesTheSameBytesBack) {
  RandomSelectorFields f{.id = 0x0000000300000004ull,
                         .message_value = -0.0f,
                         .stored_value = 12.5f,
                         .entries = {{0.25f, IdOf(1)}, {0.0f, IdOf(2)}, {-3.0f, IdOf(1)}}};
  for (const bool swapped : {false, true}) {
    SCOPED_TRACE(swapped);
    SetSettings(swapped ? 1 : 0, swapped ? 1 : 0);
    const uint32_t s = ReadSelector(RandomSelectorBytes(f, swapped));
    EXPECT_FALSE(streams::StreamFailed(kStream));
    EXPECT_EQ(ReadU32(s + kValue), 0x80000000u);
    EXPECT_EQ(ReadFloat(s + kStoredValue), 12.5f);
    ASSERT_EQ(ReadU32(s + kCount), 3u);
    const uint32_t entries = ReadU32(s + kEntries);
    for (uint32_t i = 0; i < 3; ++i) {
      EXPECT_EQ(ReadFloat(entries + 8 * i), f.entries[i].first);
      EXPECT_EQ(ReadU64(ReadU32(entries + 8 * i + 4) + 4), f.entries[i].second);
    }
    EXPECT_EQ(References(IdOf(1)), 2);
    EXPECT_EQ(ReadU32(s + kLastIndex), 0u);
    EXPECT_EQ(ReadU32(s + kLastTarget), 0u);
    EXPECT_EQ(kSoundRandomSelectorGetValue(s), 0x80000000u);
    Bytes expected = RandomSelectorBytes(f, swapped);
    if (swapped)  // the writer reverses the ids' words too
      for (size_t at : {0u, 4u, 28u, 32u, 40u, 44u, 52u, 56u})
        std::reverse(expected.begin() + at, expected.begin() + at + 4);
    EXPECT_EQ(WriteOut(s), expected);
    Delete(s);
    EXPECT_EQ(References(IdOf(1)), 0);
  }
}

TEST_F(SoundObjectsRandomSelector, TheInstanceGetsTheValueAndTheListenerHearsOfIt) {
  InstallListener();
  const uint32_t s = Selector({1.0f}, 1);
  Rolls({500, 500});
  // One entry: a pick that lands on the target chosen last takes entry 0 again.
  EXPECT_EQ(Pick(s), 0);
  EXPECT_EQ(Pick(s), 0);
  ASSERT_EQ(messages_.size(), 2u);
  EXPECT_EQ(messages_[0].message, 6u);
  EXPECT_EQ(messages_[0].value, std::bit_cast<uint32_t>(0.5f));
  ASSERT_EQ(created_.size(), 2u);
  EXPECT_EQ(created_[1].creator, s);
  EXPECT_EQ(ReadU32(s + kLastTarget), Template(0));
  Delete(s);
}

TEST_F(SoundObjectsRandomSelector, APickOnTheTargetChosenLastMovesToTheNextEntry) {
  const uint32_t s = Selector({0.5f, 0.5f}, 2);
  struct Case {
    uint32_t roll;
    int picked;
    uint32_t last_index;
  };
  // 100 lands on A (B after an A), 900 on B (A, entry 0, after a B).
  const Case cases[] = {{100, 0, 1}, {100, 1, 0}, {900, 0, 1}, {900, 1, 0}, {900, 0, 1}};
  for (const Case& c : cases) {
    Rolls({c.roll});
    EXPECT_EQ(Pick(s), c.picked) << c.roll;
    EXPECT_EQ(ReadU32(s + kLastIndex), c.last_index);
  }
  Delete(s);
}

TEST_F(SoundObjectsRandomSelector, OnlyTwentyEntriesAreRolledButTheRuleMayMoveToTheTwentyFirst) {
  const uint32_t s = Selector(std::vector<float>(22, 0.05f), 22);
  Rolls({999, 999, 1000});
  EXPECT_EQ(Pick(s), 19);
  EXPECT_EQ(Pick(s), 20);
  EXPECT_EQ(ReadU32(s + kLastIndex), 1u);
  // 1000 outlasts the twenty rolled weights (20 x 50): nothing, and no last target.
  EXPECT_EQ(Pick(s), -1);
  EXPECT_EQ(ReadU32(s + kLastTarget), 0u);
  Delete(s);
}

TEST_F(SoundObjectsRandomSelector, RollsPastTheWeightsNegativeWeightsAndUnloadedTargets) {
  struct Case {
    std::vector<float> weights;
    size_t loaded;
    uint32_t roll;
    int picked;
  };
  const Case cases[] = {
      {{0.5f, 0.5f}, 2, 1000, -1},       // weights of exactly 1000 in all
      {{-0.5f, 0.6f, 0.5f}, 3, 200, 2},  // 200 + 500 - 600 - 500
      {{0.5f, 0.5f}, 0, 100, -1},        // nothing loaded
      // Lands on B, which is not loaded: its 0 equals the (empty) last target, so the rule
      // moves on to entry 0.
      {{0.3f, 0.7f}, 1, 500, 0},
      {{}, 0, 0, -1},  // no entries
      // The scaled weight is converted to 64 bits and its low word taken: a NaN converts to the
      // most negative value (low word 0), 4,194,304,000 has a negative low word (it adds), and
      // a product past 2^63 saturates (low word -1: it adds 1).
      {{std::numeric_limits<float>::quiet_NaN(), 0.5f}, 2, 100, 1},
      {{4194304.0f, 0.5f}, 2, 100, -1},
      {{1e19f, 0.5f}, 2, 499, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.roll);
    const uint32_t s = Selector(c.weights, c.loaded);
    Rolls({c.roll});
    EXPECT_EQ(Pick(s), c.picked);
    Delete(s);
    for (uint32_t t = 0; t < templates_; ++t)
      framework::kSoundIdRegistryDetach(framework::kGetSoundIdRegistry(), Template(t));
    templates_ = 0;
  }
  const uint32_t s = Selector({1.0f}, 1);
  refuse_instances_ = true;
  Rolls({0});
  messages_.clear();
  EXPECT_EQ(Pick(s), -2);
  EXPECT_TRUE(messages_.empty()) << "no instance, no message";
  Delete(s);
}

// 10,000 picks with the game's random numbers: each one as the pick rule gives it for the roll
// the C runtime's sequence yields, never the same target twice in a row, and the targets as
// often as the weights and the repeat rule make them.
TEST_F(SoundObjectsRandomSelector, TenThousandPicksFollowTheWeightsAndNeverRepeat) {
  const uint32_t saved_seed = vdk::crt::RandSeed();
  const std::vector<float> weights = {0.1f, 0.2f, 0.3f, 0.4f};
  const uint32_t s = Selector(weights, weights.size());
  vdk::crt::Srand(20261230);
  uint32_t seed = 20261230;
  int last = -1;
  std::vector<int> counts(4, 0);
  for (int draw = 0; draw < 10000; ++draw) {
    seed = seed * 214013u + 2531011u;
    const uint32_t roll = ((seed >> 16) & 0x7FFFu) * 1000u / 32767u;
    int32_t r = static_cast<int32_t>(roll);
    int landed = -1;
    for (int i = 0; i < 4 && landed < 0; ++i) {
      r -= static_cast<int32_t>(static_cast<double>(weights[i]) * 1000.0);
      if (r < 0) landed = i;
    }
    int expected = landed;
    if (landed == last) expected = landed < 3 ? landed + 1 : 0;
    const int picked = Pick(s);
    ASSERT_EQ(picked, expected) << "draw " << draw;
    EXPECT_NE(picked, last);
    last = picked;
    ++counts[picked];
  }
  vdk::crt::Srand(saved_seed);
  // Where the picks settle: the weights moved on by the repeat rule (a four-state chain).
  std::vector<double> share(4, 0.25);
  for (int step = 0; step < 200; ++step) {
    std::vector<double> next(4, 0.0);
    for (int from = 0; from < 4; ++from)
      for (int land = 0; land < 4; ++land)
        next[land == from ? (land + 1) % 4 : land] += share[from] * weights[land];
    share = next;
  }
  for (int i = 0; i < 4; ++i)
    EXPECT_NEAR(counts[i] / 10000.0, share[i], 0.02) << i;
  Delete(s);
}

TEST_F(SoundObjectsRandomSelector, CollectsAsManyTargetsAndIdsAsThereIsRoomFor) {
  const uint32_t s = Selector({1.0f, 1.0f, 1.0f, 1.0f, 1.0f}, 3);
  PlantU32(kTargetRoom, 2);
  PlantU32(kIdRoom, 8);
  kSoundRandomSelectorCollect(s, kTargets, kTargetRoom, kIds, kIdRoom);
  EXPECT_EQ(ReadU32(kTargetRoom), 2u);
  EXPECT_EQ(ReadU32(kTargets), Template(0));
  EXPECT_EQ(ReadU32(kTargets + 4), Template(1));
  EXPECT_EQ(ReadU32(kIdRoom), 2u);
  EXPECT_EQ(ReadU64(kIds), IdOf(3));
  EXPECT_EQ(ReadU64(kIds + 8), IdOf(4));
  Delete(s);
}

TEST_F(SoundObjectsRandomSelector, CountsTheStreamCannotHoldAreRefusedBeforeAllocating) {
  Bytes bytes = RandomSelectorBytes({.entries = {{1.0f, IdOf(0)}}});
  for (uint32_t count : {2u, 0x15555556u, 0x20000001u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(count);
    for (int k = 0; k < 4; ++k)
      bytes[20 + k] = static_cast<uint8_t>(count >> (24 - 8 * k));
    sizes_.clear();
    const uint32_t s = ReadSelector(bytes);
    EXPECT_TRUE(streams::StreamFailed(kStream));
    for (uint32_t size : sizes_)
      EXPECT_TRUE(size == 48 || size < 0x1000) << size;
    EXPECT_EQ(ReadU32(s + kCount), 0u);
    EXPECT_EQ(ReadU32(s + kEntries), 0u);
    Delete(s);
  }
}

TEST_F(SoundObjectsRandomSelector, NoMemoryForTheChoicesFailsTheRead) {
  const uint32_t s = kSoundRandomSelectorCreate();
  refuse_allocations_ = true;
  SetStreamBytes(RandomSelectorBytes({.entries = {{1.0f, IdOf(0)}, {1.0f, IdOf(1)}}}));
  kSoundRandomSelectorRead(s, kStream);
  refuse_allocations_ = false;
  EXPECT_TRUE(streams::StreamFailed(kStream));
  EXPECT_EQ(ReadU32(s + kCount), 0u);
  EXPECT_EQ(ReadU32(s + kEntries), 0u);
  Delete(s);
}

TEST_F(SoundObjectsRandomSelector, AStreamCutAtEveryByteKeepsTheWholeChoicesRead) {
  const Bytes bytes = RandomSelectorBytes({.entries = {{1.0f, IdOf(0)}, {2.0f, IdOf(1)}}});
  for (size_t cut = 0; cut < bytes.size(); ++cut) {
    SCOPED_TRACE(cut);
    SetStreamBytes(bytes, static_cast<uint32_t>(cut));
    const uint32_t s = kSoundRandomSelectorCreate();
    kSoundRandomSelectorRead(s, kStream);
    EXPECT_TRUE(streams::StreamFailed(kStream));
    streams::ClearStreamFailure(kStream);
    const uint32_t whole = cut < 24 ? 0 : static_cast<uint32_t>((cut - 24) / 12);
    EXPECT_EQ(ReadU32(s + kCount), whole);
    Delete(s);
  }
}

// A second read replaces the choices: the first read's array and references are given back.
TEST_F(SoundObjectsRandomSelector, ASecondReadReleasesTheFirstChoices) {
  const uint32_t s = Selector({1.0f, 1.0f}, 0);
  const int live = live_blocks_;
  SetStreamBytes(RandomSelectorBytes({.entries = {{1.0f, IdOf(7)}}}));
  kSoundRandomSelectorRead(s, kStream);
  EXPECT_EQ(References(IdOf(0)), 0);
  EXPECT_EQ(References(IdOf(1)), 0);
  EXPECT_EQ(References(IdOf(7)), 1);
  EXPECT_LE(live_blocks_, live);
  Delete(s);
}

}  // namespace
}  // namespace tavo::sound::objects::test
