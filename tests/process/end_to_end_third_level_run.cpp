/*
 * Runs the game once in a folder of its own and turns what it leaves behind (log, draw log, audio,
 * crash report) into values the tests can compare. The public run functions differ only in the
 * pointers they pass to Run, which generates the data, applies the caller's change, starts the
 * title and then collects its files. The remaining functions work on a finished ThirdLevelRun or
 * on the level's constants, so expected and measured values come from the same game_data
 * definitions.
 */
#include "process/end_to_end_third_level_run.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

#include "host_input/pad_schedule.h"
#include "process/game_data/game_data_layout.h"
#include "process/game_data/third_level.h"
#include "process/game_data/third_level_collision.h"
#include "process/game_data/third_level_player.h"

namespace tavo::test {

namespace fs = std::filesystem;

// Opened as binary because the raw audio samples are read through here too, and their bytes must
// arrive unaltered. An empty file gives an empty string, not nullopt.
std::optional<std::string> ThirdLevelFileText(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

LevelLook ThirdLevelLook() {
  LevelLook look;
  look.clear_color = LevelClearColor(game_data::kThirdLevel.clear_colour);
  // The order is kept: ThirdLevelMeshTransforms takes the front entry as the level's first mesh.
  for (const game_data::ThirdLevelMesh& m : game_data::ThirdLevelMeshes()) {
    look.meshes.push_back({m.mesh.part_vertex_hash, m.mesh.part_index_hash});
  }
  return look;
}

// Gives the frame each press starts at, not the frames it is held: "right" yields 20, 24 and so on
// to 76, fifteen entries. It reads the default schedule even if a run was given another.
std::vector<uint32_t> ThirdLevelPressFrames(std::string_view button) {
  namespace pads = host_input;
  const auto presses = pads::ParsePadSchedule(kThirdLevelPadSchedule);
  const std::optional<uint16_t> bit = pads::PadButtonOfName(button);
  std::vector<uint32_t> frames;
  if (!presses || !bit) return frames;
  for (const pads::PadPress& press : *presses) {
    // A press may hold several buttons, so the bit is tested rather than the whole mask compared.
    if ((press.buttons & *bit) != 0) frames.push_back(press.frame);
  }
  return frames;
}

double PlayerStopX() { return game_data::kWallX - game_data::kPlayerRadius; }

double PlayerStandingHeight(double x) {
  const double rise = game_data::kSlopeRise;
  // With a rise of 0.75 the root is 1.25, so a radius of 1 puts the centre 1.25 above the slope,
  // not 1. The slope's line is not clamped, so an x before the foot gives a height below it.
  return rise * (x - game_data::kSlopeFootX) +
         game_data::kPlayerRadius * std::sqrt(rise * rise + 1.0);
}

std::vector<std::string> ThirdLevelRunFailures(const ThirdLevelRun& run,
                                               const std::vector<uint32_t>& mode_path) {
  std::vector<std::string> failures;
  // Run starts no title after a generator that failed or printed anything, so the later checks
  // would only judge default values.
  if (run.generator.exit_code != 0 || !run.generator.output.empty()) {
    failures.push_back("the generator failed: " + run.generator.output);
    return failures;
  }
  const auto join = [](const std::vector<uint32_t>& values) {
    std::string text;
    for (const uint32_t value : values) text += (text.empty() ? "" : ",") + std::to_string(value);
    return text;
  };
  const std::vector<std::string> messages = run.result.LogMessages();
  // The whole sequence must match: an extra, absent or reordered mode fails.
  if (const std::vector<uint32_t> modes = EngineModesChanged(messages); modes != mode_path) {
    failures.push_back("engine modes changed to " + join(modes) + ", expected " + join(mode_path));
  }
  if (!run.crash.empty()) failures.push_back("the title crashed: " + run.crash);
  if (run.result.LogContains("M6 bounded_exit")) {
    failures.push_back(std::string("the guard ended the run after ") + kThirdLevelGuardSeconds +
                       " s");
  }
  if (const std::optional<std::string> failure = FirstFailureMessage(messages)) {
    failures.push_back("the log tells of a failure: " + *failure);
  }
  if (const std::string chain = EngineModeChainBreak(messages); !chain.empty()) {
    failures.push_back("engine mode writes: " + chain);
  }
  return failures;
}

std::optional<DrawLog> ReadThirdLevelDrawLog(const ThirdLevelRun& run, std::string* failure) {
  if (!run.draw_log) {
    *failure = "no draw log was written";
    return std::nullopt;
  }
  std::string error;
  std::optional<DrawLog> log = ParseDrawLog(*run.draw_log, &error);
  if (!log) *failure = "the draw log does not read: " + error;
  return log;
}

std::vector<std::array<uint32_t, 16>> ThirdLevelMeshTransforms(const DrawLog& log) {
  const LevelLook look = ThirdLevelLook();
  std::vector<std::array<uint32_t, 16>> transforms;
  for (const size_t index : FramesShowingLevel(log, look)) {
    // Frames without a transform add nothing, so a position in the result is not a frame number.
    const uint64_t mesh = look.meshes.front().vertex_hash;
    if (const auto transform = MeshDrawTransform(log.frames[index], mesh)) {
      transforms.push_back(*transform);
    }
  }
  return transforms;
}

namespace {

// A null pointer selects the default for that setting. The pointers are used only during the call,
// so callers may pass addresses of their own parameters.
ThirdLevelRun Run(const DataChange& change, const ThirdLevelAudioRun* audio,
                  const std::string* language = nullptr,
                  const std::string* pad_schedule = nullptr) {
  ThirdLevelRun run;
  TavoRun title(TavoProgram::kGame);
  ChildOptions generate;
  generate.arguments = {title.data_folder().string()};
  generate.time_limit = std::chrono::seconds(30);
  run.generator = RunChild(fs::path(TAVO_PROCESS_HOST_DIR) / "tavo_make_game_data", generate);
  if (run.generator.exit_code != 0 || !run.generator.output.empty()) return run;
  // An empty change is skipped. When one reports an error the title never starts and result keeps
  // its defaults, so change_error has to be looked at first.
  if (change) {
    run.change_error = change(title.data_folder());
    if (!run.change_error.empty()) return run;
  }

  const fs::path draw_log = title.working_folder() / "draw.log";
  title.arguments = {"--game_data_root=" + title.data_folder().string(),
                     "--launch_line=" + std::string(game_data::kThirdLevelLaunchLine),
                     "--draw_log_file=" + draw_log.string()};
  title.environment["VDK_FLAG_GUEST_HEAP_CHECKING"] = "true";
  // The audio run's schedule wins over pad_schedule, and the constant applies when both are null.
  title.environment["TAVO_INPUT_SCHEDULE"] = audio != nullptr          ? audio->pad_schedule
                                             : pad_schedule != nullptr ? *pad_schedule
                                                                       : kThirdLevelPadSchedule;
  title.environment["TAVO_TEST_SECONDS"] = kThirdLevelGuardSeconds;
  title.environment["SDL_VIDEODRIVER"] = "dummy";
  title.environment["SDL_AUDIODRIVER"] = audio != nullptr ? "disk" : "dummy";
  const fs::path audio_file = title.working_folder() / "audio.raw";
  if (audio != nullptr) title.environment["SDL_DISKAUDIOFILE"] = audio_file.string();
  title.environment["TAVO_NONINTRUSIVE"] = "1";
  // Each view clears in the frame's clear colour (the level's) instead of black.
  title.environment["TAVO_TEST_SKY_CLEAR"] = "background";
  if (language != nullptr) title.environment["VDK_FLAG_LANGUAGE"] = *language;
  // Arguments and environment must be complete before this call, and the output files are read
  // only after it.
  run.result = title.Start();
  run.draw_log = ThirdLevelFileText(draw_log);
  if (audio != nullptr) {
    if (const std::optional<std::string> bytes = ThirdLevelFileText(audio_file)) {
      // The division drops an incomplete last sample: 10 bytes give 2 floats, and 8 bytes are
      // copied.
      run.audio.resize(bytes->size() / sizeof(float));
      std::memcpy(run.audio.data(), bytes->data(), run.audio.size() * sizeof(float));
    }
  }
  for (const std::string& line : ReadLines(title.working_folder() / "tavo_crash.txt")) {
    if (line.starts_with("address=") || line.starts_with("last_entered_function=")) {
      run.crash += (run.crash.empty() ? "" : " ") + line;
    }
  }
  return run;
}

}  // namespace

ThirdLevelRun RunThirdLevel(const DataChange& change) { return Run(change, nullptr); }

ThirdLevelRun RunThirdLevel(const ThirdLevelAudioRun& audio, const DataChange& change) {
  return Run(change, &audio);
}

ThirdLevelRun RunThirdLevelWithPadSchedule(const std::string& pad_schedule,
                                           const DataChange& change) {
  // The null language leaves that setting out of the environment.
  return Run(change, nullptr, nullptr, &pad_schedule);
}

ThirdLevelRun RunThirdLevelInLanguage(const std::string& language, const DataChange& change) {
  return Run(change, nullptr, &language);
}

}  // namespace tavo::test
