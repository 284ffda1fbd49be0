// The configuration file (tavo.toml) as the flags and the logging set-up read it. A file the
// nesting check lets through must never nest deeper than the check's bound allows.
#include <string>
#include <utility>
#include <vector>

#include <vdkruntime/cvar/config.h>
#include <vdkruntime/cvar/flag.h>
#include <vdkruntime/cvar/registry.h>
#include <vdkruntime/log_config.h>

#include "cvar/toml_file.h"
#include "cvar/toml_nesting.h"
#include "fuzz_files.h"
#include "fuzz_quiet.h"

namespace {

using tavo::fuzz::FuzzCheck;

// The deepest node below the table, walked with a stack of its own.
size_t Depth(const toml::node& root) {
  size_t deepest = 0;
  std::vector<std::pair<const toml::node*, size_t>> pending{{&root, 0}};
  while (!pending.empty()) {
    const auto [node, depth] = pending.back();
    pending.pop_back();
    deepest = std::max(deepest, depth);
    if (const toml::table* table = node->as_table()) {
      for (const auto& [key, child] : *table)
        pending.emplace_back(&child, depth + 1);
    } else if (const toml::array* array = node->as_array()) {
      for (const toml::node& child : *array)
        pending.emplace_back(&child, depth + 1);
    }
  }
  return deepest;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tavo::fuzz::QuietLogs();
  const tavo::fuzz::MemoryFile file(data, size);

  const vdk::cvar::internal::TomlFile parsed = vdk::cvar::internal::ParseTomlFile(file.path());
  FuzzCheck(parsed.table.has_value() != !parsed.error.empty(), "a table or an error");
  // Each level as written is a name or a bracket; an array of tables adds one node per name.
  if (parsed.table) {
    FuzzCheck(Depth(*parsed.table) <= 2 * vdk::cvar::internal::kMaxTomlNesting, "nesting bound");
  }

  const vdk::cvar::ConfigLoadResult result = vdk::cvar::LoadConfig(file.path());
  FuzzCheck(result.parsed == parsed.table.has_value(), "LoadConfig parses as ParseTomlFile");
  vdk::ParseCategoryLevelsFromConfig(file.path());
  // Keys no flag has stay pending; claiming them keeps the registry from growing over the run.
  for (const std::string& name : vdk::cvar::UnclaimedFlags()) {
    const vdk::cvar::Flag<std::string> claim(name, "");
  }
  return 0;
}
