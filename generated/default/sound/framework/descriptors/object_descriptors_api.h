// Descriptors of the built-in object classes: those answering message 1004, those answering none,
// the sound object's own, and their teardown.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>

#include "sound/framework/descriptors/object_descriptors_records.h"

namespace tavo::sound::framework {

// The getters return their static descriptor, building it on the first call.
inline constexpr vdk::guest::Entry<0x821580F0, uint32_t()> kGetClassInfoWithMessages1004;
inline constexpr vdk::guest::Entry<0x82157FE8, uint32_t(uint32_t descriptor)>
    kInitClassInfoWithMessages1004;
inline constexpr vdk::guest::Entry<0x821581D8, uint32_t()> kGetClassInfoNoMessages;
inline constexpr vdk::guest::Entry<0x82158190, uint32_t(uint32_t descriptor)>
    kInitClassInfoNoMessages;
inline constexpr vdk::guest::Entry<0x8215C730, uint32_t()> kGetClassInfoWithMessages1009;
inline constexpr vdk::guest::Entry<0x8215C540, uint32_t(uint32_t descriptor)>
    kInitClassInfoWithMessages1009;
// Also what the keyed selector class returns from its slot 6.
inline constexpr vdk::guest::Entry<0x8215D028, uint32_t()> kGetKeyedSelectorClassInfo;
inline constexpr vdk::guest::Entry<0x8215CF70, uint32_t(uint32_t descriptor)>
    kInitKeyedSelectorClassInfo;

// Releases a descriptor's four tables (the one at +60, then the message table at +4): every
// node, then the head node; heads and counts end 0. Every static descriptor's exit routine.
// also: SoundClassInfoDestruct
inline constexpr vdk::guest::Entry<0x82157F30, void(uint32_t descriptor)> kSoundClassInfoDestroy;
// Releases the three tables of a message table (at +32, +16, +0, in that order).
// also: MessageTableDestruct
inline constexpr vdk::guest::Entry<0x82157E08, void(uint32_t table_block)>
    kSoundClassInfoTablesDestroy;

// A descriptor built on first use: its static home, its guard word (bit 0: built), the exit
// routine that releases it and the function that builds it in place.
struct StaticClassInfo {
  uint32_t info;
  vdk::GuestPtr<vdk::be_u32> guard;
  uint32_t exit_routine;
  uint32_t (*init)(uint32_t descriptor);
};
// The descriptor's address; the first call sets bit 0 of the guard, builds the descriptor and
// registers the exit routine. A build an exception leaves is undone: the partial descriptor is
// released and bit 0 cleared, so that the next call builds again.
uint32_t GetStaticClassInfo(const StaticClassInfo& d);

}  // namespace tavo::sound::framework
