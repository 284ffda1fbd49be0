// tavo_launcher.exe --ui-test against the doubles: each test writes a UI test script, runs the real
// program on its private desktop and checks ui_test.log, the state dumps and the command lines the
// doubles recorded. The layout checks of every dump must hold at every DPI: no overlapping
// controls, none outside the window, no clipped text, and Save, Play and Close in view.
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ui_script_fixture.h"

namespace tavo::launcher {
namespace {

using test::Dump;
using test::Field;
using test::UiScriptTest;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

TEST_F(UiScriptTest, ProfilesOptionsAndTheInterfaceLanguage) {
  // Full screen is set before the refresh rate because the rate depends on it. The visit to
  // Vanilla between the two Custom dumps shows whether Custom's values survive a change of
  // profile.
  const Run run = RunScript(
      "profile custom\nset shadows ultra\nset window_mode fullscreen\nset refresh 144\n"
      "set brightness 110\nset vsync off\ndump custom\n"
      "profile vanilla\ndump vanilla\nprofile custom\ndump back\n"
      "language tr\ndump turkish\nshot turkish\n");
  EXPECT_EQ(run.exitCode, 0u) << run.Log();

  const Dump custom = ReadDump(L"custom");
  EXPECT_EQ(custom["profile"], "custom");
  EXPECT_EQ(custom["custom_base"], "hdplus");  // the profile left for Custom
  EXPECT_EQ(custom["setting.shadows"], "ultra enabled=1");
  EXPECT_EQ(custom["setting.refresh"], "144 enabled=1");  // its condition (full screen) holds
  EXPECT_EQ(custom["setting.vsync"], "off enabled=1");
  EXPECT_EQ(Field(custom["slider.brightness"], "pos"), "3");
  EXPECT_EQ(Field(custom["slider.brightness"], "value"), "110%");
  EXPECT_EQ(custom["dirty"], "1");
  EXPECT_EQ(custom["save_enabled"], "1");
  EXPECT_EQ(custom["status"], "Unsaved changes.");

  // Two kinds of setting behave differently here: shadows takes the profile's value and cannot be
  // edited, while vsync and window mode keep the values chosen under Custom.
  const Dump vanilla = ReadDump(L"vanilla");
  EXPECT_EQ(vanilla["profile"], "vanilla");
  EXPECT_EQ(vanilla["setting.shadows"], "low enabled=0");  // profile settings: Vanilla's, locked
  EXPECT_EQ(vanilla["setting.vsync"], "off enabled=1");    // preferences stay
  EXPECT_EQ(vanilla["setting.window_mode"], "fullscreen enabled=1");

  const Dump back = ReadDump(L"back");
  EXPECT_EQ(back["setting.shadows"], "ultra enabled=1");  // Custom's own values come back
  EXPECT_EQ(back["custom_base"], "hdplus");

  const Dump turkish = ReadDump(L"turkish");
  EXPECT_EQ(turkish["ui_language"], "tr");
  // The expected texts are UTF-8 bytes. A hex escape takes in every hex digit that follows it, so
  // a letter from a to f right after one would become part of it. When editing, split the literal
  // at such a place.
  EXPECT_EQ(turkish["window_title"], "Brisko HD Ayarlar\xc4\xb1");
  EXPECT_EQ(turkish["interface_language_label"], "Aray\xc3\xbc\x7a dili");
  EXPECT_EQ(turkish["setting.shadows"], "ultra enabled=1");  // unsaved edits are kept
  EXPECT_EQ(turkish["dirty"], "1");
  EXPECT_EQ(turkish["status"],
            "Aray\xc3\xbcz dili de\xc4\x9fi\xc5\x9fti. Kaydedilmemi\xc5\x9f d\xc3\xbczenlemeler "
            "korundu.");
  EXPECT_EQ(turkish["turkish_glyphs"], "1");
  ExpectSoundLayout(turkish, "turkish");
  // The status line logs the text it was given, which the language change localized.
  EXPECT_THAT(run.log, Contains("status: " + turkish["status"]));

  // The language is written at once in a run of its own, while the profile edits stay unsaved, as
  // dirty=1 shows above. The last four arguments hold the new value and the revision it is based
  // on.
  const auto set_option = ScriptRuns(L"set-option");
  ASSERT_EQ(set_option.size(), 1u);
  const std::vector<std::wstring> tail(set_option[0].end() - 4, set_option[0].end());
  EXPECT_EQ(tail,
            (std::vector<std::wstring>{L"--set", L"language=tr", L"--expect-revision", L"rev-7"}));
}

// The members point at string literals, which live as long as the program, so copies of a case
// stay valid. dirty and profile are compared as dump text, hence "1" and not a bool.
struct SaveCase {
  const wchar_t* scenario;
  const char* status;
  const char* dirty;
  const char* profile;
};

// UiScriptTest already derives from ::testing::Test, so only the parameter interface is added.
// TestWithParam would bring in a second Test base and make the class ambiguous.
class UiScriptSaveTest : public UiScriptTest, public ::testing::WithParamInterface<SaveCase> {};

// The edits are the same in each case; the scenario alone decides how the save is answered.
TEST_P(UiScriptSaveTest, SaveReportsTheOutcome) {
  const SaveCase& c = GetParam();
  const Run run =
      RunScript("profile custom\nset camera slow\nclick save\ndump saved\n", c.scenario);
  // A save that is turned down still exits with 0: the click worked and the refusal is its result.
  // The language command below counts a refusal as a failure instead.
  EXPECT_EQ(run.exitCode, 0u) << run.Log();
  const Dump saved = ReadDump(L"saved");
  // These compare contents, not pointers, because the dump's operator[] returns a std::string.
  EXPECT_EQ(saved["status"], c.status);
  EXPECT_EQ(saved["dirty"], c.dirty);
  EXPECT_EQ(saved["profile"], c.profile);
  EXPECT_THAT(run.log, Contains(std::string("status: ") + c.status));

  // One run is expected even when the save is refused, so the program must not try again by
  // itself. The revision travels with the edit, which is what lets a stale save be told apart.
  const auto saves = ScriptRuns(L"set-preset");
  ASSERT_EQ(saves.size(), 1u);
  const std::vector<std::wstring>& arguments = saves[0];
  EXPECT_THAT(arguments, Contains(L"--preset"));
  EXPECT_THAT(arguments, Contains(L"custom"));
  EXPECT_THAT(arguments, Contains(L"camera=slow"));
  EXPECT_THAT(arguments, Contains(L"rev-7"));
}

// googletest numbers the cases by position, from /0 to /2, so inserting one in front renames the
// others. In the two refused cases dirty stays 1: the user's edits must outlive a failed save.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, UiScriptSaveTest,
    ::testing::Values(
        // The reloaded model (saved as Custom) is taken into the window: nothing is unsaved.
        SaveCase{L"ui\\window.scenario", "Saved. The settings apply the next time the game starts.",
                 "0", "custom"},
        SaveCase{L"ui\\save_stale.scenario",
                 "Not saved: The settings were changed elsewhere (for example in the game) after "
                 "this window opened. Close Settings and open it again.",
                 "1", "custom"},
        SaveCase{L"ui\\save_refused.scenario",
                 "Not saved: Settings could not be saved. Check folder access and try again.", "1",
                 "custom"}));

TEST_F(UiScriptTest, StaleLanguageChangeKeepsTheLanguage) {
  const Run run = RunScript("language tr\ndump refused\n", L"ui\\save_stale.scenario");
  EXPECT_EQ(run.exitCode, 2u) << run.Log();  // "language" counts its failure
  const Dump refused = ReadDump(L"refused");
  // The window must go on showing the language that is stored, so a refused change leaves it at
  // English.
  EXPECT_EQ(refused["ui_language"], "en");
  EXPECT_THAT(refused["status"], StartsWith("The settings were changed elsewhere"));
}

using UiScriptLaunchTest = UiScriptTest;

TEST_F(UiScriptLaunchTest, PlayChecksTheLaunchAsADryRun) {
  // The dump straight after the click already expects the final status, so the script must not go
  // on until the check has ended. Play must be enabled again by then.
  const Run run = RunScript("click play\ndump played\n");
  EXPECT_EQ(run.exitCode, 0u) << run.Log();
  EXPECT_THAT(run.log, Contains("status: Checking the launch (test mode: dry run)..."));
  EXPECT_THAT(run.log,
              Contains("status: Dry run passed: the game would start with these settings."));
  EXPECT_THAT(run.log, Contains("play-output: Checking the installation..."));
  const Dump played = ReadDump(L"played");
  EXPECT_EQ(played["play_enabled"], "1");
  EXPECT_EQ(played["status"], "Dry run passed: the game would start with these settings.");
}

TEST_F(UiScriptTest, ModsAreListedChangedAndImported) {
  // The selection carries over from command to command: toggle, up and down act on font-pack, and
  // the later up and remove on hd-textures. A select placed elsewhere would redirect the commands
  // after it.
  const Run run = RunScript(
      "page mods\ndump listed\nmod select font-pack\ndump selected\nmod toggle\nmod up\n"
      "mod down\nmod select hd-textures\nmod up\nmod remove\n"
      "mod import Z:\\mods to try\\new sky.zip\ndump imported\nshot mods\n");
  EXPECT_EQ(run.exitCode, 0u) << run.Log();

  // An index of -1 means nothing is selected, so the toggle has no target and must be disabled.
  const Dump listed = ReadDump(L"listed");
  EXPECT_EQ(listed["mods_visible"], "1 mods_count=3 mods_selected=-1");
  EXPECT_EQ(listed["mod_detail"], "Select a mod to see its details.");
  EXPECT_EQ(listed["mod.broken"], "off disabled_invalid BAD_IMAGE");
  EXPECT_EQ(listed["mod_toggle"], "&Enable enabled=0");
  ExpectSoundLayout(listed, "listed");

  // mods_selected and the mod_item key count from 0, while the text shown counts from 1: item 1
  // reads "2.". The toggle's caption names what a click would do, so an active mod offers Disable.
  const Dump selected = ReadDump(L"selected");
  EXPECT_EQ(selected["mods_visible"], "1 mods_count=3 mods_selected=1");
  EXPECT_EQ(selected["mod_detail"],
            "Font Pack  1.1   (font-pack) State: Active (partly covered by a mod above it) New "
            "fonts for menus and the HUD.");
  EXPECT_EQ(selected["mod_toggle"], "&Disable enabled=1");
  EXPECT_EQ(selected["mod_item.1"], "2.  [on]   Font Pack  1.1  -  active");

  EXPECT_THAT(run.log, Contains("mods: 3 listed"));
  EXPECT_THAT(run.log, Contains("mod action disable: ok"));
  EXPECT_THAT(run.log, Contains("mod action move: ok"));
  EXPECT_THAT(run.log, Contains("button disabled: mod up"));  // the first mod cannot go up
  EXPECT_THAT(run.log, Contains("dialog: Remove HD Textures? Game files and saves are kept."));
  // The removal is confirmed in the dialog and then refused by the script double. That is logged
  // as the action's result, and the commands after it still run.
  EXPECT_THAT(run.log,
              Contains("mod action remove: refused This mod conflicts with another enabled mod."));
  EXPECT_THAT(run.log, Contains("mod action import: ok"));
  EXPECT_THAT(run.log, Contains("mods: 4 listed"));

  // The list grows from three to four, so index 3 is the last entry. The space that ends "off
  // disabled " precedes an empty error field, where the broken mod has its code.
  const Dump imported = ReadDump(L"imported");
  EXPECT_EQ(imported["mods_visible"], "1 mods_count=4 mods_selected=3");  // the new mod
  EXPECT_EQ(imported["mod.new-sky"], "off disabled ");
  EXPECT_EQ(
      imported["status"],
      "The mod was installed. Enable it to use it. It applies the next time the game starts.");

  // ScriptRuns drops the program name, so index 2 is the command word and index 3 its mod or file.
  // at() throws when a run is missing, which fails the test rather than reading past the end.
  EXPECT_EQ(ScriptRuns(L"disable").at(0).at(3), L"font-pack");
  // Three up or down commands give two runs: the up on hd-textures met a disabled button and must
  // not start python.exe.
  const auto moves = ScriptRuns(L"move");
  ASSERT_EQ(moves.size(), 2u);
  EXPECT_EQ(std::vector<std::wstring>(moves[0].begin() + 2, moves[0].begin() + 5),
            (std::vector<std::wstring>{L"move", L"font-pack", L"up"}));
  EXPECT_EQ(moves[1][4], L"down");
  EXPECT_EQ(ScriptRuns(L"remove").at(0).at(3), L"hd-textures");
  // The path contains spaces and must still arrive as a single argument, which tests the quoting
  // of the command line.
  EXPECT_EQ(ScriptRuns(L"import").at(0).at(3), L"Z:\\mods to try\\new sky.zip");
}

// The pages at 96, 120 and 144 DPI, then sizing, scrolling, moving and a small work area.
TEST_F(UiScriptTest, LayoutHoldsAtEveryDpiSizeAndPlace) {
  // Each page is dumped at three DPIs, so 18 dumps are made, with names such as "keys120". The
  // checking loops below rebuild these names, so both places have to use the same pages, DPIs and
  // pattern.
  const char* pages[] = {"settings", "corrections", "keys", "pad", "advanced", "mods"};
  std::string script;
  for (int dpi : {96, 120, 144}) {
    script += "dpi " + std::to_string(dpi) + "\n";
    for (const char* page : pages) {
      const std::string name = std::string(page) + std::to_string(dpi);
      script += std::string("page ") + page + "\ndump " + name + "\nshot " + name + "\n";
    }
  }
  // The DPI goes back to 96 first, because the loop ends at 144 and the sizes below would
  // otherwise meet a larger layout.
  script +=
      "dpi 96\npage settings\nresize 420\ndump short\nwheel 3\ndump scrolled\nresize 2000\n"
      "dump tall\nmove 100 80\ndump moved\nworkarea 0 0 1024 480\npage keys\ndump small\n"
      "wheel 50\ndump bottom\n";
  const Run run = RunScript(script);
  EXPECT_EQ(run.exitCode, 0u) << run.Log();

  for (int dpi : {96, 120, 144}) {
    for (const char* page : pages) {
      const std::string name = std::string(page) + std::to_string(dpi);
      // Widening character by character is correct because the names hold nothing but ASCII.
      const Dump dump = ReadDump(std::wstring(name.begin(), name.end()));
      ExpectSoundLayout(dump, name);
      EXPECT_EQ(Field(dump["client"], "dpi"), std::to_string(dpi)) << name;
      // The client is 840 wide at 96 DPI, scaled; a forced DPI keeps the system's window frame,
      // which can leave a pixel or two more.
      const int width = std::stoi(dump["client"]);
      // The products divide evenly: 840 * 120 / 96 = 1050 and 840 * 144 / 96 = 1260. The client
      // may be up to 4 pixels wider but never narrower, since missing width could cut controls
      // off.
      EXPECT_GE(width, 840 * dpi / 96) << name;
      EXPECT_LE(width, 840 * dpi / 96 + 4) << name;
    }
  }

  const Dump short_window = ReadDump(L"short");
  EXPECT_EQ(Field(short_window["window"], "scroll"), "1");
  ExpectSoundLayout(short_window, "short");
  const Dump scrolled = ReadDump(L"scrolled");
  EXPECT_NE(Field(scrolled["in_view"], "scroll_y"), "0");
  ExpectSoundLayout(scrolled, "scrolled");
  const Dump tall = ReadDump(L"tall");
  EXPECT_EQ(Field(tall["window"], "scroll"), "0");  // back to its content height
  ExpectSoundLayout(tall, "tall");

  // After a move by the user, the anchor must follow the window's new centre.
  const Dump moved = ReadDump(L"moved");
  EXPECT_EQ(Field(moved["window"], "user_placed"), "1");
  EXPECT_EQ(Field(moved["window"], "centre"), Field(moved["window"], "anchor"));
  EXPECT_THAT(run.log, Contains(StartsWith("moved: anchor ")));

  // The new work area discards the user's placement, so user_placed returns to 0. It is 480 high,
  // too low for the keys page, hence the scrolling.
  const Dump small = ReadDump(L"small");
  EXPECT_EQ(Field(small["window"], "work"), "0,0,1024,480");
  EXPECT_EQ(Field(small["window"], "user_placed"), "0");
  EXPECT_EQ(Field(small["window"], "scroll"), "1");
  ExpectSoundLayout(small, "small");
  // The wheel is turned far more than before, to reach the end of the page. Save, Play and Close
  // must still be in view there.
  const Dump bottom = ReadDump(L"bottom");
  ExpectSoundLayout(bottom, "bottom");
}

// A prefix whose system DPI is 144: the window takes it from the system, without the "dpi" command.
using UiScriptDpi144Test = UiScriptTest;

// The alias gives the test a suite name of its own, so a filter can select it for the prefix it
// needs. Nothing here sets the DPI: at 96 the client would be 840 wide and the checks would fail.
TEST_F(UiScriptDpi144Test, WindowFollowsTheSystemDpi) {
  const Run run = RunScript(
      "dump settings\nshot settings\npage keys\ndump keys\nshot keys\npage mods\ndump mods\n"
      "page corrections\ndump corrections\n");
  EXPECT_EQ(run.exitCode, 0u) << run.Log();
  for (const wchar_t* name : {L"settings", L"keys", L"mods", L"corrections"}) {
    const Dump dump = ReadDump(name);
    // 1260 = 840 at 144 DPI; the system's frame metrics may differ from the computed ones by a
    // pixel or two.
    EXPECT_NEAR(std::stoi(dump["client"]), 1260, 4);
    EXPECT_EQ(Field(dump["client"], "dpi"), "144");
    ExpectSoundLayout(dump, test::ToUtf8(name));
  }
}

TEST_F(UiScriptTest, FailedCommandsAreLoggedAndCounted) {
  // A failed command does not stop the script, so the valid ones among them and the last dump
  // still run. Some inputs miss by little: a work area 319 wide, a padin with five numbers instead
  // of six, and a button list with one known and one unknown name.
  const Run run = RunScript(
      "bogus\nset nothing 1\nlayout dvorak\nfocus nowhere\nclick nothing\nmod select nothing\n"
      "mod dance\nworkarea 0 0 319 1000\ndpi 0\ndpi 5000\nshot ..\\escaped\ndump C:\\escaped\n"
      "dump sub\\..\\..\\escaped\nprofile HDPLUS\nset subtitles off\n"
      "key nothing 0\nrclick attack 2\nmouse attack -1 left\nmouse attack 0 sideways\n"
      "pad nothing\npadin 1 - 0 0 0 0 0\npadin 1 a+bogus 0 0 0 0 0 0\nhid 1 xbox 0102\n"
      "dump after\n");
  // About twenty failures still give 2, so the code says that something failed and not how often.
  EXPECT_EQ(run.exitCode, 2u) << run.Log();
  for (const char* line : {"unknown command",
                           "no setting nothing",
                           "no layout dvorak",
                           "no control nowhere",
                           "no button nothing",
                           "no mod nothing",
                           "no mod command dance",
                           "workarea needs L T R B",
                           "dpi needs a value from 48 to 480",
                           "bad file name ..\\escaped",
                           "bad file name C:\\escaped",
                           "bad file name sub\\..\\..\\escaped",
                           "no key button nothing 0",
                           "no key button attack 2",
                           "no mouse target attack -1 left",
                           "no mouse target attack 0 sideways",
                           "no pad row nothing",
                           "padin needs SOURCE BUTTONS LT RT LX LY RX RY",
                           "no button bogus",
                           "hid report not parsed"}) {
    // The whole line has to match, not a part of it. Commands that fail in the same way, such as
    // the two dpi values, share one expected line.
    EXPECT_THAT(run.log, Contains(line));
  }
  EXPECT_FALSE(test::FileExists(folder().Child(L"..\\escaped.bmp")));
  const Dump after = ReadDump(L"after");
  EXPECT_EQ(after["profile"], "hdplus");  // names are case-sensitive
  EXPECT_EQ(after["setting.subtitles"], "off enabled=1");
  // Neither rejected DPI, 0 or 5000, may leave a trace, so the window is still at 96.
  EXPECT_EQ(Field(after["client"], "dpi"), "96");
}

TEST_F(UiScriptTest, EmptyScriptFails) {
  // Spaces, tabs and line ends hold no command, so this counts as empty. Failing matters because a
  // script that was lost or cut to nothing would otherwise pass without testing anything.
  const Run run = RunScript(" \r\n\t\n");
  EXPECT_EQ(run.exitCode, 2u) << run.Log();
  EXPECT_THAT(run.log, Contains("empty or unreadable script"));
}

TEST_F(UiScriptTest, CloseEndsTheRunAndReloadKeepsTheLog) {
  // The vsync edit after the reload is what makes closing ask about unsaved changes. The dump
  // after the close must not run.
  const Run run = RunScript(
      "# comments and blank lines run nothing\n\npage mods\nreload\ndump reloaded\nset vsync off\n"
      "click close\ndump never\n");
  EXPECT_EQ(run.exitCode, 0u) << run.Log();
  // Reloading starts the window afresh: the page is settings again although mods was open before.
  const Dump reloaded = ReadDump(L"reloaded");
  EXPECT_EQ(reloaded["page"], "settings");
  EXPECT_EQ(reloaded["dirty"], "0");
  EXPECT_THAT(run.log, Contains("page: mods"));  // lines from before the reload stay
  EXPECT_THAT(run.log, Contains("dialog: Save your changes before closing?"));
  EXPECT_THAT(run.log, Contains("window closed; stop"));
  // ReadDump would itself fail the test for a missing file, so the absence is checked through
  // FileExists.
  EXPECT_FALSE(test::FileExists(folder().Child(L"never.txt")));
  EXPECT_TRUE(ScriptRuns(L"set-preset").empty());  // closed without saving
}

}  // namespace
}  // namespace tavo::launcher
