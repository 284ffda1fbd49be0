// The connection manager's managed transfer: a request buffer sent to a web address as an HTTP
// POST with the caller's header lines and time limit, the reply's body appended to a reply
// buffer, through the framework's shared job-driven HTTP client (serialisation/http/http_clients.h:
// the transfer registry's kind-100 client). The call context the caller gives is begun and ends
// by the transfer's outcome (connections/http/http_transfers.h: Succeeded with {0x00010001} whatever
// the HTTP status, Failed with {0x8005000B} for a transport failure); the client's perform job
// is queued on the framework core. The transfer object is that client: it goes into the caller's
// slot, whose word the client's calls read as their owner when they end.
//
// The address is a FrameworkString holding an http:// or https:// address: any other scheme
// (a local file, for one) is refused, as are texts past kManagedTransferMostAddressChars.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "online/online_methods.h"

namespace tavo::online::connection_manager {

inline constexpr vdk::own::Block kManagedTransferMethods = MethodRun(50, MethodGroup::kHttp);

// StartManagedTransfer(manager, call, request buffer, reply buffer, header list, address field,
// time limit ms, transfer slot) -> 1 when started.
inline constexpr vdk::guest::Entry<kManagedTransferMethods.Address(32),
                                   uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                                            uint32_t, uint32_t, uint32_t)>
    kStartManagedTransferEntry;
// The request body's length and read, the reply sink's write and the transfer's end (the
// completion callback that lets its parts go).
inline constexpr vdk::guest::Entry<kManagedTransferMethods.Address(33), uint32_t(uint32_t)>
    kManagedBodyLengthEntry;
inline constexpr vdk::guest::Entry<kManagedTransferMethods.Address(34),
                                   uint32_t(uint32_t, uint32_t, uint32_t)>
    kManagedBodyReadEntry;
inline constexpr vdk::guest::Entry<kManagedTransferMethods.Address(35),
                                   uint32_t(uint32_t, uint32_t, uint32_t)>
    kManagedReplyWriteEntry;
inline constexpr vdk::guest::Entry<kManagedTransferMethods.Address(36), void(uint32_t, uint32_t)>
    kManagedTransferEndedEntry;

// The longest address text, and the most header lines and the longest line taken from the list.
inline constexpr uint32_t kManagedTransferMostAddressChars = 2048;
inline constexpr uint32_t kManagedTransferMostHeaderLines = 32;
inline constexpr uint32_t kManagedTransferMostHeaderChars = 1024;

// The header list: a block of C-string pointers and their count.
// `time_limit_ms`: 0xFFFFFFFF none, 0 already passed (the transfer then gets the least libcurl
// takes, 1 ms, since 0 means no limit to libcurl).
//
// Under the manager (0: not started): the call context begun, a POST of the request buffer's
// bytes (its size cut to its capacity; none for a buffer of 0) prepared on the shared client with
// the whole lines of the list (at most kManagedTransferMostHeaderLines of at most
// kManagedTransferMostHeaderChars characters; others left out) and submitted; the client in the
// slot. 0, nothing begun and the slot untouched, when an argument does not lie in guest memory,
// the call is in progress, the address is refused, or no client or storage can be had; 0 also
// when the client could not queue its perform job (the call then ended Failed).
uint32_t StartManagedTransfer(uint32_t manager, uint32_t call, uint32_t request_buffer,
                              uint32_t reply_buffer, uint32_t header_list, uint32_t address_field,
                              uint32_t time_limit_ms, uint32_t transfer_slot);

}  // namespace tavo::online::connection_manager
