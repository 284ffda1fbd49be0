/*
 * Controls the state a hook test runs in and reads back what the hook did. ExpectInFreshProcess
 * has the child print the body's text to stderr and matches it there, while ScopedEnvironment and
 * ScopedTempFolder reach that child through the environment. CoreMessages, FileBytes and
 * LittleEndianAt turn log lines and files into values a test can compare.
 */
#include "hooks_test_support.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include <vdkruntime/platform/env.h>

namespace tavo::test {
namespace {

constexpr const char* kTestFolderVariable = "TAVO_HOOKS_TEST_FOLDER";

std::string EscapeRegex(std::string_view text) {
  std::string escaped;
  for (const char c : text) {
    if (std::strchr("\\^$.|?*+()[]{}", c) != nullptr) escaped.push_back('\\');
    escaped.push_back(c);
  }
  return escaped;
}

void PrintResult(const std::string& text) {
  std::fprintf(stderr, "child result: <%s>\n", text.c_str());
  // std::_Exit does not flush stdio buffers, so the text is flushed here before the child ends.
  std::fflush(stderr);
}

}  // namespace

ScopedEnvironment::ScopedEnvironment(std::initializer_list<Variable> variables)
    : ScopedEnvironment(std::vector<Variable>(variables)) {}

ScopedEnvironment::ScopedEnvironment(const std::vector<Variable>& variables) {
  for (const Variable& variable : variables) {
    const char* value = std::getenv(variable.first.c_str());
    previous_.emplace_back(variable.first,
                           value != nullptr ? std::optional<std::string>(value) : std::nullopt);
    Apply(variable);
  }
}

ScopedEnvironment::~ScopedEnvironment() {
  // Reverse order matters when a name is listed twice: the second entry saved the value set by the
  // first, so the oldest value must be applied last.
  for (auto it = previous_.rbegin(); it != previous_.rend(); ++it)
    Apply(*it);
}

void ScopedEnvironment::Apply(const Variable& variable) {
  const auto& [name, value] = variable;
  if (value.has_value()) {
    setenv(name.c_str(), value->c_str(), 1);
    vdk::platform::env::set(name, *value);
  } else {
    unsetenv(name.c_str());
    vdk::platform::env::unset(name);
  }
}

std::vector<std::string> CoreMessages::Messages(std::string_view text) const {
  constexpr std::string_view kPrefix = "[core] [info] ";
  std::vector<std::string> found;
  for (const std::string& line : capture_.Lines()) {
    if (line.rfind(kPrefix, 0) != 0 || line.find(text) == std::string::npos) continue;
    found.push_back(line.substr(kPrefix.size()));
  }
  return found;
}

void ExpectInFreshProcess(const std::function<std::string()>& body, const std::string& expected,
                          ChildEnd end) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        PrintResult(body());
        if (end == ChildEnd::kExitHandlers) std::exit(0);
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "child result: <" + EscapeRegex(expected) + ">");
}

ScopedTempFolder::ScopedTempFolder() {
  // owned_ stays false here, which makes the child's destructor leave the folder that the parent
  // has yet to read.
  if (const char* inherited = std::getenv(kTestFolderVariable)) {
    path_ = inherited;
    return;
  }
  std::string pattern = (std::filesystem::temp_directory_path() / "tavo_hooks_XXXXXX").string();
  // mkdtemp replaces the XXXXXX in place, so pattern holds the real path afterwards; on failure
  // the path stays empty and nothing is removed later.
  if (mkdtemp(pattern.data()) == nullptr) return;
  path_ = pattern;
  owned_ = true;
  setenv(kTestFolderVariable, pattern.c_str(), 1);
}

ScopedTempFolder::~ScopedTempFolder() {
  if (!owned_) return;
  unsetenv(kTestFolderVariable);
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::vector<uint8_t> FileBytes(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {});
}

uint64_t LittleEndianAt(const std::vector<uint8_t>& bytes, size_t offset, size_t width) {
  uint64_t value = 0;
  // Bytes past the end count as zero, and width may be at most 8. The bytes 34 12 with width 2
  // give 0x1234.
  for (size_t i = 0; i < width && offset + i < bytes.size(); ++i) {
    value |= static_cast<uint64_t>(bytes[offset + i]) << (8 * i);
  }
  return value;
}

}  // namespace tavo::test
