// Sound limit groups and their registry: guest records and globals.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "sound/framework/tree/sound_tree_records.h"

namespace tavo::sound::playback {

// One sound a limit group tracks (12 bytes, kSoundAlloc): the slot key and sound-instance id it
// plays under and the serial of its start.
struct SoundLimitGroupEntry {
  vdk::be_u32 slot_key;
  vdk::be_u32 instance;
  vdk::be_s32 serial;
};
VDK_RECORD_SIZE(SoundLimitGroupEntry, 12);
VDK_RECORD_OFFSET(SoundLimitGroupEntry, instance, 4);
VDK_RECORD_OFFSET(SoundLimitGroupEntry, serial, 8);

// The element of the trees here: a signed key (a group id, a serial) and a record address (the
// group, the tracked entry).
struct SoundLimitGroupElement {
  vdk::be_s32 key;
  vdk::be_u32 value;
};
VDK_RECORD_SIZE(SoundLimitGroupElement, 8);
VDK_RECORD_OFFSET(SoundLimitGroupElement, value, 4);

// A limit group (24 bytes, kSoundAlloc): the set of tracked sounds (serial -> entry, unique
// signed keys; its count at +8 is what the play path compares with the limit), a word nobody
// uses, the group id and the limit (full when the count equals it).
struct SoundLimitGroup {
  framework::SoundTree tracked;
  vdk::be_u32 unused_12;
  vdk::be_s32 id;
  vdk::be_s32 limit;
};
VDK_RECORD_SIZE(SoundLimitGroup, 24);
VDK_RECORD_OFFSET(SoundLimitGroup, tracked, 0);
VDK_RECORD_OFFSET(SoundLimitGroup, id, 16);
VDK_RECORD_OFFSET(SoundLimitGroup, limit, 20);

// The registry: group id (signed) -> group, one global tree built on first use.
inline constexpr vdk::GuestPtr<framework::SoundTree> kSoundLimitGroupRegistry{0x828879E8};
// Bit 0 set once the registry is built.
inline constexpr vdk::GuestPtr<vdk::be_u32> kSoundLimitGroupRegistryGuard{0x828879F8};
// The serials one pass of a group's update collects for removal.
inline constexpr uint32_t kSoundLimitGroupScratchCount = 50;
inline constexpr vdk::GuestPtr<vdk::be_s32> kSoundLimitGroupScratch{0x82887B30};

// The limit the play path gives every group an event names.
inline constexpr int32_t kSoundEventLimitGroupLimit = 8;

}  // namespace tavo::sound::playback
