// Parameter overrides held by playing sounds: guest records and globals.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

namespace tavo::sound::playback {

// One held parameter (20 bytes): its key (the address of the name as the caller passes it,
// compared as an address), the value to apply when the hold ends, the links of the active list
// (next doubles as the free pool's link; previous is not cleared when pooled), the first
// (newest) entry.
struct SoundParamOverride {
  vdk::be_u32 key;
  vdk::be_s32 saved_value;
  vdk::be_u32 next;
  vdk::be_u32 previous;
  vdk::be_u32 entries;
};
VDK_RECORD_SIZE(SoundParamOverride, 20);
VDK_RECORD_OFFSET(SoundParamOverride, saved_value, 4);
VDK_RECORD_OFFSET(SoundParamOverride, next, 8);
VDK_RECORD_OFFSET(SoundParamOverride, previous, 12);
VDK_RECORD_OFFSET(SoundParamOverride, entries, 16);

// One playing sound that holds a parameter (20 bytes): the entry links (next doubles as the free
// pool's link), then the arguments of the sound's play status: slot key, instance id, serial.
struct SoundParamOverrideEntry {
  vdk::be_u32 next;
  vdk::be_u32 previous;
  vdk::be_u32 slot_key;
  vdk::be_u32 instance;
  vdk::be_u32 serial;
};
VDK_RECORD_SIZE(SoundParamOverrideEntry, 20);
VDK_RECORD_OFFSET(SoundParamOverrideEntry, previous, 4);
VDK_RECORD_OFFSET(SoundParamOverrideEntry, slot_key, 8);
VDK_RECORD_OFFSET(SoundParamOverrideEntry, instance, 12);
VDK_RECORD_OFFSET(SoundParamOverrideEntry, serial, 16);

// The active records (newest first), the free record pool and the free entry pool.
struct SoundParamOverrideLists {
  vdk::be_u32 active;
  vdk::be_u32 free_records;
  vdk::be_u32 free_entries;
};
VDK_RECORD_SIZE(SoundParamOverrideLists, 12);
VDK_RECORD_OFFSET(SoundParamOverrideLists, free_records, 4);
VDK_RECORD_OFFSET(SoundParamOverrideLists, free_entries, 8);
inline constexpr vdk::GuestPtr<SoundParamOverrideLists> kSoundParamOverrideLists{0x828879DC};

}  // namespace tavo::sound::playback
