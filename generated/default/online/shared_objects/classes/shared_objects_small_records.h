// Records of the shared-objects layer's small lock- and container-holding classes, as they lie in
// guest memory (big-endian, 32-bit guest pointers).
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

#include "online/core_runtime/allocation/allocation_records.h"
#include "online/strings/strings_container_records.h"

namespace tavo::online::shared_objects {

// A list of 32-bit values behind a lock object (level 0x40000000).
struct LockedWordList {
  core_runtime::CriticalSectionObject lock;
  strings::LinkedList list;
};
VDK_RECORD_SIZE(LockedWordList, 28);
VDK_RECORD_OFFSET(LockedWordList, list, 20);

// An object holding a byte vector in its second word, after its class identity.
struct ByteVectorObject {
  vdk::be_u32 table;
  strings::Vector bytes;
};
VDK_RECORD_SIZE(ByteVectorObject, 16);

// The word of an object that NumberText renders: its twenty-second.
inline constexpr uint32_t kNumberTextWordOffset = 21 * 4;

}  // namespace tavo::online::shared_objects
