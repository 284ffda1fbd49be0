// The records of the small protocols that no other topic lays out, as they lie in guest memory
// (big-endian, 32-bit guest pointers).
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

#include "online/protocol_types/record_roots/protocol_types_record_root_records.h"
#include "online/strings/text/strings_text_records.h"

namespace tavo::online::client_proxies {

// PostedRecord: the parameter of the record-post service. After the records' root (its class
// identity) the fields in wire order: four numbers, a text, a fifth number.
struct PostedRecord {
  protocol_types::RecordRootRecord root;
  vdk::be_u32 first;
  vdk::be_u32 second;
  vdk::be_u32 third;
  vdk::be_u32 fourth;
  strings::FrameworkString text;
  vdk::be_u32 fifth;
};
VDK_RECORD_SIZE(PostedRecord, 28);
VDK_RECORD_OFFSET(PostedRecord, first, 4);
VDK_RECORD_OFFSET(PostedRecord, fourth, 16);
VDK_RECORD_OFFSET(PostedRecord, text, 20);
VDK_RECORD_OFFSET(PostedRecord, fifth, 24);

}  // namespace tavo::online::client_proxies
