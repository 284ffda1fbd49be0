/*
 * Turns command-line arguments and prefixed environment variables into flag settings and passes
 * them to the registry tagged with their source. Init walks the arguments once, sets flags as it
 * meets them and returns what is left as positional arguments. Bad names and missing values are
 * logged and skipped, so neither function stops at the first mistake.
 */
#include <optional>

#include <vdkruntime/cvar/command_line.h>
#include <vdkruntime/cvar/library_flags.h>
#include <vdkruntime/cvar/registry.h>
#include <vdkruntime/platform/env.h>

#include "cvar_log.h"

namespace vdk::cvar {

namespace {

void Apply(std::string_view name, std::string_view text, FlagSource source) {
  SetFlagResult result = SetFlagFromSource(name, text, source);
  if (!result.ok()) VDK_LOG_WARN(CvarLog(), "{}", result.error);
}

bool IsFlagArgument(std::string_view argument) {
  // A lone "--" is too short to count, which leaves it for Init to treat as the end of the flags;
  // "-v" is positional.
  return argument.size() > 2 && argument.starts_with("--");
}

}  // namespace

std::vector<std::string> Init(int argc, const char* const* argv) {
  Library();  // the library's own flags take part in parsing with their types
  std::vector<std::string> positional;
  bool flags_ended = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i] != nullptr ? argv[i] : "";
    if (flags_ended || !IsFlagArgument(argument)) {
      if (!flags_ended && argument == "--") {
        flags_ended = true;
      } else {
        positional.emplace_back(argument);
      }
      continue;
    }
    std::string_view name = argument.substr(2);
    std::optional<std::string_view> value;
    // Only the first '=' splits: "--a=b=c" gives a the value "b=c", and "--a=" gives it an empty
    // value without taking the next argument.
    if (const size_t equals = name.find('='); equals != std::string_view::npos) {
      value = name.substr(equals + 1);
      name = name.substr(0, equals);
    }
    if (!IsValidFlagName(name)) {
      VDK_LOG_WARN(CvarLog(), "Ignoring '{}': not a valid flag name", argument);
      continue;
    }
    if (!value) {
      const std::optional<FlagInfo> flag = FindFlag(name);
      const bool is_bool = flag && flag->type == FlagType::kBool;
      const bool next_available = i + 1 < argc && argv[i + 1] != nullptr &&
                                  !std::string_view(argv[i + 1]).starts_with("--");
      // A known boolean takes the next argument only if it reads as a boolean: "--flag off"
      // consumes "off", while "--flag game.bin" sets true and leaves "game.bin" positional. Other
      // names, unknown ones included, take whatever follows unless it starts with "--", so
      // "--count -5" works.
      if (next_available && (!is_bool || ParseBoolText(argv[i + 1]).has_value())) {
        value = argv[++i];
      } else if (is_bool || !flag) {
        // A bare name: true for a boolean, and pending as true until the name is registered.
        value = "true";
      } else {
        VDK_LOG_WARN(CvarLog(), "Flag '--{}' needs a value ({})", name,
                     FlagTypeExpectation(flag->type));
        continue;
      }
    }
    Apply(name, *value, FlagSource::kCommandLine);
  }
  return positional;
}

void ApplyEnvironment() {
  for (const auto& [variable, value] : platform::env::snapshot()) {
    if (!variable.starts_with(kEnvironmentPrefix)) continue;
    std::string name = variable.substr(kEnvironmentPrefix.size());
    for (char& c : name) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    // Also drops a variable that consists of the prefix alone, since an empty name is not valid.
    if (!IsValidFlagName(name)) {
      VDK_LOG_WARN(CvarLog(), "Ignoring environment variable {}: not a valid flag name", variable);
      continue;
    }
    Apply(name, value, FlagSource::kEnvironment);
  }
}

}  // namespace vdk::cvar
