// The session's record: the object through which the game enters the online framework. Its entry
// map is a string-list map (StringListElement, remote_calls_web_request_records.h: a name and a
// vector of FrameworkString words, ordered by strings::StringLess of the names).
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

#include "online/strings/strings_container_records.h"

namespace tavo::online::remote_calls {

// The session: its class, `ready` (1 once built), `modified` (set by an entry update), the entry
// map, the refresh operation it holds one reference on (0: none), its name and its built-in name
// (FrameworkString words).
struct SessionRecord {
  vdk::be_u32 table;
  vdk::be_u8 ready;
  vdk::be_u8 modified;
  vdk::Pad<2> pad;
  strings::OrderedTree entries;
  vdk::be_u32 current_operation;
  vdk::be_u32 name;
  vdk::be_u32 built_in_name;
};
VDK_RECORD_OFFSET(SessionRecord, entries, 8);
VDK_RECORD_OFFSET(SessionRecord, current_operation, 16);
VDK_RECORD_OFFSET(SessionRecord, name, 20);
VDK_RECORD_SIZE(SessionRecord, 28);

}  // namespace tavo::online::remote_calls
