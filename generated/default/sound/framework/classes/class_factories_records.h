// Factories and class hooks. Guest records.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

namespace tavo::sound::framework {

// 0, or the object told (its virtual slot 2: listener, owner, new object) each time a factory has
// made an object for an owner. also: SoundCreationObserver
inline constexpr vdk::GuestPtr<vdk::be_u32> kSoundCreationListener{0x8288B0A8};

}  // namespace tavo::sound::framework
