// The front end's walks on generated data, shared by the process tests that run them: tavo boots
// the generated console image with a launch line that names no level (the start-up movie, then
// the title), driven by a pad schedule, with a user data root that may start as a copy of an
// earlier run's and may be kept for a later one. docs/e2e-run.md, "The front end's run", gives the
// presses.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "process/end_to_end_run_checks.h"
#include "process/tavo_process.h"

namespace tavo::test {

// Boot to the title, the top menu, its options page and a new game: the first level loads.
inline constexpr const char* kWalkToTheFirstLevel =
    "15:a,60:start,80:down,100:a,130:down,150:down,170:down,200:a,";
// In the first level: the pause menu, the name entry, G typed and confirmed: the save G is written
// and the game goes on at the title; a second new game (four downs now: a device was chosen), then
// both levels' presses to the quit.
inline constexpr const char* kWalkPauseAndSave =
    "320:start,420:a,460:up,470:up,480:up,490:up,510:a,530:down,540:down,550:down,560:down,"
    "580:a,"
    "760:start,780:down,800:a,830:down,850:down,870:down,890:down,920:a,"
    "1040:a,1100:a,1160:a,1220:a,1280:a,1340:a,1400:a";
// The name the pause menu's save is typed as.
inline constexpr const char* kWalkSaveName = "G";

struct FrontEndWalkOptions {
  std::string schedule;
  // When not empty: the run's user data root starts as a copy of this folder.
  std::filesystem::path user_data_in;
  // When not empty: the run's user data root is copied here once the run ended.
  std::filesystem::path user_data_out;
  std::map<std::string, std::string> environment;
  int guard_seconds = 30;
  bool draw_log = false;
  // Files of the data set written over with these bytes once it is generated, by their path under
  // the game data root.
  std::map<std::string, std::vector<uint8_t>> replaced_files;
};

struct FrontEndWalk {
  ChildResult generator;
  TavoResult result;
  std::optional<std::string> draw_log;
  // The saved-game contents' files the run left in its user data root, by content name.
  std::map<std::string, std::vector<uint8_t>> saves;
  bool GeneratorFailed() const { return generator.exit_code != 0 || !generator.output.empty(); }
};

// Generates the data set into a fresh title folder and runs tavo on it as the options say.
FrontEndWalk WalkFrontEnd(const FrontEndWalkOptions& options);

// A movie frame's draw: the frame's one full-view quad (a strip of four vertices).
bool DrawsMovieQuad(const DrawLogFrame& frame);

// The start-up movie's frames in a draw log: the first run of frames that each draw the movie's
// quad.
std::vector<const DrawLogFrame*> StartupMovieFrames(const DrawLog& log);

// What the start-up movie's frames miss of its subtitle: each of its frames (as many as the movie
// has, at least) draws the line once, a glyph quad a character, and no other text; an empty line
// asks for frames that draw no text.
std::vector<std::string> StartupMovieSubtitleFailures(const DrawLog& log, std::string_view line);

// The whole bytes of a file, nullopt when it does not open.
std::optional<std::vector<uint8_t>> WalkFileBytes(const std::filesystem::path& path);

// A folder a test keeps a run's user data root in between runs; removed with the test.
class KeptUserData {
 public:
  KeptUserData();
  ~KeptUserData();
  KeptUserData(const KeptUserData&) = delete;
  KeptUserData& operator=(const KeptUserData&) = delete;
  // Where a run's user data root is kept.
  std::filesystem::path root() const { return path_ / "tavo"; }

 private:
  std::filesystem::path path_;
};

}  // namespace tavo::test
