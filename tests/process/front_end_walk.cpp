/*
 * Boots the game as a child process on freshly generated data, then gathers what the run left: its
 * result, draw log text and saves. The walk goes in a fixed order: generate, replace files, seed
 * the user data, start, read back, copy out. A second group of functions judges a draw log apart
 * from the run, picking out the start-up movie's frames and comparing their texts with the
 * expected subtitle. KeptUserData names a folder that can carry one walk's user data into the
 * next.
 */
#include "process/front_end_walk.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>

#include <gtest/gtest.h>

#include "process/game_data/intro_movie.h"

namespace tavo::test {

namespace fs = std::filesystem;

std::optional<std::vector<uint8_t>> WalkFileBytes(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  std::ostringstream text;
  // An empty file inserts nothing and sets text's fail bit, but str() is still empty, so the
  // caller gets an empty vector, not nullopt.
  text << file.rdbuf();
  const std::string bytes = text.str();
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

bool DrawsMovieQuad(const DrawLogFrame& frame) {
  return std::any_of(frame.draws.begin(), frame.draws.end(), [](const DrawLogDraw& d) {
    return d.kind == 2 && d.primitive == 6 && d.count == 4;
  });
}

std::vector<const DrawLogFrame*> StartupMovieFrames(const DrawLog& log) {
  std::vector<const DrawLogFrame*> frames;
  for (const DrawLogFrame& frame : log.frames) {
    if (DrawsMovieQuad(frame)) {
      // The pointers lead into log.frames, so the log must outlive them unchanged.
      frames.push_back(&frame);
    } else if (!frames.empty()) {
      // With quads in frames 3 to 5 and again in 8, only 3 to 5 are returned.
      break;
    }
  }
  return frames;
}

std::vector<std::string> StartupMovieSubtitleFailures(const DrawLog& log, std::string_view line) {
  const std::vector<const DrawLogFrame*> frames = StartupMovieFrames(log);
  std::vector<std::string> failures;
  // The loop below reports nothing when no frame was found, so this count catches a movie that
  // never showed.
  if (frames.size() < game_data::kIntroMovieFrames) {
    failures.push_back("the start-up movie shows " + std::to_string(frames.size()) +
                       " frames, fewer than its " + std::to_string(game_data::kIntroMovieFrames));
  }
  // The quad count is the line's length in bytes: "G" expects the single text {1, "G"}.
  const std::vector<DrawLogText> expected =
      line.empty()
          ? std::vector<DrawLogText>{}
          : std::vector<DrawLogText>{{static_cast<uint32_t>(line.size()), std::string(line)}};
  for (const DrawLogFrame* frame : frames) {
    if (frame->texts == expected) continue;
    std::string drawn;
    for (const DrawLogText& text : frame->texts) {
      drawn += " \"" + text.line + "\" (" + std::to_string(text.glyph_quads) + " glyph quads)";
    }
    failures.push_back("movie frame " + std::to_string(frame->frame) + " draws" +
                       (drawn.empty() ? std::string(" no text") : drawn) + "; expected " +
                       (line.empty() ? std::string("no text")
                                     : "\"" + std::string(line) + "\", a glyph quad a character"));
  }
  return failures;
}

// Needs a running test, since current_test_info() is null outside one. A second object in the same
// test gets the same path, and its constructor would delete what the first one holds.
KeptUserData::KeptUserData() {
  const ::testing::UnitTest* test = ::testing::UnitTest::GetInstance();
  path_ = fs::temp_directory_path() /
          ("tavo_walk_" + std::to_string(test->random_seed()) + "_" +
           test->current_test_info()->test_suite_name() + "_" + test->current_test_info()->name());
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

KeptUserData::~KeptUserData() {
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

FrontEndWalk WalkFrontEnd(const FrontEndWalkOptions& options) {
  FrontEndWalk walk;
  TavoRun title(TavoProgram::kGame);
  ChildOptions generator;
  generator.arguments = {title.data_folder().string()};
  generator.time_limit = std::chrono::seconds(30);
  walk.generator = RunChild(fs::path(TAVO_PROCESS_HOST_DIR) / "tavo_make_game_data", generator);
  if (walk.GeneratorFailed()) return walk;
  for (const auto& [file, bytes] : options.replaced_files) {
    std::ofstream out(title.data_folder() / file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // Reported without stopping the walk; the stream makes no folders, so a replaced file's folder
    // must already exist.
    if (!out) ADD_FAILURE() << "cannot write " << (title.data_folder() / file).string();
  }
  // The user data root is the run's data home's tavo folder.
  const fs::path user_data = title.working_folder().parent_path() / "share" / "tavo";
  // Takes the errors of the folder calls below in place of exceptions; a run without a saves
  // folder then gives an empty map.
  std::error_code error;
  if (!options.user_data_in.empty()) {
    fs::create_directories(user_data.parent_path(), error);
    fs::copy(options.user_data_in, user_data, fs::copy_options::recursive, error);
  }
  const fs::path draw_log = title.working_folder() / "draw.log";
  title.arguments = {"--game_data_root=" + title.data_folder().string(),
                     "--launch_line=default.xex"};
  if (options.draw_log) title.arguments.push_back("--draw_log_file=" + draw_log.string());
  title.environment["VDK_FLAG_GUEST_HEAP_CHECKING"] = "true";
  title.environment["TAVO_INPUT_SCHEDULE"] = options.schedule;
  title.environment["TAVO_TEST_SECONDS"] = std::to_string(options.guard_seconds);
  title.environment["SDL_VIDEODRIVER"] = "dummy";
  title.environment["SDL_AUDIODRIVER"] = "dummy";
  title.environment["TAVO_NONINTRUSIVE"] = "1";
  title.environment["TAVO_TEST_SKY_CLEAR"] = "background";
  // Applied last, so a caller's entry replaces a setting above of the same name.
  for (const auto& [name, value] : options.environment) title.environment[name] = value;
  walk.result = title.Start();
  if (options.draw_log) {
    if (std::optional<std::vector<uint8_t>> bytes = WalkFileBytes(draw_log)) {
      walk.draw_log = std::string(bytes->begin(), bytes->end());
    }
  }
  // Each save content is a folder of its name holding the file of that name.
  for (const fs::directory_entry& entry :
       fs::directory_iterator(user_data / "content" / "saves", error)) {
    const std::string name = entry.path().filename().string();
    if (std::optional<std::vector<uint8_t>> bytes = WalkFileBytes(entry.path() / name)) {
      walk.saves[name] = std::move(*bytes);
    }
  }
  // The copy has no overwrite option, so a file already at the destination is an error; each walk
  // needs a new destination.
  if (!options.user_data_out.empty()) {
    fs::create_directories(options.user_data_out.parent_path(), error);
    fs::copy(user_data, options.user_data_out, fs::copy_options::recursive, error);
  }
  return walk;
}

}  // namespace tavo::test
