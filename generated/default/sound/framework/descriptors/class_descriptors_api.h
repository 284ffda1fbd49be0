// SoundClassInfo: the class descriptors and the messages they answer.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>

#include "sound/framework/descriptors/class_descriptors_records.h"

namespace tavo::sound::framework {

// The image's name text of the emitter template class (the class with two keyed maps): its class
// record's name and the 1100 descriptor's class name.
inline constexpr uint32_t kEmitterTemplateClassName = 0x8200A3E8;

// Clears the three flags, constructs the own message table named table_name, stores class_name
// and constructs the empty handler map; returns info.
inline constexpr vdk::guest::Entry<0x8216F6C0, vdk::GuestPtr<SoundClassInfo>(
                                                   vdk::GuestPtr<SoundClassInfo> info,
                                                   uint32_t class_name, uint32_t table_name)>
    kSoundClassInfoConstruct;
// The descriptor of the class answering 1100 and 1101 besides the four standard tables' messages,
// built on the first call.
inline constexpr vdk::guest::Entry<0x82172170, vdk::GuestPtr<SoundClassInfo>()>
    kGetClassInfoWithMessages1100;

// Builds that descriptor in place; returns info.
vdk::GuestPtr<SoundClassInfo> BuildClassInfoWithMessages1100(vdk::GuestPtr<SoundClassInfo> info);
// The descriptor's exit-time destructor (the descriptor teardown shared by every class).
void ClassInfoWithMessages1100Destroy(vdk::GuestPtr<SoundClassInfo> info);

}  // namespace tavo::sound::framework
