// The message monitor.
#include "online/client_proxies/facilities/message_monitor.h"

#include <array>
#include <atomic>

#include <vdk/guest/be.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>

#include "online/client_proxies/small_object_methods.h"
#include "online/connections/core/framework_core.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/framework/state.h"
#include "online/strings/memory/allocation_wrappers.h"

namespace tavo::online::client_proxies {
namespace {

using vdk::guest::At;

// Routes objects to at most one installed monitor, named by a single process-wide word.
// Constructing a monitor installs it in place of the one before, and destroying it takes it out
// again. Construction, destruction and offering take the master lock around their use of the word,
// and offering keeps it through the monitor's own methods.
std::atomic<uint32_t> g_monitor{0};
void ForgetMonitor() {
  g_monitor.store(0);
}
[[maybe_unused]] const bool g_registered = foundation::OnFrameworkReset(&ForgetMonitor);

// A monitor with just this base table receives nothing: its last slot answers 0, and
// OfferToMessageMonitor then returns before the receive call. Slot 1 has no method.
constexpr std::array<uint32_t, kMonitorSlotCount> kMonitorSlots{
    kDeleteMessageMonitorEntry.kAddress, 0, kMessageMonitorIgnoreEntry.kAddress,
    kMessageMonitorIgnoreEntry.kAddress, kMessageMonitorRefuseEntry.kAddress};
constinit const foundation::FrameworkClass kMonitorClass{"MessageMonitor", kMonitorSlots};

}  // namespace

uint32_t InstalledMessageMonitor() {
  return g_monitor.load();
}

uint32_t MessageMonitorTable() {
  return kMonitorClass.Table();
}

uint32_t ConstructMessageMonitor(uint32_t monitor) {
  vdk::guest::Enter<"ConstructMessageMonitor">();
  // The table goes in before the word is set, so a thread that finds this monitor can already call
  // through its slots.
  At<vdk::be_u32>(monitor) = MessageMonitorTable();
  const connections::MasterLockScope lock;
  g_monitor.store(monitor);
  return monitor;
}

void DestroyMessageMonitor(uint32_t monitor) {
  vdk::guest::Enter<"DestroyMessageMonitor">();
  {
    const connections::MasterLockScope lock;
    uint32_t expected = monitor;
    // If monitor A is constructed and then B, the word names B. Destroying A compares A with B,
    // fails and leaves B installed.
    g_monitor.compare_exchange_strong(expected, 0);
  }
  At<vdk::be_u32>(monitor) = MessageMonitorTable();
}

uint32_t DeleteMessageMonitor(uint32_t monitor, uint32_t flags) {
  vdk::guest::Enter(kDeleteMessageMonitorEntry);
  DestroyMessageMonitor(monitor);
  return strings::DeletePlainObject(monitor, flags);
}
VDK_GUEST_FUNCTION(kDeleteMessageMonitorEntry, DeleteMessageMonitor);

void MessageMonitorIgnore(uint32_t /*monitor*/, uint32_t /*object*/) {
  vdk::guest::Enter(kMessageMonitorIgnoreEntry);
}
VDK_GUEST_FUNCTION(kMessageMonitorIgnoreEntry, MessageMonitorIgnore);

uint32_t MessageMonitorRefuse(uint32_t /*monitor*/) {
  vdk::guest::Enter(kMessageMonitorRefuseEntry);
  return 0;
}
VDK_GUEST_FUNCTION(kMessageMonitorRefuseEntry, MessageMonitorRefuse);

void OfferToMessageMonitor(uint32_t object) {
  vdk::guest::Enter<"OfferToMessageMonitor">();
  const connections::MasterLockScope lock;
  const uint32_t monitor = g_monitor.load();
  if (monitor == 0) return;
  // The monitor is asked without being shown the object, so its answer cannot depend on which
  // object is offered.
  if (vdk::guest::CallMethod<uint32_t(uint32_t)>(kMonitorAcceptsSlot, monitor) == 0) return;
  vdk::guest::CallMethod<void(uint32_t, uint32_t)>(kMonitorReceiveSlot, monitor, object);
}

}  // namespace tavo::online::client_proxies
