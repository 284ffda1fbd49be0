// The front end's texts in two languages on generated data. The game takes its language from the
// console's language once at start-up and keeps it for the run (the runtime's `language` setting
// answers the console's query, docs/platform/language.md), so the language is switched between two
// starts of tavo: each walks the front end's way to the options page and on to the quit, and the
// texts the draw log shows drawn on the options page are that page's texts in the run's language,
// each drawn glyph by glyph, and none of the other language's. The start-up movie's frames carry
// its subtitle line of the run's language (the movie player's language track), and no other.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "app/draw_log.h"
#include "process/end_to_end_run_checks.h"
#include "process/front_end_walk.h"
#include "process/game_data/frontend_text.h"
#include "process/game_data/intro_movie.h"

namespace tavo::test {
namespace {

namespace layout = game_data;

// The walk to the first level passes the options page: opened by the A at frame 100, left by the
// A at frame 200 (its downs in between move the cursor); then both levels' presses to the quit.
constexpr uint32_t kLanguageOptionsPageOpened = 100;
constexpr uint32_t kLanguageOptionsPageLeft = 200;
constexpr const char* kLanguageWalkToTheQuit = "320:a,380:a,440:a,500:a,560:a,620:a,680:a";
// Module initialisation, the front-end start with the title's load, the title running, the new
// game's first level and the next level, each changed to, loaded and running, and the quit.
const std::vector<uint32_t> kLanguageWalkModePath = {1, 3, 5, 3, 9, 6, 5, 9, 6, 5, 9, 2};

// The options page's title and its rows (the front-end text id table's entries).
constexpr uint32_t kOptionsPageEntries[] = {52, 53, 58, 113, 116, 117};

struct RunLanguage {
  const char* setting;  // the runtime's language setting
  uint8_t game_language;
  uint8_t subtitle_track;  // the movie player's language track
};
constexpr RunLanguage kRunInEnglish{"english", layout::kLanguageEnglish,
                                    layout::kSubtitleTrackEnglish};
constexpr RunLanguage kRunInFrench{"french", layout::kLanguageFrench, layout::kSubtitleTrackFrench};

// The characters a drawn line shows: its markup codes left out (colour, font, scales and spacing
// up to the argument's terminator, alignment with its letter, the pulse and the line break).
std::string ShownText(std::string_view line) {
  std::string shown;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] != '\\' || i + 1 >= line.size()) {
      shown += line[i];
      continue;
    }
    const char code = line[i + 1];
    if (std::string_view("cfhswz").find(code) != std::string_view::npos) {
      const size_t end = line.find(';', i + 2);
      i = end == std::string_view::npos ? line.size() : end;
    } else if (code == 'j') {
      i += 2;
    } else if (code == 'b' || code == 'l') {
      i += 1;
    } else {
      shown += line[i];
    }
  }
  return shown;
}

// The texts drawn while the options page shows.
std::vector<DrawLogText> OptionsPageTexts(const DrawLog& log) {
  std::vector<DrawLogText> texts;
  for (const DrawLogFrame& frame : log.frames) {
    if (frame.frame <= kLanguageOptionsPageOpened || frame.frame >= kLanguageOptionsPageLeft) {
      continue;
    }
    for (const DrawLogText& text : frame.texts) texts.push_back(text);
  }
  return texts;
}

// The run ended by itself, cleanly, along the walk's mode path.
std::vector<std::string> LanguageRunFailures(const FrontEndWalk& walk) {
  if (walk.GeneratorFailed()) return {"the generator failed: " + walk.generator.output};
  std::vector<std::string> failures;
  const std::vector<std::string> messages = walk.result.LogMessages();
  if (EngineModesChanged(messages) != kLanguageWalkModePath) {
    failures.push_back("not the walk's mode path");
  }
  if (walk.result.LogContains("M6 bounded_exit")) failures.push_back("the guard ended the run");
  if (const std::optional<std::string> failure = FirstFailureMessage(messages))
    failures.push_back("the log tells of a failure: " + *failure);
  for (const std::string& failure : HeapCheckFailures(messages)) failures.push_back(failure);
  if (walk.result.exit_code != 0) {
    failures.push_back("exit code " + std::to_string(walk.result.exit_code));
  }
  return failures;
}

// The options page's texts in the language are drawn, each of its glyphs a quad, and none of the
// other language's texts is; the start-up movie's frames draw the language's subtitle line alone.
std::vector<std::string> LanguageFailures(const FrontEndWalk& walk, const RunLanguage& language,
                                          const RunLanguage& other) {
  if (!walk.draw_log) return {"no draw log was written"};
  std::string error;
  const std::optional<DrawLog> log = ParseDrawLog(*walk.draw_log, &error);
  if (!log) return {"the draw log does not read: " + error};
  std::set<std::string> drawn;
  std::vector<std::string> failures;
  for (const DrawLogText& text : OptionsPageTexts(*log)) {
    const std::string shown = ShownText(text.line);
    drawn.insert(shown);
    if (text.glyph_quads != shown.size()) {
      failures.push_back("\"" + shown + "\" drawn with " + std::to_string(text.glyph_quads) +
                         " glyph quads, not one a character");
    }
  }
  for (const std::string& failure :
       StartupMovieSubtitleFailures(*log, layout::IntroSubtitleText(language.subtitle_track))) {
    failures.push_back("the subtitle: " + failure);
  }
  std::string listed;
  for (const std::string& text : drawn) listed += " \"" + text + "\"";
  for (const uint32_t entry : kOptionsPageEntries) {
    const std::string expected = layout::FrontEndTextOf(entry, language.game_language);
    const std::string unexpected = layout::FrontEndTextOf(entry, other.game_language);
    if (!drawn.contains(expected)) {
      failures.push_back("entry " + std::to_string(entry) + " \"" + expected +
                         "\" not drawn on the options page; drawn:" + listed);
    }
    if (drawn.contains(unexpected)) {
      failures.push_back("entry " + std::to_string(entry) + " drawn in " + other.setting +
                         ", \"" + unexpected + "\"");
    }
  }
  return failures;
}

// A drawn line's text line reads back as the line's bytes and its glyph quads, in the frame it
// came before; a text line that breaks its form makes the draw log unreadable.
TEST(DrawLogTextLine, ReadsBackAsTheLineDrawn) {
  const DrawLogText lines[] = {{7, "OPTIONS"},
                               {0, ""},
                               {12, "\\c255:40:0;NEW GAME"},
                               {2, std::string("A\x00\xFF\\x41", 7)}};
  std::string text;
  for (const DrawLogText& line : lines) text += tavo::TextLogLine(line.line, line.glyph_quads);
  text += "present frame=3\n";
  std::string error;
  const std::optional<DrawLog> log = ParseDrawLog(text, &error);
  ASSERT_TRUE(log) << error;
  ASSERT_EQ(log->frames.size(), 1u);
  EXPECT_EQ(log->frames[0].texts, std::vector<DrawLogText>(std::begin(lines), std::end(lines)));
  for (const char* broken : {"text glyphs=x line=A", "text glyphs=1 line=\\q",
                             "text glyphs=1 line=\\xZZ", "text glyphs=1 line=\\x4",
                             "text line=A", "text glyphs=1"}) {
    EXPECT_FALSE(ParseDrawLog(std::string(broken) + "\npresent frame=1\n", &error)) << broken;
  }
}

TEST(FrontEndRun, TheOptionsPageDrawsItsTextsInTheLanguageTheGameStartedIn) {
  const std::pair<RunLanguage, RunLanguage> runs[] = {{kRunInEnglish, kRunInFrench},
                                                       {kRunInFrench, kRunInEnglish}};
  for (const auto& [language, other] : runs) {
    SCOPED_TRACE(language.setting);
    FrontEndWalkOptions options;
    options.schedule = std::string(kWalkToTheFirstLevel) + kLanguageWalkToTheQuit;
    options.environment = {{"VDK_FLAG_LANGUAGE", language.setting}};
    options.draw_log = true;
    const FrontEndWalk walk = WalkFrontEnd(options);
    std::vector<std::string> failures = LanguageRunFailures(walk);
    for (const std::string& failure : LanguageFailures(walk, language, other))
      failures.push_back(failure);
    std::string listed;
    for (const std::string& failure : failures) listed += "\n  - " + failure;
    EXPECT_TRUE(failures.empty()) << listed << "\n" << walk.result.output;
  }
}

}  // namespace
}  // namespace tavo::test
