// Records and constants of the object field, node axis, link, bit and list built-ins.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

namespace tavo::script::queries {

// The value type of a node's material flags (a typed reference, word 0 only).
inline constexpr uint32_t kMaterialFlagsValue = 26;

// The word the unfilled pointer answer of the material and link built-in carries.
inline constexpr uint32_t kUnsetPointerWord = 0xCDCDCDCD;

// The bits a record-bit test reads (the word at +44 of any record a script names).
struct FlagWordRecord {
  vdk::Pad<44> unused_00;
  vdk::be_u32 bits;
};
VDK_RECORD_SIZE(FlagWordRecord, 48);

// One entry of the chain of linked nodes an object's animation component heads (word_9c).
struct ItemLinkEntry {
  vdk::be_u32 node;  // the linked object node; 0: skipped
  vdk::Pad<4> unused_04;
  vdk::be_u32 next;  // 0 ends the chain
};
VDK_RECORD_SIZE(ItemLinkEntry, 12);

}  // namespace tavo::script::queries
