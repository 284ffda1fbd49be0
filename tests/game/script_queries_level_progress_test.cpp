// Level progress masks and achievements run through the image's tables with a double standing
// for the platform layer's award.
//   Level table 0x82839530: 48 entries {name, kind-4, kind-5, kind-6 counts}. Achieved masks at
//   0x82875F4C (kind 2 +0/+4, kinds 4..6 +12/+16, +20/+24, +28/+32); available masks 0x82875F80;
//   built flag 0x82B3CB18; current level name 0x82BF7480. Award: 0x820F3890 (number).

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "script_builtins_call_fixture.h"

namespace {

using tavo::test::script::BuiltinCallTest;
using tavo::test::script::IntArg;
using tavo::test::script::TextArg;

constexpr uint32_t kRecordProgress = 0x82261DF0;
constexpr uint32_t kAwardProcedure = 0x82261D70;
constexpr uint32_t kUnlock = 0x82261B78;
constexpr uint32_t kPlatformAward = 0x820F3890;
constexpr uint32_t kTable = 0x82839530;
constexpr uint32_t kAchieved = 0x82875F4C;
constexpr uint32_t kAvailable = 0x82875F80;
constexpr uint32_t kBuilt = 0x82B3CB18;
constexpr uint32_t kLevelName = 0x82BF7480;
constexpr uint32_t kNames = 0x82960000;

class LevelProgressTest : public BuiltinCallTest {
 protected:
  void SetUp() override {
    BuiltinCallTest::SetUp();
    RegisterDouble<void(int32_t)>(kPlatformAward, [this](int32_t n) { awards_.push_back(n); });
    // Entry i: "level<i>", kind-4 count i % 3 (0: not taking part), kind 5 count 2 for entry 35
    // only, kind 6 count 1 for every entry.
    for (uint32_t i = 0; i < 48; ++i) {
      const uint32_t name = kNames + 16 * i;
      PlantString(name, "Level" + std::to_string(i));
      PlantU32(kTable + 16 * i, name);
      PlantU32(kTable + 16 * i + 4, i % 3);
      PlantU32(kTable + 16 * i + 8, i == 35 ? 2 : 0);
      PlantU32(kTable + 16 * i + 12, 1);
    }
    ClearAchieved();
    for (uint32_t k = 0; k < 6; ++k)
      PlantU32(kAvailable + 4 * k, 0);
    PlantU32(kBuilt, 0);
    PlantString(kText, "unused");
  }
  void ClearAchieved() {
    for (uint32_t k = 0; k < 10; ++k)
      PlantU32(kAchieved + 4 * k, 0);
  }
  uint32_t Record(int32_t kind, int32_t count, const char* level) {
    PlantString(kLevelName, level);
    return CallProcedure(700, kRecordProgress, {IntArg(kind), IntArg(count), TextArg(kText)});
  }
  std::vector<uint32_t> Achieved() const {
    std::vector<uint32_t> words;
    for (uint32_t k = 0; k < 10; ++k)
      words.push_back(ReadU32(kAchieved + 4 * k));
    return words;
  }
  static constexpr uint32_t kText = 0x8295F000;
  std::vector<int32_t> awards_;
};

TEST_F(LevelProgressTest, TheAvailableMasksAreBuiltOnceFromTheTable) {
  EXPECT_EQ(Record(3, 0, "nowhere"), AfterArgs(3));
  // Kind 4: entries with i % 3 != 0; kind 5: entry 35 (bit 3 of the high word); kind 6: all.
  uint32_t low4 = 0, high4 = 0;
  for (uint32_t i = 0; i < 48; ++i)
    if (i % 3 != 0) (i < 32 ? low4 : high4) |= 1u << (i % 32);
  EXPECT_EQ(ReadU32(kAvailable + 0), low4);
  EXPECT_EQ(ReadU32(kAvailable + 4), high4);
  EXPECT_EQ(ReadU32(kAvailable + 8), 0u);
  EXPECT_EQ(ReadU32(kAvailable + 12), 0x8u);
  EXPECT_EQ(ReadU32(kAvailable + 16), 0xFFFFFFFFu);
  EXPECT_EQ(ReadU32(kAvailable + 20), 0xFFFFu);
  EXPECT_EQ(ReadU32(kBuilt), 1u);
  // Built once: a changed table is not read again.
  PlantU32(kTable + 4, 5);
  Record(3, 0, "nowhere");
  EXPECT_EQ(ReadU32(kAvailable + 0), low4);
}

TEST_F(LevelProgressTest, KindsOutsideTheTableChangeNothing) {
  for (const int32_t kind : {3, 1, 7, -1, 0x10003}) {
    EXPECT_EQ(Record(kind, 100, "level1"), AfterArgs(3)) << kind;
    EXPECT_EQ(Achieved(), std::vector<uint32_t>(10, 0)) << kind;
  }
  EXPECT_TRUE(awards_.empty());
}

TEST_F(LevelProgressTest, ALevelIsMarkedWhenItsCountIsReached) {
  const struct {
    int32_t kind, count;
    const char* level;
    uint32_t word;  // index of the achieved word that changes
    uint32_t value;
  } cases[] = {
      {4, 2, "level2", 3, 1u << 2},    // count equal to the requirement
      {4, 1, "level2", 3, 0},          // one lower
      {4, 1, "LEVEL1", 3, 1u << 1},    // names match whatever the letter case
      {4, 5, "level1x", 3, 0},         // other characters do not
      {4, 0, "level3", 3, 1u << 3},    // a level not taking part is marked all the same
      {5, 2, "level35", 6, 1u << 3},   // entry 35: bit 3 of the high word
      {2, -5, "level40", 1, 1u << 8},  // kind 2 needs no count
      {6, 0, "level0", 7, 0},
  };
  for (const auto& c : cases) {
    ClearAchieved();
    Record(c.kind, c.count, c.level);
    std::vector<uint32_t> expected(10, 0);
    expected[c.word] = c.value;
    EXPECT_EQ(Achieved(), expected) << c.kind << " " << c.level;
  }
}

TEST_F(LevelProgressTest, TheKindsAchievementIsAwardedWhenEveryTakingPartLevelIsMarked) {
  Record(5, 1, "level35");
  EXPECT_TRUE(awards_.empty());
  Record(5, 2, "level35");
  EXPECT_EQ(awards_, std::vector<int32_t>{5});
  // Complete stays complete: every later call of the kind awards again, matched or not.
  Record(5, 0, "nowhere");
  EXPECT_EQ(awards_, (std::vector<int32_t>{5, 5}));
  // A marked level outside the available set keeps kind 4 from ever completing.
  awards_.clear();
  Record(4, 0, "level0");
  for (uint32_t i = 1; i < 48; ++i)
    if (i % 3 != 0) Record(4, 2, ("level" + std::to_string(i)).c_str());
  EXPECT_TRUE(awards_.empty());
  // Kind 2: all 48 levels visited.
  PlantU32(kAchieved, 0xFFFFFFFF);
  PlantU32(kAchieved + 4, 0x7FFF);
  Record(2, 0, "level46");
  EXPECT_TRUE(awards_.empty());
  Record(2, 0, "level47");
  EXPECT_EQ(awards_, std::vector<int32_t>{2});
}

TEST_F(LevelProgressTest, AwardsByNumber) {
  for (const int32_t n : {0, 16, -1, 15, 1, 0x10003}) {
    EXPECT_EQ(CallProcedure(701, kAwardProcedure, {IntArg(n)}), AfterArgs(1));
  }
  EXPECT_EQ(awards_, (std::vector<int32_t>{15, 1, 3}));
  awards_.clear();
  vdk::guest::Call<void(uint32_t)>(kUnlock, 0x10003u);
  vdk::guest::Call<void(uint32_t)>(kUnlock, 0xFFFFu);
  EXPECT_EQ(awards_, (std::vector<int32_t>{3, -1}));
}

}  // namespace
