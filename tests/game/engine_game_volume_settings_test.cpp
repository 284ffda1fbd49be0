// The five volume setters of the audio settings block (0x82BF73E0): the clamp to 0..127, the
// stored word, the sound parameter each drives and the movie volume; the reset to the defaults
// and the re-application of the stored words.
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/game/game_api.h"
#include "support/guest_test.h"

namespace {

namespace game = tavo::engine::game;

constexpr uint32_t kBlock = 0x82BF73E0;
// The sound parameter words and the ids the test's sound set-up put in them.
constexpr uint32_t kSoundMovieWord = 0x82837400, kAWord = 0x828373FC, kBWord = 0x82837404,
                   kCWord = 0x82837408, kDWord = 0x8283740C;
constexpr uint32_t kSoundMovieId = 0x510, kAId = 0x5A0, kBId = 0x5B0, kCId = 0x5C0, kDId = 0x5D0;

struct Send {
  std::string what;  // "sound" or "movie"
  uint32_t target;   // the parameter id (0 for the movie)
  uint32_t value;
  bool operator==(const Send&) const = default;
};

class EngineNodesVolumeTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    PlantIds();
    RegisterDouble<void(uint32_t, uint32_t)>(0x82144C40, [this](uint32_t id, uint32_t value) {
      sends_.push_back({"sound", id, value});
    });
    RegisterDouble<void(uint32_t)>(0x822271D0, [this](uint32_t value) {
      sends_.push_back({"movie", 0, value});
    });
  }
  void PlantIds() {
    PlantU32(kSoundMovieWord, kSoundMovieId);
    PlantU32(kAWord, kAId);
    PlantU32(kBWord, kBId);
    PlantU32(kCWord, kCId);
    PlantU32(kDWord, kDId);
  }
  std::vector<Send> sends_;
};

TEST_F(EngineNodesVolumeTest, EachSetterClampsStoresAndSendsToItsParameter) {
  struct Setter {
    uint32_t entry, offset, id;
  };
  const Setter setters[] = {{0x8210D808, 16, kSoundMovieId},
                            {0x8210D870, 20, kAId},
                            {0x8210D7D0, 24, kBId},
                            {0x8210D8A8, 28, kCId},
                            {0x8210D8E0, 32, kDId}};
  struct Case {
    int32_t volume;
    uint32_t stored;
  };
  const Case cases[] = {{-1, 0},
                        {0, 0},
                        {127, 127},
                        {128, 127},
                        {64, 64},
                        {std::numeric_limits<int32_t>::max(), 127},
                        {std::numeric_limits<int32_t>::min(), 0}};
  for (const Setter& s : setters) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << std::hex << s.entry << std::dec << " " << c.volume);
      sends_.clear();
      PlantU32(kBlock + s.offset, 0xEEEE);
      vdk::guest::Call<void(int32_t)>(s.entry, c.volume);
      EXPECT_EQ(ReadU32(kBlock + s.offset), c.stored);
      std::vector<Send> expected = {{"sound", s.id, c.stored}};
      if (s.entry == 0x8210D808) expected.push_back({"movie", 0, c.stored});
      EXPECT_EQ(sends_, expected);
    }
  }
}

TEST_F(EngineNodesVolumeTest, SoundAndMovieVolumeOf200PassesTheClampedValueToBoth) {
  game::kSetMovieAndSoundVolume(200);
  EXPECT_EQ(ReadU32(kBlock + 16), 127u);
  EXPECT_EQ(sends_, (std::vector<Send>{{"sound", kSoundMovieId, 127}, {"movie", 0, 127}}));
}

TEST_F(EngineNodesVolumeTest, ResetStoresTheDefaultsInItsOrderAndLeavesTheFirstWords) {
  for (uint32_t k = 0; k < 4; ++k) PlantU32(kBlock + 4 * k, 0x11110000 + k);
  game::kResetVolumeSettings();
  EXPECT_EQ(ReadU32(kBlock + 16), 90u);
  EXPECT_EQ(ReadU32(kBlock + 20), 127u);
  EXPECT_EQ(ReadU32(kBlock + 24), 90u);
  EXPECT_EQ(ReadU32(kBlock + 28), 90u);
  EXPECT_EQ(ReadU32(kBlock + 32), 90u);
  for (uint32_t k = 0; k < 4; ++k) EXPECT_EQ(ReadU32(kBlock + 4 * k), 0x11110000 + k);
  EXPECT_EQ(sends_, (std::vector<Send>{{"sound", kBId, 90},
                                       {"sound", kSoundMovieId, 90},
                                       {"movie", 0, 90},
                                       {"sound", kAId, 127},
                                       {"sound", kCId, 90},
                                       {"sound", kDId, 90}}));
}

// At module initialisation the sound set-up has not made the parameters yet (their words are 0):
// the defaults are stored all the same and the sends carry the words as they are.
TEST_F(EngineNodesVolumeTest, ResetBeforeTheSoundSetUpStillStoresTheDefaults) {
  for (uint32_t word : {kSoundMovieWord, kAWord, kBWord, kCWord, kDWord}) PlantU32(word, 0);
  game::kResetVolumeSettings();
  EXPECT_EQ(ReadU32(kBlock + 20), 127u);
  EXPECT_EQ(ReadU32(kBlock + 32), 90u);
  ASSERT_EQ(sends_.size(), 6u);
  for (const Send& s : sends_) EXPECT_EQ(s.target, 0u);
}

TEST_F(EngineNodesVolumeTest, ReapplySendsTheStoredWordsButNotVolumeA) {
  PlantU32(kBlock + 0, 0xFFFFFFF0);
  PlantU32(kBlock + 16, 70);
  PlantU32(kBlock + 20, 12);  // changed directly: not sent again
  PlantU32(kBlock + 24, 200);  // out of range in the block: clamped when sent
  PlantU32(kBlock + 28, 5);
  PlantU32(kBlock + 32, 0xFFFFFFFF);
  game::kReapplyVolumeSettings();
  EXPECT_EQ(ReadU32(kBlock + 0), 0xFFFFFFF0u);
  EXPECT_EQ(ReadU32(kBlock + 20), 12u);
  EXPECT_EQ(ReadU32(kBlock + 24), 127u);
  EXPECT_EQ(ReadU32(kBlock + 32), 0u);
  EXPECT_EQ(sends_, (std::vector<Send>{{"sound", kSoundMovieId, 70},
                                       {"movie", 0, 70},
                                       {"sound", kBId, 127},
                                       {"sound", kCId, 5},
                                       {"sound", kDId, 0}}));
}

}  // namespace
