// SoundObject: the root of the playback objects, its class descriptors and the creation observer.
// Guest records.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

namespace tavo::sound::framework {

// The root of every playback object; derived classes place their fields from +12 on.
struct SoundObject {
  vdk::be_u32 table;
  vdk::be_u32 class_info;  // the SoundClassInfo given to the constructor
  vdk::be_u32 owner;       // the template object the instance was made from
};
VDK_RECORD_SIZE(SoundObject, 12);
VDK_RECORD_OFFSET(SoundObject, class_info, 4);
VDK_RECORD_OFFSET(SoundObject, owner, 8);

// The root's method table: slot 0 the deleting destructor, slot 1 the message handler.
inline constexpr uint32_t kSoundObjectTable = 0x8200BDB8;
inline constexpr uint32_t kSoundObjectTableSlots = 2;

}  // namespace tavo::sound::framework
