// The connections layer's small framework objects as they lie in guest memory (big-endian, 32-bit
// guest pointers).
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

#include "online/shared_objects/shared_objects_text_records.h"
#include "online/strings/strings_container_records.h"

namespace tavo::online::connections {

// A table of 40 text slots: its class, the trace log it holds (the shared objects' ring of
// FrameworkString slots and its next index, which the trace log's writers and readers use), a
// bookkeeping word and a reserved word (0).
struct TextSlotTable {
  vdk::be_u32 table;
  shared_objects::TraceLogRecord log;
  vdk::be_u32 bookkeeping;
  vdk::be_u32 reserved;
};
VDK_RECORD_SIZE(TextSlotTable, 28);
VDK_RECORD_OFFSET(TextSlotTable, log, 4);
VDK_RECORD_OFFSET(TextSlotTable, reserved, 24);

inline constexpr uint32_t kTextSlotCount = 40;

// A list of 32-bit words: its class and a vector.
struct WordList {
  vdk::be_u32 table;
  strings::Vector words;
};
VDK_RECORD_SIZE(WordList, 16);

// An element of a map of keys to word lists.
struct WordListMapElement {
  vdk::be_u32 key;
  vdk::be_u32 list;
};
VDK_RECORD_SIZE(WordListMapElement, 8);

// A 4-byte box holding an HTTP transfer object's address.
struct HttpTransferHandle {
  vdk::be_u32 transfer;
};
VDK_RECORD_SIZE(HttpTransferHandle, 4);

}  // namespace tavo::online::connections
