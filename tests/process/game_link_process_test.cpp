// The programs that run the game hold all of it: the image description each builds at start-up
// lists every function the game registers (this test program links the whole game, so its own
// registry is the reference), and a guest routine finds the engine's allocator in the function
// table. A program that reaches the game's code only through a static library keeps just the
// files something references and fails here.
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include <vdk/guest/registry.h>

#include "process/tavo_process.h"
#include "process/test_title/test_title.h"

namespace tavo::test {
namespace {

constexpr uint32_t kEngineAllocAddress = 0x82189610;
// Inside the range the function table serves, and no guest function of the game starts there.
constexpr uint32_t kAddressWithoutFunction = 0x82800000;

constexpr std::string_view kCountPrefix = "Guest functions: ";

// The function count the program logged at start-up, if it logged one.
std::optional<size_t> LoggedFunctionCount(const TavoResult& result) {
  for (const std::string& message : result.LogMessages()) {
    if (!message.starts_with(kCountPrefix)) continue;
    const std::string_view rest = std::string_view(message).substr(kCountPrefix.size());
    size_t count = 0;
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), count);
    if (error == std::errc() && std::string_view(end).starts_with(" from the image description"))
      return count;
  }
  return std::nullopt;
}

size_t GameFunctionCount() {
  const vdk::guest::Registry& registry = vdk::guest::Registry::Global();
  EXPECT_NE(registry.Find(kEngineAllocAddress), nullptr)
      << "this test program must link the whole game";
  EXPECT_EQ(registry.Find(kAddressWithoutFunction), nullptr);
  return registry.address_count();
}

TEST(GameLink, TheGameInstallsEveryRegisteredFunctionAndItsEntryRoutine) {
  const size_t expected = GameFunctionCount() + 1;
  TavoRun run(TavoProgram::kGame);
  // The image's entry is no routine, so the run stops before the game's start.
  WriteTestImage(run.data_folder() / "default.xex", {.entry_point = 0x820E1FF0});
  run.arguments = {"--game_data_root=" + run.data_folder().string()};
  const TavoResult result = run.Start();
  EXPECT_EQ(LoggedFunctionCount(result), expected) << result.output;
}

TEST(GameLink, TheTestTitleInstallsTheGameAndItsEntryRoutine) {
  const size_t expected = GameFunctionCount() + kTestTitleOwnFunctions;
  TavoRun run(TavoProgram::kTestTitle);
  WriteTestImage(run.data_folder() / "default.xex", {});
  run.arguments = {"--game_data_root=" + run.data_folder().string()};
  const TavoResult result = run.Start();
  EXPECT_EQ(result.exit_code, 0) << result.output;
  EXPECT_EQ(LoggedFunctionCount(result), expected) << result.output;
}

struct FunctionCheckRow {
  const char* name;
  uint32_t address;
  int exit_code;  // 7: the function table has a function there; 1: it has none
};

void PrintTo(const FunctionCheckRow& row, std::ostream* out) {
  *out << row.name;
}

class GameLinkFunctionTable : public ::testing::TestWithParam<FunctionCheckRow> {};

TEST_P(GameLinkFunctionTable, AGuestRoutineFindsWhatTheGameRegistered) {
  const FunctionCheckRow& row = GetParam();
  TavoRun run(TavoProgram::kTestTitle);
  WriteTestImage(
      run.data_folder() / "default.xex",
      {.exit_code = 7, .action = TestImageAction::kCheckFunction, .checked_address = row.address});
  run.arguments = {"--game_data_root=" + run.data_folder().string()};
  const TavoResult result = run.Start();
  EXPECT_EQ(result.exit_code, row.exit_code) << result.output;
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, GameLinkFunctionTable,
    ::testing::Values(FunctionCheckRow{"EngineAllocator", kEngineAllocAddress, 7},
                      FunctionCheckRow{"NoFunction", kAddressWithoutFunction, 1}),
    [](const ::testing::TestParamInfo<FunctionCheckRow>& row) {
      return std::string(row.param.name);
    });

}  // namespace
}  // namespace tavo::test
