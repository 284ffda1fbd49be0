/*
 * Looks variables up in the runtime's environment on every call without caching; an unset variable
 * equals no value, not even an empty one.
 */
#include "hooks/env_switch.h"

#include <optional>
#include <string>

#include <vdkruntime/platform/env.h>

namespace tavo::hooks {

bool EnvEquals(std::string_view name, std::string_view value) {
  const std::optional<std::string> set = vdk::platform::env::get(name);
  return set.has_value() && *set == value;
}

bool EnvIsSet(std::string_view name) {
  return vdk::platform::env::is_set(name);
}

bool NonIntrusive() {
  return EnvIsSet("TAVO_NONINTRUSIVE");
}

}  // namespace tavo::hooks
