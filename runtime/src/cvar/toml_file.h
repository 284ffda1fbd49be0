// Reading the configuration file as TOML, shared by the flags and the logging set-up.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

#include <toml++/toml.h>

namespace vdk::cvar::internal {

// A configuration file is a few kilobytes; a larger one is refused (read no further than one
// byte past this).
inline constexpr size_t kMaxConfigFileBytes = size_t{1} << 20;

struct TomlFile {
  // Empty when the file cannot be read, is larger than kMaxConfigFileBytes, nests deeper than
  // kMaxTomlNesting (toml_nesting.h) or is not valid TOML; then error says why (with the line and
  // column of a syntax error or of the key nested too deep).
  std::optional<toml::table> table;
  std::string error;
};

TomlFile ParseTomlFile(const std::filesystem::path& path);

}  // namespace vdk::cvar::internal
