// The address probe service's one-byte control datagrams, sent through its secure-address
// transport to the destination its announcer names: the address report (kind 2, repeated by the
// retry call job) and the announcement of a probe round (kind 3).
//
// Classes read here: the transport's TransportHeader and TransportSendTo (probe_service_records.h:
// SecureAddressTransport); the announcer (the first object of the service's announcement table)
// slot 1 (announcer, message buffer, output buffer, out address), which turns the message into
// the bytes to send and names the destination.
#pragma once

#include <cstdint>

namespace tavo::online::connection_manager {

inline constexpr uint32_t kAnnouncerComposeSlot = 1;
inline constexpr uint8_t kAddressReportKind = 2;
inline constexpr uint8_t kAnnouncementKind = 3;
// The message buffer's and the output buffer's capacity.
inline constexpr uint32_t kControlBufferCapacity = 1024;

// With an announcer (the first of `announcement_table`, an ordered table of object references):
// the message (the transport's header bytes when TransportHeader answers true, then `kind`) handed
// to the announcer with a new output buffer and a default address; when the address it names has
// scheme kind 3, the output's bytes (its size cut to its capacity) go to TransportSendTo. Both
// buffers and the address are released whatever happens; no output buffer, nothing is sent. A
// transport of 0 sends nothing and asks for no header.
void SendProbeControlMessage(uint32_t transport, uint32_t announcement_table, uint8_t kind);

// SendProbeControlMessage with the service's secure-address transport and announcement table:
// kind 2 / kind 3. Slots 6 and 5 of the service's class (kSendControlDatagramEntry,
// kAnnounceProbeServiceEntry of probe_service_methods.h).
void SendControlDatagram(uint32_t service);
void AnnounceProbeService(uint32_t service);

}  // namespace tavo::online::connection_manager
