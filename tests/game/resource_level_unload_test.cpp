// Giving level data back: which alternating set goes (by the alternate-channel mode and the
// loading-frame byte), the snapshot's release of the persistent objects' words, and the end of a
// level's data (the next level name becomes the current one, the saved-value table freed).
#include <string>

#include "engine/game/game_api.h"
#include "engine/memory/memory_api.h"
#include "render/core/core_api.h"
#include "resource/level/level_load_api.h"
#include "resource_level_loader_fixture.h"
#include "sound/api/sound_api.h"

namespace tavo::resource::level::test {
namespace {

// Replaces the engine, render and sound calls made during unloading with doubles. The two getters
// return mode_ and frame_byte_, which a test sets before the call, and the others append their
// arguments to vectors that the test compares whole, so an extra, missing or reordered call fails.
class UnloadTest : public LevelTest {
 protected:
  void SetUp() override {
    LevelTest::SetUp();
    // The expected bank names are this text with a digit in place of its last character.
    PlantString(0x820165A4, "levbankX");
    RegisterDouble(engine::game::kGetAltChannelMode, [this] { return mode_; });
    RegisterDouble(engine::game::kGetLoadingFrameByte, [this] { return frame_byte_; });
    RegisterDouble(render::core::kReleaseChannelRenderResources,
                   [this](uint32_t channel) { released_channels_.push_back(channel); });
    // The name is read out of guest memory during the call, so a later change to that buffer
    // cannot alter what was recorded.
    RegisterDouble(sound::api::kUnloadSoundBank, [this](uint32_t name) {
      banks_.push_back(ReadString(name));
      return 1u;
    });
    // Records the address of the cell holding the pointer, not the pointer itself, and zeroes the
    // cell; a second unload in the same test therefore finds no table.
    RegisterDouble(engine::memory::kEngineFree, [this](vdk::GuestPtr<vdk::be_u32> cell, uint32_t second) {
      freed_.push_back({cell.address(), second});
      *cell = 0;
    });
  }
  uint32_t mode_ = 0;
  uint8_t frame_byte_ = 0;
  std::vector<uint32_t> released_channels_;
  std::vector<std::string> banks_;
  std::vector<std::pair<uint32_t, uint32_t>> freed_;
};

TEST_F(UnloadTest, TheModeAndTheLoadingFrameByteChooseTheSet) {
  struct Case {
    uint32_t mode;
    uint8_t frame_byte;
    uint32_t channel;
    const char* bank;
  };
  // With a zero frame byte, mode 2 gives channel 4 and modes 1 and 0 give channel 6, the bank
  // digit being the mode. With the byte at 1, modes 1 and 2 trade results, and mode 0 gives the
  // same as mode 2.
  const Case cases[] = {
      {2, 0, 4, "levbank2"}, {1, 0, 6, "levbank1"}, {0, 0, 6, "levbank0"},
      {1, 1, 4, "levbank2"}, {2, 1, 6, "levbank1"}, {0, 1, 6, "levbank1"},
  };
  for (const Case& c : cases) {
    mode_ = c.mode;
    frame_byte_ = c.frame_byte;
    released_channels_.clear();
    banks_.clear();
    ReleaseLevelData();
    EXPECT_EQ(released_channels_, std::vector<uint32_t>{c.channel}) << c.mode << c.frame_byte;
    EXPECT_EQ(banks_, std::vector<std::string>{c.bank}) << c.mode << c.frame_byte;
  }
}

TEST_F(UnloadTest, TheSnapshotsReleaseClearsThePersistentObjectsWords) {
  constexpr uint32_t kObject = 0x40C00000, kRecord = 0x40C00100;
  // A count of two, followed by that many object addresses; the first word of an object points to
  // its record.
  PlantU32(0x82BFF7C0, 2);
  PlantU32(0x82BFF7C4, kObject);
  PlantU32(0x82BFF7C8, 0x10000000);  // outside guest memory: passed over
  PlantU32(kObject, kRecord);
  PlantU32(kRecord + 124, 0x11111111);
  PlantU16(kRecord + 128, 0x2222);
  // Two neighbouring halfwords: only the one at +128 may be cleared, so a 32-bit store there would
  // fail the check on +130.
  PlantU16(kRecord + 130, 0x3333);
  ReleaseLevelLoaderState();
  EXPECT_EQ(banks_, std::vector<std::string>{"levelbank"});  // the level's own bank
  EXPECT_EQ(ReadU32(kRecord + 124), 0u);
  EXPECT_EQ(ReadU16(kRecord + 128), 0u);
  EXPECT_EQ(ReadU16(kRecord + 130), 0x3333u);
}

TEST_F(UnloadTest, TheEndOfALevelsDataMovesOnToTheNextName) {
  PlantString(kState + 1, "harbour");
  PlantString(kState + 0x1F, "docks");
  // Any non-zero value makes the table count as present.
  PlantU32(0x82C9BFB4, 0x40C00000);
  UnloadGlobalData();
  EXPECT_EQ(ReadString(kState + 1), "docks");
  EXPECT_EQ(freed_, (std::vector<std::pair<uint32_t, uint32_t>>{{0x82C9BFB4, 1}}));
  // Without a saved-value table nothing is freed.
  UnloadGlobalData();
  EXPECT_EQ(freed_.size(), 1u);
}

TEST_F(UnloadTest, DescriptorAccessors) {
  // The numbers in the accessor names are byte offsets: Word8 is the word at +8, Word48 the one at
  // +48.
  constexpr uint32_t kDescriptor = 0x40C00000;
  PlantU32(kDescriptor + 8, 0x88);
  PlantU8(kDescriptor + 57, 0x02);
  EXPECT_EQ(GetDescriptorWord8(kDescriptor), 0x88u);
  EXPECT_EQ(GetDescriptorFlags(kDescriptor), 0x02);
  SetDescriptorWord48(kDescriptor, 0x4848);
  EXPECT_EQ(ReadU32(kDescriptor + 48), 0x4848u);
}

}  // namespace
}  // namespace tavo::resource::level::test
