// The method entries of the address probe service's classes: the run of subsystem 50 that the
// remote-calls group takes (online_methods.h), numbered here once.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "online/online_methods.h"

namespace tavo::online::connection_manager {

inline constexpr vdk::own::Block kProbeServiceMethods = MethodRun(50, MethodGroup::kRemoteCalls);

// The service's class. Slot 0: deleting destructor (flags bit 0 frees the block, category 3);
// 1 start and 2 stop (called by the service host after construction and before deletion);
// 3 the forwarding operation (service, a, b, c); 4 ProbeAddresses(service, address list) -> bool
// (true: the addresses are tracked and will be probed, so waiting for round trips makes sense).
inline constexpr vdk::guest::Entry<kProbeServiceMethods.Address(0),
                                   uint32_t(uint32_t service, uint32_t flags)>
    kDeleteAddressProbeServiceEntry;
inline constexpr vdk::guest::Entry<kProbeServiceMethods.Address(1), void(uint32_t service)>
    kStartAddressProbeServiceEntry;
inline constexpr vdk::guest::Entry<kProbeServiceMethods.Address(2), void(uint32_t service)>
    kStopAddressProbeServiceEntry;
inline constexpr vdk::guest::Entry<kProbeServiceMethods.Address(3),
                                   uint32_t(uint32_t service, uint32_t a, uint32_t b, uint32_t c)>
    kProbeServiceForwardEntry;
inline constexpr vdk::guest::Entry<kProbeServiceMethods.Address(4),
                                   uint32_t(uint32_t service, uint32_t addresses)>
    kProbeAddressesEntry;
inline constexpr uint32_t kProbeServiceStartSlot = 1;
inline constexpr uint32_t kProbeServiceStopSlot = 2;
inline constexpr uint32_t kProbeServiceForwardSlot = 3;
inline constexpr uint32_t kProbeAddressesSlot = 4;

// The probed peer's deleting destructor (slot 0 of its class) and the list's (slot 0 of its).
inline constexpr vdk::guest::Entry<kProbeServiceMethods.Address(5),
                                   uint32_t(uint32_t peer, uint32_t flags)>
    kDeleteProbedPeerEntry;
inline constexpr vdk::guest::Entry<kProbeServiceMethods.Address(6),
                                   uint32_t(uint32_t list, uint32_t flags)>
    kDeleteProbedPeerListEntry;

// The round holder's class: slot 0 does nothing, slot 1 runs a probe round of its service.
inline constexpr vdk::guest::Entry<kProbeServiceMethods.Address(7), void(uint32_t holder)>
    kProbeRoundHolderIdleEntry;
inline constexpr vdk::guest::Entry<kProbeServiceMethods.Address(8), void(uint32_t holder)>
    kUpdateAddressProbeServiceEntry;
inline constexpr uint32_t kProbeRoundHolderUpdateSlot = 1;

// The deleting destructor of a list node holding a probed peer after its two link words.
inline constexpr vdk::guest::Entry<kProbeServiceMethods.Address(9),
                                   uint32_t(uint32_t holder, uint32_t flags)>
    kDeleteProbedPeerHolderEntry;

// Operations of the service another topic binds (stream addresses and control datagrams, run
// 50 kHttp's owner binds them with VDK_GUEST_FUNCTION at these entries): the periodic
// announcement and the address report of the service (slots 5 and 6 of its class), and the
// datagram port's send to an address with its stream type and stream byte set, which the
// service's probe messages of scheme kinds other than 3 go through.
inline constexpr vdk::guest::Entry<kProbeServiceMethods.Address(10), void(uint32_t service)>
    kAnnounceProbeServiceEntry;
inline constexpr vdk::guest::Entry<kProbeServiceMethods.Address(11), void(uint32_t service)>
    kSendControlDatagramEntry;
inline constexpr vdk::guest::Entry<kProbeServiceMethods.Address(12),
                                   void(uint32_t port, uint32_t address, uint32_t payload)>
    kSendToTaggedAddressEntry;
// The calling thread's ServiceHost's AddressProbeService, 0 for none (bound by the service
// host's topic).
inline constexpr vdk::guest::Entry<kProbeServiceMethods.Address(13), uint32_t()>
    kCurrentProbeServiceEntry;
inline constexpr uint32_t kAnnounceProbeServiceSlot = 5;
inline constexpr uint32_t kSendControlDatagramSlot = 6;

// The QoS lookup job's class (qos_lookup_job.h): its step (slot 3 of the operation class) and
// its deleting destructor (slot 0).
inline constexpr vdk::guest::Entry<kProbeServiceMethods.Address(14), uint32_t(uint32_t job)>
    kQosLookupJobStepEntry;
inline constexpr vdk::guest::Entry<kProbeServiceMethods.Address(15),
                                   uint32_t(uint32_t job, uint32_t flags)>
    kDeleteQosLookupJobEntry;

// Address selection (address_selection.h) for the jobs that call it through an entry: every
// record's selection reset. (Address(40), the selection of every record, is declared with the
// records call job: probe_call_jobs.h's kSelectAllRecordAddressesEntry.)
inline constexpr vdk::guest::Entry<kProbeServiceMethods.Address(41), void(uint32_t records)>
    kResetAllRecordSelectionsEntry;

}  // namespace tavo::online::connection_manager
