// The suspension table of a script instance: one entry per statement that goes on in a later
// frame (a multi-frame action or a sub-script call), with the node it resumes from and the
// deferred-status bytes that were pending when it stopped.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

namespace tavo::script::interpreter {

// The 96 bytes of action parameters an entry holds: eight slots of 12 bytes.
inline constexpr uint32_t kSuspensionParameterSlots = 8;
inline constexpr uint32_t kSuspensionParameterSlotSize = 12;

// 104 bytes; entry i at the array + 104 × i.
struct SuspensionEntry {
  vdk::be_u8 parameters[kSuspensionParameterSlots * kSuspensionParameterSlotSize];
  vdk::be_u32 resume_node;
  vdk::be_u8 in_use;
  vdk::be_u8 rule;  // 1-based rule number, 0 for the sequence
  vdk::be_u8 saved_delay;
  vdk::be_u8 saved_status;
};
VDK_RECORD_SIZE(SuspensionEntry, 104);
VDK_RECORD_OFFSET(SuspensionEntry, resume_node, 96);
VDK_RECORD_OFFSET(SuspensionEntry, in_use, 100);
VDK_RECORD_OFFSET(SuspensionEntry, rule, 101);
VDK_RECORD_OFFSET(SuspensionEntry, saved_delay, 102);
VDK_RECORD_OFFSET(SuspensionEntry, saved_status, 103);

// 8 bytes, addressed by the instance's word +16. The find services answer the capacity for
// "none".
struct SuspensionTable {
  vdk::be_ptr<SuspensionEntry> entries;
  vdk::be_u8 capacity;
  vdk::be_u8 in_use;
  vdk::be_u8 current;  // the entry the open and close services act on
  vdk::Pad<1> unused_07;
};
VDK_RECORD_SIZE(SuspensionTable, 8);
VDK_RECORD_OFFSET(SuspensionTable, capacity, 4);
VDK_RECORD_OFFSET(SuspensionTable, in_use, 5);
VDK_RECORD_OFFSET(SuspensionTable, current, 6);

}  // namespace tavo::script::interpreter
