/*
 * Loads a TOML configuration file into the flag registry. The parsed tables are flattened into a
 * list of leaves, put in file order, converted to flag text according to the type of the flag they
 * name, and set with the config source. A file that cannot be parsed ends the load with one error;
 * after that, a bad key is reported and the remaining keys are still applied.
 */
#include <algorithm>
#include <optional>

#include <vdkruntime/cvar/config.h>
#include <vdkruntime/cvar/registry.h>

#include "cvar_log.h"
#include "toml_file.h"

namespace vdk::cvar {

namespace {

// A key/value pair of the file, wherever its table is.
struct Leaf {
  std::string name;
  std::string key_path;  // "paths.cache_root", for messages
  // Points into the parsed table, so the TomlFile in LoadConfig has to outlive the leaves.
  const toml::node* node;
  toml::source_position position;
};

// Recurses once per table level; ParseTomlFile has already refused texts that nest too deep for
// this.
void CollectLeaves(const toml::table& table, const std::string& prefix, bool top_level,
                   std::vector<Leaf>& leaves) {
  for (const auto& [key, node] : table) {
    const std::string name(key.str());
    const std::string key_path = prefix.empty() ? name : prefix + "." + name;
    if (const toml::table* child = node.as_table()) {
      // Only the top-level table of this name is left out; one nested in another table is walked
      // like the rest.
      if (top_level && name == kLogCategoriesTable) continue;
      CollectLeaves(*child, key_path, false, leaves);
      continue;
    }
    // The flag is named by the last key alone: cache_root under [paths] sets the flag cache_root,
    // and the table serves only for grouping and messages.
    leaves.push_back(Leaf{name, key_path, &node, node.source().begin});
  }
}

// The value as flag text, or why it cannot be one; a known flag's type decides what is allowed.
struct Conversion {
  std::optional<std::string> text;
  std::string problem;
};

bool TakesInteger(FlagType type) {
  // A double also takes a whole number, so "scale = 2" need not be written as 2.0.
  return type == FlagType::kInt32 || type == FlagType::kUint32 || type == FlagType::kInt64 ||
         type == FlagType::kUint64 || type == FlagType::kDouble;
}

// Checks only the kind of value, not its range: -1 for a uint32 flag passes here and goes on to
// the flag's setter as "-1". With no flag registered, any scalar except a date or time is turned
// into text.
Conversion Convert(const toml::node& node, const std::optional<FlagInfo>& flag) {
  // A pointer, not an optional: GCC 12 takes the optional's flag for uninitialised once inlined.
  const FlagType* type = flag ? &flag->type : nullptr;
  // The failure branch dereferences type, so each condition passed in must be true when type is
  // null.
  auto expect = [&](bool allowed, std::string text) {
    if (allowed) return Conversion{std::move(text), {}};
    return Conversion{std::nullopt, fmt::format("expected {} for the {} flag",
                                                FlagTypeExpectation(*type), FlagTypeName(*type))};
  };
  if (const auto* value = node.as_boolean()) {
    return expect(!type || *type == FlagType::kBool, value->get() ? "true" : "false");
  }
  if (const auto* value = node.as_integer()) {
    return expect(!type || TakesInteger(*type), std::to_string(value->get()));
  }
  if (const auto* value = node.as_floating_point()) {
    return expect(!type || *type == FlagType::kDouble, FormatDoubleText(value->get()));
  }
  if (const auto* value = node.as_string()) {
    return expect(!type || *type == FlagType::kString || *type == FlagType::kPath, value->get());
  }
  if (node.is_array()) return {std::nullopt, "an array is not a flag value"};
  return {std::nullopt, "dates and times are not flag values"};
}

}  // namespace

ConfigLoadResult LoadConfig(const std::filesystem::path& path) {
  ConfigLoadResult result;
  auto report = [&result](std::string message) {
    VDK_LOG_WARN(CvarLog(), "{}", message);
    result.errors.push_back(std::move(message));
  };

  internal::TomlFile file = internal::ParseTomlFile(path);
  if (!file.table) {
    report(std::move(file.error));
    return result;
  }
  result.parsed = true;

  std::vector<Leaf> leaves;
  CollectLeaves(*file.table, {}, true, leaves);
  // File order, so that of two keys naming the same flag the later one wins.
  std::stable_sort(leaves.begin(), leaves.end(), [](const Leaf& a, const Leaf& b) {
    // The column decides between keys on the same line, as in an inline table.
    return a.position.line != b.position.line ? a.position.line < b.position.line
                                              : a.position.column < b.position.column;
  });
  const std::string shown = path.string();
  for (const Leaf& leaf : leaves) {
    auto where = [&] {
      return fmt::format("{}:{}: '{}'", shown, leaf.position.line, leaf.key_path);
    };
    if (!IsValidFlagName(leaf.name)) {
      report(fmt::format("{} is not a valid flag name", where()));
      continue;
    }
    // Looked up for each leaf without holding the registry's lock in between; an unknown name
    // gives no flag and so no type check.
    const Conversion conversion = Convert(*leaf.node, FindFlag(leaf.name));
    if (!conversion.text) {
      report(fmt::format("{}: {}", where(), conversion.problem));
      continue;
    }
    const SetFlagResult set = SetFlagFromSource(leaf.name, *conversion.text, FlagSource::kConfig);
    // The name has no registered flag yet; the registry keeps the text until one is registered, so
    // it is listed apart from the applied names.
    if (set.status == SetFlagStatus::kPending) {
      result.pending.push_back(leaf.name);
    } else if (set.ok()) {
      result.applied.push_back(leaf.name);
    } else {
      report(fmt::format("{}: {}", where(), set.error));
    }
  }
  return result;
}

}  // namespace vdk::cvar
