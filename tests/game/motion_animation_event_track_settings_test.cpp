// The animation layer's small setters, called through their guest entries as the script
// built-ins call them.
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "motion/animation/animation_api.h"
#include "support/guest_test.h"

namespace {

namespace animation = tavo::motion::animation;

// Calls the layer's small setters through their guest entries and reads the results back at fixed
// guest addresses. SetUp commits the memory for text arguments and then installs the functions, so
// both are in place before a test body runs.
class EventTrackSettingsTest : public GuestTest {
 protected:
  static constexpr uint32_t kText = 0x82600000;

  void SetUp() override {
    GuestTest::SetUp();
    Commit(kText, 0x1000);
    InstallRegisteredFunctions();
  }
};

TEST_F(EventTrackSettingsTest, SkippableWordIsStoredAsGiven) {
  // 0xDEADBEEF comes back whole: this setter does not fold its argument to 0 or 1 as the script
  // switch does.
  for (const uint32_t word : {1u, 0u, 0xDEADBEEFu}) {
    animation::kSetEventTrackSkippable(word);
    EXPECT_EQ(ReadU32(0x82876338), word);
  }
}

TEST_F(EventTrackSettingsTest, NextLevelNameIsCutAtNineteenCharactersAndPadded) {
  struct Case {
    std::string name;
    std::string stored;
  };
  for (const Case& c :
       {Case{"LEVEL2", "LEVEL2"}, Case{"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "ABCDEFGHIJKLMNOPQRS"}}) {
    // Filling with 0x7F makes the zero padding visible. Of 26 letters 19 are kept, A to S, and
    // byte 19 is the terminator.
    for (uint32_t i = 0; i < 20; ++i)
      PlantU8(0x82BF7300 + i, 0x7F);
    PlantU8(0x82BF7314, 0x66);
    PlantString(kText, c.name);
    animation::kSetEventTrackNextLevel(kText);
    for (uint32_t i = 0; i < 20; ++i) {
      const uint8_t expected = i < c.stored.size() ? static_cast<uint8_t>(c.stored[i]) : 0;
      EXPECT_EQ(ReadU8(0x82BF7300 + i), expected) << c.name << " byte " << i;
    }
    EXPECT_EQ(ReadU8(0x82BF7314), 0x66u) << "nothing past the 20 bytes";
  }
}

TEST_F(EventTrackSettingsTest, ScriptSwitchIsOneForAnyNonZeroArgument) {
  // 0x100 has a zero low byte and must still give 1; each zero follows a one, so clearing is
  // tested too.
  for (const auto& [value, stored] :
       {std::pair{0x82600000u, 1u}, std::pair{0u, 0u}, std::pair{0x100u, 1u}, std::pair{0u, 0u}}) {
    animation::kSetScriptSwitch(value);
    EXPECT_EQ(ReadU8(0x82C060C0), stored) << value;
  }
}

TEST_F(EventTrackSettingsTest, MarkedPassWordsAreStoredInOrder) {
  animation::kStoreMarkedPassWords(1, 0xFFFFFFFE, 3, 0x80000000);
  EXPECT_EQ(ReadU32(0x82885F98), 1u);
  EXPECT_EQ(ReadU32(0x82885F9C), 0xFFFFFFFEu);
  EXPECT_EQ(ReadU32(0x82885FA0), 3u);
  EXPECT_EQ(ReadU32(0x82885FA4), 0x80000000u);
}

}  // namespace
