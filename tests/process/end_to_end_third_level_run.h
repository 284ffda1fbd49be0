// A run of the shipped tavo on the generated data set, started in the third level (the launch
// line names it): the data generated into the run's folder, then changed by the caller (a hostile
// variant of one file), then the game run with the checking heaps, a draw log, the pad schedule,
// SDL's dummy drivers and a guard of 20 s.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "process/end_to_end_run_checks.h"
#include "process/tavo_process.h"

namespace tavo::test {

struct ThirdLevelRun {
  ChildResult generator;
  // What the change of the data said when it could not be made; empty when it was.
  std::string change_error;
  TavoResult result;
  std::optional<std::string> draw_log;  // the draw log file's text, when it was written
  std::string crash;                    // the crash report's fault lines, when it crashed
  std::vector<float> audio;             // the disk driver's samples (an audio run), interleaved
};

// The pad's right held from frame 20 to 79 (fifteen presses of four frames: the pad's player
// walks, game_data/third_level_player.h); then the first A quits (when the level runs by then);
// the later ones stand in for presses that came while the level was loading.
inline constexpr const char* kThirdLevelPadSchedule =
    "20:right,24:right,28:right,32:right,36:right,40:right,44:right,48:right,52:right,56:right,"
    "60:right,64:right,68:right,72:right,76:right,100:a,160:a,220:a,280:a";
inline constexpr const char* kThirdLevelGuardSeconds = "20";

// change(game data root) runs after the generator; it returns an error text, empty on success.
using DataChange = std::function<std::string(const std::filesystem::path& root)>;
ThirdLevelRun RunThirdLevel(const DataChange& change = {});

// A run with its own pad schedule whose audio goes to SDL's disk driver, which writes the mixed
// samples (32-bit float stereo at 48 kHz) in real time to a file in the run's folder; the run's
// `audio` holds them.
struct ThirdLevelAudioRun {
  std::string pad_schedule;
};
ThirdLevelRun RunThirdLevel(const ThirdLevelAudioRun& audio, const DataChange& change = {});

// A run with its own pad schedule in place of kThirdLevelPadSchedule, on the dummy drivers.
ThirdLevelRun RunThirdLevelWithPadSchedule(const std::string& pad_schedule,
                                           const DataChange& change = {});

// A run whose console language (the runtime's `language` setting, VDK_FLAG_LANGUAGE) is the one
// named, e.g. "english" or "french".
ThirdLevelRun RunThirdLevelInLanguage(const std::string& language, const DataChange& change = {});

// The third level's look in the draw log: its clear colour and the draws of its meshes.
LevelLook ThirdLevelLook();

// The frames of kThirdLevelPadSchedule's presses of the pad button named ("a", "right"), in the
// schedule's order; empty when the schedule or the name does not read.
std::vector<uint32_t> ThirdLevelPressFrames(std::string_view button);

// What the run failed of the checks every run that quits by itself passes, in the order the run
// gets to each: the generator's success (when it failed, nothing else is checked), the engine
// modes changed along mode_path, no crash, no end by the guard, no log line telling of a failure,
// the mode writes a chain. Empty when all hold.
std::vector<std::string> ThirdLevelRunFailures(const ThirdLevelRun& run,
                                               const std::vector<uint32_t>& mode_path);

// The pad player's place where the collision move stops its walk, its sphere touching the wall,
// and the height of its origin standing on the slope at x: the slope's height there plus the
// radius along the slope's normal (its vertical part is the radius over the normal's z)
// (game_data/third_level_collision.h).
double PlayerStopX();
double PlayerStandingHeight(double x);

// The run's draw log read; nullopt with what went wrong in *failure when none was written or it
// does not read.
std::optional<DrawLog> ReadThirdLevelDrawLog(const ThirdLevelRun& run, std::string* failure);

// The combined transform of the level's first mesh's draw in each frame that shows the level, in
// frame order (a frame whose draw carries none is passed over).
std::vector<std::array<uint32_t, 16>> ThirdLevelMeshTransforms(const DrawLog& log);

// The text of a file, nullopt when it cannot be read.
std::optional<std::string> ThirdLevelFileText(const std::filesystem::path& path);

}  // namespace tavo::test
