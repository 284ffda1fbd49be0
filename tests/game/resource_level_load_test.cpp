// The level load's refusals: a load without a snapshot, with a level file too short for its
// header, or with a snapshot made for another place, changes nothing global (no loading
// animation, no load count, no level-file flag) and raises the fatal engine error 47 (threshold
// 48, the engine's module byte, context 0 cleared first) after a line naming the level.
#include <string>
#include <vector>

#include "engine/game/game_api.h"
#include "engine/objects/objects_records.h"
#include "engine/memory/memory_api.h"
#include "sound/api/sound_api.h"
#include "render/core/core_api.h"
#include "resource/level/level_load_api.h"
#include "resource_level_fixture.h"
#include "resource_level_loader_fixture.h"
#include "script/errors/errors_api.h"
#include "support/log_capture.h"

namespace tavo::resource::level::test {
namespace {

constexpr uint32_t kLoadCount = 0x82B76A10;

class LevelLoadTest : public GroundQuadDoubles<LevelDataTest> {
 protected:
  void SetUp() override {
    GroundQuadDoubles<LevelDataTest>::SetUp();
    PlantStreamTypeSizes();
    RegisterDouble(engine::game::kAreLoadingFramesActive, [] { return uint8_t{0}; });
    RegisterDouble(engine::game::kGetLoadingFrameByte, [] { return uint8_t{0}; });
    RegisterDouble(engine::game::kSetLoadingControlByte, [this](uint32_t v) { flags_.push_back(v); });
    RegisterDouble(render::core::kStartBackgroundRenderThread, [this] { ++threads_; });
    PlantU32(kLoadCount, 5);
    PlantU8(kEngineModuleByte, 6);
    RegisterDouble(script::errors::kClearError, [this](uint32_t context) {
      calls_.push_back("clear " + std::to_string(context));
    });
    RegisterDouble(script::errors::kRaiseError,
                   [this](uint16_t fatal_below, uint8_t module, uint32_t context, uint16_t code,
                          uint32_t a, uint32_t b, uint32_t c, uint32_t extra) {
                     calls_.push_back("raise " + std::to_string(fatal_below) + " " +
                                      std::to_string(module) + " " + std::to_string(context) +
                                      " " + std::to_string(code) + " " + std::to_string(a) + " " +
                                      std::to_string(b) + " " + std::to_string(c) + " " +
                                      std::to_string(extra));
                   });
  }
  void ExpectNothingChanged() {
    EXPECT_EQ(ReadU32(kLoadCount), 5u);
    EXPECT_TRUE(flags_.empty());
    EXPECT_EQ(threads_, 0);
  }
  // The refusal's fatal engine error: cleared context 0, then code 47 below threshold 48.
  void ExpectRefusalRaised(const tavo::test::LogCapture& log, const std::string& why) {
    EXPECT_EQ(calls_, (std::vector<std::string>{
                          "clear 0", "raise 48 6 0 47 4294967295 255 255 0"}));
    EXPECT_TRUE(log.Contains("level load refused: level \"lv\": " + why));
  }
  void WriteFile(const std::string& path, const Bytes& bytes) {
    tree_.Write(path, std::string(bytes.data().begin(), bytes.data().end()));
  }
  static constexpr uint32_t kEngineModuleByte = 0x82836E18;
  std::vector<uint32_t> flags_;
  std::vector<std::string> calls_;
  int threads_ = 0;
};

TEST_F(LevelLoadTest, AMissingSnapshotRefusesTheLoad) {
  tavo::test::LogCapture log;
  LoadLevelDataFile(Name("lv"));
  ExpectNothingChanged();
  EXPECT_TRUE(log.Contains("no level snapshot: the level is not loaded"));
  ExpectRefusalRaised(log, "it has no snapshot");
}

// A name over the 30-byte name field: refused, and the line names its first 29 characters only.
TEST_F(LevelLoadTest, ANameOverItsFieldIsLoggedCutToTheField) {
  tavo::test::LogCapture log;
  LoadLevelDataFile(Name(std::string(40, 'x')));
  ExpectNothingChanged();
  EXPECT_EQ(calls_.size(), 2u);
  EXPECT_TRUE(log.Contains("level load refused: level \"" + std::string(29, 'x') + "\": "));
  EXPECT_FALSE(log.Contains(std::string(30, 'x')));
}

TEST_F(LevelLoadTest, ALevelFileWithoutItsHeaderRefusesTheLoad) {
  mode_ = 2;
  Bytes short_file;
  short_file.U32(1).U32(2);
  WriteFile("game/data/lv/lv.lvl", short_file);
  WriteFile("game/data/lv.snp", BuildSnapshot(0x41400000, true, 1024, 0).bytes);
  tavo::test::LogCapture log;
  LoadLevelDataFile(Name("lv"));
  ExpectNothingChanged();
  EXPECT_TRUE(log.Contains("level file at base 41500000 refused"));
  ExpectRefusalRaised(log, "its level file holds no header");
}

TEST_F(LevelLoadTest, ASnapshotMadeForAnotherPlaceRefusesTheLoad) {
  WriteFile("game/data/lv.snp", BuildSnapshot(0x41480000, false, 1024, 0).bytes);
  tavo::test::LogCapture log;
  LoadLevelDataFile(Name("lv"));
  ExpectNothingChanged();
  EXPECT_TRUE(log.Contains("level snapshot in block 1 at base 41400000 refused"));
  EXPECT_TRUE(log.Contains("its data implies base 41480000"));
  ExpectRefusalRaised(log, "its snapshot does not fit");
}

// The game-data file end to end: named by kind 0, loaded into slot 0 at its place, checked and
// copied; one made for another place is loaded and refused.
TEST_F(LevelLoadTest, TheGameDataLoadsIntoItsPlaceAndIsApplied) {
  struct Case {
    uint32_t built_for;
    uint32_t word_614;
  };
  for (const Case c : {Case{0x41300000, 0xEEEE}, Case{0x41200000, 0x614614}}) {
    WriteFile("game/data/gdt", BuildGameDataFor(c.built_for));
    PlantU32(kState + 0x614, 0xEEEE);
    PlantU32(0x8283E2F4, 3);
    PlantU32(0x8283E300 + 4, 1);  // no load notification
    RegisterDouble(sound::api::kLoadSoundBankList, [](uint32_t) {});
    DoubleGroundQuadSetUp();
    kLoadWorldTable();
    EXPECT_EQ(ReadU32(0x82B3CD90), 1u);
    EXPECT_EQ(ReadU32(0x82C5FE80), 0x41200000u);
    EXPECT_EQ(ReadU32(kState + 0x614), c.word_614);
  }
}

}  // namespace
}  // namespace tavo::resource::level::test
