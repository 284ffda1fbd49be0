// SerialConfig: the byte order of the stream scalars and the registry of configuration records.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>
#include <vdk/guest/guest.h>

#include "sound/streams/serial_config_records.h"

namespace tavo::sound::streams {

// Returns kSerialConfig, constructing it on the first call.
inline constexpr vdk::guest::Entry<0x821649A0, uint32_t()> kGetSerialConfig;
// Builds the configuration in place: its table, an empty record map, flag, mode word and swap
// flag 0. Returns the configuration.
inline constexpr vdk::guest::Entry<0x821648A8, uint32_t(uint32_t config)> kSerialConfigConstruct;
// The exit-time routine GetSerialConfig adds to the C runtime's exit list: destroys kSerialConfig.
inline constexpr vdk::guest::Entry<0x828098D0, void()> kSerialConfigAtExit;
// Frees every node of the record map and its head.
inline constexpr vdk::guest::Entry<0x821646C8, void(uint32_t config)> kSerialConfigDestruct;

inline constexpr vdk::guest::Entry<0x82163B90, int32_t(uint32_t config)> kGetSerialModeWord;
inline constexpr vdk::guest::Entry<0x82163BA0, uint8_t(uint32_t config)> kGetSerialSwapFlag;
inline constexpr vdk::guest::Entry<0x82163B78, void(uint32_t config, uint8_t flag)>
    kSerialConfigSetFlag;
// Stores the word found at the address.
inline constexpr vdk::guest::Entry<0x82163B80, void(uint32_t config, uint32_t word)>
    kSerialConfigSetModeWord;
inline constexpr vdk::guest::Entry<0x82163B98, void(uint32_t config, uint8_t flag)>
    kSerialConfigSetSwapFlag;

// The record map, slots 0 to 2 of the configuration's table.
inline constexpr vdk::guest::Entry<0x82164738, uint32_t(uint32_t config, uint32_t key)>
    kSerialConfigFind;
inline constexpr vdk::guest::Entry<0x82164928, uint32_t(uint32_t config, uint32_t key)>
    kSerialConfigRemove;
// Files the record under its key unless the key is present (the first record stays).
inline constexpr vdk::guest::Entry<0x82164790, void(uint32_t config, uint32_t record)>
    kSerialConfigRegister;
// kGetSerialConfig, then its slot 0 with the key: the record filed under the key, or 0. The
// loaders file a load scope under a stream's base part, so this finds the scope (its first word
// the path of the file being loaded). also: SerialConfigQuery, GetStreamLoadScope
inline constexpr vdk::guest::Entry<0x821615D0, uint32_t(uint32_t key)> kSerialConfigFindRecord;
// kGetSerialConfig, then its slot 3 with no argument: what that slot answers.
// also: SerialConfigQuery3
inline constexpr vdk::guest::Entry<0x82161610, uint32_t()> kSerialConfigCallSlot3;

// (record, flag, zero-terminated name, key, value): builds the record and registers it; returns
// the record.
inline constexpr vdk::guest::Entry<0x82161648,
                                   uint32_t(uint32_t record, uint8_t flag, uint32_t name,
                                            uint32_t key, uint32_t value)>
    kSerialConfigRecordConstruct;
// Removes whatever entry the record's key has, then releases the name.
inline constexpr vdk::guest::Entry<0x82161540, void(uint32_t record)> kSerialConfigRecordDestruct;
// The unwind step of the destructor: releases the name of the record the destructor's frame
// holds.
inline constexpr vdk::guest::Entry<0x821615A8, void(uint32_t record)>
    kSerialConfigRecordDestructUnwind;
// (record, a, b, c): +0 = b, +4 = c, +8 = a.
inline constexpr vdk::guest::Entry<0x821616D0,
                                   void(uint32_t record, uint32_t a, uint32_t b, uint32_t c)>
    kSoundWordTripleSet;

// ---- Host forms for the stream routines: the configuration's settings, fetched afresh on every
// call (constructing the configuration on first use). Inline: every stream word reads one.

// kGetSerialConfig's body, called directly.
uint32_t GetSerialConfig();
// The configuration, constructed on first use.
inline vdk::GuestPtr<SerialConfig> SerialConfigForStreams() {
  if ((*kSerialConfigGuard & kSerialConfigGuardBuilt) != 0) [[likely]]
    return kSerialConfig;
  return vdk::GuestPtr<SerialConfig>{GetSerialConfig()};
}
inline int32_t SerialModeWord() {
  return SerialConfigForStreams()->mode_word;
}
inline bool SerialSwapFlag() {
  return SerialConfigForStreams()->swap_flag != 0;
}

// The record map's element operations on the one tree: insert unless present, find, erase by
// key, erase all. `map` is the SoundTree inside a SerialConfig.
bool SerialConfigMapInsert(uint32_t map, uint32_t key, uint32_t record);
uint32_t SerialConfigMapFind(uint32_t map, uint32_t key);
uint32_t SerialConfigMapErase(uint32_t map, uint32_t key);  // the number of entries erased
void SerialConfigMapClear(uint32_t map);

}  // namespace tavo::sound::streams
