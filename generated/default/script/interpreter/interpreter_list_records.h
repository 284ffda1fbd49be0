// Script lists: small byte-counted lists of 32-bit items (object handles for the object forms),
// held in list variables and filled from object queries.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

namespace tavo::script::interpreter {

// 8 bytes. Items 0 to count - 1 of the item array are the list; a count past the capacity is a
// malformed list, read as holding capacity items (and reported).
struct ScriptList {
  vdk::be_u8 count;
  vdk::be_u8 capacity;
  vdk::Pad<2> unused_02;
  vdk::be_u32 items;  // capacity 4-byte items
};
VDK_RECORD_SIZE(ScriptList, 8);
VDK_RECORD_OFFSET(ScriptList, capacity, 1);
VDK_RECORD_OFFSET(ScriptList, items, 4);

using ListRef = vdk::GuestPtr<ScriptList>;

// The index that names a list's last item.
inline constexpr uint8_t kLastListIndex = 255;

// 256 words receiving an object query's results before they are appended to a list.
inline constexpr uint32_t kQueryScratchWords = 256;
inline constexpr vdk::GuestPtr<vdk::be_u32> kQueryScratch{0x82C7F320};

}  // namespace tavo::script::interpreter
