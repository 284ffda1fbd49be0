// The ticket handshake's principal: the object a connection context names, whose identity word
// the client sends first and whose attached object's identity word (0 without one) it sends
// second. The attached object has the same shape: a reference-counted header, then its word.
// The client's ticket request operation and the entries of its resolved target addresses.
#pragma once

#include <vdk/guest/be.h>

#include "online/core_runtime/async/async_records.h"
#include "online/foundation/objects/objects_records.h"
#include "online/foundation/results/results_records.h"
#include "online/shared_objects/network/shared_objects_address_records.h"
#include "online/strings/strings_container_records.h"

namespace tavo::online::call_handlers {

struct TicketPrincipalRecord {
  foundation::RefCountedRecord base;
  vdk::be_u32 identity;
  vdk::be_u32 attached;  // another principal-shaped object, or 0
};
VDK_RECORD_SIZE(TicketPrincipalRecord, 16);
VDK_RECORD_OFFSET(TicketPrincipalRecord, identity, 8);
VDK_RECORD_OFFSET(TicketPrincipalRecord, attached, 12);

// The ticket request operation, after the operation base: its own step (0 resolving the target
// addresses, 1 and 2 waiting for the connection and the prerequisites, 3 sending the request, 4
// answer received, 5 finished), the request stream (owned, replaced by each start), the ticket,
// the two prerequisites its sending waits for, the stream holding the received answer, the nonce
// of the last request, the outcome (success until a step records a failure), a pending object
// (one reference, released when the operation finishes), the connection context whose principal
// the request names, and the list of resolved target addresses (AddressEntry elements).
struct TicketRequestOperationRecord {
  core_runtime::AsyncOperationRecord base;
  vdk::be_u32 step;
  vdk::be_u32 request_stream;
  vdk::be_u32 ticket;
  vdk::be_u32 first_prerequisite;
  vdk::be_u32 second_prerequisite;
  vdk::be_u32 answer_stream;
  vdk::be_u32 nonce;
  foundation::FrameworkResult result;
  vdk::be_u32 pending;
  vdk::be_u32 context;
  strings::LinkedList address_entries;
  // The service client's part: the result of the last call the operation made, its deadline
  // (framework milliseconds, unsigned), an owned auxiliary object, an attached object (one
  // reference, detached when closed), two transports told when it closes, the closed byte, the
  // byte set while its exchange with the server is pending, the client that started it and the
  // login call it ends.
  foundation::FrameworkResult last_call_result;
  vdk::be_u64 deadline;
  vdk::be_u32 auxiliary;
  vdk::be_u32 attached;
  vdk::be_u32 transports[2];
  vdk::be_u8 closed;
  vdk::be_u8 exchanging;
  vdk::Pad<2> pad;
  vdk::be_u32 client;
  vdk::be_u32 login_call;
};
VDK_RECORD_SIZE(TicketRequestOperationRecord, 160);
VDK_RECORD_OFFSET(TicketRequestOperationRecord, last_call_result, 112);
VDK_RECORD_OFFSET(TicketRequestOperationRecord, deadline, 124);
VDK_RECORD_OFFSET(TicketRequestOperationRecord, auxiliary, 132);
VDK_RECORD_OFFSET(TicketRequestOperationRecord, transports, 140);
VDK_RECORD_OFFSET(TicketRequestOperationRecord, closed, 148);
VDK_RECORD_OFFSET(TicketRequestOperationRecord, login_call, 156);
VDK_RECORD_OFFSET(TicketRequestOperationRecord, step, 56);
VDK_RECORD_OFFSET(TicketRequestOperationRecord, nonce, 80);
VDK_RECORD_OFFSET(TicketRequestOperationRecord, result, 84);
VDK_RECORD_OFFSET(TicketRequestOperationRecord, pending, 96);
VDK_RECORD_OFFSET(TicketRequestOperationRecord, context, 100);
VDK_RECORD_OFFSET(TicketRequestOperationRecord, address_entries, 104);

// A resolved target address: its class, the address and a tag the stepping stores with it (no
// constructor sets the tag).
struct AddressEntryRecord {
  vdk::be_u32 table;
  shared_objects::EndpointAddressRecord address;
  vdk::be_u32 tag;
};
VDK_RECORD_SIZE(AddressEntryRecord, 84);
VDK_RECORD_OFFSET(AddressEntryRecord, address, 4);
VDK_RECORD_OFFSET(AddressEntryRecord, tag, 80);

}  // namespace tavo::online::call_handlers
