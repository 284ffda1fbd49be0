// The level loader's routines that other subsystems call: the stream readers, the game-data load,
// the level load and its counterparts. A topic header of level_api.h, which gathers it.
#pragma once

#include <cstdint>
#include <vector>

#include <vdk/guest/be.h>
#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>

#include "engine/scene/scene_records.h"

namespace tavo::resource::level {

// ---- Stream readers ----------------------------------------------------------------------------

// Copies count elements of the stream type (sizes from kStreamTypeSizes) from the cursor to the
// destination (none copied for destination 0) and advances the cursor cell by them. A read that
// does not lie inside the loaded block holding the cursor, or a destination that is not there,
// copies nothing (the cursor moves all the same). Also known as ReadRecords and
// ReadStreamElements.
inline constexpr vdk::guest::Entry<0x822A5100, void(uint32_t type, uint32_t count,
                                                    vdk::GuestPtr<vdk::be_u32> cursor,
                                                    uint32_t destination)>
    kReadLevelRecords;
void ReadLevelRecords(uint32_t type, uint32_t count, vdk::GuestPtr<vdk::be_u32> cursor,
                      uint32_t destination);
// Moves the cursor cell up to the next multiple of n; n = 0 traps and changes nothing.
void AlignStreamCursor(vdk::GuestPtr<vdk::be_u32> cursor, uint32_t n);

// ---- The game data -----------------------------------------------------------------------------

// Loads the game-data file into block slot 0 and copies it into the engine's globals. A file of
// another version, or one whose counts, reads or own addresses do not fit, is refused before any
// global changes (only the load-started word and the loaded block). Also known as LoadGameData.
inline constexpr vdk::guest::Entry<0x822A6CE8, void()> kLoadWorldTable;
void LoadWorldTable();
// The checks and the copy of a loaded game-data block [block, end): true when it was applied,
// false when it was refused (nothing written then).
bool ApplyGameData(uint32_t block, uint32_t end);

// ---- The level load ---------------------------------------------------------------------------

// Loads the level's data for the level name: the level file (may be missing) and the snapshot
// (must exist), both checked before anything changes; the loading animation, the persistent
// states, the level file's header, memory channels 2 and 3 (and the object pair the snapshot asks
// for), the snapshot's stream and sectors 1 to 4, the level's sound banks, its objects' sector
// files and banks, the level's meshes listed for the renderer (ListLevelResources over the level
// scene root), the sound references, the full-screen effect off, the level settings file and
// the global sound database emptied. Also known as LoadLevelData. A load it refuses (a level file
// too short for its header, no snapshot, a snapshot that does not fit) logs the level's name and
// raises the fatal engine error kLevelLoadRefusedError: the level's roots would still name the
// previous level's freed nodes, so the game must not go on into the level.
inline constexpr vdk::guest::Entry<0x822A5918, void(uint32_t level_name)> kLoadLevelDataFile;
void LoadLevelDataFile(uint32_t level_name);
// Runs the registered resource handlers over every node of the scene under root (root included):
// each mesh a handler finds (a mesh owner, a mesh cell, the level meshes of a model or of a model
// cell) is listed once, in walk order, as the renderer's level resource list, with no vertex
// colour table and none built in memory phase 2; the previous list's blocks are freed. Before the
// boot registers the handlers nothing is listed.
void ListLevelResources(uint32_t root);
// The engine error code of a refused level load (module byte and threshold 48 of the engine's
// own errors; below 48, so fatal: the installed error hook ends the game).
inline constexpr uint16_t kLevelLoadRefusedError = 47;

// ---- The level snapshot -----------------------------------------------------------------------

// A loaded snapshot [block, end) and the flags its stream depends on.
struct SnapshotLoad {
  uint32_t block;
  uint32_t end;
  bool level_file_present;           // P: this load found the level file
  bool previous_level_file_present;  // Q
  uint32_t alt_channel_mode;         // 1 or 2
};
// The snapshot's format version word and the version this program's snapshots have (its own
// value: no description gives it). Another version is reported and loaded all the same.
inline constexpr uint32_t kSnapshotVersionOffset = 16;
inline constexpr uint32_t kSnapshotVersion = 7;
// Where the stream starts in the snapshot: the body (+20) and its 52 bytes not read.
inline constexpr uint32_t kSnapshotBody = 20;
inline constexpr uint32_t kSnapshotStreamStart = kSnapshotBody + 52;
// True when the snapshot's stream fits its file, its tables and its own block; else the one
// error of the refusal is logged.
bool SnapshotFits(const SnapshotLoad& load);
// Replays the snapshot's stream into the globals (the saved transforms applied at its end) and
// returns the address the sector tables start at; 0 when the stream was refused (nothing written).
uint32_t ReplaySnapshot(const SnapshotLoad& load);

// ---- Level data unloading ----------------------------------------------------------------------

// Gives back one alternating level-data set: with the alternate-channel mode 2 (swapped 1 and 2
// while the loading-frame control byte is set) the render resources of channel 4, channel pair
// 2, block slot 2 and the numbered bank of digit 2; with any other the render resources of
// channel 6, channel pair 3, block slot 3 and the bank of that digit. Also known as
// UnloadAlternateLevelData and ReleaseLevelResources.
inline constexpr vdk::guest::Entry<0x822A6AF0, void()> kReleaseLevelData;
void ReleaseLevelData();
// Releases the snapshot: the level's bank (kLevelBankName), the level's memory channels 2 and 3,
// block slot 1, and the word +124
// and half +128 of each persistent object's record. Also known as ReleaseLevelSnapshot.
inline constexpr vdk::guest::Entry<0x822A6A70, void()> kReleaseLevelLoaderState;
void ReleaseLevelLoaderState();
// Ends a level's data: block slot 0 released, the next level name copied over the current one,
// the saved-value table freed. Also known as FinishLevelData.
inline constexpr vdk::guest::Entry<0x822A6BF0, void()> kUnloadGlobalData;
void UnloadGlobalData();
// The object-data descriptor's sound-set word (+8), word +48 and flag byte (+57).
uint32_t GetDescriptorWord8(uint32_t descriptor);
void SetDescriptorWord48(uint32_t descriptor, uint32_t value);
uint8_t GetDescriptorFlags(uint32_t descriptor);

// ---- Level release and the loader's small routines ----------------------------------------------

// Copies each saved transform of the snapshot (count re-read, at most the table) to its object's
// record (+24 of the record its word +4 leads to) and to the address in the object's word +36;
// a copy whose place is not the game's memory is left out. Also known as
// ApplySavedObjectTransforms.
inline constexpr vdk::guest::Entry<0x822A6C70, void()> kRestoreLevelTransforms;
void RestoreLevelTransforms();
// Releases block slot 4 and frees the engine block of the level table block's +0x1C.
void ReleaseSlot4Data();
// Moves node to the end of parent's children (no transform is touched); parent's child count.
uint32_t AppendChildNode(vdk::GuestPtr<engine::scene::SceneNode> parent,
                         vdk::GuestPtr<engine::scene::SceneNode> node);
// 1 when the address lies in the loaded file of slot 1 (the snapshot), else 0.
uint32_t IsInSnapshotSlot(uint32_t address);
// 1 for an address in slot 2, 2 in slot 3, else 0.
uint32_t GetLevelBufferIndex(uint32_t address);
uint32_t ReadWordAt0(uint32_t record);
uint32_t ReadWordAt4(uint32_t record);
void WriteFloatAt72(uint32_t record, float value);
void LevelLoaderNoOp();
// Runs the loader callback's routine while its second guard word is 0; with the first guard word
// 0, or from inside the routine, it returns at once.
void RunLoaderCallback();
// The resources of the loader's resource table whose flag byte and pointer are non-zero, in table
// order; the count is bounded by kLevelResourceTableLimit and the walk stops where either array
// leaves the game's memory.
std::vector<uint32_t> FlaggedLevelResources();

// Called by the game entry module's level load, set-up and unload.
// The level-data unload of the level's unload step: UnloadObjectSectors (sector_tables.cpp),
// also known as UnloadLevelData.
inline constexpr vdk::guest::Entry<0x822A69E8, void()> kUnloadLevelData;

}  // namespace tavo::resource::level
