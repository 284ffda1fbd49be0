// Records of the forwarding routines as they lie in guest memory (big-endian, 32-bit guest
// pointers).
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

#include "online/protocol_types/protocol_types_record_root_records.h"

namespace tavo::online::remote_calls {

// The arguments of a method-27 call kept together (service_facade_forwarders.h:
// ForwardToRecordCall): three FrameworkStrings around the protocol client, a u32, an object
// holder, a word the call does not read and the out-value's place (a u32).
struct RecordCallRecord {
  vdk::be_u32 text_a;
  vdk::be_u32 client;
  vdk::be_u32 text_b;
  vdk::be_u32 text_c;
  vdk::be_u32 value;
  protocol_types::OwningPointerRecord holder;
  vdk::be_u32 unread;
  vdk::be_u32 out;
};
VDK_RECORD_SIZE(RecordCallRecord, 36);
VDK_RECORD_OFFSET(RecordCallRecord, value, 16);
VDK_RECORD_OFFSET(RecordCallRecord, holder, 20);
VDK_RECORD_OFFSET(RecordCallRecord, out, 32);

}  // namespace tavo::online::remote_calls
