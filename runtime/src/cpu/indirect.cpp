/*
 * Keeps a process-wide map from guest addresses to host functions and resolves indirect calls in
 * it; a miss is logged and raised as an execute fault. Lookups share a lock that registration
 * takes exclusively.
 */
#include <mutex>
#include <shared_mutex>
#include <unordered_map>

#include <vdkruntime/exceptions.h>
#include <vdkruntime/indirect.h>
#include <vdkruntime/logging.h>

#include "cpu_log.h"

namespace vdk::runtime {

namespace {

class ExtraFunctions {
 public:
  GuestFunction Find(uint32_t address) const {
    std::shared_lock lock(mutex_);
    auto it = functions_.find(address);
    return it != functions_.end() ? it->second : nullptr;
  }

  void Set(uint32_t address, GuestFunction fn) {
    std::unique_lock lock(mutex_);
    if (fn != nullptr) {
      functions_[address] = fn;
    } else {
      // A null function unregisters the address; erasing an absent one does nothing.
      functions_.erase(address);
    }
  }

 private:
  mutable std::shared_mutex mutex_;
  std::unordered_map<uint32_t, GuestFunction> functions_;
};

// Never destroyed: guest threads may still resolve calls while the process exits.
ExtraFunctions& Extras() {
  static ExtraFunctions* extras = new ExtraFunctions();
  return *extras;
}

}  // namespace

GuestFunction ResolveIndirectFunction(uint32_t guest_address) {
  if (GuestFunction fn = Extras().Find(guest_address)) return fn;
  VDK_LOG_ERROR(CpuLog(), "Indirect call to {:08X}: no guest function there", guest_address);
  // Control must not come back from this call, as there is no function to return.
  // FindExtraFunction reports the same miss as null.
  exceptions::RaiseExecuteFault(guest_address);
}

GuestFunction FindExtraFunction(uint32_t guest_address) {
  return Extras().Find(guest_address);
}

void RegisterExtraFunction(uint32_t guest_address, GuestFunction fn) {
  Extras().Set(guest_address, fn);
}

}  // namespace vdk::runtime
