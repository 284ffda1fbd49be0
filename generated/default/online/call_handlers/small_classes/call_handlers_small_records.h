// Records of the remote-call service's small classes as they lie in guest memory (big-endian,
// 32-bit guest pointers).
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

#include "online/strings/text/strings_text_records.h"

namespace tavo::online::call_handlers {

// A polymorphic base without members, then one word (0 at construction).
struct TaggedWordRecord {
  vdk::be_u32 table;
  vdk::be_u32 word;
};
VDK_RECORD_SIZE(TaggedWordRecord, 8);

// A tagged word, then a value, an owned text and an extra word.
struct TaggedTextEntryRecord {
  TaggedWordRecord base;
  vdk::be_u32 value;
  strings::FrameworkString text;
  vdk::be_u32 extra;
};
VDK_RECORD_SIZE(TaggedTextEntryRecord, 20);
VDK_RECORD_OFFSET(TaggedTextEntryRecord, value, 8);
VDK_RECORD_OFFSET(TaggedTextEntryRecord, text, 12);
VDK_RECORD_OFFSET(TaggedTextEntryRecord, extra, 16);

// The small status base (class, two flag bytes, a word cleared, the constructor's argument), then
// the owner (not owned).
struct OwnerStatusRecord {
  vdk::be_u32 table;
  vdk::be_u8 flag_a;
  vdk::be_u8 flag_b;
  vdk::Pad<2> pad;
  vdk::be_u32 word;
  vdk::be_u32 argument;
  vdk::be_u32 owner;
};
VDK_RECORD_SIZE(OwnerStatusRecord, 20);
VDK_RECORD_OFFSET(OwnerStatusRecord, owner, 16);

// Two words and a byte set to 1.
struct WordPairFlagRecord {
  vdk::be_u32 first;
  vdk::be_u32 second;
  vdk::be_u8 flag;
  vdk::Pad<3> pad;
};
VDK_RECORD_SIZE(WordPairFlagRecord, 12);

}  // namespace tavo::online::call_handlers
