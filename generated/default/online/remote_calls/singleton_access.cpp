// Stand-ins until the definitions land.
#include "online/remote_calls/singleton_access.h"

#include <cstdlib>

namespace tavo::online::remote_calls {

[[gnu::weak]] uint32_t GetFrameworkRoot() {
  std::abort();
}
[[gnu::weak]] uint32_t GetLiveFrameworkRoot() {
  std::abort();
}
[[gnu::weak]] uint32_t GetFrameworkCore() {
  std::abort();
}
[[gnu::weak]] uint32_t GetPendingCallTable() {
  std::abort();
}

}  // namespace tavo::online::remote_calls
