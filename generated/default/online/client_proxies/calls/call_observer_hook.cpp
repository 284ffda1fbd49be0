// The call observer hook: installing, removing and telling the process-wide observer.
#include "online/client_proxies/calls/call_observer_hook.h"

#include <array>
#include <atomic>

#include <vdk/guest/be.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>

#include "online/connections/core/framework_core.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/framework/state.h"
#include "online/protocol_types/small_types/holder_factory.h"

namespace tavo::online::client_proxies {
namespace {

using vdk::guest::At;

// Only the first two slots, the deleting and the plain destructor, have functions in this class;
// the other three hold 0.
constexpr std::array<uint32_t, kCallObserverSlotCount> kCallObserverSlots{
    kDeleteCallObserverHookEntry.kAddress, kDestroyCallObserverHookEntry.kAddress, 0, 0, 0};
constinit const foundation::FrameworkClass kCallObserverClass{"CallObserverHook",
                                                              kCallObserverSlots};

// These calls go through the observer's own class table, so the function reached depends on the
// table in the object's first word at that moment.
inline constexpr vdk::guest::Method<kCallObserverRequestStartSlot, void(uint32_t)> kRequestStart;
inline constexpr vdk::guest::Method<kCallObserverRequestEndSlot, void(uint32_t, uint32_t)>
    kRequestEnd;
inline constexpr vdk::guest::Method<kCallObserverWantsEndSlot, uint32_t(uint32_t)> kWantsEnd;

// Written and read under the master lock; atomic so a reader outside it never tears.
std::atomic<uint32_t> g_observer{0};
// A framework reset drops only the address; the hook itself is neither called nor destroyed.
void ForgetObserver() { g_observer.store(0); }
// The flag exists so that its initialiser registers the reset step during static initialisation;
// nothing reads it.
[[maybe_unused]] const bool g_reset_registered = foundation::OnFrameworkReset(&ForgetObserver);

// The hook has no fields of its own: its first word is its class.
void SetTable(uint32_t hook, uint32_t table) { At<vdk::be_u32>(hook) = table; }

}  // namespace

uint32_t CallObserverHookTable() { return kCallObserverClass.Table(); }

uint32_t ConstructCallObserverHook(uint32_t hook) {
  vdk::guest::Enter<"ConstructCallObserverHook">();
  // The table is stored before the hook is published, so a thread that finds the observer never
  // sees an object without a class. Publishing replaces an earlier observer without destroying it.
  SetTable(hook, kCallObserverClass.Table());
  const connections::MasterLockScope lock;
  g_observer.store(hook);
  return hook;
}

void DestroyCallObserverHook(uint32_t hook) {
  vdk::guest::Enter(kDestroyCallObserverHookEntry);
  SetTable(hook, kCallObserverClass.Table());
  {
    // Notifiers hold this lock across their calls, so clearing the word waits for a running
    // notification to finish. Only then does the table change to the interface base, when no
    // notifier can be calling through it.
    const connections::MasterLockScope lock;
    g_observer.store(0);
  }
  SetTable(hook, protocol_types::InterfaceBaseATable());
}
VDK_GUEST_FUNCTION(kDestroyCallObserverHookEntry, DestroyCallObserverHook);

uint32_t DeleteCallObserverHook(uint32_t hook, uint32_t flags) {
  vdk::guest::Enter(kDeleteCallObserverHookEntry);
  // The hook is taken out of the global word before its storage goes. Bit 0 of `flags` decides
  // whether it is freed; the returned address is the same either way, and after a free it must not
  // be dereferenced.
  DestroyCallObserverHook(hook);
  if ((flags & 1) != 0) core_runtime::FrameworkDelete(hook);
  return hook;
}
VDK_GUEST_FUNCTION(kDeleteCallObserverHookEntry, DeleteCallObserverHook);

// Read without the master lock, so the answer can be out of date as soon as it is returned.
uint32_t InstalledCallObserver() { return g_observer.load(); }

void NotifyRequestStart() {
  vdk::guest::Enter<"NotifyRequestStart">();
  // Held until the observer returns, not just for the load, so that the hook cannot be destroyed
  // on another thread in the middle of the call.
  const connections::MasterLockScope lock;
  if (const uint32_t observer = g_observer.load(); observer != 0) kRequestStart(observer);
}

void NotifyRequestEnd(uint32_t connection) {
  vdk::guest::Enter<"NotifyRequestEnd">();
  const connections::MasterLockScope lock;
  const uint32_t observer = g_observer.load();
  // The null test must come first, as the second test already calls the observer. Only the low
  // byte of its answer counts: 0x100 reads as no, 0x101 as yes.
  if (observer == 0 || (kWantsEnd(observer) & 0xFF) == 0) return;
  kRequestEnd(observer, connection);
}

}  // namespace tavo::online::client_proxies
