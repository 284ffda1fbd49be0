// The panel's lenient reading of the settings model stream.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pcset/settings_model.h"

namespace {

using tavo_pcset::ParseSettingsModel;
using tavo_pcset::PanelModel;
using tavo_pcset::SettingRow;

// A complete stream as the settings script prints it, with records the panel does not read.
const std::string kStream =
    "TAVO_LAUNCHER_MODEL\t5\n"
    "HOME\t/home/player/Brisko\n"
    "INSTALL\tok\n"
    "LANG\tlanguage\tde\n"
    "SETTINGS\tok\tcustom\thdplus\tEigenes Profil\tsettings-extra\n"
    "REVISION\trev-7\n"
    "PRESET\tvanilla\tVanilla\tThe original.\n"
    "UISTRING\tDisplay\tAnzeige\n"
    "UISTRING\tMouse\tMaus\n"
    "KEYLAYOUT\tqwerty\tQWERTY\tUS\n"
    "GROUP\tdisplay\tDisplay\n"
    "GROUP\tmouse\tMouse\n"
    "SETTING\tdisplay\tdisplay\tpreference\tplatform\tDisplay mode\tHow the window is shown.\t"
    "detail text\twindowed\tfullscreen\tfullscreen\n"
    "VALUE\tdisplay\twindowed\tWindow\n"
    "VALUE\tdisplay\tfullscreen\tFullscreen\n"
    "SETTING\tmouse_sensitivity\tmouse\tpreference\tenhancement\tMouse Sensitivity\t\t\t50\t50\t"
    "62\textra field\n"
    "SLIDER\tmouse_sensitivity\t1\t100\n"
    "REQUIRES\tmouse_sensitivity\tmouse_camera\ton\n"
    "REQUIRES\tmouse_sensitivity\tdisplay\twindowed\n"
    "SETTING\tshadows\tdisplay\tpreset\tvideo\tShadow quality\n"
    "PADBIND\ta\ta\n"
    "END\n";

// The model that kStream must parse to, compared as a whole, so a new field in PanelModel or
// SettingRow needs its value here too. In a SETTING line the value is the tenth field after the
// tag: mouse_sensitivity has 50, 50, 62 as its eighth to tenth, and only 62 is kept. The eleventh,
// "extra field", leaves no trace.
PanelModel ExpectedModel() {
  PanelModel m;
  m.available = true;
  m.settingsState = "ok";
  m.profileName = "Eigenes Profil";
  m.revision = "rev-7";
  m.language = "de";
  m.groups = {{"display", "Display"}, {"mouse", "Mouse"}};
  m.uiStrings = {{"Display", "Anzeige"}, {"Mouse", "Maus"}};
  SettingRow display;
  display.key = "display";
  display.group = "display";
  display.kind = "preference";
  display.category = "platform";
  display.label = "Display mode";
  display.help = "How the window is shown.";
  display.detail = "detail text";
  display.value = "fullscreen";
  display.choices = {{"windowed", "Window"}, {"fullscreen", "Fullscreen"}};
  SettingRow sensitivity;
  sensitivity.key = "mouse_sensitivity";
  sensitivity.group = "mouse";
  sensitivity.kind = "preference";
  sensitivity.category = "enhancement";
  sensitivity.label = "Mouse Sensitivity";
  sensitivity.value = "62";
  sensitivity.requirements = {{"mouse_camera", "on"}, {"display", "windowed"}};
  sensitivity.isSlider = true;
  sensitivity.sliderMin = 1;
  sensitivity.sliderMax = 100;
  SettingRow shadows;
  shadows.key = "shadows";
  shadows.group = "display";
  shadows.kind = "preset";
  shadows.category = "video";
  shadows.label = "Shadow quality";  // a short line: no help, detail or value
  m.settings = {display, sensitivity, shadows};
  return m;
}

// Removes the first occurrence only. The line must occur in the text: otherwise find gives npos
// and erase throws std::out_of_range.
std::string Without(std::string text, const std::string& line) {
  text.erase(text.find(line), line.size());
  return text;
}

// Puts a carriage return before each line feed, so "END\n" becomes "END\r\n". A reader that kept
// the carriage return would see it at the end of each line's last field.
std::string WithCrLf(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

TEST(PcsetModelParseTest, CompleteStreamGivesTheWholeModel) {
  EXPECT_EQ(ParseSettingsModel(kStream), ExpectedModel());
}

TEST(PcsetModelParseTest, AvailableOnlyWithHeaderEndAndASetting) {
  std::string no_settings = kStream;
  // Each tag includes its tab, so "SETTING\t" does not match the "SETTINGS\t" record, which has to
  // stay. The dependent records go as well, leaving no line that names a removed row.
  for (const char* tag : {"SETTING\t", "VALUE\t", "SLIDER\t", "REQUIRES\t"}) {
    // Erases from the tag through the line feed, then searches again from the start. Every pass
    // shortens the text, so the loop ends when the tag is gone.
    for (size_t at = no_settings.find(tag); at != std::string::npos; at = no_settings.find(tag))
      no_settings.erase(at, no_settings.find('\n', at) + 1 - at);
  }
  struct Case {
    const char* name;
    std::string text;
    bool available;
  };
  // The first four cases each lack something the model needs. In the "another version" case the
  // header comes after END and carries 4 instead of 5, so neither its position nor its number
  // decides availability. The last three vary what surrounds the records: text after END, a final
  // line without its line feed, and CRLF line ends.
  const Case cases[] = {
      {"no END", Without(kStream, "END\n"), false},
      {"no header", Without(kStream, "TAVO_LAUNCHER_MODEL\t5\n"), false},
      {"no setting", no_settings, false},
      {"empty text", "", false},
      {"another version, header not first",
       "INSTALL\tok\n" + Without(kStream, "TAVO_LAUNCHER_MODEL\t5\n") + "TAVO_LAUNCHER_MODEL\t4\n",
       true},
      {"lines after END", kStream + "GARBAGE\tline\n\n\nNOTAB", true},
      {"END without a line feed", kStream.substr(0, kStream.size() - 1), true},
      {"carriage returns", WithCrLf(kStream), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ParseSettingsModel(c.text).available, c.available);
  }
}

TEST(PcsetModelParseTest, IncompleteStreamStillFillsWhatItRead) {
  // Only the flag differs: without END the rows, groups and texts are all still filled in. Code
  // that uses a model therefore has to check `available` and cannot judge by whether there are
  // rows.
  PanelModel expected = ExpectedModel();
  expected.available = false;
  EXPECT_EQ(ParseSettingsModel(Without(kStream, "END\n")), expected);
}

TEST(PcsetModelParseTest, CarriageReturnsGiveTheSameModel) {
  EXPECT_EQ(ParseSettingsModel(WithCrLf(kStream)), ExpectedModel());
}

TEST(PcsetModelParseTest, EmptyTextGivesTheDefaults) {
  EXPECT_EQ(ParseSettingsModel(""), PanelModel());
  // A default model already holds "none" and "en", so a stream without REVISION or LANG records
  // keeps these instead of empty texts.
  const PanelModel defaults;
  EXPECT_EQ(defaults.revision, "none");
  EXPECT_EQ(defaults.language, "en");
}

// Rows with the same key stay separate, and a VALUE, REQUIRES or SLIDER record goes to every row
// with its key that has been read so far. The "early" value comes before any row and is dropped,
// as is the one for "nobody", a key that no row has.
TEST(PcsetModelParseTest, RecordsAttachToEveryEarlierSettingWithTheirKey) {
  const PanelModel model = ParseSettingsModel(
      "TAVO_LAUNCHER_MODEL\t5\n"
      "VALUE\tk\tearly\tEarly\n"
      "SETTING\tk\tg\tpreference\n"
      "SETTING\tk\tg\tpreset\n"
      "VALUE\tk\ton\tOn\n"
      "REQUIRES\tk\tother\t1\n"
      "SLIDER\tk\t5\t9\n"
      "SETTING\tk\tg\tlate\n"
      "VALUE\tnobody\tx\tX\n"
      "END\n");
  ASSERT_EQ(model.settings.size(), 3u);
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const SettingRow& row = model.settings[i];
    EXPECT_EQ(row.choices, (std::vector<tavo_pcset::SettingChoice>{{"on", "On"}}));
    EXPECT_EQ(row.requirements, (std::vector<tavo_pcset::SettingRequirement>{{"other", "1"}}));
    EXPECT_TRUE(row.isSlider);
    EXPECT_EQ(row.sliderMin, 5);
    EXPECT_EQ(row.sliderMax, 9);
  }
  // This row has the same key but follows the records, so nothing is attached to it afterwards.
  const SettingRow& late = model.settings[2];
  EXPECT_TRUE(late.choices.empty());
  EXPECT_TRUE(late.requirements.empty());
  EXPECT_FALSE(late.isSlider);
}

// Blanks before the number and one sign are accepted, and reading stops at the first character
// that is not a digit: "12abc" gives 12 and " 3" gives 3. Text without a leading number gives 0,
// as "- 5" and "--5" do, and a missing field does too. Numbers beyond 32 bits stop at the nearest
// limit, so 99999999999 becomes INT32_MAX.
TEST(PcsetModelParseTest, SliderBoundsReadAsLeadingDecimalNumbers) {
  struct Case {
    const char* record;
    int32_t min, max;
  };
  const Case cases[] = {
      {"SLIDER\tk\t1\t100", 1, 100},   {"SLIDER\tk\tlow\thigh", 0, 0},
      {"SLIDER\tk\t-5\t+7", -5, 7},    {"SLIDER\tk\t12abc\t 3", 12, 3},
      {"SLIDER\tk", 0, 0},             {"SLIDER\tk\t99999999999\t-99999999999", INT32_MAX, INT32_MIN},
      {"SLIDER\tk\t- 5\t--5", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.record);
    // There is no header or END here, so the model is not available, but its row is filled all the
    // same and that is all this test reads.
    const PanelModel model = ParseSettingsModel(std::string("SETTING\tk\n") + c.record + "\n");
    ASSERT_EQ(model.settings.size(), 1u);
    // Holds even for a bare "SLIDER\tk": the record itself makes the row a slider, whatever its
    // bounds.
    EXPECT_TRUE(model.settings[0].isSlider);
    EXPECT_EQ(model.settings[0].sliderMin, c.min);
    EXPECT_EQ(model.settings[0].sliderMax, c.max);
  }
}

TEST(PcsetModelParseTest, ShortAndRepeatedRecords) {
  const PanelModel model = ParseSettingsModel(
      "LANG\tlanguage\n"
      "UISTRING\tApply\tFirst\n"
      "UISTRING\tApply\tSecond\n"
      "UISTRING\tlonely\n"
      "GROUP\n"
      "SETTINGS\n"
      "lang\tlanguage\tfr\n");
  // The LANG record without a value replaces the default "en" with an empty text. The lower-case
  // "lang" record is not recognised, otherwise this would be "fr".
  EXPECT_EQ(model.language, "");
  EXPECT_EQ(model.revision, "none");
  // The later text wins for a repeated key, and a missing translation is stored as an empty text
  // instead of being skipped.
  EXPECT_EQ(model.uiStrings, (tavo_pcset::SettingValues{{"Apply", "Second"}, {"lonely", ""}}));
  // A bare GROUP tag still adds a group, with both its id and its label empty.
  EXPECT_EQ(model.groups, (std::vector<tavo_pcset::SettingGroup>{{"", ""}}));
  EXPECT_EQ(model.profileName, "");
}

// The kind is compared exactly, case included, so an empty or capitalised kind does not count as a
// preference.
TEST(PcsetModelParseTest, OnlyPreferenceRowsArePreferences) {
  struct Case {
    const char* kind;
    bool preference;
  };
  for (const Case& c : {Case{"preference", true}, Case{"preset", false},
                        Case{"Preference", false}, Case{"", false}}) {
    SettingRow row;
    row.kind = c.kind;
    EXPECT_EQ(tavo_pcset::IsPreference(row), c.preference) << c.kind;
  }
}

}  // namespace
