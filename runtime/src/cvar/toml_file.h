// Reading the configuration file as TOML, shared by the flags and the logging set-up.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include <toml++/toml.h>

namespace vdk::cvar::internal {

struct TomlFile {
  // Empty when the file cannot be read or is not valid TOML; then error says why (with the line
  // and column of a syntax error).
  std::optional<toml::table> table;
  std::string error;
};

TomlFile ParseTomlFile(const std::filesystem::path& path);

}  // namespace vdk::cvar::internal
