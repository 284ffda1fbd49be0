/*
 * Turns a flat address list into one endpoint record per peer id and starts the call that waits
 * for those peers' probes. GroupAddressesByKey makes the records; StartRecordsCall later has
 * PrepareEndpointRecords fill in missing peer ids and hand each record's list to the probe
 * service, then queues a job that carries the call. The address lists sit inside the records, so
 * the address list functions are given the record's address plus kRecordAddresses.
 */
#include "online/connection_manager/address_lists/endpoint_record_lists.h"

#include <cstddef>
#include <unordered_map>

#include <vdk/guest/call.h>
#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdkruntime/logging.h>

#include "online/collections/container_lists.h"
#include "online/connection_manager/address_lists/address_groups.h"
#include "online/connection_manager/address_lists/address_lists.h"
#include "online/connection_manager/endpoint_address/address_parameters.h"
#include "online/connection_manager/calls/call_starters.h"
#include "online/connection_manager/address_lists/connection_manager_address_records.h"
#include "online/connection_manager/endpoint_address/endpoint_address.h"
#include "online/connection_manager/endpoint_list_job/endpoint_list_job.h"
#include "online/connection_manager/probe_service/probe_call_job_records.h"
#include "online/connection_manager/probe_service/probe_call_jobs.h"
#include "online/connections/calls/call_context.h"
#include "online/connections/calls/connections_call_records.h"
#include "online/connections/core/framework_core.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/machines/machines_records.h"
#include "online/remote_calls/singleton_access.h"
#include "online/shared_objects/jobs/job_scheduler.h"
#include "online/strings/containers/container_walks.h"

namespace tavo::online::connection_manager {
namespace {

using strings::kListElement;
using strings::LinkedList;
using vdk::guest::At;

constexpr uint32_t kRecordAddresses = offsetof(EndpointRecord, addresses);

// Calls visit(record) for each endpoint record of `list`, front to back, while it answers false;
// the record it stopped at, or 0.
template <typename Visit>
uint32_t FindRecord(uint32_t list, Visit&& visit) {
  const uint32_t node = strings::FindNodeInList(list, [&](uint32_t candidate) {
    const uint32_t record = candidate + kListElement;
    // A record that does not lie in guest memory answers true, which ends the walk before `visit`
    // can touch it; the records after it are not visited either.
    return vdk::guest::Holds<EndpointRecord>(record) ? visit(record) : true;
  });
  return node == 0 ? 0 : node + kListElement;
}

}  // namespace

// StartRecordsCall allocates the job by this constant and then constructs a RecordsCallJob in the
// block, so the two sizes must agree.
static_assert(sizeof(RecordsCallJob) == kRecordsCallJobSize);
VDK_GUEST_FUNCTION(kConstructRecordsCallJobEntry, ConstructRecordsCallJob);

void ConstructEndpointRecord(uint32_t record, uint32_t source) {
  vdk::guest::Enter<"ConstructEndpointRecord">();
  At<EndpointRecord>(record).group_id = uint32_t{At<EndpointRecord>(source).group_id};
  // Copy construction starts by initialising the destination, which on the same list would
  // overwrite the head before any address was copied. The fields below are reset in both cases.
  if (record == source) {
    // The same list: it stays as it is.
  } else {
    CopyConstructAddressList(record + kRecordAddresses, source + kRecordAddresses);
  }
  ConstructEndpointAddress(record + static_cast<uint32_t>(offsetof(EndpointRecord, representative)));
  EndpointRecord& made = At<EndpointRecord>(record);
  made.selection = kNoSelection;
  made.flag = 0;
  made.word = 0;
}

// Addresses with ids 7, 9, 7 give two records: the first is offered both addresses of id 7, the
// second the one of id 9. Addresses of id 0 share a record in the same way. `out` must not be the
// same list as `addresses`, since it is initialised before they are read.
uint32_t GroupAddressesByKey(uint32_t out, uint32_t addresses) {
  vdk::guest::Enter<"GroupAddressesByKey">();
  if (!collections::ContainerListInit(out)) return out;
  // The records by peer id, kept on the host, so each address finds its record at once.
  std::unordered_map<uint32_t, uint32_t> by_id;
  FindInAddressList(addresses, [&](uint32_t address) {
    EnsureAddressParsed(address);
    const uint32_t id = GetAddressPeerId(address);
    if (const auto found = by_id.find(id); found != by_id.end()) {
      AddAddressToGroup(found->second, address);
      return false;
    }
    // A new record at the end, built in its node.
    vdk::guest::StackLocal<EndpointRecord> blank;
    const uint32_t node = collections::ContainerListInsert(out, At<LinkedList>(out).head,
                                                           blank.address(), sizeof(EndpointRecord));
    // Without a node the walk ends: `out` keeps the records made so far and the remaining
    // addresses are left out.
    if (node == 0) return true;
    ConstructEmptyEndpointRecord(node + kListElement);
    AddAddressToGroup(node + kListElement, address);
    // The map keeps the record's address inside its node, which stays valid as later records get
    // nodes of their own.
    by_id.emplace(id, node + kListElement);
    return false;
  });
  return out;
}

bool PrepareEndpointRecords(uint32_t, uint32_t records) {
  vdk::guest::Enter<"PrepareEndpointRecords">();
  FindRecord(records, [](uint32_t record) {
    const uint32_t id = At<EndpointRecord>(record).group_id;
    const uint32_t list = record + kRecordAddresses;
    FindInAddressList(list, [&](uint32_t address) {
      EnsureAddressParsed(address);
      // Reading the id moves a text value to the numbers; 0 takes the parameter off instead.
      if (GetAddressPeerId(address) == 0) SetOrRemoveAddressParameter(address, id);
      return false;
    });
    // The ids are filled in before this point, so the service gets addresses that already carry
    // them. On a thread without a service the ids are still set and only the hand-over is skipped.
    const uint32_t service = CurrentProbeService();
    if (service != 0) {
      vdk::guest::Call<uint32_t(uint32_t, uint32_t)>(kProbeAddressesEntry.kAddress, service, list);
    }
    return false;
  });
  return true;
}

bool StartRecordsCall(uint32_t, uint32_t call, uint32_t records, uint32_t first_timing,
                      uint32_t second_timing) {
  vdk::guest::Enter<"StartRecordsCall">();
  const connections::MasterLockScope lock;
  // Runs before BeginCall, so the records are changed and handed to the probe service even when
  // the call then does not start.
  PrepareEndpointRecords(0, records);
  if (!connections::BeginCall(call)) return false;
  const uint32_t job = AllocateCallJob(call, lock.core(), kRecordsCallJobSize, "records call job");
  // AllocateCallJob has already ended the call as Failed here, so there is nothing left to do for
  // it.
  if (job == 0) return false;
  const uint32_t core = lock.core() != 0 ? lock.core() : remote_calls::GetFrameworkCore();
  const uint32_t service = CurrentProbeService();
  // The job is given the call's id, not its address. The first timing is passed as signed, so
  // 0xFFFFFFFF arrives as -1.
  vdk::guest::Call<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, int32_t, uint32_t)>(
      kConstructRecordsCallJobEntry.kAddress, job, uint32_t{At<foundation::CallContextRecord>(call).call_id},
      service, records, static_cast<int32_t>(first_timing), second_timing);
  // Queued last, once the job is fully constructed.
  shared_objects::ScheduleJob(core, job, false);
  return true;
}

}  // namespace tavo::online::connection_manager
