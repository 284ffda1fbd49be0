// The steps of a task that stops an endpoint object before it closes its request
// (EndpointStopTaskRecord, title_server_records.h), each (task), armed in the task's step record
// {step, 0, descriptor, 0}:
//   StopWatchedEndpointStep  the endpoint asked to stop (its embedded lifecycle object's stop
//                            step); PollWatchedEndpointStep armed.
//   PollWatchedEndpointStep  not Stopped yet: polled again after 50 ms (an endpoint that never
//                            stops keeps the task polling); Stopped: the endpoint deleted (slot 0,
//                            flag 1) and cleared, CloseRequestCall armed.
//   CloseRequestCall         the attached object told (its slot 1), the task finished, the caller
//                            found by its call id ended Succeeded {0x00010001}.
// A task whose endpoint is already 0 goes straight on to close its request.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "online/remote_calls/title_servers/address_cache.h"

namespace tavo::online::remote_calls {

inline constexpr vdk::guest::Entry<kTitleServerMethods.Address(26), void(uint32_t)>
    kStopWatchedEndpointStepEntry;
inline constexpr vdk::guest::Entry<kTitleServerMethods.Address(27), void(uint32_t)>
    kPollWatchedEndpointStepEntry;
inline constexpr vdk::guest::Entry<kTitleServerMethods.Address(28), void(uint32_t)>
    kCloseRequestCallEntry;

inline constexpr uint32_t kStopWatchedEndpointDescriptor = 0x53540620;
inline constexpr uint32_t kPollWatchedEndpointDescriptor = 0x53540621;
inline constexpr uint32_t kCloseRequestCallDescriptor = 0x53540622;
// How long the poll waits before it looks again.
inline constexpr uint32_t kWatchedEndpointPollMs = 50;

void StopWatchedEndpointStep(uint32_t task);
void PollWatchedEndpointStep(uint32_t task);
void CloseRequestCall(uint32_t task);

}  // namespace tavo::online::remote_calls
