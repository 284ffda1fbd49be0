// SoundClassInfo: the class descriptors and the messages they answer. Guest records.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "placed_globals.h"
#include "sound/framework/descriptors/message_tables_records.h"

namespace tavo::sound::framework {

// The descriptor of one sound class: three flag bytes its builder sets, the class's own message
// table (named with the descriptor's second name), the class name, and the handler map (unsigned
// 32-bit ids to 12-byte MessageEntry values holding the handler address).
struct SoundClassInfo {
  vdk::be_u8 flag_a;
  vdk::be_u8 flag_b;
  vdk::be_u8 flag_c;
  vdk::Pad<1> unused_3;
  MessageTable messages;
  vdk::be_u32 class_name;
  SoundOrderedContainer handlers;
};
VDK_RECORD_SIZE(SoundClassInfo, 76);
VDK_RECORD_OFFSET(SoundClassInfo, messages, 4);
VDK_RECORD_OFFSET(SoundClassInfo, class_name, 56);
VDK_RECORD_OFFSET(SoundClassInfo, handlers, 60);

// A descriptor built on first use, followed by its guard word (bit 0: built).
struct GuardedClassInfo {
  SoundClassInfo info;
  vdk::be_u32 guard;
};
VDK_RECORD_SIZE(GuardedClassInfo, 80);
VDK_RECORD_OFFSET(GuardedClassInfo, guard, 76);

// The descriptor of the class answering messages 1100 and 1101 (the image does not reveal where
// it keeps it).
inline constexpr vdk::GuestPtr<GuardedClassInfo> kClassInfoWithMessages1100{
    placed::kClassInfoWithMessages1100.first};
static_assert(sizeof(GuardedClassInfo) <= placed::kClassInfoWithMessages1100.size);

}  // namespace tavo::sound::framework
