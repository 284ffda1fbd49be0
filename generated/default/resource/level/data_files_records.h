// Globals of the data files: their names, the block slots they load into, the sector tables and
// the checksum lists.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "engine/objects/objects_pool_records.h"
#include "placed_globals.h"
#include "resource/image/image_records.h"
#include "script/builtins/builtins_api.h"

namespace tavo::resource::level {

// ---- Data file names ---------------------------------------------------------------------------

// Every name builder writes its name here and returns its address; the full path ends here too.
inline constexpr uint32_t kSharedPathBuffer = 0x82CA0740;
inline constexpr uint32_t kPathBufferSize = 256;
// The full path of the last game-data file (kind 0) loaded.
inline constexpr uint32_t kGameDataPath = 0x82C9BEA0;
// The data folder, formed by every prefixing, and the byte after it: not 0 when the folder is
// built from the engine's data-root path, else from the default root text.
inline constexpr uint32_t kDataFolderBuffer = 0x82B3CC88;
inline constexpr vdk::GuestPtr<vdk::be_u8> kUseDataRootPath{kDataFolderBuffer + kPathBufferSize};
// The sound-set name, formatted from a number with the format at kSoundSetNameFormat.
inline constexpr uint32_t kSoundSetNameBuffer = 0x82B3CD8C;
inline constexpr uint32_t kSoundSetNameFormat = script::builtins::kIntegerFormat;
// Room for a byte's decimal digits and the terminator.
inline constexpr uint32_t kSoundSetNameSize = 4;
// The numbered name (a sound bank's): the image's buffer, whose first character is the image's
// prefix, followed by a byte's decimal digits in the sound-set name format; it ends where the
// next image word begins.
inline constexpr uint32_t kNumberedNameBuffer = 0x8283E2F8;
inline constexpr uint32_t kNumberedNameSize = 8;
// Data kinds the builder table serves: one per block slot.
inline constexpr uint32_t kDataKinds = 250;

// The name builders of the data kinds: one code address per kind, called with one argument.
inline constexpr vdk::GuestPtr<vdk::be_u32> kDataNameBuilders{0x8283DDA8};
// Texts of the image the builders use: a fixed four-byte name, the one-name format, the
// two-name format, the two-string path format (folder, name) and the suffix appended while launch
// option bit 1 is set.
inline constexpr uint32_t kFixedDataName = 0x82016434;
inline constexpr uint32_t kFixedDataNameSize = 4;
inline constexpr uint32_t kSingleNameFormat = 0x82016438;
inline constexpr uint32_t kDoubleNameFormat = 0x82016458;
inline constexpr uint32_t kTwoStringPathFormat = image::kPathFormatFolderName;
inline constexpr uint32_t kDataFileSuffix = 0x82016480;

// ---- Fixed names of the level load -------------------------------------------------------------
// Texts the level load forms file names from. The console image holds its own at addresses not
// known here, so they are this port's: kept short and in the data folder's layout.

// Sector n's file name: the prefix followed by n in decimal.
inline constexpr char kSectorNamePrefix[] = "sector";
// The level's bank list: the stem (six bytes with its zero), the separator and the level name.
inline constexpr char kLevelBankListStem[] = "level";
static_assert(sizeof(kLevelBankListStem) == 6);
inline constexpr char kLevelNameSeparator[] = "\\";
// The bank the level's sounds are committed to (unloaded with the level's snapshot).
inline constexpr char kLevelBankName[] = "levelbank";
// The level settings file: <data path><folder><sep><level><sep><level><extension>, opened as
// text; only a file of the render settings' version is read.
inline constexpr char kLevelSettingsFolder[] = "levels";
inline constexpr char kLevelSettingsExtension[] = ".cfg";
// The range pair stored when a level has no settings file.
inline constexpr float kDefaultRangePair[2] = {0.0f, 1.0f};
// The numbered bank name of the console image: eight characters and the zero; the eighth is the
// digit of the alternate-channel mode (the bank of one alternating level-data set).
inline constexpr uint32_t kNumberedBankName = 0x820165A4;
inline constexpr uint32_t kNumberedBankNameBytes = 9;
inline constexpr uint32_t kNumberedBankDigit = 7;

// ---- Block slots of the data kinds ---------------------------------------------------------------

inline constexpr uint32_t kGameDataKind = 0;
inline constexpr uint32_t kSnapshotKind = 1;
inline constexpr uint32_t kLevelFileKind = 2;
// Sector n's file is of kind kFirstSectorKind + n and loads into the block slot of that number.
inline constexpr uint32_t kFirstSectorKind = 102;

// ---- Sector tables ---------------------------------------------------------------------------
// Sector n's entry is the element pool table n of the object layer: thirteen 20-byte elements,
// element j in use when its word +8 is not 0; the word of element j of sector n is entry n of
// the array of element kind j (kind 0's array not 0: the sector is loaded).

inline constexpr uint32_t kSectorCount = engine::objects::kElementTables;
inline constexpr uint32_t kSectorElements = engine::objects::kElementKinds;
inline constexpr uint32_t kSectorElementSize = 20;
inline constexpr uint32_t kSectorEntrySize = kSectorElements * kSectorElementSize;
inline constexpr uint32_t kSectorEntryTable = engine::objects::kElementPoolTable.address();
// The array of element kind j is at kSectorArrayOfElement0 - kSectorArrayStride * j.
inline constexpr uint32_t kSectorArrayOfElement0 = engine::objects::kElementBuffersOfKind0;
inline constexpr uint32_t kSectorArrayStride = engine::objects::kElementBufferArrayStride;
// The record type of a sector element in the record size table.
inline constexpr uint32_t kSectorElementType = 185;
// Bytes of a sector file before its sector stream.
inline constexpr uint32_t kSectorFileHeader = 44;
// The block of the sector file loaded last.
inline constexpr vdk::GuestPtr<vdk::be_u32> kSectorFileBlock{placed::kSectorFileBlock.first};

// ---- Checksum lists ------------------------------------------------------------------------------

inline constexpr uint32_t kChecksumListCount = 4;
struct ChecksumListSlot {
  vdk::be_u32 loaded;  // 1 when the whole file was read
  vdk::be_u32 block;   // the file's bytes (a C runtime heap block)
};
VDK_RECORD_SIZE(ChecksumListSlot, 8);
inline constexpr vdk::GuestPtr<ChecksumListSlot> kChecksumLists{placed::kChecksumLists.first};
static_assert(sizeof(ChecksumListSlot) * kChecksumListCount <= placed::kChecksumLists.size);
// The size of each list block (the port's own bookkeeping: every walk stays inside its list).
inline constexpr vdk::GuestPtr<vdk::be_u32> kChecksumListSizes{placed::kChecksumListSizes.first};
static_assert(4 * kChecksumListCount <= placed::kChecksumListSizes.size);

}  // namespace tavo::resource::level
