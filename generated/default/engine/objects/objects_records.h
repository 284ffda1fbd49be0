// The game object model's records, as code outside the object model reads them.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/bits.h>
#include <vdk/guest/pointer.h>

namespace tavo::engine::objects {

// The leading fields of an object info record (the second component of a game object). Only
// the fields read outside the object model are named.
struct ObjectInfo {
  vdk::Pad<41> unused_0;
  vdk::be_u8 flags;  // kInfoDrawn ...
};
VDK_RECORD_OFFSET(ObjectInfo, flags, 41);

// Set while the object was drawn in the last view that considered it.
inline constexpr vdk::Lsb0Bit<uint8_t, 5> kInfoDrawn;
static_assert(kInfoDrawn.kMask == 0x20);

}  // namespace tavo::engine::objects
