// The word-variant record (WordVariantRecord) as it lies in guest memory: a marshalled record
// (protocol_types/data_record.h) holding a 32-bit key and a tagged value it owns. It comes as a
// record class and a final class, each with a table of its own in the records' slot order.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

#include "online/foundation/numbers/numbers_records.h"
#include "online/protocol_types/protocol_types_record_root_records.h"

namespace tavo::online::client_proxies {

struct WordVariantRecord {
  protocol_types::RecordRootRecord root;
  vdk::be_u32 key;
  foundation::Variant value;
};
VDK_RECORD_SIZE(WordVariantRecord, 24);
VDK_RECORD_OFFSET(WordVariantRecord, key, 4);
VDK_RECORD_OFFSET(WordVariantRecord, value, 8);

}  // namespace tavo::online::client_proxies
