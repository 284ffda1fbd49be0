// The method entries of the event session's classes (the session, its job, the server-session
// object and its lookup result) and of the send call's completion
// callback: the tasks run of subsystem 51. Entries 16 to 47 are free; 48 to 63 are for tests.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "online/online_methods.h"

namespace tavo::online::protocol_types {

inline constexpr vdk::own::Block kEventSessionMethods = MethodRun(51, MethodGroup::kTasks);

// DeleteEventSession(session, flags) -> session.
inline constexpr vdk::guest::Entry<kEventSessionMethods.Address(0), uint32_t(uint32_t, uint32_t)>
    kDeleteEventSessionEntry;
// DeleteEventSessionJob(job, flags) -> job.
inline constexpr vdk::guest::Entry<kEventSessionMethods.Address(1), uint32_t(uint32_t, uint32_t)>
    kDeleteEventSessionJobEntry;
// RunEventSessionJob(job) -> 0: the job's step slot.
inline constexpr vdk::guest::Entry<kEventSessionMethods.Address(2), uint32_t(uint32_t)>
    kRunEventSessionJobEntry;
// OnSendCallEnded(call, argument pointer): the send call's completion callback.
inline constexpr vdk::guest::Entry<kEventSessionMethods.Address(4), void(uint32_t, uint32_t)>
    kOnSendCallEndedEntry;

// The default server-session class (server_session.h).
inline constexpr vdk::guest::Entry<kEventSessionMethods.Address(5), uint32_t(uint32_t, uint32_t)>
    kDeleteServerSessionEntry;
inline constexpr vdk::guest::Entry<kEventSessionMethods.Address(6),
                                   uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>
    kDefaultServerLookupEntry;
inline constexpr vdk::guest::Entry<
    kEventSessionMethods.Address(7),
    uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>
    kDefaultServerLoginEntry;
inline constexpr vdk::guest::Entry<kEventSessionMethods.Address(8),
                                   uint32_t(uint32_t, uint32_t, uint32_t)>
    kDefaultServerLogOutEntry;
inline constexpr vdk::guest::Entry<kEventSessionMethods.Address(9),
                                   uint32_t(uint32_t, uint32_t, uint32_t)>
    kDefaultAttachExtensionEntry;
// The lookup result's slot 0 (delete, flags) and slot 1 (self-destruction).
inline constexpr vdk::guest::Entry<kEventSessionMethods.Address(10), uint32_t(uint32_t, uint32_t)>
    kDeleteServerLookupResultEntry;
inline constexpr vdk::guest::Entry<kEventSessionMethods.Address(11), void(uint32_t)>
    kDestroyServerLookupResultEntry;

}  // namespace tavo::online::protocol_types
