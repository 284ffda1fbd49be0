// Stand-ins until the definitions land.
#include "online/serialisation/per_instance_values.h"

#include <cstdlib>

namespace tavo::online::serialisation {

// The abort never returns, so no value is needed after it and no caller goes on with an invented
// one.
[[gnu::weak]] uint32_t GetInstanceShortValue(uint32_t /*variable*/) {
  std::abort();
}
[[gnu::weak]] uint32_t SetInstanceShortValue(uint32_t /*variable*/, uint32_t /*value*/) {
  std::abort();
}
[[gnu::weak]] uint32_t GetPacketKindSettings(uint32_t /*kind*/) {
  std::abort();
}
[[gnu::weak]] uint32_t GetInstanceShortSetting() {
  std::abort();
}
// Without the abort a void setter would drop the value silently and the caller would carry on.
[[gnu::weak]] void SetInstanceShortSetting(uint32_t /*value*/) {
  std::abort();
}
[[gnu::weak]] uint32_t InstanceShortSettingVariable() {
  std::abort();
}
[[gnu::weak]] void PerInstanceVariableDestroy(uint32_t /*variable*/) {
  std::abort();
}
// Ends the process whatever the flags are, so nothing is destroyed or freed first.
[[gnu::weak]] uint32_t PerInstanceVariableDeletingDestroy(uint32_t /*variable*/, uint32_t /*flags*/) {
  std::abort();
}

}  // namespace tavo::online::serialisation
