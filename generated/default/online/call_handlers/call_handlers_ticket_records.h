// The ticket handshake's principal: the object a connection context names, whose identity word
// the client sends first and whose attached object's identity word (0 without one) it sends
// second. The attached object has the same shape: a reference-counted header, then its word.
#pragma once

#include <vdk/guest/be.h>

#include "online/foundation/objects/objects_records.h"

namespace tavo::online::call_handlers {

struct TicketPrincipalRecord {
  foundation::RefCountedRecord base;
  vdk::be_u32 identity;
  vdk::be_u32 attached;  // another principal-shaped object, or 0
};
VDK_RECORD_SIZE(TicketPrincipalRecord, 16);
VDK_RECORD_OFFSET(TicketPrincipalRecord, identity, 8);
VDK_RECORD_OFFSET(TicketPrincipalRecord, attached, 12);

}  // namespace tavo::online::call_handlers
