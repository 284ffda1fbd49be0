// The protocol host base: its class, construction with the providers' installation, the bounded
// wait for its final call, its destruction and the shared host operations.
#include "online/client_proxies/hosts/protocol_host_base.h"

#include <array>
#include <atomic>
#include <cstddef>

#include <vdk/guest/call.h>
#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdk/guest/method.h>
#include <vdkruntime/logging.h>

#include "online/client_proxies/client_proxies_endpoint_records.h"
#include "online/client_proxies/endpoint_methods.h"
#include "online/client_proxies/endpoints/protocol_endpoints.h"
#include "online/connection_manager/framework/framework_waits.h"
#include "online/connection_manager/framework/thread_scopes.h"
#include "online/connections/calls/call_context.h"
#include "online/connections/core/framework_core.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/framework/state.h"
#include "online/strings/containers/container_accessors.h"
#include "online/foundation/machines/call_state.h"
#include "online/foundation/machines/machines_records.h"
#include "online/foundation/objects/objects_records.h"
#include "online/foundation/results/framework_result.h"
#include "online/remote_calls/singleton_access.h"
#include "online/shared_objects/registry/object_registry_notices.h"
#include "online/strings/containers/container_accessors.h"
#include "online/strings/timing/framework_clock.h"
#include "online/strings/text/framework_string.h"
#include "online/strings/strings_container_records.h"

namespace tavo::online::client_proxies {
namespace {

using vdk::guest::At;

// The base leaves the derived hosts' slots empty (0), in a table as long as theirs, so a call
// through one of them on a base host meets an empty slot rather than the memory after the table.
constexpr std::array<uint32_t, kHostSlotCount> kHostSlots{kDeleteProtocolHostEntry.kAddress,
                                                          kHostAlwaysTrueEntry.kAddress};
constinit const foundation::FrameworkClass kHostClass{"ProtocolHost", kHostSlots};

inline constexpr vdk::guest::Method<kHostAddEndpointSlot, uint32_t(uint32_t, uint32_t)>
    kAddEndpoint;

// The framework's two hook words and the process-wide "installed" byte.
std::atomic<uint32_t> g_first_hook{0};
std::atomic<uint32_t> g_second_hook{0};
std::atomic<bool> g_hooks_installed{false};
std::atomic<int32_t> g_final_call_limit_ms{kDefaultFinalCallLimitMs};
void ResetHostBaseState() {
  g_first_hook.store(0);
  g_second_hook.store(0);
  g_hooks_installed.store(false);
  g_final_call_limit_ms.store(kDefaultFinalCallLimitMs);
}
[[maybe_unused]] const bool g_reset_registered = foundation::OnFrameworkReset(&ResetHostBaseState);

// The final call's end codes: the host's calls have ended / the limit passed first.
constexpr uint32_t kFinalCallDone = 0x00010001;
constexpr uint32_t kFinalCallLimitPassed = 0x8001000B;

uint32_t Registry(uint32_t host) {
  return host + offsetof(ProtocolHostRecord, calls);
}

}  // namespace

uint32_t HostCallsUnderDispatch(uint32_t host) {
  return At<strings::LinkedList>(Registry(host) + offsetof(shared_objects::ObjectRegistryRecord,
                                                           removal_stack))
      .size;
}

// The final call: a fresh call context begun in the live root's pending-call table, ended
// Succeeded once the host's incoming-call stack is empty, or Failed {0x8001000B} (logged) when
// the limit passes first. Meanwhile the framework is driven (or its workers waited for) one poll
// at a time. Without a live root nothing can end a call under dispatch, and nothing is waited
// for; so is nothing when no call is under dispatch. A caller inside a master-lock scope or the
// core's own update holds up what would end the call (a dispatch that takes the lock, or one
// further down its own stack): it does not wait (logged).
void WaitForHostFinalCall(uint32_t host) {
  vdk::guest::Enter<"WaitForHostFinalCall">();
  if (HostCallsUnderDispatch(host) == 0 || remote_calls::GetLiveFrameworkRoot() == 0) return;
  const uint32_t core = remote_calls::GetFrameworkCore();
  if (connections::InsideMasterLockScope() ||
      (core != 0 && connections::InsideSchedulerRun(core))) {
    VDK_LOG_WARN(foundation::OnlineLog(),
                 "protocol host {:#x}: destroyed with {} call(s) under dispatch from inside the "
                 "master lock or the core's update; not waiting",
                 host, HostCallsUnderDispatch(host));
    return;
  }
  vdk::guest::StackLocal<foundation::CallContextRecord> call;
  vdk::guest::StackLocal<foundation::FrameworkResult> result;
  connections::ConstructCallContext(call.address());
  if (connections::BeginCall(call.address())) {
    const int32_t limit_ms = g_final_call_limit_ms.load();
    const uint64_t start = strings::CurrentTime();
    for (;;) {
      if (HostCallsUnderDispatch(host) == 0) {
        foundation::StoreResult(result.address(), kFinalCallDone);
        connections::MarkCallSucceeded(call.address(), result.address());
        break;
      }
      if (limit_ms >= 0 && strings::CurrentTime() - start >= static_cast<uint64_t>(limit_ms)) {
        VDK_LOG_WARN(foundation::OnlineLog(),
                     "protocol host {:#x}: {} call(s) still under dispatch after {} ms; destroyed "
                     "without waiting longer",
                     host, HostCallsUnderDispatch(host), limit_ms);
        foundation::StoreResult(result.address(), kFinalCallLimitPassed);
        connections::MarkCallFailed(call.address(), result.address());
        break;
      }
      connection_manager::WaitForCall(call.address(), connection_manager::kWaitPollMs);
    }
  }
  connections::DestroyCallContext(call.address());
}

namespace {

uint32_t FirstProvider() {
  vdk::guest::Enter(kFirstCallScopeProviderEntry);
  return connection_manager::GetCallScopeFirst();
}
VDK_GUEST_FUNCTION(kFirstCallScopeProviderEntry, FirstProvider);

uint32_t SecondProvider() {
  vdk::guest::Enter(kSecondCallScopeProviderEntry);
  return connection_manager::GetCallScopeSecond();
}
VDK_GUEST_FUNCTION(kSecondCallScopeProviderEntry, SecondProvider);

}  // namespace

uint32_t ProtocolHostTable() {
  return kHostClass.Table();
}

uint32_t ConstructProtocolHost(uint32_t host) {
  vdk::guest::Enter<"ConstructProtocolHost">();
  ProtocolHostRecord& record = At<ProtocolHostRecord>(host);
  record.table = ProtocolHostTable();
  record.name.chars = 0;
  strings::StringFromCString(host + offsetof(ProtocolHostRecord, name), ProtocolTypeNameText());
  shared_objects::ConstructObjectRegistry(Registry(host), 1);
  if (!g_hooks_installed.exchange(true)) {
    g_first_hook.store(kFirstCallScopeProviderEntry.kAddress);
    g_second_hook.store(kSecondCallScopeProviderEntry.kAddress);
  }
  return host;
}

void DestroyProtocolHost(uint32_t host) {
  vdk::guest::Enter<"DestroyProtocolHost">();
  WaitForHostFinalCall(host);
  DestroyProtocolHostAfterWait(host);
}

void DestroyProtocolHostAfterWait(uint32_t host) {
  vdk::guest::Enter<"DestroyProtocolHostAfterWait">();
  At<ProtocolHostRecord>(host).table = ProtocolHostTable();
  // A call still under dispatch takes its record off the registry when it ends: the registry's
  // lists stay (left behind) rather than be freed under it.
  if (const uint32_t calls = HostCallsUnderDispatch(host); calls != 0) {
    VDK_LOG_WARN(foundation::OnlineLog(),
                 "protocol host {:#x}: {} call(s) still under dispatch; its call registry is left "
                 "behind",
                 host, calls);
  } else {
    shared_objects::ObjectRegistryDestroy(Registry(host));
  }
  strings::StringDestroy(host + offsetof(ProtocolHostRecord, name));
}

uint32_t DeleteProtocolHost(uint32_t host, uint32_t flags) {
  vdk::guest::Enter<"DeleteProtocolHost">();
  DestroyProtocolHost(host);
  if ((flags & foundation::kDeleteStorage) != 0) ReleaseHostStorage(host);
  return host;
}
VDK_GUEST_FUNCTION(kDeleteProtocolHostEntry, DeleteProtocolHost);

void ReleaseHostStorage(uint32_t host) {
  vdk::guest::Enter<"ReleaseHostStorage">();
  // The registry a call under dispatch still uses lies in the host's storage: kept with it.
  if (HostCallsUnderDispatch(host) != 0) {
    VDK_LOG_WARN(foundation::OnlineLog(),
                 "protocol host {:#x}: storage kept for the call(s) still under dispatch", host);
    return;
  }
  core_runtime::FrameworkDelete(host);
}

uint32_t HostCurrentIncomingCall(uint32_t host) {
  vdk::guest::Enter<"HostCurrentIncomingCall">();
  return strings::ListLastValueOrNull(Registry(host));
}

uint32_t RegisterEndpointWithId(uint32_t host, uint32_t id, uint32_t endpoint) {
  vdk::guest::Enter<"RegisterEndpointWithId">();
  SetProtocolId(endpoint, id);
  kAddEndpoint(host, endpoint);
  return 1;
}

uint32_t SendThroughHost(uint32_t result, uint32_t host, uint32_t a, uint32_t b, uint32_t endpoint,
                         uint32_t d) {
  vdk::guest::Enter<"SendThroughHost">();
  const uint32_t slot =
      HasAllFlags(endpoint, kEndpointSecondSendPath) ? kHostSecondSendSlot : kHostSendSlot;
  return CallHostResultSlot(slot, result, host, a, b, endpoint, d);
}

uint32_t CallHostResultSlot(uint32_t slot, uint32_t result, uint32_t host, uint32_t a, uint32_t b,
                            uint32_t c, uint32_t d) {
  const uint32_t table = At<vdk::be_u32>(host);
  const uint32_t code = At<vdk::be_u32>(table + vdk::guest::kMethodSlotSize * slot);
  vdk::guest::Call<HostSendSignature>(code, result, host, a, b, c, d);
  return result;
}

uint32_t HostAlwaysTrue(uint32_t /*host*/) {
  vdk::guest::Enter<"HostAlwaysTrue">();
  return 1;
}
VDK_GUEST_FUNCTION(kHostAlwaysTrueEntry, HostAlwaysTrue);

uint32_t FirstCallScopeHook() {
  return g_first_hook.load();
}
uint32_t SecondCallScopeHook() {
  return g_second_hook.load();
}

int32_t ProtocolHostFinalCallLimitMs() {
  return g_final_call_limit_ms.load();
}
void SetProtocolHostFinalCallLimitMs(int32_t limit_ms) {
  g_final_call_limit_ms.store(limit_ms);
}

}  // namespace tavo::online::client_proxies
