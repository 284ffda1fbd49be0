// The object layer's pools and lists: the entries other subsystems call and the image's tables
// reach (spawn slots and templates, the element pools with their shared slots, the engine-state
// lists, the global slot table and the level-data lists).
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>

#include "engine/objects/objects_records.h"

namespace tavo::engine::scene {
struct SceneNode;  // engine/scene/scene_records.h
}  // namespace tavo::engine::scene

namespace tavo::engine::objects {

namespace pool {
using vdk::guest::Entry;
using ObjectRef = vdk::GuestPtr<GameObject>;
using NodeRef = vdk::GuestPtr<scene::SceneNode>;
}  // namespace pool

// ---- Templates -------------------------------------------------------------------------------

// 1 for a pooled object (instance id 0x10000 and up, signed) or one whose instance id a template
// carries; else 0. Also known as CanSpawnFromObject and IsTemplateAvailable.
inline constexpr pool::Entry<0x821284D8, uint32_t(pool::ObjectRef object)> kIsSpawnableObject;

// ---- Spawning ----------------------------------------------------------------------------------

// Spawns an object of the template registered under key into a free pool slot (the hinted slot
// when a hint is set), placed at placement under parent, in owner's volume or the one the point
// lies in; the slot's scene node, or 0 (no template, no free slot, no pool, no volume). Also
// known as CreateObjectFromTemplate and SpawnObjectInstance.
inline constexpr pool::Entry<0x82128980, uint32_t(uint32_t key, uint32_t parent, uint32_t owner,
                                                  uint32_t unused, uint32_t placement)>
    kSpawnPooledObject;
// The same into the slot the low 16 bits (signed) of slot name.
inline constexpr pool::Entry<0x82129318,
                             uint32_t(uint32_t key, uint32_t parent, uint32_t owner,
                                      uint32_t unused, uint32_t placement, uint32_t slot)>
    kSpawnPooledObjectInSlot;
// DespawnPooledObject (also DestroyDynamicObject) is kDestroyDynamicObject of objects_kinds_api.h.
// Despawns every pool slot in use and resets each slot's cached object. Also known as
// ResetObjectModule.
inline constexpr pool::Entry<0x82128FE8, void()> kReleaseAllPooledObjects;
// ReleaseAllPooledObjects, then forgets the pool's arrays. Also known as UnloadObjectsB.
inline constexpr pool::Entry<0x821292C8, void()> kReleaseObjectPool;
// Clears the next-sibling word of every free slot's node. Also known as
// UpdateObjectsDuringSequence.
inline constexpr pool::Entry<0x82129268, void()> kClearFreePoolNodeLinks;
// Unlinks and returns the template entry of the object's key, or 0.
inline constexpr pool::Entry<0x82128258, uint32_t(pool::ObjectRef object)>
    kRemoveSpawnTemplateOfObject;
// A new object with a descriptor, an animation component and a script slot, its descriptor's
// set-up word, key and instance id given. Also known as NewDynamicObject.
inline constexpr pool::Entry<0x82128078,
                             pool::ObjectRef(uint32_t setup, uint32_t key, uint32_t instance_id)>
    kCreateTemplateObject;
inline constexpr pool::Entry<0x82127F58, uint32_t(uint32_t record)> kGetRecordWord38;
// Empties pool slot (key - 0x10000): its animation released, key-value list freed, object record
// zeroed. Also known as ResetPoolSlotObject.
inline constexpr pool::Entry<0x82128F68, void(uint32_t key)> kReleaseDynamicSlot;

// ---- The level object table: the pool's slots and the listed objects -------------------------

// Makes the pool's slots for its count N (nodes, component rows, owner words, one emptied object
// per slot); nothing for N = 0. Also known as BuildObjectPool.
inline constexpr pool::Entry<0x82128850, void()> kCreateLevelObjectSlots;
// Registers the object under its key (descriptor +0x04) at the end of the listed objects; a key
// already listed is reported (53) and the object's components are released instead.
inline constexpr pool::Entry<0x821280D8, void(pool::ObjectRef object)> kListLevelObject;
// Moves an entry from its list to the end of the listed objects.
inline constexpr pool::Entry<0x82128320, void(uint32_t entry)> kMoveEntryToLevelList;
// Ends each spawned object whose condition is reached, and clears the sibling link of free
// slots. Also known as UpdatePersistentObjects.
inline constexpr pool::Entry<0x82129148, void()> kEndFinishedDynamicObjects;
// The owner word of the node's slot, 0 without one. Also known as GetPoolOwnerOfNode.
inline constexpr pool::Entry<0x82129218, uint32_t(uint32_t node)> kGetDynamicOwner;
// The slots whose object has an animation component and whose owner is the node. Also known as
// CountInstancesOfOwner.
inline constexpr pool::Entry<0x821290E0, uint32_t(uint32_t owner)> kCountDynamicOfOwner;
// Frees (second channel) and clears the record's word +120 when it is set.
inline constexpr pool::Entry<0x82128030, void(uint32_t record)> kFreeBlockAt120;

// ---- Scene-tree walks for level start, restart and teardown ---------------------------------

// Resets every game object of the subtree (children first) with the pass the mode and the
// object's kind choose, recomputing each node's global transform on the way. Also known as
// DispatchEventToTree.
inline constexpr pool::Entry<0x82127798, void(uint32_t mode, pool::NodeRef node)>
    kResetObjectsInTree;
// The world tree (or the loading tree while the loading frames run), then the templates, in mode
// 1. Also known as ResetObjectLayerForLevel.
inline constexpr pool::Entry<0x82127C48, void()> kResetWorldTreesMode1;
// Both root trees and the templates in mode 2, then the animation layer. Also known as
// ObjectRestartStep.
inline constexpr pool::Entry<0x82127D18, void()> kResetWorldTreesMode2;
inline constexpr pool::Entry<0x82127CE8, void()> kResetWorldTreesMode3;
// ResetObjectsInTree over the world tree, then over the inactive tree. Also known as
// ResetTreesWithMode.
inline constexpr pool::Entry<0x82127CA0, void(uint32_t code)> kBroadcastToRootTrees;
// The level-loaded event (4) to both root trees and to the listed objects. Also known as
// ObjectCheckpointStep.
inline constexpr pool::Entry<0x82127D50, void()> kSendLevelLoadedEvent;
// Unlinks the subtree bottom-up; game objects without the kept flag are destroyed, persistent
// ones given mode 1 instead. Also known as ReleaseLevelRoot.
inline constexpr pool::Entry<0x821279E0, void(pool::NodeRef node)> kTearDownTree;
// The level teardown: a persistent object's subtree and a non-structural node marked with a
// memory phase are left alone; the fixed named model's objects lose their volume links; children
// first; structural nodes stay linked, others are unlinked and (without the kept flag) destroyed.
// Also known as PartialReleaseLevelRoot.
inline constexpr pool::Entry<0x82127AA8, void(pool::NodeRef node)> kTearDownLevelTree;
// The largest script-record copy size of the listed template objects (0 when none has a script
// record; also LargestListedStoreSize), and the stored rows' script slots equipped with zeroed
// blocks of that size.
inline constexpr pool::Entry<0x82128530, uint32_t()> kLargestTemplateStateSize;
inline constexpr pool::Entry<0x821285B0, void()> kEquipStoredRows;
// The world root's direct children that carry the fixed named model lose their volume links.
// Also known as FinishCarryOver.
inline constexpr pool::Entry<0x821271F8, void()> kReleaseNamedModelLinks;

// The name of the fixed named model whose objects both teardown walks release from their volumes.
// The name is game data the image holds at an address no description gives, so it is kept here
// as the program's own text (empty: no model name is known, so only a model listed without a
// name matches).
inline constexpr char kFixedModelName[] = "";

// The loading frames' root (the world and inactive roots are in objects_kinds_records.h).
inline constexpr vdk::GuestPtr<vdk::be_u32> kLoadingTreeRoot{0x82C05F48};

// ---- Level restart ---------------------------------------------------------------------------

// Both restart transforms the identity, the valid flag 0, every sound stopped, engine mode 8.
// Also known as RestartLevelObjects.
inline constexpr pool::Entry<0x82126C90, void()> kRestartLevel;
// Keeps each distinguished object's saved transform as its restart transform and puts the
// checkpoint's global transform (node X for the first, Y for the second; 0: none) in its place;
// then stops the sound instance and sets engine mode 8. Also known as ReloadLevelFromObjects.
inline constexpr pool::Entry<0x82127620, void(uint32_t x, uint32_t y)> kRestartFromCheckpoint;

// ---- Entries of the layer's volume, motion and script-slot components the pool calls --------

// The volume of the node's object, 0 when the node carries no game object.
inline constexpr pool::Entry<0x8211F778, uint32_t(uint32_t node)> kGetObjectCurrentVolume;
// The volume component's volume word (word 0; a member of kReadWord00Set). Also known as
// ReadRecordWord.
inline constexpr pool::Entry<0x8211F3C8, uint32_t(uint32_t word)> kReadVolumeRecord;
// *word = value (the volume component's volume word).
inline constexpr pool::Entry<0x8211F3D0, void(uint32_t word, uint32_t value)> kSetVolumeRecord;
// Takes the node's object out of its volume's object list and releases its light links.
inline constexpr pool::Entry<0x8211F720, void(uint32_t node)> kReleaseNodeLinks;
// Moves the node's object into the volume's object list (and its light into the volume).
inline constexpr pool::Entry<0x8211F8C8, void(uint32_t volume, uint32_t node)> kEnterVolume;
// Releases a motion link component (also known as ReleaseMotionHolderRecord).
inline constexpr pool::Entry<0x82124478, void(uint32_t motion_link)> kReleaseComponent2;
// ResetObjectComponents of every spawn template object with the mode (the listed objects). Also
// known as ResetTemplateObjects.
inline constexpr pool::Entry<0x82128468, void(uint32_t mode)> kBroadcastToListed;
// Creates the object's script slot (kind 3).
inline constexpr pool::Entry<0x82124158, void(pool::ObjectRef object)> kCreateComponent3;

// ---- Element pools ---------------------------------------------------------------------------

// Gives table t a zero-filled buffer of every kind with a capacity (first channel). Also known as
// AllocatePoolSetArrays. A table index past the tables allocates nothing.
inline constexpr pool::Entry<0x82129878, void(uint8_t table)> kAllocateElementPools;
// The pools of tables 1 to 4 in memory channel pair 1; the channels are restored afterwards.
inline constexpr pool::Entry<0x82129AF0, void()> kAllocateFixedElementPools;
// The next table index; past the last table, error 28 and the index of the table count.
inline constexpr pool::Entry<0x82129B50, uint8_t()> kNextElementTableIndex;
// The first of count elements of the kind from the current table, or 0xFFFFFFFF (nothing taken).
inline constexpr pool::Entry<0x821293A0, uint32_t(uint16_t kind, uint16_t count)> kAllocateElements;
// Saves every record's next index.
inline constexpr pool::Entry<0x82129400, void()> kMarkElementPools;
// Selects table 0. Also known as ObjectReleaseStep.
inline constexpr pool::Entry<0x82129C10, void()> kSelectBaseElementTable;
// Makes the table current and publishes its buffers (the pool-set selection of this layer).
// Also SelectPoolSet.
inline constexpr pool::Entry<0x82129738, void(uint32_t table)> kSelectElementPools;
// Moves to the next table: 1 when it has buffers (then published), else 0; at the last table 0
// and nothing changes.
inline constexpr pool::Entry<0x821295E0, uint32_t()> kSelectNextPoolSet;
// The kind's capacity in the table when it has none yet. Also SetLimitDefault.
inline constexpr pool::Entry<0x82129BD8, void(uint32_t table, uint16_t kind, uint32_t count)>
    kSetPoolCountDefault;
// The first index of the current table's latest allocation of the kind. Also
// GetLastReservedIndex.
inline constexpr pool::Entry<0x82129370, uint32_t(uint16_t kind)> kGetCurrentPoolPointer;
inline constexpr pool::Entry<0x82129860, uint8_t()> kGetCurrentPoolSet;
// The current table's positions saved, restored; every table's positions reset to their bases
// (the bases cleared first for a non-zero flag); every record cleared. Also InitLimitTable.
inline constexpr pool::Entry<0x82129450, void()> kSavePoolPositions;
inline constexpr pool::Entry<0x821294A0, void()> kRestorePoolPositions;
inline constexpr pool::Entry<0x82129560, void(uint8_t clear)> kResetPoolPositions;
inline constexpr pool::Entry<0x821294F0, void()> kClearPoolSets;
// The shared 16-byte record of the index. Also GetTransitionSlot.
inline constexpr pool::Entry<0x82129CF8, uint32_t(uint16_t index)> kGetPoolRecord16;
inline constexpr auto& kGetTransitionSlot = kGetPoolRecord16;
// Fills the animation layer's 16-bit lookup table. Also BuildObjectNumericTables.
inline constexpr pool::Entry<0x82129870, void()> kForwardToAnimationStep;
// Makes the level's element table current, giving it the level capacities and its pools first
// when it has no kind-0 capacity.
inline constexpr pool::Entry<0x82129E08, void()> kPrepareLevelElementTable;
// The lowest free shared record (its index written through out), or 0 when all are taken. Also
// known as AllocTransitionSlot.
inline constexpr pool::Entry<0x82129C68, uint32_t(vdk::GuestPtr<vdk::be_u16> out)>
    kAllocateSharedSlot;
inline constexpr pool::Entry<0x82129CD8, void(uint16_t slot)> kFreeSharedSlot;

// ---- Engine-state lists ----------------------------------------------------------------------

// The first distinguished record, or 0. Also known as GetEngineGlobals, GetEngineObjectCell,
// GetFocusRecord, GetLevelObjectList and GetMainObjectRecord.
inline constexpr pool::Entry<0x82131318, uint32_t()> kGetDistinguishedRecord;
// A record's current node (+4). Also known as GetMainObject, GetRecordObject, GetRecordWord4,
// LoadWordAt4.
inline constexpr pool::Entry<0x82131310, uint32_t(uint32_t record)> kGetRecordNode;
// Also known as GetNextPlayerRecord.
inline constexpr pool::Entry<0x82131328, uint32_t(uint32_t record)> kGetRecordNext;
// Also known as GetPlayerRecordWord0.
inline constexpr pool::Entry<0x82131350, uint32_t(uint32_t record)> kGetRecordPendingNode;
// 1 when a record of the list has the node as its current node. Also known as
// IsNodeInEngineObjectList and IsPlayerObject.
inline constexpr pool::Entry<0x82131358, uint32_t(uint32_t node)> kHasRecordForNode;

// Also known as FirstFlaggedRecord and GetFirstFixedElement.
inline constexpr pool::Entry<0x82132818, uint32_t()> kGetFlaggedObjectList;
// Mode 0: the next entry; else the next entry with a non-zero flag. 0 at the end (and for entry
// 0). Also known as GetNextFixedElement and NextFlaggedRecord.
inline constexpr pool::Entry<0x82132828, uint32_t(uint32_t entry, uint32_t mode)>
    kNextFlaggedObject;
// Also known as ObjectRestartFinish.
inline constexpr pool::Entry<0x821328F8, void()> kFlagAllFlaggedObjects;
// Sets the listed flag of every entry's object descriptor. Also known as ResetSecondObjectList.
inline constexpr pool::Entry<0x82132AF8, void()> kMarkFlaggedObjectsInfo;
// Also known as SetFlaggedRecordWord0C.
inline constexpr pool::Entry<0x82132808, void(uint32_t entry, uint32_t node)> kSetFlaggedEntryNode;
// Also known as GetFixedElementNode.
inline constexpr pool::Entry<0x82132810, uint32_t(uint32_t entry)> kGetFlaggedEntryNode;
// 1 when the node's descriptor has the listed flag and an entry with flag 1 holds the node. Also
// known as IsNodeHeldByAttachment.
inline constexpr pool::Entry<0x82132A80, uint32_t(uint32_t node)> kIsObjectFlagged;

// Slot index 0 .. 9 stores the value; 10 and up raise the debug trap; nothing is stored outside.
inline constexpr pool::Entry<0x82130798, void(uint32_t value, int32_t slot)> kStoreGlobalSlot;
// The slot's word; 10 and up raise the debug trap (and read 0).
inline constexpr pool::Entry<0x821307B8, uint32_t(int32_t slot)> kLoadGlobalSlot;
// Pushes {(a << 16) | (b & 0xFFFF), c} onto the pair records.
inline constexpr pool::Entry<0x821332A8, void(uint32_t a, uint32_t b, uint32_t c)> kPushPairRecord;

// ---- Level-data lists ------------------------------------------------------------------------

// Also known as ClearObjectWords.
inline constexpr pool::Entry<0x8212F588, void()> kClearLevelLists;
// The position of the last entry of list A whose name equals the text, letter case aside; -1
// when none does. Also known as FindModelIndexByName.
inline constexpr pool::Entry<0x8212F5F8, int32_t(uint32_t name)> kFindLevelListAIndex;
// The value (attribute) of the entry at the position, 0 past the end.
inline constexpr pool::Entry<0x8212F658, uint32_t(uint32_t position)> kGetLevelListAValue;
inline constexpr pool::Entry<0x8212F690, uint32_t(uint32_t position)> kGetLevelListBValue;
// Also known as LevelObjectKindAt.
inline constexpr pool::Entry<0x8212F6C8, uint8_t(uint32_t position)> kGetLevelListCAttribute;

}  // namespace tavo::engine::objects
