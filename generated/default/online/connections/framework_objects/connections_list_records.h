// The owning object list and the state holder as they lie in guest memory (big-endian, 32-bit
// guest pointers).
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

#include "online/strings/strings_container_records.h"

namespace tavo::online::connections {

// A locked list of polymorphic objects (each with its deleting destructor in slot 0): its class,
// its own lock (a critical-section holder: the address of a 28-byte block, category 8), the
// linked list of object addresses (its own head node, category 7) and the owns byte (non-zero:
// clearing the list deletes its elements).
struct OwningObjectList {
  vdk::be_u32 table;
  vdk::be_u32 lock;
  strings::LinkedList elements;
  vdk::be_u8 owns_elements;
  vdk::Pad<3> pad;
};
VDK_RECORD_SIZE(OwningObjectList, 20);
VDK_RECORD_OFFSET(OwningObjectList, lock, 4);
VDK_RECORD_OFFSET(OwningObjectList, elements, 8);
VDK_RECORD_OFFSET(OwningObjectList, owns_elements, 16);

// A reference-counted holder of one owned state object (category 3, deleting destructor in slot
// 0) or none.
struct StateHolder {
  vdk::be_u32 table;
  vdk::be_u32 reference_count;
  vdk::be_u32 state;
};
VDK_RECORD_SIZE(StateHolder, 12);
VDK_RECORD_OFFSET(StateHolder, state, 8);

}  // namespace tavo::online::connections
