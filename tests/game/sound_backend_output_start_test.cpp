// The start of the sound output: the order of its steps, the output descriptor handed to the
// back end (+0 kind, +4 channels, +8 rate, +12 bits, +14, +56 thread parameter, +60 settings),
// its result, and the forwarding entry that frees the back end's lock (word 0x8288B0DC).
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/sound_memory_fixture.h"
#include "sound/backend/audio_engine_api.h"
#include "sound/backend/output_start_api.h"
#include "sound/backend/stream_buffers_api.h"
#include "sound/framework/memory/sound_locks_api.h"
#include "sound/playback/output/output_services_api.h"

namespace {

namespace be = tavo::sound::backend;
namespace fw = tavo::sound::framework;
using vdk::GuestPtr;

constexpr uint32_t kPcmWord = 0x8200C4D8;
constexpr uint32_t kLockWord = 0x8288B0DC;
constexpr uint32_t kSettings = 0x82650000;

class SoundOutputStartTest : public SoundMemoryTest {
 protected:
  void SetUp() override {
    SoundMemoryTest::SetUp();
    PlantU32(kPcmWord, 0x00010001);
    RegisterDouble(tavo::sound::playback::kSoundReturnTrueA, [this]() {
      events_.push_back("true");
      return 1u;
    });
    RegisterDouble(be::kSoundBackEndLockCreate, [this]() { events_.push_back("lock"); });
    RegisterDouble(be::kSoundOutputDescDestruct, [this](GuestPtr<be::SoundBackendConfig> desc) {
      events_.push_back("destruct");
      EXPECT_EQ(desc.address(), desc_);
    });
    RegisterDouble(fw::kFreeSoundLock, [this](uint32_t lock) { freed_.push_back(lock); });
  }

  std::vector<std::string> events_;
  std::vector<uint32_t> freed_;
  uint32_t desc_ = 0;
};

// Whatever the settings word, the output opens as PCM, 2 channels, 44100 Hz, 16 bits; the word
// itself goes to +60 and the back end's result is passed on.
TEST_F(SoundOutputStartTest, TheOutputOpensWithTheFixedFormatAndTheSettingsWord) {
  struct Case {
    uint32_t settings_word;
    bool opened;
  };
  for (const Case& c : {Case{0, true}, Case{0xDEADBEEF, false}, Case{7, true}}) {
    events_.clear();
    PlantU32(kSettings, c.settings_word);
    RegisterDouble(be::kSoundOutputOpen, [&](GuestPtr<be::SoundBackendConfig> desc) {
      events_.push_back("open");
      desc_ = desc.address();
      const uint32_t d = desc.address();
      EXPECT_EQ(ReadU32(d + 0), 0x00010001u);
      EXPECT_EQ(ReadU32(d + 4), 2u);
      EXPECT_EQ(ReadU32(d + 8), 44100u);
      EXPECT_EQ(ReadU8(d + 12), 16);
      EXPECT_EQ(ReadU16(d + 14), 1024);
      EXPECT_EQ(ReadU32(d + 56), 20u);
      EXPECT_EQ(ReadU32(d + 60), c.settings_word);
      return c.opened;
    });
    EXPECT_EQ(be::kSoundStartOutput(kSettings), c.opened ? 1u : 0u);
    EXPECT_EQ(events_, (std::vector<std::string>{"true", "lock", "open", "destruct"}));
  }
}

TEST_F(SoundOutputStartTest, TheLockForwardFreesTheBackEndsLockOnlyWhenThereIsOne) {
  be::kSoundBackEndLockDestroyForward();
  EXPECT_TRUE(freed_.empty());
  PlantU32(kLockWord, 0x82C00010);
  be::kSoundBackEndLockDestroyForward();
  EXPECT_EQ(freed_, std::vector<uint32_t>{0x82C00010});
}

}  // namespace
