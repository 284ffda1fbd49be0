// The thirty-method service's parameter records (big-endian, 32-bit guest pointers).
#pragma once

#include <vdk/guest/be.h>

#include "online/strings/text/strings_text_records.h"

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

// The data record of methods 7 and 22 (Method7Record, also ServiceRecord; its base class
// ServiceRecordBase holds every field, the derived class adds none): its class identity, then
// nine fields known by position only. 64-bit values are the framework's 64-bit value type (8
// bytes, 8-aligned). Wire form, in field order: u32, string, u32, string, u64, u64, string, u64,
// string.
struct Method7Record {
  vdk::be_u32 table;
  vdk::be_u32 first_number;
  strings::FrameworkString first_text;
  vdk::be_u32 second_number;
  strings::FrameworkString second_text;
  vdk::be_u32 pad;
  vdk::be_u64 first_value;
  vdk::be_u64 second_value;
  strings::FrameworkString third_text;
  vdk::be_u32 pad2;
  vdk::be_u64 third_value;
  strings::FrameworkString fourth_text;
  vdk::be_u32 pad3;
};
VDK_RECORD_SIZE(Method7Record, 64);
VDK_RECORD_OFFSET(Method7Record, second_text, 16);
VDK_RECORD_OFFSET(Method7Record, first_value, 24);
VDK_RECORD_OFFSET(Method7Record, third_text, 40);
VDK_RECORD_OFFSET(Method7Record, third_value, 48);
VDK_RECORD_OFFSET(Method7Record, fourth_text, 56);

}  // namespace tavo::online::call_handlers
