// The game executable run as a child process: each start-up failure ends with its log line, its
// message and exit code 1; a test image runs to its end and the process exits with the guest
// main thread's code; closing the window ends the run with exit code 0.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "process/tavo_process.h"

namespace tavo::test {
namespace {

namespace fs = std::filesystem;

// A failure the start-up reports: its text in the log at error level, and (when the table says a
// message box shows) the same text echoed as the box's message on standard error.
struct FailureRow {
  const char* name;
  std::vector<std::string> arguments;
  // Prepares the game data folder; returns extra arguments.
  std::function<std::vector<std::string>(const fs::path& data)> prepare;
  std::string expected_line;  // "{data}" stands for the game data folder
  bool message_box;
};

void PrintTo(const FailureRow& row, std::ostream* out) { *out << row.name; }

class TavoStartFailure : public ::testing::TestWithParam<FailureRow> {};

TEST_P(TavoStartFailure, LogsItsLineShowsItsMessageAndExitsWithOne) {
  const FailureRow& row = GetParam();
  TavoRun run(TavoProgram::kGame);
  run.arguments = row.arguments;
  if (row.prepare) {
    const std::vector<std::string> extra = row.prepare(run.data_folder());
    run.arguments.insert(run.arguments.end(), extra.begin(), extra.end());
  }
  const TavoResult result = run.Start();
  std::string expected = row.expected_line;
  const size_t marker = expected.find("{data}");
  if (marker != std::string::npos) expected.replace(marker, 6, run.data_folder().string());

  EXPECT_EQ(result.exit_code, 1) << result.output;
  EXPECT_TRUE(result.LogHasLine("error", expected)) << "expected: " << expected << "\n"
                                                    << result.output;
  EXPECT_EQ(result.OutputHasLine(expected), row.message_box) << result.output;
}

std::vector<std::string> DataRoot(const fs::path& data) {
  return {"--game_data_root=" + data.string()};
}

INSTANTIATE_TEST_SUITE_P(
    FailureTable, TavoStartFailure,
    ::testing::Values(
        FailureRow{"GpuPluginMissing", {"--gpu_plugin=no_such_plugin"}, nullptr,
                   "Failed to load GPU plugin 'no_such_plugin'. See log for details.", true},
        FailureRow{"GraphicsSetupFails", {"--gpu_plugin=failing_setup"}, nullptr,
                   "Graphics presentation setup failed: C0000001", false},
        FailureRow{"WindowNotCreated", {"--gpu_plugin=closes_video"}, nullptr,
                   "Failed to create window", false},
        FailureRow{"GameDataRootMissing", {}, nullptr, "--game_data_root was not provided.", true},
        FailureRow{"GameDataRootAbsent", {}, [](const fs::path& data) {
                     return std::vector<std::string>{"--game_data_root=" + (data / "absent").string()};
                   },
                   "--game_data_root does not exist: {data}/absent", true},
        FailureRow{"GameDataRootIsAFile", {}, [](const fs::path& data) {
                     std::ofstream(data / "file") << "x";
                     return std::vector<std::string>{"--game_data_root=" + (data / "file").string()};
                   },
                   "--game_data_root does not exist: {data}/file", true},
        FailureRow{"EntryImageMissing", {}, DataRoot, "Entrypoint XEX not found: {data}/default.xex",
                   true},
        FailureRow{"EntryImageIsADirectory", {}, [](const fs::path& data) {
                     fs::create_directory(data / "default.xex");
                     return DataRoot(data);
                   },
                   "Entrypoint XEX not found: {data}/default.xex", true},
        FailureRow{"EntryImageNotAContainer", {}, [](const fs::path& data) {
                     std::ofstream(data / "default.xex") << std::string(64, '?');
                     return DataRoot(data);
                   },
                   "Failed to load XEX (game:\\default.xex): C000007B", true},
        // Encrypted under the retail key, which the setting replaces: neither key decrypts it.
        FailureRow{"EntryImageEncryptedUnderAnotherKey",
                   {"--image_retail_key=000102030405060708090A0B0C0D0E0F"},
                   [](const fs::path& data) {
                     WriteTestImage(data / "default.xex", {.encrypted = true});
                     return DataRoot(data);
                   },
                   "Failed to load XEX (game:\\default.xex): C000007B", true},
        // The entry image's name matches in any letter case, as every guest path does.
        FailureRow{"EntryImageNamedInUpperCase", {}, [](const fs::path& data) {
                     std::ofstream(data / "DEFAULT.XEX") << std::string(64, '?');
                     return DataRoot(data);
                   },
                   "Failed to load XEX (game:\\default.xex): C000007B", true},
        // A test image loads but leaves most of the game's image range uncommitted, where the
        // game's statics are written from its first step: refused before any guest code runs.
        FailureRow{"EntryImageSmallerThanTheGame", {}, [](const fs::path& data) {
                     WriteTestImage(data / "default.xex", {.image_size = 0x000E2000});
                     return DataRoot(data);
                   },
                   "The console image does not cover the game's image range 82000000 to "
                   "82CDFFFF: it is not this game's default.xex",
                   true}),
    [](const ::testing::TestParamInfo<FailureRow>& row) { return std::string(row.param.name); });

// How the run finds SDL's video: which display variables it has and what SDL_VIDEODRIVER asks for.
struct DisplayRow {
  const char* name;
  TavoProgram program;
  bool x11_display;                         // the test's DISPLAY, else none; never WAYLAND_DISPLAY
  std::optional<std::string> video_driver;  // SDL_VIDEODRIVER
  int exit_code;
};

void PrintTo(const DisplayRow& row, std::ostream* out) {
  *out << row.name;
}

class TavoDisplay : public ::testing::TestWithParam<DisplayRow> {};

// The image runs to its end (exit code 7) whenever the run has video; without any, start-up ends
// with 1 before logging is set up, so the log file holds no error.
TEST_P(TavoDisplay, WithoutVideoForThePlayerTheRunEndsWithOneBeforeLogging) {
  const DisplayRow& row = GetParam();
  const char* display = std::getenv("DISPLAY");
  if (row.x11_display && (display == nullptr || *display == '\0')) {
    GTEST_SKIP() << "needs an X display (scripts/with-xvfb.sh)";
  }
  TavoRun run(row.program);
  WriteTestImage(run.data_folder() / "default.xex", {.exit_code = 7});
  run.arguments = DataRoot(run.data_folder());
  run.environment["DISPLAY"] = row.x11_display ? std::optional<std::string>(display) : std::nullopt;
  run.environment["WAYLAND_DISPLAY"] = std::nullopt;
  // No compositor socket to be found at its default place either.
  run.environment["XDG_RUNTIME_DIR"] = run.working_folder().string();
  run.environment["SDL_VIDEODRIVER"] = row.video_driver;
  const TavoResult result = run.Start();
  EXPECT_EQ(result.exit_code, row.exit_code) << result.output;
  EXPECT_FALSE(result.LogHasLevel("error")) << result.output;
}

INSTANTIATE_TEST_SUITE_P(
    DisplayTable, TavoDisplay,
    ::testing::Values(
        // SDL would fall back to its offscreen driver, which shows nothing.
        DisplayRow{"GameWithoutAnyDisplay", TavoProgram::kGame, false, std::nullopt, 1},
        DisplayRow{"TitleWithoutAnyDisplay", TavoProgram::kTestTitle, false, std::nullopt, 1},
        // SDL video cannot start at all.
        DisplayRow{"NamedDriverThatDoesNotExist", TavoProgram::kTestTitle, false, "no_such_driver",
                   1},
        // A driver asked for by name is used, even one that shows nothing.
        DisplayRow{"DummyDriverAskedFor", TavoProgram::kTestTitle, false, "dummy", 7},
        DisplayRow{"X11Display", TavoProgram::kTestTitle, true, std::nullopt, 7}),
    [](const ::testing::TestParamInfo<DisplayRow>& row) { return std::string(row.param.name); });

TEST(TavoStart, RuntimeSetupFailureWhenGuestMemoryCannotBeReserved) {
  if (BuiltWithAddressSanitizer()) GTEST_SKIP() << "the sanitizer needs more address space";
  TavoRun run(TavoProgram::kGame);
  WriteTestImage(run.data_folder() / "default.xex", {});
  run.arguments = DataRoot(run.data_folder());
  // 2 GB of address space: the program starts, the 4 GB guest reservation does not fit.
  run.address_space_limit_kb = 2u * 1024 * 1024;
  const TavoResult result = run.Start();
  EXPECT_EQ(result.exit_code, 1) << result.output;
  EXPECT_TRUE(result.LogHasLinePrefix("error", "Runtime setup failed: ")) << result.output;
}

TEST(TavoStart, ImageWithoutAnEntryFunctionFailsToLaunchAndExitsNonZero) {
  // An image whose entry point is no routine of the game: its guest main thread cannot be made.
  TavoRun run(TavoProgram::kGame);
  WriteTestImage(run.data_folder() / "default.xex",
                 {.entry_point = 0x820E1FF0, .image_size = 0x00CE0000});
  run.arguments = DataRoot(run.data_folder());
  const TavoResult result = run.Start();
  EXPECT_EQ(result.exit_code, 1) << result.output;
  EXPECT_TRUE(result.LogHasLine("error", "Failed to launch module")) << result.output;
  EXPECT_FALSE(result.LogContains("Execution complete"));
}

class TavoTestTitleRun : public ::testing::TestWithParam<uint32_t> {};

TEST_P(TavoTestTitleRun, RunsToTheEndAndExitsWithTheGuestThreadsCode) {
  const uint32_t guest_code = GetParam();
  TavoRun run(TavoProgram::kTestTitle);
  WriteTestImage(run.data_folder() / "default.xex", {.exit_code = guest_code});
  run.arguments = DataRoot(run.data_folder());
  const TavoResult result = run.Start();

  EXPECT_EQ(result.exit_code, static_cast<int>(guest_code)) << result.output;
  EXPECT_TRUE(result.LogInOrder({"M2 host_start", "M2 xex_loaded entry=820E13F8",
                                 "M2 runtime_initialized", "M2 launch_prepared",
                                 "TAVO discord policy=suppressed", "M2 guest_thread_exit",
                                 "Execution complete"}))
      << result.output;
  // The level data's places are kept for them before the game runs.
  EXPECT_TRUE(result.LogInOrder(
      {"heap: 40C00000-41F50000 kept for blocks at fixed addresses", "M2 runtime_initialized"}))
      << result.output;
}

INSTANTIATE_TEST_SUITE_P(ExitCodes, TavoTestTitleRun, ::testing::Values(0u, 7u));

TEST(TavoTestTitle, ClosingTheWindowEndsTheRunWithExitCodeZero) {
  TavoRun run(TavoProgram::kTestTitle);
  WriteTestImage(run.data_folder() / "default.xex", {.exit_code = 5, .run_milliseconds = 60000});
  run.arguments = DataRoot(run.data_folder());
  // A session end (SIGTERM) asks the window to close, as the window manager's close button does.
  run.terminate_after_line = "TAVO discord policy=";
  const TavoResult result = run.Start();

  EXPECT_EQ(result.exit_code, 0) << result.output;
  // After the title's end only the exit observers' lines follow.
  const std::vector<std::string> lines = result.LogMessages();
  const auto closing = std::find(lines.begin(), lines.end(), "Window closing, shutting down...");
  ASSERT_NE(closing, lines.end()) << result.output;
  ASSERT_NE(closing + 1, lines.end()) << result.output;
  EXPECT_EQ(*(closing + 1), "Title terminated; hard-exiting process.");
  for (auto line = closing + 2; line != lines.end(); ++line) {
    EXPECT_TRUE(line->starts_with("TAVO level_channels at=exit")) << *line;
  }
  EXPECT_FALSE(result.LogContains("Execution complete"));
}

TEST(TavoTestTitle, CrashLeavesTheReportTheDumpAndAFaultRecord) {
  TavoRun run(TavoProgram::kTestTitle);
  WriteTestImage(run.data_folder() / "default.xex", {.action = TestImageAction::kWriteHostNull});
  run.arguments = DataRoot(run.data_folder());
  const TavoResult result = run.Start();

  EXPECT_NE(result.exit_code, 0) << result.output;
  const std::vector<std::string> report = ReadLines(run.working_folder() / "tavo_crash.txt");
  ASSERT_FALSE(report.empty()) << result.output;
  EXPECT_EQ(report[0], "tavo crash report");
  EXPECT_TRUE(std::any_of(report.begin(), report.end(), [](const std::string& line) {
    return line.starts_with("code=C0000005 ");
  }));
  EXPECT_TRUE(std::any_of(report.begin(), report.end(), [](const std::string& line) {
    return line.starts_with("access=write target=");
  }));
  EXPECT_TRUE(fs::exists(run.working_folder() / "tavo_crash.dmp"));
  const std::vector<std::string> faults = ReadLines(run.working_folder() / "m2_faults.log");
  EXPECT_TRUE(std::any_of(faults.begin(), faults.end(), [](const std::string& line) {
    return line.starts_with("M2 exception code=C0000005 ");
  })) << result.output;
}

TEST(TavoTestTitle, F3FromAKeyScheduleOpensAndClosesTheDebugOverlay) {
  TavoRun run(TavoProgram::kTestTitle);
  WriteTestImage(run.data_folder() / "default.xex", {.run_milliseconds = 3000});
  // F3 (scancode 60) pressed and released twice.
  const fs::path schedule = run.working_folder() / "keys.txt";
  std::ofstream(schedule) << "200 60 1\n250 60 0\n900 60 1\n950 60 0\n";
  run.arguments = DataRoot(run.data_folder());
  run.arguments.push_back("--gpu_plugin=sdl_renderer");
  run.environment["TAVO_NONINTRUSIVE"] = std::nullopt;  // a schedule replays only in normal runs
  run.environment["TAVO_DISCORD"] = "off";
  run.environment["TAVO_INPUT_SCHEDULE"] = schedule.string();
  const TavoResult result = run.Start();

  EXPECT_EQ(result.exit_code, 0) << result.output;
  EXPECT_TRUE(result.LogInOrder({"Debug overlay opened", "Debug overlay closed", "Execution complete"}))
      << result.output;
}

TEST(TavoTestTitle, ABoundedNonIntrusiveRunEndsOnItsOwn) {
  TavoRun run(TavoProgram::kTestTitle);
  WriteTestImage(run.data_folder() / "default.xex", {.exit_code = 4, .run_milliseconds = 60000});
  run.arguments = DataRoot(run.data_folder());
  run.environment["TAVO_TEST_SECONDS"] = "1";
  const TavoResult result = run.Start();

  EXPECT_EQ(result.exit_code, 0) << result.output;
  EXPECT_TRUE(result.LogInOrder({"M6 input source=XAM_schedule desktop_events=false",
                                 "M6 bounded_exit request_close=true",
                                 "TAVO icon_cleanup=window_close", "Window closing, shutting down...",
                                 "Title terminated; hard-exiting process."}))
      << result.output;
}

}  // namespace
}  // namespace tavo::test
