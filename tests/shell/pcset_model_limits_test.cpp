// What one settings model stream may make: rows, choices and requirements per row and in all,
// groups and translated texts. A stream past a bound gives the default model (not available), as
// an unreadable one does.
#include <string>

#include <gtest/gtest.h>

#include "pcset/settings_model.h"

namespace {

using tavo_pcset::PanelModel;
using tavo_pcset::ParseSettingsModel;

std::string Repeat(const std::string& line, size_t count) {
  std::string text;
  text.reserve(line.size() * count);
  for (size_t i = 0; i < count; ++i)
    text += line;
  return text;
}

std::string Numbered(const std::string& prefix, const std::string& suffix, size_t count) {
  std::string text;
  for (size_t i = 0; i < count; ++i)
    text += prefix + std::to_string(i) + suffix;
  return text;
}

std::string Stream(const std::string& body) {
  return "TAVO_LAUNCHER_MODEL\t5\nSETTING\tfirst\tg\tpreference\n" + body + "END\n";
}

struct LimitCase {
  const char* name;
  std::string body;  // after the first setting
  bool accepted;
  size_t rows, choices_of_last_row;  // of an accepted model
};

class PcsetModelLimitsTest : public ::testing::TestWithParam<LimitCase> {};

TEST_P(PcsetModelLimitsTest, AcceptsUpToTheBoundAndRefusesTheStreamBeyond) {
  const PanelModel model = ParseSettingsModel(Stream(GetParam().body));
  if (!GetParam().accepted) {
    EXPECT_EQ(model, PanelModel());
    return;
  }
  EXPECT_TRUE(model.available);
  ASSERT_EQ(model.settings.size(), GetParam().rows);
  EXPECT_EQ(model.settings.back().choices.size(), GetParam().choices_of_last_row);
}

INSTANTIATE_TEST_SUITE_P(
    Bounds, PcsetModelLimitsTest,
    ::testing::Values(
        LimitCase{"RowsAtTheBound", Repeat("SETTING\tk\n", 4095), true, 4096, 0},
        LimitCase{"RowsPastTheBound", Repeat("SETTING\tk\n", 4096), false, 0, 0},
        LimitCase{"ChoicesOfARowAtTheBound", Repeat("VALUE\tfirst\tv\tV\n", 1024), true, 1, 1024},
        LimitCase{"ChoicesOfARowPastTheBound", Repeat("VALUE\tfirst\tv\tV\n", 1025), false, 0, 0},
        LimitCase{"RequirementsOfARowPastTheBound", Repeat("REQUIRES\tfirst\tk\tv\n", 1025), false,
                  0, 0},
        // Every row with the key takes every record: 128 rows of 512 choices are 65,536 in all.
        LimitCase{"ChoicesInAllAtTheBound",
                  Repeat("SETTING\tk\n", 128) + Repeat("VALUE\tk\tv\tV\n", 512), true, 129, 512},
        LimitCase{"ChoicesInAllPastTheBound",
                  Repeat("SETTING\tk\n", 128) + Repeat("VALUE\tk\tv\tV\n", 513), false, 0, 0},
        LimitCase{
            "RequirementsCountTowardsTheTotal",
            Repeat("SETTING\tk\n", 128) + Repeat("VALUE\tk\tv\tV\n", 512) + "REQUIRES\tk\to\t1\n",
            false, 0, 0},
        // The stream that made 4,000,000 choices from 70 KB.
        LimitCase{"TwoThousandRowsTimesTwoThousandValues",
                  Repeat("SETTING\tk\n", 2000) + Repeat("VALUE\tk\t\t\n", 2000), false, 0, 0},
        LimitCase{"GroupsPastTheBound", Repeat("GROUP\tg\tG\n", 4097), false, 0, 0},
        LimitCase{"TranslationsPastTheBound", Numbered("UISTRING\t", "\tx\n", 65537), false, 0, 0},
        LimitCase{"RepeatedTranslationsAreOne", Repeat("UISTRING\tsame\tx\n", 65537), true, 1, 0}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// Records of no interest cost nothing to keep, however many: a few megabytes of empty lines or of
// one line of tabs read like the stream without them.
TEST(PcsetModelLimitsTest, EmptyLinesAndLongLinesAreOnlyRead) {
  const std::string stream = Stream("VALUE\tfirst\ton\tOn\n");
  PanelModel expected = ParseSettingsModel(stream);
  ASSERT_TRUE(expected.available);
  EXPECT_EQ(ParseSettingsModel(std::string(4 << 20, '\n') + stream), expected);
  EXPECT_EQ(ParseSettingsModel("PADBIND" + std::string(4 << 20, '\t') + "\n" + stream), expected);
  // A setting's fields beyond the tenth are ignored, however many there are.
  const PanelModel wide = ParseSettingsModel(Stream(
      "SETTING\twide\tg\tpreference\t\t\t\t\t\t\tstored" + std::string(1 << 20, '\t') + "\n"));
  ASSERT_EQ(wide.settings.size(), 2u);
  EXPECT_EQ(wide.settings[1].value, "stored");
}

}  // namespace
