// The fixture of the UI script tests: runs tavo_launcher.exe --ui-test with a script against the
// doubles, on an X display of its own, and reads back ui_test.log, the state dumps and the command
// lines the doubles recorded.
#pragma once

#include <algorithm>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "launcher_test_support.h"

namespace tavo::launcher::test {

// One state dump: its lines in order, and the value of the first line with each key.
struct Dump {
  std::vector<std::string> lines;
  std::map<std::string, std::string> values;

  std::string operator[](const std::string& key) const {
    const auto found = values.find(key);
    return found == values.end() ? "<missing " + key + ">" : found->second;
  }
};

class UiScriptTest : public ::testing::Test {
 protected:
  struct Run {
    uint32_t exitCode = 0;
    std::vector<std::string> log;
    // The run's log as one text, for a failed check's message.
    std::string Log() const {
      std::string text = "ui_test.log:\n";
      for (const std::string& line : log)
        text += line + "\n";
      return text;
    }
  };

  // Runs `script` (lines joined with LF) against the scenario file of tests/launcher/scenarios.
  Run RunScript(const std::string& script, const std::wstring& scenario = L"ui\\window.scenario") {
    CreateDirectoryW(home().c_str(), nullptr);
    session_ = std::make_unique<DoubleSession>(folder_, ScenarioPath(scenario));
    const std::wstring script_path = folder_.WriteFile(L"script.txt", script);
    const ProgramRun program =
        RunProgram(LauncherPath(),
                   {L"--home", home(), L"--tools", home() + L"\\tools", L"--python",
                    DoublePath(L"python.exe"), L"--ui-test", script_path, L"--out", folder_.path()},
                   120000);
    EXPECT_TRUE(program.started);
    EXPECT_FALSE(program.timed_out);
    Run run;
    run.exitCode = program.exit_code;
    run.log = OutputLines(ReadFileBytes(folder_.Child(L"ui_test.log")));
    return run;
  }

  Dump ReadDump(const std::wstring& name) const {
    Dump dump;
    dump.lines = OutputLines(ReadFileBytes(folder_.Child(name + L".txt")));
    for (const std::string& line : dump.lines) {
      const size_t equals = line.find('=');
      if (equals != std::string::npos)
        dump.values.emplace(line.substr(0, equals), line.substr(equals + 1));
    }
    EXPECT_FALSE(dump.lines.empty()) << "no dump " << ToUtf8(name);
    return dump;
  }

  // The arguments of every python.exe run whose arguments hold `word`, without the program.
  std::vector<std::vector<std::wstring>> ScriptRuns(const std::wstring& word) const {
    std::vector<std::vector<std::wstring>> runs;
    for (const DoubleSession::Call& call : session_->Calls(L"python.exe")) {
      std::vector<std::wstring> arguments(call.arguments.begin() + 1, call.arguments.end());
      if (std::find(arguments.begin(), arguments.end(), word) != arguments.end())
        runs.push_back(std::move(arguments));
    }
    return runs;
  }

  // The layout self-checks of one dump.
  static void ExpectSoundLayout(const Dump& dump, const std::string& name) {
    SCOPED_TRACE(name);
    EXPECT_THAT(dump["controls"], ::testing::HasSubstr(" overlaps=0 outside=0"));
    EXPECT_EQ(dump["text_clipped"], "0");
    EXPECT_THAT(dump["in_view"], ::testing::StartsWith("save:1 play:1 close:1 restore:"));
    EXPECT_THAT(dump["in_view"], ::testing::Not(::testing::HasSubstr("restore:0")));
    EXPECT_EQ(dump["header_clipped"], "0");
  }

  std::wstring home() const { return folder_.Child(L"home"); }
  const TempFolder& folder() const { return folder_; }

 private:
  TempFolder folder_;
  std::unique_ptr<DoubleSession> session_;
};

// Values of "key value pair" items in a dump line value (" enabled=1" and the like).
inline std::string Field(const std::string& value, const std::string& name) {
  std::istringstream items(value);
  std::string item;
  while (items >> item) {
    if (item.rfind(name + "=", 0) == 0) return item.substr(name.size() + 1);
  }
  return "<missing " + name + ">";
}

}  // namespace tavo::launcher::test
