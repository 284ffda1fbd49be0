// Records of the framework's text sink, timed table and text-and-number record as they lie in
// guest memory.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

#include "online/foundation/text/text_records.h"
#include "online/strings/strings_container_records.h"

namespace tavo::online::shared_objects {

// A text sink collecting everything appended to it in a text builder: its class, then the
// builder (begin, capacity, cursor, the 256-byte inline buffer, three flag bytes).
struct TextSinkRecord {
  vdk::be_u32 table;
  foundation::TextBuilder text;
  vdk::Pad<1> pad;
};
VDK_RECORD_SIZE(TextSinkRecord, 276);
VDK_RECORD_OFFSET(TextSinkRecord, text, 4);

// A timed table: an ordered map whose elements end with their remaining lifetime, and the
// framework time of the last sweep.
struct TimedTableRecord {
  strings::OrderedTree map;
  vdk::be_u64 last_sweep;
};
VDK_RECORD_SIZE(TimedTableRecord, 16);
VDK_RECORD_OFFSET(TimedTableRecord, last_sweep, 8);

// The element of a timed table: a 32-bit key and the remaining lifetime in milliseconds, the
// element's last word.
struct TimedTableElement {
  vdk::be_u32 key;
  vdk::be_u32 lifetime_ms;
};
VDK_RECORD_SIZE(TimedTableElement, 8);

// A record of three texts and a number, as its holders fill it.
struct TextNumberRecord {
  vdk::be_u32 first;  // FrameworkString
  vdk::be_u32 number;
  vdk::be_u32 second;  // FrameworkString
  vdk::be_u32 third;   // FrameworkString
};
VDK_RECORD_SIZE(TextNumberRecord, 16);

}  // namespace tavo::online::shared_objects
