#include "toml_file.h"

#include <fstream>

#include <fmt/format.h>

#include "toml_nesting.h"

namespace vdk::cvar::internal {

TomlFile ParseTomlFile(const std::filesystem::path& path) {
  const std::string shown = path.string();
  std::ifstream file(path, std::ios::binary);
  if (!file) return {std::nullopt, fmt::format("Config file {} cannot be opened", shown)};
  // One byte more than allowed tells a file that is too large from one that just fits.
  std::string text(kMaxConfigFileBytes + 1, '\0');
  file.read(text.data(), static_cast<std::streamsize>(text.size()));
  if (file.bad()) return {std::nullopt, fmt::format("Config file {} cannot be read", shown)};
  text.resize(static_cast<size_t>(file.gcount()));
  if (text.size() > kMaxConfigFileBytes) {
    return {std::nullopt,
            fmt::format("Config file {} is larger than {} bytes", shown, kMaxConfigFileBytes)};
  }
  if (const std::optional<TomlPosition> where = FindExcessiveNesting(text)) {
    return {std::nullopt,
            fmt::format("Config file {} is refused (line {}, column {}): a key is nested more "
                        "than {} levels deep",
                        shown, where->line, where->column, kMaxTomlNesting)};
  }
  try {
    return {toml::parse(std::move(text), shown), {}};
  } catch (const toml::parse_error& error) {
    const toml::source_position where = error.source().begin;
    return {std::nullopt, fmt::format("Config file {} is not valid TOML (line {}, column {}): {}",
                                      shown, where.line, where.column, error.description())};
  }
}

}  // namespace vdk::cvar::internal
