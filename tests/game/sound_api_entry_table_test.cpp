// The sound layer's entry table getters, called through their guest entries.
#include <gtest/gtest.h>

#include "sound/api/sound_api.h"
#include "support/guest_test.h"

namespace {

namespace sound = tavo::sound::api;

class SoundEntryTableTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
  }
};

TEST_F(SoundEntryTableTest, TheGettersAnswerTheTableWordAndTheCountWord) {
  PlantU32(0x82887100, 0x82A00040);
  PlantU32(0x82887104, 17);
  EXPECT_EQ(sound::kGetSoundFlagTable(), 0x82A00040u);
  EXPECT_EQ(sound::kGetSoundFlagCount(), 17u);
}

}  // namespace
