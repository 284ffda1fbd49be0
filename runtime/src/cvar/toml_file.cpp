#include "toml_file.h"

#include <fstream>
#include <sstream>

#include <fmt/format.h>

namespace vdk::cvar::internal {

TomlFile ParseTomlFile(const std::filesystem::path& path) {
  const std::string shown = path.string();
  std::ifstream file(path, std::ios::binary);
  if (!file) return {std::nullopt, fmt::format("Config file {} cannot be opened", shown)};
  std::ostringstream text;
  text << file.rdbuf();
  if (file.bad()) return {std::nullopt, fmt::format("Config file {} cannot be read", shown)};
  try {
    return {toml::parse(std::move(text).str(), shown), {}};
  } catch (const toml::parse_error& error) {
    const toml::source_position where = error.source().begin;
    return {std::nullopt, fmt::format("Config file {} is not valid TOML (line {}, column {}): {}",
                                      shown, where.line, where.column, error.description())};
  }
}

}  // namespace vdk::cvar::internal
