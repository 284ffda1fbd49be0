#include <vdkruntime/global_critical_region.h>

namespace vdk::thread {
namespace {

// Constant-initialised, so guest code running from static initialisers finds them ready.
constinit std::recursive_mutex region_mutex;
constinit std::atomic<uint32_t> disable_count{0};

}  // namespace

std::recursive_mutex& global_critical_region::mutex() {
  return region_mutex;
}

std::atomic<uint32_t>& global_critical_region::interrupt_disable_count() {
  return disable_count;
}

}  // namespace vdk::thread
