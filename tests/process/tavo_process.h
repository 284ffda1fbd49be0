// Runs the game executable (or the test title) as a child process in a folder of its own, with a
// game data folder, a log file and the test environment (no message boxes, SDL's dummy audio,
// the dummy video driver unless a display is set), and reads back what it logged.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "process/test_title/test_image.h"
#include "support/child_process.h"

namespace tavo::test {

// The game, the test images' title, the end-to-end title (the game with test-only stand-ins).
enum class TavoProgram { kGame, kTestTitle, kEndToEndTitle };

struct TavoResult {
  int exit_code = -1;
  std::string output;
  // Each log line as "[level] message" parts.
  struct LogLine {
    std::string level;
    std::string message;
  };
  std::vector<LogLine> log;

  std::vector<std::string> LogMessages() const;
  bool LogHasLine(std::string_view level, std::string_view message) const;
  bool LogHasLinePrefix(std::string_view level, std::string_view prefix) const;
  bool LogHasLevel(std::string_view level) const;
  bool LogContains(std::string_view text) const;
  // True when each text is part of some log message, the messages in this order.
  bool LogInOrder(const std::vector<std::string>& texts) const;
  // True when a line of the output is exactly the text (what a message box echoes).
  bool OutputHasLine(std::string_view text) const;
};

class TavoRun {
 public:
  explicit TavoRun(TavoProgram program);
  ~TavoRun();
  TavoRun(const TavoRun&) = delete;
  TavoRun& operator=(const TavoRun&) = delete;

  const std::filesystem::path& data_folder() const { return data_folder_; }
  const std::filesystem::path& working_folder() const { return working_folder_; }

  std::vector<std::string> arguments;
  std::map<std::string, std::optional<std::string>> environment;
  // Limits the child's address space (ulimit -v) when set.
  std::optional<uint64_t> address_space_limit_kb;
  // Sends SIGTERM once a log message contains this text.
  std::optional<std::string> terminate_after_line;

  TavoResult Start();

 private:
  std::filesystem::path program_;
  std::filesystem::path root_;
  std::filesystem::path data_folder_;
  std::filesystem::path working_folder_;
  std::filesystem::path log_file_;
};

bool BuiltWithAddressSanitizer();

}  // namespace tavo::test
