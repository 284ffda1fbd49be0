// Two small records of the remote-call service as they lie in guest memory (big-endian, 32-bit
// guest pointers): a named list of words and a keyed, named map.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

#include "online/strings/strings_container_records.h"
#include "online/strings/text/strings_text_records.h"

namespace tavo::online::remote_calls {

// A name and a vector of 32-bit entries.
struct NamedList {
  strings::FrameworkString name;
  strings::Vector entries;
};
VDK_RECORD_SIZE(NamedList, 16);
VDK_RECORD_OFFSET(NamedList, entries, 4);

// A key, a name and an ordered map (its own head node, category 7).
struct KeyedNamedMap {
  vdk::be_u32 key;
  strings::FrameworkString name;
  strings::OrderedTree map;
};
VDK_RECORD_SIZE(KeyedNamedMap, 16);
VDK_RECORD_OFFSET(KeyedNamedMap, name, 4);
VDK_RECORD_OFFSET(KeyedNamedMap, map, 8);

}  // namespace tavo::online::remote_calls
