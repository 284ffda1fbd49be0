// The endpoint-stopping task's steps.
#include "online/remote_calls/title_servers/endpoint_stop_steps.h"

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdk/guest/method.h>
#include <vdk/guest/registry.h>

#include "online/foundation/machines/lifecycle.h"
#include "online/foundation/machines/machines_records.h"
#include "online/remote_calls/request_completion.h"
#include "online/remote_calls/request_steps.h"
#include "online/remote_calls/title_servers/title_server_records.h"

namespace tavo::online::remote_calls {
namespace {

using vdk::guest::At;

// The endpoint, when it lies in guest memory with its embedded lifecycle object.
uint32_t WatchedEndpoint(uint32_t task) {
  const uint32_t endpoint = At<EndpointStopTaskRecord>(task).endpoint;
  // The check runs from the start of the endpoint to the end of its embedded lifecycle object, the
  // part the steps read. An endpoint that fails it counts as none: it is neither stopped nor
  // deleted, and the task still moves on to close its request.
  return vdk::guest::HoldsBytes(endpoint, foundation::kEmbeddedLifecycleOffset +
                                              sizeof(foundation::LifecycleObjectRecord))
             ? endpoint
             : 0;
}

}  // namespace

void StopWatchedEndpointStep(uint32_t task) {
  vdk::guest::Enter(kStopWatchedEndpointStepEntry);
  if (const uint32_t endpoint = WatchedEndpoint(task); endpoint != 0)
    foundation::EmbeddedLifecycleStop(endpoint);
  // Armed with or without an endpoint; the poll step sorts out the case where there is nothing to
  // wait for.
  ArmRequestStep(task, kPollWatchedEndpointStepEntry.kAddress, kPollWatchedEndpointDescriptor);
}
VDK_GUEST_FUNCTION(kStopWatchedEndpointStepEntry, StopWatchedEndpointStep);

void PollWatchedEndpointStep(uint32_t task) {
  vdk::guest::Enter(kPollWatchedEndpointStepEntry);
  const uint32_t endpoint = WatchedEndpoint(task);
  // The endpoint is looked up afresh on each poll, so one cleared between polls ends the waiting.
  if (endpoint != 0 && !foundation::EmbeddedLifecycleIsStopped(endpoint)) {
    PollRequestStep(task, kPollWatchedEndpointStepEntry.kAddress, kPollWatchedEndpointDescriptor,
                    kWatchedEndpointPollMs);
    return;
  }
  if (endpoint != 0) {
    // Cleared before the deletion, so the task no longer names the object while its destructor
    // runs, and a later run of this step would not delete it twice.
    At<EndpointStopTaskRecord>(task).endpoint = 0;
    vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, endpoint, 1u);
  }
  ArmRequestStep(task, kCloseRequestCallEntry.kAddress, kCloseRequestCallDescriptor);
}
VDK_GUEST_FUNCTION(kPollWatchedEndpointStepEntry, PollWatchedEndpointStep);

void CloseRequestCall(uint32_t task) {
  vdk::guest::Enter(kCloseRequestCallEntry);
  FinishOperationSucceeded(task, kTimedRequestOperation);
}
VDK_GUEST_FUNCTION(kCloseRequestCallEntry, CloseRequestCall);

}  // namespace tavo::online::remote_calls
