// Factories and class hooks.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>
#include <vdk/guest/method.h>
#include <vdk/guest/pointer.h>

#include "sound/framework/descriptors/class_descriptors_records.h"
#include "sound/framework/classes/class_factories_records.h"

namespace tavo::sound::framework {

// Stores the listener (0 removes it) and returns it. also: SetSoundCreationObserver
inline constexpr vdk::guest::Entry<0x82172448, uint32_t(uint32_t listener)>
    kSetSoundCreationListener;

// The creation listener's slot 2: (listener, owner, new object or 0).
inline constexpr vdk::guest::Method<2, void(uint32_t listener, uint32_t owner, uint32_t object)>
    kCreationListenerObjectCreated;

// Tells the installed creation listener, if any, that object (0 after a failed allocation) was
// made for owner.
void NotifySoundCreationListener(uint32_t owner, uint32_t object);

// A class-descriptor operation (a class's virtual slot): the descriptor answering 1100 and 1101.
vdk::GuestPtr<SoundClassInfo> ForwardClassInfoWithMessages1100(uint32_t object);

}  // namespace tavo::sound::framework
