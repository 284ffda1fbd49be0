// Test support for runs of the installation's scripts: a fixture that points the app's installation
// paths at the python.exe double, selects a scenario, reads back the command lines the doubles
// recorded, and puts the app's global state back afterwards.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on

#include "app_state.h"
#include "launcher_test_support.h"
#include "localized_text.h"
#include "mods.h"
#include "settings_model.h"
#include "text_ops.h"

namespace tavo::launcher::test {

// The bytes of a fixture file under tests/launcher/scenarios; fails the test when it is missing.
inline std::string FixtureBytes(const std::wstring& name) {
  const std::wstring path = ScenarioPath(name);
  EXPECT_TRUE(FileExists(path)) << "missing fixture " << ToUtf8(name);
  return ReadWholeFile(path);
}

// The arguments after the program, as CommandLineToArgvW splits a command line.
inline std::vector<std::wstring> SplitCommandLine(const std::wstring& command_line) {
  int count = 0;
  wchar_t** argv = CommandLineToArgvW(command_line.c_str(), &count);
  std::vector<std::wstring> arguments;
  for (int i = 1; argv != nullptr && i < count; ++i)
    arguments.emplace_back(argv[i]);
  if (argv != nullptr) LocalFree(argv);
  return arguments;
}

// Points the app at the python.exe double with home and tools folders that need not exist, and
// restores the app state, the UI text map and the UI language when the test ends.
class ScriptDoubleTest : public ::testing::Test {
 protected:
  static constexpr wchar_t kHome[] = L"C:\\Brisko Home";
  static constexpr wchar_t kTools[] = L"C:\\Brisko Home\\tools";

  void SetUp() override {
    saved_state_ = g_app_state;
    saved_text_map_ = g_ui_text_map;
    saved_language_ = g_ui_language;
    g_app_state.pythonPath = DoublePath(L"python.exe");
    g_app_state.homeFolder = kHome;
    g_app_state.toolsFolder = kTools;
    g_app_state.releasesFolder.clear();
    UseScenario(L"");
  }

  void TearDown() override {
    session_.reset();
    g_app_state = saved_state_;
    g_ui_text_map = saved_text_map_;
    g_ui_language = saved_language_;
  }

  // The scenario the doubles follow (a file under tests/launcher/scenarios; empty: none, the
  // double only records its run and exits with 0). Starts a new record of runs.
  void UseScenario(const std::wstring& name) {
    session_.reset();
    DeleteFileW(folder_.Child(L"double_calls.log").c_str());
    session_ = std::make_unique<DoubleSession>(folder_, name.empty() ? L"" : ScenarioPath(name));
  }

  // The arguments of every recorded double run, in order, without the program.
  std::vector<std::vector<std::wstring>> RecordedRuns() const {
    std::vector<std::vector<std::wstring>> runs;
    for (const DoubleSession::Call& call : session_->Calls()) {
      runs.emplace_back(
          call.arguments.size() > 1 ? call.arguments.begin() + 1 : call.arguments.end(),
          call.arguments.end());
    }
    return runs;
  }

  const TempFolder& folder() const { return folder_; }

 private:
  TempFolder folder_;
  std::unique_ptr<DoubleSession> session_;
  SettingsAppState saved_state_;
  UiTextMap saved_text_map_;
  std::wstring saved_language_;
};

}  // namespace tavo::launcher::test
