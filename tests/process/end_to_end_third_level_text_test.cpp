// The third level's overlay text on the shipped tavo: the level's text object puts a localized
// text on an overlay slot every frame (game_data/third_level_text.h), and the overlay pass draws
// the slot's text in each frame's view. The game takes its language from the console's at
// start-up, so the run is made once in each language: the frames the level runs draw the text of
// the run's language, glyph by glyph, and never the other language's.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "process/end_to_end_run_checks.h"
#include "process/end_to_end_third_level_run.h"
#include "process/game_data/frontend_text.h"
#include "process/game_data/third_level_text.h"

namespace tavo::test {
namespace {

namespace layout = game_data;

const std::vector<uint32_t> kModePath = {1, 3, 5, 3, 9, 2};
// The level runs for some tens of frames before the quit's press at frame 100.
constexpr size_t kLeastFramesShown = 10;

struct RunLanguage {
  const char* setting;  // the runtime's language setting
  uint8_t game_language;
};
constexpr RunLanguage kEnglish{"english", layout::kLanguageEnglish};
constexpr RunLanguage kFrench{"french", layout::kLanguageFrench};

std::vector<std::string> CleanEndFailures(const ThirdLevelRun& run) {
  std::vector<std::string> failures;
  const std::vector<std::string> messages = run.result.LogMessages();
  if (!run.crash.empty()) failures.push_back("the title crashed: " + run.crash);
  if (run.result.exit_code != 0) failures.push_back("exit code " + std::to_string(run.result.exit_code));
  if (EngineModesChanged(messages) != kModePath) failures.push_back("not the level's mode path");
  if (const std::optional<std::string> failure = FirstFailureMessage(messages))
    failures.push_back("the log tells of a failure: " + *failure);
  for (const std::string& failure : HeapCheckFailures(messages)) failures.push_back(failure);
  return failures;
}

// The text is drawn with one glyph quad a character in a run of consecutive presented frames, at
// least kLeastFramesShown of them; the other language's text is drawn in none.
std::vector<std::string> TextFailures(const ThirdLevelRun& run, const RunLanguage& language,
                                      const RunLanguage& other) {
  std::string unread;
  const std::optional<DrawLog> log = ReadThirdLevelDrawLog(run, &unread);
  if (!log) return {unread};
  const std::string expected = layout::FrontEndTextOf(layout::kLevelTextEntry, language.game_language);
  const std::string unexpected = layout::FrontEndTextOf(layout::kLevelTextEntry, other.game_language);
  if (expected.empty() || expected == unexpected) return {"the entry has no text of its own in each language"};
  std::vector<std::string> failures;
  std::optional<size_t> first, last;
  std::vector<uint32_t> shown;
  for (size_t k = 0; k < log->frames.size(); ++k) {
    bool drawn = false;
    for (const DrawLogText& text : log->frames[k].texts) {
      if (text.line == unexpected) {
        failures.push_back("frame " + std::to_string(log->frames[k].frame) + " draws \"" +
                           unexpected + "\", the text in " + other.setting);
      }
      if (text.line != expected) continue;
      drawn = true;
      if (text.glyph_quads != expected.size()) {
        failures.push_back("frame " + std::to_string(log->frames[k].frame) + " draws \"" + expected +
                           "\" with " + std::to_string(text.glyph_quads) + " glyph quads");
      }
    }
    if (!drawn) continue;
    if (!first) first = k;
    last = k;
    shown.push_back(log->frames[k].frame);
  }
  if (!first) return {"\"" + expected + "\" is never drawn"};
  if (shown.size() < kLeastFramesShown) {
    failures.push_back("\"" + expected + "\" drawn in " + std::to_string(shown.size()) + " frames");
  }
  if (shown.size() != *last - *first + 1) {
    failures.push_back("\"" + expected + "\" is not drawn in every frame from the first it shows in");
  }
  return failures;
}

TEST(EndToEndThirdLevelText, TheOverlaySlotShowsTheLevelTextInTheLanguageTheGameStartedIn) {
  const std::pair<RunLanguage, RunLanguage> runs[] = {{kEnglish, kFrench}, {kFrench, kEnglish}};
  for (const auto& [language, other] : runs) {
    SCOPED_TRACE(language.setting);
    const ThirdLevelRun run = RunThirdLevelInLanguage(language.setting);
    ASSERT_EQ(run.generator.exit_code, 0) << run.generator.output;
    ASSERT_EQ(run.generator.output, "");
    std::vector<std::string> failures = CleanEndFailures(run);
    for (const std::string& failure : TextFailures(run, language, other)) failures.push_back(failure);
    std::string listed;
    for (const std::string& failure : failures) listed += "\n  - " + failure;
    EXPECT_TRUE(failures.empty()) << listed << "\n" << run.result.output;
  }
}

}  // namespace
}  // namespace tavo::test
