// Stand-ins until the definitions land.
#include "online/serialisation/service_hooks.h"

#include <cstdlib>

namespace tavo::online::serialisation {

// Each function here is a weak definition that calls std::abort, so a call that reaches one ends
// the process and returns nothing. A strong definition with the same name and parameter types
// takes its place at link time without a duplicate-symbol error; one whose parameter types differ
// is a separate overload and replaces nothing.
[[gnu::weak]] bool SetServiceHandler(uint32_t /*unused*/, uint32_t /*kind*/, uint32_t /*handler*/) {
  std::abort();
}
[[gnu::weak]] bool ClearServiceHandler(uint32_t /*unused*/, uint32_t /*kind*/) {
  std::abort();
}
[[gnu::weak]] uint32_t GetServiceMember() {
  std::abort();
}
[[gnu::weak]] void ServiceUserDestroy(uint32_t /*object*/) {
  std::abort();
}
[[gnu::weak]] void ReleaseServiceObject() {
  std::abort();
}
[[gnu::weak]] void SetServiceTimeout(int32_t /*timeout*/) {
  std::abort();
}
[[gnu::weak]] uint32_t GetServiceTimeout() {
  std::abort();
}
[[gnu::weak]] uint32_t ApplyDefaultNetworkHost(uint32_t /*result*/, uint32_t /*request*/) {
  std::abort();
}
[[gnu::weak]] uint32_t GetMaxPayloadSize() {
  std::abort();
}
[[gnu::weak]] uint32_t GetWideHeaderSwitch() {
  std::abort();
}
[[gnu::weak]] void SetWideHeaderSwitch(uint32_t /*on*/) {
  std::abort();
}

}  // namespace tavo::online::serialisation
