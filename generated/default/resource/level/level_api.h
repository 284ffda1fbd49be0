// The resource file format and level loading: what other subsystems call. This header gathers the
// topic headers placement_api.h (the placement table) and level_load_api.h (the loader's routines).
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>

#include "placed_globals.h"
#include "render/core/device/device_records.h"
#include "resource/level/data_files_records.h"
#include "resource/level/level_load_api.h"
#include "resource/level/level_records.h"
#include "resource/level/placement_api.h"

namespace tavo::resource::level {

// ---- Data file names ---------------------------------------------------------------------------
// Every name is built in the shared path buffer (kSharedPathBuffer), which each call overwrites;
// a result of 0 is a name refused because it would not fit its 256-byte buffer (nothing written).

// The name builders of the data kinds, each (argument) -> the shared path buffer: the image's
// four-byte fixed name (the argument is ignored; also known as CopyFixedResourceName); the name as
// folder and as file with the two-string path format (FormatNameTwiceA); the name once with the
// one-name format (FormatNameOnceA); the name twice with the two-name format (FormatNameTwiceB).
uint32_t BuildFixedDataName(uint32_t argument);
uint32_t BuildNameInOwnFolder(uint32_t name);
uint32_t BuildSingleFormatName(uint32_t name);
uint32_t BuildDoubleFormatName(uint32_t name);

// The kind's builder (from the image's builder table) applied to the argument, lower-cased in
// place (A to Z only). Also known as FormatResourceName. 0 for a kind past the block slots or a
// builder address of 0.
uint32_t MakeDataName(uint32_t kind, uint32_t argument);
// Appends the image's suffix to the name in place while launch option bit 1 (value 2) is set;
// returns the name (0 when the suffix would not fit). Also known as AddResourceNameSuffix.
uint32_t AppendDataFileSuffix(uint32_t name);
// Forms the data folder in kDataFolderBuffer (from the engine's data-root path while
// kUseDataRootPath is set, else from the default root) and returns it. Also known as
// GetResourceRoot.
uint32_t GetDataFolder();
// Data folder + name into the shared path buffer (the name may lie in it). Also known as
// PrefixResourceRoot.
uint32_t PrefixDataFolder(uint32_t name);
// The full path of the kind's file: PrefixDataFolder(AppendDataFileSuffix(MakeDataName(kind,
// argument))), 0 when a step refuses the name. Also known as ResolveResourcePath; its entry is
// kBuildDataFileName.
uint32_t BuildDataFileName(uint32_t kind, uint32_t argument);

// The block slot a kind's file loads into: kind 2 into slot 2 when the alternate-channel mode is
// 2, else slot 3; every other kind into the slot of its number.
uint32_t DataFileSlot(uint32_t kind);
// Builds the kind's path, loads the whole file into the kind's slot at the slot's fixed place
// (engine/helpers' LoadFileToBlockSlot) and returns the data's address; 0 when the name is
// refused, the file is missing or it does not fit its place. Kind 0 copies the path to
// kGameDataPath. Also known as LoadDataFile.
uint32_t LoadDataFileOfKind(uint32_t kind, uint32_t argument);

// The low byte of number in the image's number format after the first character (the image's
// prefix) of the numbered name buffer, which it returns: a sound bank's name. Also known as
// FormatSoundSetBankName.
uint32_t FormatNumberedName(uint32_t number);
// The low byte of value in the sound-set name format, in kSoundSetNameBuffer. Also known as
// FormatBankListName.
uint32_t FormatSoundSetName(uint32_t value);
// Replaces the sound id at base + offset by the sound object registered for it (0 when none).
void ResolveSoundReference(uint32_t base, uint32_t offset);

// ---- Which block holds a resource ------------------------------------------------------------

// 1 when the address lies in the block of slot 0 (the game data, kept for the whole run).
inline constexpr vdk::guest::Entry<0x822A4F30, uint32_t(uint32_t address)> kIsSharedResource;
uint32_t IsSharedResource(uint32_t address);
// The slot (0 to 3) of the block holding the address; 1 for any other slot or no block.
uint32_t GetResourceBlockSlot(uint32_t address);

// ---- Sector tables and sector files ------------------------------------------------------------

// Reads count sectors from first: their 13 elements each in one piece into the sector entry
// table, then one word per element in use into the sector arrays, advancing the cursor cell.
// Every read stays below end (the end of the block the stream lies in): false, with nothing
// written, when the stream ends early or a sector number is kSectorCount or more.
bool ParseSectorTables(vdk::GuestPtr<vdk::be_u32> cursor, uint32_t end, uint32_t first,
                       uint32_t count);
// Loads sector n's file (kind kFirstSectorKind + n) and parses its one sector from byte 44; a
// missing file, or n of kSectorCount or more, changes nothing; a refused file that took the place
// of the sector's file from before leaves the sector's tables cleared.
void LoadSectorFile(uint32_t name, uint32_t n);
// Clears the tables of count sectors from first (their arrays' entries and their elements' +8
// words; sectors past the tables are left alone). Also known as ReleaseSectorTables.
void ClearObjectDataSlots(uint32_t first, uint32_t count);
// Clears sector n's tables and releases its file's block slot.
void UnloadSector(uint32_t n);
// Unloads the world's objects' sound banks, then the sector of every object of the engine
// state's object list that came with its sector (flag bit 0) while that sector is loaded.
void UnloadObjectSectors();
// Unloads the sound bank (FormatNumberedName of its sound set) of every game object under the
// world root that brought sound banks (its descriptor's flag bit 1), when its sound set is
// marked in the object kind set.
void UnloadObjectSoundBanks();
// Loads the bank list (FormatNumberedName of its sound set) of every game object under the level
// scene root whose descriptor's flag bit 0 is set, when its sound set is marked in the object
// kind set.
void LoadObjectSoundBanks();
// The sector files the engine state's object list asks for: the sector numbers (model kinds of
// the items' model indices) of the items that come with their sector (flag bit 0) gathered in the
// model kind set, then for each such item whose sector slot is not loaded, the file named by its
// number loaded into the slot and the bank list FormatSoundSetName of the number.
void LoadObjectSectorFiles();

// ---- Checksum lists ------------------------------------------------------------------------------

// Reads the four checksum list files into kChecksumLists.
void LoadChecksumLists();
// The expected additive checksum of the named file from the list the data-root path selects; 0
// when none.
uint32_t LookupFileChecksum(uint32_t name);
// The sum modulo 2^32 of the big-endian words of the buffer, then of its last 0 to 3 bytes.
uint32_t ComputeAdditiveChecksum(uint32_t buffer, uint32_t length);

// ---- Files on the writable drive ---------------------------------------------------------------

// Deletes the file at a path on drive Z (a path on drive D is deleted at the same path on Z);
// the delete routine's result, or 0 when nothing was to be deleted (another drive, a path too long
// for its 264-byte copy, or one that maps outside the writable drive's root).
inline constexpr vdk::guest::Entry<0x822A4D68, uint32_t(uint32_t path)> kDeleteFileOnWritableDrive;
uint32_t DeleteFileOnWritableDrive(uint32_t path);

// ---- Render-state pairs of the deferred draws ----------------------------------------------

// The device the pairs read and set: the renderer's device.
inline constexpr auto kRenderStateDevice = render::core::kRenderDevice;
// A pair's value becomes the device's value of its state, or the device's state becomes the
// pair's value; a pair of identifier 0 is left alone.
void CaptureRenderStatePair(uint32_t pair);
void ApplyRenderStatePair(uint32_t pair);

// Called by the game entry module's boot.
// Registers the four resource handlers (kResourceHandlerTable): the level load's listing of the
// level's meshes for the renderer (ListLevelResources) runs them.
inline constexpr vdk::guest::Entry<0x822A4AF8, void()> kRegisterResourceHandlers;
void RegisterResourceHandlers();
// BuildDataFileName at its entry: the boot passes kind 0 (the game data's path, the base name of
// the texture pack), the level load kind 1 and the level name (the snapshot's path, the
// renderer's data path). Also known as ResetLevelDataLoader, BuildResourcePath.
inline constexpr vdk::guest::Entry<0x822A49B0, uint32_t(uint32_t kind, uint32_t argument)>
    kBuildDataFileName;
inline constexpr auto kResetLevelDataLoader = kBuildDataFileName;

}  // namespace tavo::resource::level
