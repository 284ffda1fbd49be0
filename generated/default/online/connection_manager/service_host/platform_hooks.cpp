// The platform hooks object and the default object the service host installs.
#include "online/connection_manager/service_host/platform_hooks.h"

#include <array>
#include <atomic>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>
#include <vdkruntime/heap/allocation.h>
#include <vdkruntime/logging.h>

#include "online/connection_manager/service_host_methods.h"
#include "online/connection_manager/service_host/service_host_records.h"
#include "online/connections/calls/call_context.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/framework/generation_address.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/results/framework_result.h"

namespace tavo::online::connection_manager {
namespace {

using vdk::guest::At;

// The order is the contract with the slot constants that CallHooks is given: an entry out of place
// would run the wrong operation with the wrong arguments. The first slot is left 0, and no
// function here calls through it.
constexpr std::array<uint32_t, 6> kHooksSlots{
    0,
    kHooksDefaultStartEntry.kAddress,
    kHooksDefaultStopEntry.kAddress,
    kHooksDefaultCollectLocalAddressesEntry.kAddress,
    kHooksDefaultStartAttemptEntry.kAddress,
    kHooksDefaultHostAddressesEntry.kAddress};
constinit const foundation::FrameworkClass kHooksClass{"PlatformHooks", kHooksSlots};

constinit foundation::GenerationAddress g_default_hooks;
// Holds whichever object is installed, the default one or an application's. It is atomic because
// it is read and replaced without a lock.
std::atomic<uint32_t> g_hooks{0};

// The default object is made anew for each framework generation, so an address kept across a reset
// would name an object of the old one. With 0 stored, CallHooks does nothing until a new object is
// set.
void ResetHooksPointer() {
  g_hooks.store(0);
}
// The initialiser runs for its effect, the registration of the reset function. The value is not
// used.
const bool kHooksResetRegistered = foundation::OnFrameworkReset(&ResetHooksPointer);

uint32_t DefaultStart(uint32_t) {
  vdk::guest::Enter<"PlatformHooksDefaultStart">();
  return 0;
}
VDK_GUEST_FUNCTION(kHooksDefaultStartEntry, DefaultStart);

uint32_t DefaultStop(uint32_t) {
  vdk::guest::Enter<"PlatformHooksDefaultStop">();
  return 0;
}
VDK_GUEST_FUNCTION(kHooksDefaultStopEntry, DefaultStop);

// This program configures no local addresses of its own: the list is left as it is.
uint32_t DefaultCollectLocalAddresses(uint32_t, uint32_t) {
  vdk::guest::Enter<"PlatformHooksDefaultCollectLocalAddresses">();
  return 0;
}
VDK_GUEST_FUNCTION(kHooksDefaultCollectLocalAddressesEntry, DefaultCollectLocalAddresses);

// The attempt ends Succeeded at once: there is no other transport to try the address with.
uint32_t DefaultStartAttempt(uint32_t, uint32_t call, uint32_t, uint32_t) {
  vdk::guest::Enter<"PlatformHooksDefaultStartAttempt">();
  // Without a call there is nothing to end, and the 0 makes StartAttempt return false.
  if (call == 0) return 0;
  vdk::guest::StackLocal<foundation::FrameworkResult> success;
  foundation::StoreResult(success.address(), foundation::kResultSuccess);
  // The call is ended before this function returns, so a caller of StartAttempt must be ready to
  // find it finished already.
  connections::MarkCallSucceeded(call, success.address());
  return 1;
}
VDK_GUEST_FUNCTION(kHooksDefaultStartAttemptEntry, DefaultStartAttempt);

// Both lists stay as they are, so an endpoint-list job goes on with the candidates it already had.
uint32_t DefaultHostAddresses(uint32_t, uint32_t, uint32_t) {
  vdk::guest::Enter<"PlatformHooksDefaultHostAddresses">();
  return 0;
}
VDK_GUEST_FUNCTION(kHooksDefaultHostAddressesEntry, DefaultHostAddresses);

// Signature covers the hooks object as first argument, and Args are the ones after it. The pointer
// is loaded once, so the test for 0 and the call use the same object even when SetPlatformHooks
// runs in between.
template <uint32_t Slot, typename Signature, typename... Args>
uint32_t CallHooks(Args... args) {
  const uint32_t hooks = PlatformHooks();
  if (hooks == 0) return 0;
  return vdk::guest::CallMethod<Signature>(Slot, hooks, args...);
}

}  // namespace

uint32_t PlatformHooksTable() {
  return kHooksClass.Table();
}

uint32_t DefaultPlatformHooks() {
  return g_default_hooks.Get([] {
    const uint32_t hooks = vdk::crt::Malloc(sizeof(PlatformHooksRecord));
    // The 0 returned here reaches SetPlatformHooks when a host is built, and the hook calls then
    // do nothing.
    if (hooks == 0) {
      VDK_LOG_CRITICAL(foundation::OnlineLog(), "no guest memory for the platform hooks object");
      return 0u;
    }
    PlatformHooksRecord& record = At<PlatformHooksRecord>(hooks);
    // The table is set before the address leaves this function, so the first call through the
    // object finds its slots filled.
    record.table = PlatformHooksTable();
    record.wait_hook = 0;
    return hooks;
  });
}

uint32_t PlatformHooks() {
  (void)kHooksResetRegistered;
  return g_hooks.load();
}

// The previous object is neither told nor freed. ConstructServiceHost calls this with the default
// object, so an application's hooks set before a host is built are replaced; they have to be
// installed after it.
void SetPlatformHooks(uint32_t hooks) {
  g_hooks.store(hooks);
}

void PlatformHooksStart() {
  vdk::guest::Enter<"PlatformHooksStart">();
  CallHooks<kHooksStartSlot, uint32_t(uint32_t)>();
}

void PlatformHooksStop() {
  vdk::guest::Enter<"PlatformHooksStop">();
  CallHooks<kHooksStopSlot, uint32_t(uint32_t)>();
}

void CollectLocalAddresses(uint32_t addresses) {
  vdk::guest::Enter<"CollectLocalAddresses">();
  CallHooks<kHooksCollectLocalAddressesSlot, uint32_t(uint32_t, uint32_t)>(addresses);
}

// Any non-zero answer counts as true. Without an installed object the result is false and the call
// is left in the state it had.
bool StartAttempt(uint32_t call, uint32_t address, uint32_t owner) {
  vdk::guest::Enter<"StartAttempt">();
  return CallHooks<kHooksStartAttemptSlot, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
             call, address, owner) != 0;
}

// EndpointListJobHostStep calls this with the host's address-list lock held, so a hook must not
// wait for another thread that needs that lock.
void HandHostAddresses(uint32_t addresses, uint32_t candidates) {
  vdk::guest::Enter<"HandHostAddresses">();
  CallHooks<kHooksHostAddressesSlot, uint32_t(uint32_t, uint32_t, uint32_t)>(addresses,
                                                                             candidates);
}

}  // namespace tavo::online::connection_manager
