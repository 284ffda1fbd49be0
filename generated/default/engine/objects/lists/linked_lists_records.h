// The engine's doubly linked lists: the list header and the three link words each item starts
// with.
#pragma once

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

namespace tavo::engine::objects {

// The header of the engine's doubly linked lists.
struct LinkedListHeader {
  vdk::be_u32 first;
  vdk::be_u32 last;
  vdk::be_u32 count;
};
VDK_RECORD_SIZE(LinkedListHeader, 12);

// The three link words every item of such a list starts with.
struct LinkedListLinks {
  vdk::be_u32 next;
  vdk::be_u32 previous;
  vdk::be_u32 list;  // the owning header
};
VDK_RECORD_SIZE(LinkedListLinks, 12);

}  // namespace tavo::engine::objects
