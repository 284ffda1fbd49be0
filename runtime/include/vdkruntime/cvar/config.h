// The configuration file: TOML whose keys name flags.
//
//   fullscreen = true              # a top-level key sets the flag of that name
//   [paths]                        # tables only group flags: the key inside names the flag, at
//   cache_root = "/tmp/cache"      # any depth ([a.b] x = 1 sets the flag x)
//   [log_categories]               # reserved for logging: category levels (log_config.h)
//   cpu = "debug"
//
// Value types: a boolean flag takes a TOML boolean; an integer flag an integer in its range; a
// double flag an integer or a float; a text or path flag a string. Arrays, dates and times are
// not flag values. A key no flag has is kept pending as its text (registry.h).
//
// Limits: a file larger than 1 MiB, or one with a key path more than 64 levels deep (counting
// each table header name, one more for an array of tables, each dotted key name, each array and
// each inline table's key names), is refused whole with one warning, like a malformed file.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vdk::cvar {

inline constexpr std::string_view kLogCategoriesTable = "log_categories";

struct ConfigLoadResult {
  // False when the file could not be read, is not valid TOML or passes a limit above; then no
  // flag changed.
  bool parsed = false;
  // One message per problem: the parse error with its line and column, or the key with what was
  // wrong with its value (that flag left as it was). Each is also logged as a warning.
  std::vector<std::string> errors;
  // Keys naming registered flags (set, already holding the value, or kept because a higher-ranked
  // source set them), and keys kept pending; both in file order.
  std::vector<std::string> applied;
  std::vector<std::string> pending;
};

// Applies the file as the configuration source (registry.h ranks it below the environment and
// the command line).
ConfigLoadResult LoadConfig(const std::filesystem::path& path);

}  // namespace vdk::cvar
