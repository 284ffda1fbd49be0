// Shared helpers of the hook tests: environment variables for one test, the hooks' log messages,
// checks that a hook left the context alone, and bodies run in a fresh process of this test
// program, where every switch that is read once per process starts from the variables.
#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <support/log_capture.h>

#include <vdk/ppc/context.h>
#include <vdkruntime/logging.h>

namespace tavo::test {

// Sets (or, for nullopt, removes) variables in the process environment, which child processes
// inherit, and in the runtime's copy, which the hooks read; puts both back on destruction.
class ScopedEnvironment {
 public:
  using Variable = std::pair<std::string, std::optional<std::string>>;
  ScopedEnvironment(std::initializer_list<Variable> variables);
  explicit ScopedEnvironment(const std::vector<Variable>& variables);
  ~ScopedEnvironment();
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  static void Apply(const Variable& variable);
  std::vector<Variable> previous_;
};

// Captures the "core" category at info level; Messages gives the captured messages that contain
// the text, without the "[core] [info] " prefix.
class CoreMessages {
 public:
  std::vector<std::string> Messages(std::string_view text) const;

 private:
  const vdk::LogCategoryId core_ = vdk::RegisterLogCategory("core");
  ScopedLogLevel level_{core_, spdlog::level::info};
  LogCapture capture_;
};

// A byte copy of a context, to check that a hook changed no register it does not document.
struct ContextSnapshot {
  explicit ContextSnapshot(const vdk::PPCContext& ctx) { std::memcpy(&saved, &ctx, sizeof saved); }
  bool Matches(const vdk::PPCContext& ctx) const {
    return std::memcmp(&saved, &ctx, sizeof saved) == 0;
  }
  vdk::PPCContext saved;
};

// How a child process of ExpectInFreshProcess ends after its body: at once (as the shell's window
// close does) or through exit(), which runs the exit handlers.
enum class ChildEnd { kImmediate, kExitHandlers };

// Runs the body in a new process of this test program (fork and exec, started with the
// environment as it is now) and expects the text it returns to equal `expected`; the child then
// ends with exit code 0. In the child, the test (fixture included) runs again from its start up
// to this call, so the body sees what the test set up before the call.
void ExpectInFreshProcess(const std::function<std::string()>& body, const std::string& expected,
                          ChildEnd end = ChildEnd::kImmediate);

// A fresh folder for the test's files, removed with everything in it on destruction. Its path is
// handed down in the environment, so a child process of ExpectInFreshProcess, which runs the test
// again from its start, uses the same folder (and leaves it to the parent).
class ScopedTempFolder {
 public:
  ScopedTempFolder();
  ~ScopedTempFolder();
  ScopedTempFolder(const ScopedTempFolder&) = delete;
  ScopedTempFolder& operator=(const ScopedTempFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
  bool owned_ = false;
};

// The file's bytes; empty when it does not exist.
std::vector<uint8_t> FileBytes(const std::filesystem::path& path);

// A little-endian field of an event record in a byte buffer.
uint64_t LittleEndianAt(const std::vector<uint8_t>& bytes, size_t offset, size_t width);

}  // namespace tavo::test
