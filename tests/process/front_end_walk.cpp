#include "process/front_end_walk.h"

#include <fstream>
#include <iterator>
#include <sstream>

#include <gtest/gtest.h>

namespace tavo::test {

namespace fs = std::filesystem;

std::optional<std::vector<uint8_t>> WalkFileBytes(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  std::ostringstream text;
  text << file.rdbuf();
  const std::string bytes = text.str();
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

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
  // The user data root is the run's data home's tavo folder.
  const fs::path user_data = title.working_folder().parent_path() / "share" / "tavo";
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
  if (!options.user_data_out.empty()) {
    fs::create_directories(options.user_data_out.parent_path(), error);
    fs::copy(user_data, options.user_data_out, fs::copy_options::recursive, error);
  }
  return walk;
}

}  // namespace tavo::test
