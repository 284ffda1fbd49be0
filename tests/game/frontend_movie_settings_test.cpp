// The movie settings: the configuration reads at start-up and the playback level.
//   Settings record 0x82B3C320: first setting +0, minimum level +1, level +2, fourth setting +3,
//   level flag +4, level count +8. The configuration reader 0x82805B90 (section, key, default,
//   path); the movie module's start 0x82226E38; the error-record registration 0x82296290.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "frontend/movie/movie_api.h"
#include "support/guest_test.h"

namespace {

namespace movie = tavo::frontend::movie;

constexpr uint32_t kSettings = 0x82B3C320;
constexpr uint32_t kFirst = kSettings;
constexpr uint32_t kMinimum = kSettings + 1;
constexpr uint32_t kLevel = kSettings + 2;
constexpr uint32_t kFourth = kSettings + 3;
constexpr uint32_t kFlag = kSettings + 4;
constexpr uint32_t kCount = kSettings + 8;
constexpr uint32_t kReadConfigInt = 0x82805B90;
constexpr uint32_t kInitErrorRecords = 0x82296290;

struct Read {
  std::string section, key, path;
  int32_t default_value;
};

class MovieSettingsTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    RegisterDouble<int32_t(uint32_t, uint32_t, int32_t, uint32_t)>(
        kReadConfigInt, [this](uint32_t section, uint32_t key, int32_t fallback, uint32_t path) {
          reads_.push_back({ReadString(section), ReadString(key), ReadString(path), fallback});
          const auto found = config_.find(reads_.size() - 1);
          return found != config_.end() ? found->second : fallback;
        });
    RegisterDouble<uint8_t()>(kInitErrorRecords, [this] {
      ++registrations_;
      return uint8_t{7};
    });
  }

  // The module's start makes the movie shaders: the static caches must not keep this test's
  // guest addresses into the next test.
  void TearDown() override {
    movie::ReleaseMovieShaders();
    movie::VertexShaderCache().Clear();
    movie::PixelShaderCache().Clear();
    GuestTest::TearDown();
  }

  std::vector<Read> reads_;
  std::map<size_t, int32_t> config_;  // by read: 0 minimum, 1 level, 2 first, 3 fourth
  int registrations_ = 0;
};

TEST_F(MovieSettingsTest, TheOptionCapsTheLevelAndRaisesItToTheMinimum) {
  struct Case {
    uint8_t minimum, requested, level;
    uint32_t count, flag;
  };
  const Case cases[] = {
      {0, 9, 4, 5, 0x80000000}, {2, 0, 2, 3, 0x80000000}, {7, 0, 7, 8, 0x80000000},
      {0, 0, 0, 1, 0},          {0, 4, 4, 5, 0x80000000}, {1, 255, 4, 5, 0x80000000},
      {3, 2, 3, 4, 0x80000000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << int{c.minimum} << " " << int{c.requested});
    PlantU8(kMinimum, c.minimum);
    PlantU8(kFourth, 0x5A);
    movie::kSetMoviePlaybackOption(17, c.requested);
    EXPECT_EQ(ReadU8(kFirst), 17);
    EXPECT_EQ(ReadU8(kLevel), c.level);
    EXPECT_EQ(ReadU32(kCount), c.count);
    EXPECT_EQ(ReadU32(kFlag), c.flag);
    EXPECT_EQ(ReadU8(kMinimum), c.minimum);
    EXPECT_EQ(ReadU8(kFourth), 0x5A);
  }
}

TEST_F(MovieSettingsTest, TheStartReadsFourKeysInOrderWithTheirDefaults) {
  movie::kStartMovieLayer();
  ASSERT_EQ(reads_.size(), 4u);
  const int32_t defaults[] = {0, 0, 32, 1};
  for (size_t i = 0; i < reads_.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(reads_[i].default_value, defaults[i]);
    EXPECT_EQ(reads_[i].section, reads_[0].section);
    EXPECT_EQ(reads_[i].path, reads_[0].path);
    EXPECT_EQ(reads_[i].path.size(), 18u);
  }
  EXPECT_EQ(ReadU8(kFirst), 32);
  EXPECT_EQ(ReadU8(kMinimum), 0);
  EXPECT_EQ(ReadU8(kLevel), 0);
  EXPECT_EQ(ReadU8(kFourth), 1);
  EXPECT_EQ(ReadU32(kCount), 1u);
  EXPECT_EQ(ReadU32(kFlag), 0u);
}

TEST_F(MovieSettingsTest, TheLevelReadDoesNotSurviveTheStart) {
  config_ = {{0, 1}, {1, 3}, {2, 0x120}, {3, 0x1FF}};  // minimum 1, level 3, first and fourth
  movie::kStartMovieLayer();
  EXPECT_EQ(ReadU8(kMinimum), 1);
  EXPECT_EQ(ReadU8(kLevel), 1);
  EXPECT_EQ(ReadU8(kFirst), 0x20);  // low 8 bits
  EXPECT_EQ(ReadU8(kFourth), 0xFF);
  EXPECT_EQ(ReadU32(kCount), 2u);
  EXPECT_EQ(ReadU32(kFlag), 0x80000000u);
}

TEST_F(MovieSettingsTest, TheModuleRegistersForErrorReportsOnce) {
  movie::kStartMovieLayer();
  movie::kStartMovieLayer();
  EXPECT_EQ(registrations_, 1);
  EXPECT_EQ(reads_.size(), 8u);  // the settings are read at every start
}

}  // namespace
