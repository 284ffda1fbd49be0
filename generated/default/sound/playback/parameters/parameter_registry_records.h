// The registry of the engine's named objects (parameters first of all): a map from the object's
// own name text to the object, which it owns. Guest records and globals.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/method.h>
#include <vdk/guest/pointer.h>

#include "sound/framework/tree/sound_tree_records.h"

namespace tavo::sound::playback {

// The registry: its method table and the map (24-byte nodes: the name text's address at +16,
// the object at +20; names unique, ordered as unsigned bytes).
struct SoundParameterRegistry {
  vdk::be_u32 vtable;
  framework::SoundTree entries;
};
VDK_RECORD_SIZE(SoundParameterRegistry, 16);
VDK_RECORD_OFFSET(SoundParameterRegistry, entries, 4);

// The one registry, its construction guard (bit 0) and its method table.
inline constexpr vdk::GuestPtr<SoundParameterRegistry> kSoundParameterRegistry{0x82887D40};
inline constexpr vdk::GuestPtr<vdk::be_u32> kSoundParameterRegistryGuard{0x82887D54};
inline constexpr uint32_t kSoundParameterRegistryTable = 0x8200BF38;

// The registry's method slots: find by name, and create under a name through a type object
// (slot 3 of the type makes the object from the name and an initial value or 0).
inline constexpr vdk::guest::Method<0, uint32_t(uint32_t registry, uint32_t name)>
    kNamedObjectFindSlot;
inline constexpr vdk::guest::Method<1, uint32_t(uint32_t registry, uint32_t name, uint32_t type,
                                                uint32_t initial)>
    kNamedObjectCreateSlot;

// What the image's registry table holds, slot by slot (for the tests that plant the table).
inline constexpr uint32_t kSoundParameterRegistrySlots[] = {0x8215DD90, 0x8215DDE8};

}  // namespace tavo::sound::playback
