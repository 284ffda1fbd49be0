// Records of the framework's intrusive lists, as they lie in guest memory (big-endian, 32-bit
// guest pointers).
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

namespace tavo::online::core_runtime {

// The list record: first and last element (null when empty), the end position (null: no list
// operation changes it; walks stop there and the list is empty when head equals it), the count.
struct IntrusiveList {
  vdk::be_u32 head;
  vdk::be_u32 tail;
  vdk::be_u32 end;
  vdk::be_u32 count;
};
VDK_RECORD_SIZE(IntrusiveList, 16);
VDK_RECORD_OFFSET(IntrusiveList, count, 12);

// The link pair inside an element: the following element (null for the tail), the preceding one
// (null for the head).
struct ListLinkPair {
  vdk::be_u32 next;
  vdk::be_u32 prev;
};
VDK_RECORD_SIZE(ListLinkPair, 8);

// Where an element keeps its link pair: the byte offset of `next`.
enum class ListLinks : uint32_t {
  kWords1And2 = 0,  // records that start with their links: registry entries, global lists
  kWords2And3 = 4,  // polymorphic objects after their table word: tracked-instance lists
  kWords3And4 = 8,  // reference-counted objects after table and count: owners' queues
};

}  // namespace tavo::online::core_runtime
