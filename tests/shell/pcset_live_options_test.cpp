// The panel's live options: the sensitivity scale both ways, the on/off and display readings of
// the flags, and the flags that reading and applying touch.
#include <string>

#include <gtest/gtest.h>

#include "pcset/live_options.h"
#include "pcset_panel_support.h"

namespace tavo::test::pcset {
namespace {

using tavo_pcset::FlagTextFromLiveValue;
using tavo_pcset::LiveValueFromFlagText;
using tavo_pcset::SensitivityFlagTextFromPercent;
using tavo_pcset::SensitivityPercentFromFlagText;

TEST(PcsetLiveOptionsTest, SensitivityFlagTextsReadAsPercentages) {
  const struct {
    const char* flag_text;
    int percent;
  } cases[] = {
      {"1.0", 50},    {"2", 75},      {"4", 100},   {"0.5", 25}, {"0.25", 1},  // computed 0, raised
                                                                               // to 1
      {"8", 100},  // computed 125, lowered to 100
      {"0", 50},      {"-1", 50},     {"fast", 50}, {"", 50},    {"nan", 50}, {"-inf", 50},
      {"inf", 100},    // lround of an infinite value would be undefined
      {"1e999", 100},  // overflows to infinity
      {"1e-300", 1},  {"  2xyz", 75},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SensitivityPercentFromFlagText(c.flag_text), c.percent) << "'" << c.flag_text << "'";
  }
}

TEST(PcsetLiveOptionsTest, PercentagesWriteTheMultiplierWithSixDecimals) {
  const struct {
    const char* percent;
    const char* flag_text;
  } cases[] = {{"50", "1.000000"}, {"75", "2.000000"}, {"100", "4.000000"},
               {"1", "0.257028"},  {"25", "0.500000"}, {"", "0.250000"}};
  for (const auto& c : cases) {
    EXPECT_EQ(SensitivityFlagTextFromPercent(c.percent), c.flag_text) << "'" << c.percent << "'";
  }
}

TEST(PcsetLiveOptionsTest, EveryPercentageSurvivesTheFlagRoundTrip) {
  for (int percent = 1; percent <= 100; ++percent) {
    const std::string flag_text = SensitivityFlagTextFromPercent(std::to_string(percent));
    EXPECT_EQ(SensitivityPercentFromFlagText(flag_text), percent) << flag_text;
  }
}

TEST(PcsetLiveOptionsTest, OnlyTheExactTextTrueCountsAsOn) {
  const struct {
    const char* key;
    const char* flag_text;
    const char* value;
  } cases[] = {
      {"display", "true", "fullscreen"}, {"display", "True", "windowed"},
      {"display", "1", "windowed"},      {"display", "", "windowed"},
      {"mouse_camera", "true", "on"},    {"mouse_camera", "yes", "off"},
      {"mouse_buttons", "true", "on"},   {"mouse_buttons", "false", "off"},
      {"mouse_sensitivity", "2", "75"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LiveValueFromFlagText(c.key, c.flag_text), c.value)
        << c.key << " '" << c.flag_text << "'";
  }
}

TEST(PcsetLiveOptionsTest, ValuesWriteTheirFlagTexts) {
  EXPECT_EQ(FlagTextFromLiveValue("display", "fullscreen"), "true");
  EXPECT_EQ(FlagTextFromLiveValue("display", "Fullscreen"), "false");
  EXPECT_EQ(FlagTextFromLiveValue("mouse_camera", "on"), "true");
  EXPECT_EQ(FlagTextFromLiveValue("mouse_buttons", "off"), "false");
  EXPECT_EQ(FlagTextFromLiveValue("mouse_sensitivity", "75"), "2.000000");
}

TEST(PcsetLiveOptionsTest, ReadingAndWritingGoThroughTheFourFlags) {
  LiveFlags flags;
  LiveFlags::Set("fullscreen", "true");
  LiveFlags::Set("mnk_mouse", "true");
  LiveFlags::Set("mnk_sensitivity", "0.5");
  const tavo_pcset::SettingValues expected{{"display", "fullscreen"},
                                           {"mouse_buttons", "off"},
                                           {"mouse_camera", "on"},
                                           {"mouse_sensitivity", "25"}};
  EXPECT_EQ(tavo_pcset::ReadLiveValues(), expected);

  tavo_pcset::WriteLiveOption("display", "windowed");
  tavo_pcset::WriteLiveOption("mouse_buttons", "on");
  tavo_pcset::WriteLiveOption("mouse_sensitivity", "100");
  tavo_pcset::WriteLiveOption("shadows", "high");  // not a live option: no flag
  EXPECT_EQ(LiveFlags::Get("fullscreen"), "false");
  EXPECT_EQ(LiveFlags::Get("mnk_mouse_buttons"), "true");
  EXPECT_EQ(LiveFlags::Get("mnk_sensitivity"), "4.000000");
  EXPECT_FALSE(vdk::cvar::GetFlagByName("shadows").has_value());
}

// The runtime registers the four flags for the life of the process (an unregistered flag reads as
// an empty text, which OnlyTheExactTextTrueCountsAsOn covers): at their defaults they read as off,
// windowed and midway, whatever earlier tests set.
TEST(PcsetLiveOptionsTest, FlagsAtTheirDefaultsReadAsOffWindowedAndMidway) {
  LiveFlags flags;
  const tavo_pcset::SettingValues expected{{"display", "windowed"},
                                           {"mouse_buttons", "off"},
                                           {"mouse_camera", "off"},
                                           {"mouse_sensitivity", "50"}};
  EXPECT_EQ(tavo_pcset::ReadLiveValues(), expected);
}

}  // namespace
}  // namespace tavo::test::pcset
