// Records and globals of the game entry module's small routines: the folder-name table and the
// image texts the path builder and the folder collector read.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

namespace tavo::engine::game {

// The folder names a directory search found: zero-terminated names of at most 29 characters,
// then their count.
inline constexpr uint32_t kFolderNameBytes = 30;
inline constexpr uint32_t kFolderNameSlots = 150;
struct FolderNameTable {
  vdk::be_u8 names[kFolderNameSlots][kFolderNameBytes];
  vdk::be_u8 count;
};
VDK_RECORD_SIZE(FolderNameTable, 4501);
VDK_RECORD_OFFSET(FolderNameTable, count, 4500);
inline constexpr vdk::GuestPtr<FolderNameTable> kFolderNameTable{0x82BFE620};

// Texts of the console image: the search pattern of the folder collector (a format without
// arguments), the folder name it skips, and the suffix the rooted path builder appends.
inline constexpr uint32_t kFolderPatternText = 0x820053A8;
inline constexpr uint32_t kExcludedFolderText = 0x820053A0;
inline constexpr uint32_t kRootedPathSuffixText = 0x82005450;
// The pattern's formatted copy: the longest directory path the search takes, and its zero.
inline constexpr uint32_t kFolderPatternBytes = 260;

// The fields the module's one-field accessors reach in a record they are handed.
struct AccessedRecord {
  vdk::Pad<0x20> unused_00;
  vdk::be_u32 word_20;
  vdk::Pad<4> unused_24;
  vdk::be_u8 byte_28;
  vdk::Pad<3> unused_29;
  vdk::be_u32 word_2c;
  vdk::Pad<0xC8> unused_30;
  vdk::be_u32 word_f8;
};
VDK_RECORD_SIZE(AccessedRecord, 0xFC);
VDK_RECORD_OFFSET(AccessedRecord, word_20, 0x20);
VDK_RECORD_OFFSET(AccessedRecord, byte_28, 0x28);
VDK_RECORD_OFFSET(AccessedRecord, word_2c, 0x2C);
VDK_RECORD_OFFSET(AccessedRecord, word_f8, 0xF8);

}  // namespace tavo::engine::game
