// The records of the web requests of the request layer, as they lie in guest memory: the
// string-list map's element and the document a reply is parsed into.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

#include "online/strings/strings_container_records.h"

namespace tavo::online::remote_calls {

// One entry of a string-list map (an ordered tree, StringLess order of the key): the name
// (a FrameworkString word) and its list (a vector of FrameworkString words).
struct StringListElement {
  vdk::be_u32 name;
  strings::Vector items;
};
VDK_RECORD_SIZE(StringListElement, 16);
VDK_RECORD_OFFSET(StringListElement, items, 4);

// A reply target of the list request: a class word, the number of names of the last good parse
// and the map (an 8-byte ordered tree of its own block, 0 while the document holds no data).
struct StringListDocumentRecord {
  vdk::be_u32 table;
  vdk::be_u32 count;
  vdk::be_u32 map;
};
VDK_RECORD_SIZE(StringListDocumentRecord, 12);
VDK_RECORD_OFFSET(StringListDocumentRecord, map, 8);

}  // namespace tavo::online::remote_calls
