// The framework's id tables (vectors {first, last, end of storage} of 8-byte entries ascending by
// an unsigned id, no id twice) and the elements of the maps that create their own entries.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

#include "online/core_runtime/numbers/numbers_records.h"
#include "online/shared_objects/buffers/shared_objects_buffer_records.h"
#include "online/strings/strings_container_records.h"

namespace tavo::online::collections {

// An 8-bit id (high four bits a number of the registered object, low four an index) and an
// object. The byte-keyed table's entry is this record.
struct ByteIdEntry {
  vdk::be_u8 id;
  vdk::Pad<3> pad;
  vdk::be_u32 object;
};
VDK_RECORD_SIZE(ByteIdEntry, 8);

// A 16-bit id (a local port) and an object; strings::SortedIdEntry is the same layout.
struct ShortIdEntry {
  vdk::be_u16 id;
  vdk::Pad<2> pad;
  vdk::be_u32 object;
};
VDK_RECORD_SIZE(ShortIdEntry, 8);

inline constexpr uint32_t kIdEntrySize = 8;

// The short-id address map's element is strings::IdAddressElement {u16 id, address block}.

// An element of the name map: the name (a FrameworkString word) and an object.
struct NameMapElement {
  vdk::be_u32 name;
  vdk::be_u32 value;
};
VDK_RECORD_SIZE(NameMapElement, 8);

// An element of the byte-array map: the id and the ByteArray the entry holds itself.
struct ByteArrayMapElement {
  vdk::be_u32 id;
  core_runtime::ByteArrayRecord array;
};
VDK_RECORD_SIZE(ByteArrayMapElement, 24);
VDK_RECORD_OFFSET(ByteArrayMapElement, array, 4);

// An element of the buffer map: the id and the pooled buffer the entry holds itself.
struct BufferMapElement {
  vdk::be_u32 id;
  shared_objects::PooledBufferRecord buffer;
};
VDK_RECORD_SIZE(BufferMapElement, 24);
VDK_RECORD_OFFSET(BufferMapElement, buffer, 4);

}  // namespace tavo::online::collections
