// The start-level override (strings of the image planted at their addresses; the settings file
// reader a double that answers from a table of keys).
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine_objects_services_fixture.h"

namespace tavo::engine::helpers::test {
namespace {

using objects::test::ObjectServicesTest;

// Runs the guest routine at 0x827CC438 on planted strings and checks what it leaves in guest
// memory. SetUp registers a double of the settings reader that logs its arguments in calls_ and
// answers from values_, so a test fills values_ before it calls Read. An enable value that
// lower-cases to "yes" makes the routine return 0 and apply the level name and the option;
// otherwise it returns 1 and clears the active word.
constexpr uint32_t kOptionValue = 0x82BC9680;
constexpr uint32_t kLevelValue = 0x82BC9670;
constexpr uint32_t kEnableValue = 0x82BC9660;
constexpr uint32_t kActive = 0x82BC9654;
constexpr uint32_t kOption = 0x82875AD4;
constexpr uint32_t kLevelName = 0x82C06220 + 0x3D;

class StartLevelOverride : public ObjectServicesTest {
 protected:
  void SetUp() override {
    ObjectServicesTest::SetUp();
    PlantBytes(0x8209DD40, std::vector<uint8_t>{'d', ':', '\\'});
    // The prefix is planted as three bytes without a terminator, so a routine that read on to a
    // NUL would carry this X into the path logged in calls_.
    PlantU8(0x8209DD43, 'X');  // not part of the prefix
    PlantString(0x8209DD30, "%s");
    PlantString(0x8209DD34, "st.ini");
    PlantString(0x8209DD28, "Sec");
    PlantString(0x8209DD18, "opt");
    PlantString(0x8209DD10, "lvl");
    PlantString(0x8209DD04, "on");
    PlantString(0x8202F998, "dflt");
    PlantString(0x8209DD00, "yes");
    PlantString(kLevelName, "start");
    // This word and the next start as patterns that are neither 0 nor 1, which tells a word the
    // routine wrote from one it left alone.
    PlantU32(kActive, 0xAAAAAAAA);
    PlantU32(kOption, 0xBBBBBBBB);
    RegisterDouble<void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x82805E00, [this](uint32_t section, uint32_t key, uint32_t fallback, uint32_t out,
                           uint32_t size, uint32_t path) {
          const std::string name = ReadString(key);
          // A null fallback is logged as "-", as there is no string to read at address 0.
          calls_.push_back(ReadString(section) + "/" + name + "/" +
                           (fallback ? ReadString(fallback) : "-") + "/" + std::to_string(size) +
                           "/" + ReadString(path));
          const auto found = values_.find(name);
          PlantString(out, found != values_.end() ? found->second : "");
        });
  }
  uint32_t Read() { return vdk::guest::Call<uint32_t()>(0x827CC438); }
  std::map<std::string, std::string> values_;
  std::vector<std::string> calls_;
};

TEST_F(StartLevelOverride, ReadsThreeKeysOfTheSettingsFile) {
  values_ = {{"opt", "YeS"}, {"lvl", "Level07"}, {"on", "YES"}};
  EXPECT_EQ(Read(), 0u);
  EXPECT_EQ(calls_,
            (std::vector<std::string>{"Sec/opt/-/16/d:\\st.ini", "Sec/lvl/dflt/16/d:\\st.ini",
                                      "Sec/on/dflt/16/d:\\st.ini"}));
  EXPECT_EQ(ReadString(kOptionValue), "yes");  // lower-cased
  EXPECT_EQ(ReadString(kEnableValue), "yes");
  EXPECT_EQ(ReadString(kLevelValue), "Level07");  // as read
  EXPECT_EQ(ReadU32(kActive), 1u);
  EXPECT_EQ(ReadString(kLevelName), "Level07");
  EXPECT_EQ(ReadU32(kOption), 1u);
}

TEST_F(StartLevelOverride, OptionOffWhenItsValueDiffers) {
  values_ = {{"opt", "no"}, {"lvl", "L2"}, {"on", "yes"}};
  EXPECT_EQ(Read(), 0u);
  EXPECT_EQ(ReadU32(kOption), 0u);
  EXPECT_EQ(ReadString(kLevelName), "L2");
}

TEST_F(StartLevelOverride, OffLeavesTheLevelNameAndTheOption) {
  // "yess" starts with the wanted "yes" but is longer, so a comparison of the prefix alone would
  // wrongly switch the override on.
  values_ = {{"opt", "yes"}, {"lvl", "L3"}, {"on", "yess"}};
  EXPECT_EQ(Read(), 1u);
  EXPECT_EQ(ReadU32(kActive), 0u);
  EXPECT_EQ(ReadString(kLevelName), "start");
  EXPECT_EQ(ReadU32(kOption), 0xBBBBBBBBu);
}

}  // namespace
}  // namespace tavo::engine::helpers::test
