// The thirty-method service's parameter records (big-endian, 32-bit guest pointers).
#pragma once

#include <vdk/guest/be.h>

#include "online/strings/strings_text_records.h"

namespace tavo::online::call_handlers {

// The element of the service's id-string list (IdStringEntry, also the list-element kind of
// EntryRecord): its class identity, a u32 number and an owned text. Wire form: the u32, then the
// text as a string field.
struct IdStringEntry {
  vdk::be_u32 table;
  vdk::be_u32 number;
  strings::FrameworkString text;
};
VDK_RECORD_SIZE(IdStringEntry, 12);
VDK_RECORD_OFFSET(IdStringEntry, number, 4);
VDK_RECORD_OFFSET(IdStringEntry, text, 8);

}  // namespace tavo::online::call_handlers
