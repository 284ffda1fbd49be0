// A run of the shipped tavo on the generated data set, started in the third level (the launch
// line names it): the data generated into the run's folder, then changed by the caller (a hostile
// variant of one file), then the game run with the checking heaps, a draw log, the pad schedule,
// SDL's dummy drivers and a guard of 20 s.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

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

// The first press quits (when the level runs by then); the later ones stand in for presses that
// came while the level was loading.
inline constexpr const char* kThirdLevelPadSchedule = "60:a,120:a,180:a,240:a";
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

// The text of a file, nullopt when it cannot be read.
std::optional<std::string> ThirdLevelFileText(const std::filesystem::path& path);

}  // namespace tavo::test
