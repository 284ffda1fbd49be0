// Operations that reach the calling thread's service host.
#include "online/connection_manager/service_host/host_forwarding.h"

#include <cstddef>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>

#include "online/connection_manager/endpoint_list_job/endpoint_list_job.h"
#include "online/connection_manager/endpoint_list_job/endpoint_list_job_records.h"
#include "online/connection_manager/service_host/platform_hooks.h"
#include "online/connection_manager/probe_service/probe_service.h"
#include "online/connection_manager/probe_service_methods.h"
#include "online/connection_manager/probe_service/probe_service_records.h"
#include "online/connection_manager/service_host/service_host.h"
#include "online/connection_manager/service_host/service_host_records.h"
#include "online/connections/core/framework_core.h"
#include "online/core_runtime/locks/framework_lock.h"
#include "online/serialisation/instances/singleton_tables.h"

namespace tavo::online::connection_manager {

using vdk::guest::At;

void EndpointListJobHostStep(uint32_t job) {
  vdk::guest::Enter<"EndpointListJobHostStep">();
  if (const uint32_t host = serialisation::GetSlot1Object(); host != 0) {
    // This one address serves twice: it is the lock the scope takes, and the base from which the
    // list inside the record is found.
    const uint32_t locked = HostAddresses(host);
    const core_runtime::FrameworkScopedLock lock(locked);
    HandHostAddresses(locked + static_cast<uint32_t>(offsetof(LockedAddressList, addresses)),
                      job + static_cast<uint32_t>(offsetof(EndpointListJobRecord, candidates)));
  }
  // The scope has ended by now, so the job is armed without the address-list lock held.
  ArmEndpointListStep(job, kArmNextCallStepEntry.kAddress);
}
VDK_GUEST_FUNCTION(kEndpointListJobHostStepEntry, EndpointListJobHostStep);

uint32_t ForwardToProbeService(uint32_t, uint32_t a, uint32_t b, uint32_t c) {
  vdk::guest::Enter<"ForwardToProbeService">();
  const uint32_t host = serialisation::GetSlot1Object();
  if (host == 0) return 0;
  const uint32_t service = At<ServiceHost>(host).probe_service;
  if (service == 0) return 0;
  // The service takes the place of the unread first argument as the object the method runs on. The
  // return value does not show whether a 0 came from the service or from its absence.
  return vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
      kProbeServiceForwardSlot, service, a, b, c);
}

// The address is handed out without a reference being added or a lock taken. It holds good only
// while the host keeps the service: DestroyServiceHost clears the member and then deletes the
// object.
uint32_t CurrentHostProbeService() {
  vdk::guest::Enter<"CurrentHostProbeService">();
  const uint32_t host = serialisation::GetSlot1Object();
  return host != 0 ? static_cast<uint32_t>(At<ServiceHost>(host).probe_service) : 0u;
}
VDK_GUEST_FUNCTION(kCurrentProbeServiceEntry, CurrentHostProbeService);

// While BuildManager is still constructing the manager this gives 0, because the member is set
// after the constructor has run. No reference is added to the manager.
uint32_t CurrentHostConnectionManager() {
  vdk::guest::Enter<"CurrentHostConnectionManager">();
  const uint32_t host = serialisation::GetSlot1Object();
  return host != 0 ? static_cast<uint32_t>(At<ServiceHost>(host).manager) : 0u;
}
VDK_GUEST_FUNCTION(kHostConnectionManagerEntry, CurrentHostConnectionManager);

// The bool of StartAttempt is dropped, since this entry returns nothing. The default hooks object
// reports the outcome by ending the call itself.
void StartCandidateAttempt(uint32_t call, uint32_t address, uint32_t owner) {
  vdk::guest::Enter<"StartCandidateAttempt">();
  StartAttempt(call, address, owner);
}
VDK_GUEST_FUNCTION(kStartCandidateAttemptEntry, StartCandidateAttempt);

void RunHostProbeRound(uint32_t manager) {
  vdk::guest::Enter<"RunHostProbeRound">();
  // Taken before the host is looked up and held to the end of the function. DestroyServiceHost
  // needs the same lock to clear the service member, so the service read below cannot be deleted
  // during the round.
  const connections::MasterLockScope master;
  const uint32_t host = serialisation::GetSlot1Object();
  // A cycle of some other manager ends here, as does one that runs before the host has stored its
  // manager.
  if (host == 0 || At<ServiceHost>(host).manager != manager) return;
  const uint32_t service = At<ServiceHost>(host).probe_service;
  if (service == 0) return;
  // The holder lives in this frame and is built anew for each cycle, so nothing kept in the holder
  // itself carries over to the next one.
  vdk::guest::StackLocal<ProbeRoundHolder> holder;
  ConstructProbeRoundHolder(holder.address(), service);
  vdk::guest::CallMethod<void(uint32_t)>(kProbeRoundHolderUpdateSlot, holder.address());
}

}  // namespace tavo::online::connection_manager
