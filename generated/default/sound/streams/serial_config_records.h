// SerialConfig: the serial configuration and its records. Guest records.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "sound/framework/strings/sound_string_records.h"
#include "sound/framework/tree/sound_tree_records.h"

namespace tavo::sound::streams {

// The one serial configuration: the byte order of every stream scalar and a map from a 32-bit key
// to a SerialConfigRecord that the bank loading fills while a load runs.
struct SerialConfig {
  vdk::be_u32 table;             // kSerialConfigTable
  framework::SoundTree records;  // unsigned 32-bit key -> record address (24-byte nodes)
  vdk::Pad<4> unused_16;
  vdk::be_u8 flag;  // set and read only by its own accessors
  vdk::Pad<3> unused_21;
  vdk::be_s32 mode_word;  // 1: writers reverse each 32-bit word
  vdk::be_u8 swap_flag;   // non-zero: readers reverse each 32-bit word
  vdk::Pad<3> unused_29;
};
VDK_RECORD_SIZE(SerialConfig, 32);
VDK_RECORD_OFFSET(SerialConfig, records, 4);
VDK_RECORD_OFFSET(SerialConfig, flag, 20);
VDK_RECORD_OFFSET(SerialConfig, mode_word, 24);
VDK_RECORD_OFFSET(SerialConfig, swap_flag, 28);

inline constexpr vdk::GuestPtr<SerialConfig> kSerialConfig{0x82887E8C};
// Bit 0 set once kSerialConfig is constructed.
inline constexpr vdk::GuestPtr<vdk::be_u32> kSerialConfigGuard{0x82887EAC};
inline constexpr uint32_t kSerialConfigGuardBuilt = 1;
inline constexpr uint32_t kSerialConfigTable = 0x8200C618;

// The table's slots.
inline constexpr uint32_t kSerialConfigSlotFind = 0;      // (config, key) -> record or 0
inline constexpr uint32_t kSerialConfigSlotRemove = 1;    // (config, key) -> 1 or 0
inline constexpr uint32_t kSerialConfigSlotRegister = 2;  // (config, record)
inline constexpr uint32_t kSerialConfigSlotUnnamed = 3;   // (config) -> a word

// A record registered under its key while it lives (in the frame of the routine that builds it).
struct SerialConfigRecord {
  framework::SoundString name;
  vdk::be_u8 flag;
  vdk::Pad<3> unused_5;
  vdk::be_u32 key;
  vdk::be_u32 value;
};
VDK_RECORD_SIZE(SerialConfigRecord, 16);
VDK_RECORD_OFFSET(SerialConfigRecord, flag, 4);
VDK_RECORD_OFFSET(SerialConfigRecord, key, 8);
VDK_RECORD_OFFSET(SerialConfigRecord, value, 12);

// An element of the record map (at +16 of its 24-byte node).
struct SerialConfigEntry {
  vdk::be_u32 key;
  vdk::be_u32 record;
};
VDK_RECORD_SIZE(SerialConfigEntry, 8);
VDK_RECORD_OFFSET(SerialConfigEntry, record, 4);
inline constexpr uint32_t kSerialConfigNodeSize = 24;

}  // namespace tavo::sound::streams
