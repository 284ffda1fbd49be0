/*
 * Reads a configuration file into memory and parses it, reporting failures as an error text
 * instead of throwing. Size is checked first, then nesting, and only then does the parser run,
 * because it recurses and must not see a text that nests too deep.
 */
#include "toml_file.h"

#include <algorithm>
#include <fstream>

#include <fmt/format.h>

#include "toml_nesting.h"

namespace vdk::cvar::internal {

TomlFile ParseTomlFile(const std::filesystem::path& path) {
  const std::string shown = path.string();
  std::ifstream file(path, std::ios::binary);
  if (!file) return {std::nullopt, fmt::format("Config file {} cannot be opened", shown)};
  // Read up to one byte more than allowed, which tells a file that is too large from one that
  // just fits.
  std::string text;
  char block[16384];
  // A short last read sets the stream's fail bit and ends the loop, but gcount still tells how
  // many bytes arrived. That is why only bad() counts as a read error below.
  while (text.size() <= kMaxConfigFileBytes && file) {
    file.read(block, static_cast<std::streamsize>(
                         std::min(sizeof block, kMaxConfigFileBytes + 1 - text.size())));
    text.append(block, static_cast<size_t>(file.gcount()));
  }
  if (file.bad()) return {std::nullopt, fmt::format("Config file {} cannot be read", shown)};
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
    // An empty file is valid TOML and gives an empty table, which is not the same as no table.
    return {toml::parse(std::move(text), shown), {}};
  } catch (const toml::parse_error& error) {
    const toml::source_position where = error.source().begin;
    return {std::nullopt, fmt::format("Config file {} is not valid TOML (line {}, column {}): {}",
                                      shown, where.line, where.column, error.description())};
  }
}

}  // namespace vdk::cvar::internal
