// The UI test runner's input commands: key buttons clicked, right-clicked and clicked with any
// mouse button, keys typed, controller rows clicked, simulated controllers, controller readings
// and HID reports fed in, the capture clock advanced, and the window deactivated. Each reaches the
// same messages, filters and operations that real input reaches.
#pragma once

#include <string>
#include <vector>

namespace tavo::launcher {

// The run's log as a command sees it.
class UiTestLog {
 public:
  virtual ~UiTestLog() = default;
  virtual void Log(const std::wstring& line) = 0;
  // Logs the line and counts a failure.
  virtual void Fail(const std::wstring& line) = 0;
};

// Runs an input command with the tokens of its script line (token 0 is the command name). Returns
// false when `name` is no input command; `pump` tells whether the runner pumps after it.
bool RunInputCommand(const std::vector<std::wstring>& tokens, UiTestLog& log, bool& pump);

}  // namespace tavo::launcher
