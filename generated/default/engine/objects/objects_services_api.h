// The object layer's small services other subsystems call: the kind byte sets and the level-list
// lookups that feed them, node linking with the new child count, list operations, the text slot
// table, key-value lists, part switches and channel tables.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>

#include "engine/objects/objects_records.h"
#include "engine/objects/objects_zones_api.h"
#include "engine/objects/objects_services_records.h"
#include "engine/objects/objects_text_api.h"

namespace tavo::engine::scene {
struct SceneNode;  // engine/scene/scene_records.h
using NodePtr = vdk::GuestPtr<SceneNode>;
}  // namespace tavo::engine::scene

namespace tavo::engine::objects {

// ---- Kind byte sets --------------------------------------------------------------------------

// Appends the value unless the set holds it; returns the count. A full set (16 values) refuses
// a new value with an error and is left as it was.
inline constexpr vdk::guest::Entry<0x82126CF0, uint32_t(vdk::GuestPtr<ByteSet> set, uint8_t value)>
    kAddToByteSet;
// 1 when the value is among the set's values.
inline constexpr vdk::guest::Entry<0x82126D38, uint32_t(vdk::GuestPtr<ByteSet> set, uint8_t value)>
    kByteSetContains;
// ByteSetContains on the model kind set (set B) and the object kind set (set A).
inline constexpr vdk::guest::Entry<0x82126DC0, uint32_t(uint8_t kind)> kModelKindSetContains;
inline constexpr vdk::guest::Entry<0x82126E18, uint32_t(uint8_t kind)> kObjectKindSetContains;
// count = 0; also known as ResetObjectLevelStateA and B for the two global sets.
inline constexpr vdk::guest::Entry<0x82126CE0, void(vdk::GuestPtr<ByteSet> set)> kClearByteSet;
inline constexpr vdk::guest::Entry<0x82126D78, void()> kClearModelKindSet;
inline constexpr vdk::guest::Entry<0x82126DD0, void()> kClearObjectKindSet;
// Adds the kind of the model the record names (its +0x0C in the model list); the new count.
// Also known as MarkObjectKindA.
inline constexpr vdk::guest::Entry<0x82126D88, uint32_t(vdk::GuestPtr<ModelIndexHolder> record)>
    kAddModelKindOf;
// Adds the kind of the object's level-object entry (its descriptor's +0x08); the new count. Also
// known as MarkObjectKindB.
inline constexpr vdk::guest::Entry<0x82126DE0, uint32_t(vdk::GuestPtr<GameObject> object)>
    kAddObjectKindOf;
// The kind byte of model list entry n (0, with an error, past the end of the list). Also known
// as GetLevelListAAttribute.
inline constexpr vdk::guest::Entry<0x8212F5D0, uint32_t(int32_t n)> kModelKindAt;
// The word +0x0C of level-object list entry n, 0 past the end. Also known as
// GetLevelListCValue.
inline constexpr vdk::guest::Entry<0x8212F6F0, uint32_t(int32_t n)> kLevelObjectWordAt;

// ---- Node links and lists --------------------------------------------------------------------

// The scene tree's link operations; the result is the parent's new child count. The append has
// three more entries (0x82126E38, 0x82128658, 0x82128728, also known as LinkAsLastChildB, C and
// D).
inline constexpr vdk::guest::Entry<0x82126F08,
                                   uint32_t(scene::NodePtr parent, scene::NodePtr child)>
    kLinkNodeFirstChild;
inline constexpr vdk::guest::Entry<0x8212A400,
                                   uint32_t(scene::NodePtr parent, scene::NodePtr child)>
    kLinkNodeLastChild;
// The item reached from the record's +0x2C by following next n times (0, with an error, past
// the end of the list). Also known as GetNthLinkedNode.
inline constexpr vdk::guest::Entry<0x82127F78,
                                   uint32_t(vdk::GuestPtr<LinkedItemHolder> record, int16_t n)>
    kLinkedListItemAt;
// Unlinks every item of the tagged list whose tag byte is the tag (items are not freed) and
// removes the live records made in the memory channel the tag names. Also known as
// ReleaseObjectChannel.
inline constexpr vdk::guest::Entry<0x82127E98, void(uint8_t tag)> kRemoveTaggedListItems;

// ---- The text slot table ---------------------------------------------------------------------

// Every slot free, unowned, its record {1, 0, 0, 0, 0}. Also known as ObjectLevelStart.
inline constexpr vdk::guest::Entry<0x8212A0D8, void()> kResetTextSlots;
// The lowest free slot, taken (its owner is the caller's to store); 30 when none is free. Also
// known as AllocateTextObjectSlot.
inline constexpr vdk::guest::Entry<0x8212A190, uint32_t()> kAllocateTextSlot;
// The lowest slot owned by the key, 30 when none. Also known as FindTextObjectSlot.
inline constexpr vdk::guest::Entry<0x8212A150, uint32_t(uint32_t owner)> kFindTextSlot;
// Frees the lowest slot owned by the key; nothing for an unknown key. Also known as
// ClearNodeEffectSlot.
inline constexpr vdk::guest::Entry<0x8212A1D8, void(uint32_t owner)> kReleaseTextSlot;

// ---- Key-value lists -------------------------------------------------------------------------

// A 16-byte node of the second channel with its links cleared (key and value are the caller's).
// Also known as NewMapEntry.
inline constexpr vdk::guest::Entry<0x82130CE0, uint32_t()> kNewKeyValueNode;
// Frees a node (second channel). Also known as FreeMapEntry.
inline constexpr vdk::guest::Entry<0x82130D18, void(uint32_t node)> kFreeKeyValueNode;
// A new empty list in the cell when it holds none. Also known as EnsureAnimationLinkList.
inline constexpr vdk::guest::Entry<0x82130D48, void(vdk::GuestPtr<vdk::be_u32> cell)>
    kEnsureKeyValueList;
// Frees every node and the list, leaving the cell 0. Also known as ReleaseAnimationLinks.
inline constexpr vdk::guest::Entry<0x82130DA8, void(vdk::GuestPtr<vdk::be_u32> cell)>
    kFreeKeyValueList;
// The key's value; a new node in key order for a new key. Also known as SetMapValue.
inline constexpr vdk::guest::Entry<0x82130EA0, void(vdk::GuestPtr<KeyValueList> list, uint16_t key,
                                                    uint16_t value)>
    kSetKeyValue;
// Takes the key's node out and frees it; nothing for an absent key. Also known as RemoveMapKey.
inline constexpr vdk::guest::Entry<0x821310B8, void(vdk::GuestPtr<KeyValueList> list, uint16_t key)>
    kRemoveKeyValue;
// The key's value, -1 when absent (or for list 0). Also known as GetMapValue.
inline constexpr vdk::guest::Entry<0x82131190,
                                   int32_t(vdk::GuestPtr<KeyValueList> list, uint16_t key)>
    kFindKeyValue;
// The working model of the key's blend slot, 0 when the key is absent.
inline constexpr vdk::guest::Entry<0x821311D8,
                                   uint32_t(vdk::GuestPtr<KeyValueList> list, uint16_t key)>
    kGetKeyedBlendModel;

// ---- Channel tables and part switches --------------------------------------------------------

// count zero-filled channel records of the second channel (shown byte 1) into the cell. Also
// known as AllocChannelNodes.
inline constexpr vdk::guest::Entry<0x82130AA0, void(vdk::GuestPtr<vdk::be_u32> cell, int32_t count)>
    kAllocateChannelTable;
// Frees the table the cell names; the cell keeps its value.
inline constexpr vdk::guest::Entry<0x82130B60, void(vdk::GuestPtr<vdk::be_u32> cell)>
    kFreeChannelTable;
inline constexpr vdk::guest::Entry<0x8212C168, uint32_t(uint32_t table, uint16_t channel)>
    kGetChannelSecondNode;
// Moves the sound mark to the channel of the object's animation component; object 0 with
// channel 0 only forgets the marked channel.
inline constexpr vdk::guest::Entry<0x82130BE8,
                                   void(vdk::GuestPtr<vdk::be_u32> object, uint16_t channel)>
    kMarkChannelForSound;
// Clears (shown) or sets (hidden) the node's flags 0x83, unless the game mode word is 0x200.
inline constexpr vdk::guest::Entry<0x82130C98, void(scene::NodePtr node, uint8_t shown)>
    kSetNodeShown;
// Points the channel's node at the character's glyph. Also known as SetObjectLetter.
inline constexpr vdk::guest::Entry<0x8212BA00,
                                   void(scene::NodePtr node, uint8_t channel, uint8_t character)>
    kSetChannelGlyph;
// Part 0xFFFF: every part. Also known as SetAnimationChannelFlag, SetModelPointFlag.
inline constexpr vdk::guest::Entry<0x82130B98, void(vdk::GuestPtr<GameObject> object, uint16_t part,
                                                    uint8_t value)>
    kSetPartByteA;
// Clears the part's sound mark byte; the sound engine's wildcard name. Also known as
// ClearObjectEntryFlag.
inline constexpr vdk::guest::Entry<0x82130C68,
                                   uint32_t(vdk::GuestPtr<GameObject> object, uint16_t part)>
    kClearPartByteB;
// Part 0xFFFF: every part. Also known as SetModelPointVisible.
inline constexpr vdk::guest::Entry<0x82131228,
                                   void(scene::NodePtr node, uint16_t part, uint8_t shown)>
    kSetPartShown;
// The text object's channel table of count entries (both table words). Also known as
// StampTextStart.
inline constexpr vdk::guest::Entry<0x8212A090, void(vdk::GuestPtr<AnimationComponent> animation,
                                                    uint16_t count)>
    kAllocateTextChannels;
inline constexpr vdk::guest::Entry<0x82129E10, void(vdk::GuestPtr<AnimationComponent> animation,
                                                    uint32_t count)>
    kSetChannelCount;

// ---- Small records ---------------------------------------------------------------------------

// Every record of the flagged list whose key (+0x0C) is the key gets the flag (+0x10); none
// matching reports error 73 (recorded, then cleared). Also known as SetLinkedEntriesByte.
inline constexpr vdk::guest::Entry<0x82132860, void(uint32_t key, uint8_t flag)> kSetFlaggedRecords;
// Appends a new 20-byte record (first channel) with the key to the flagged list.
inline constexpr vdk::guest::Entry<0x82132940, void(uint32_t key)> kAddFlaggedRecord;
// Bit 0x40 of the descriptor's state flags, as 0 or 1: of the node's object, of the descriptor.
inline constexpr vdk::guest::Entry<0x82132A68, uint32_t(scene::NodePtr node)>
    kGetAttachmentHoldFlag;
inline constexpr vdk::guest::Entry<0x821327C8,
                                   void(vdk::GuestPtr<DescriptorComponent> descriptor, uint8_t on)>
    kSetDescriptorHeldBit;
inline constexpr vdk::guest::Entry<0x821327F8,
                                   uint32_t(vdk::GuestPtr<DescriptorComponent> descriptor)>
    kGetDescriptorHeldBit;
// A 20-byte record of the first channel with +0 and +4 cleared.
inline constexpr vdk::guest::Entry<0x821315F0, uint32_t()> kCreateSmallRecord;
inline constexpr vdk::guest::Entry<0x821315B0, void(uint32_t record)> kClearRecordPair;
// Frees the record (first channel). Also known as FreeActorSubEntry; the focus record's free is
// the same.
inline constexpr vdk::guest::Entry<0x821315C0, void(uint32_t record)> kFreeSmallRecord;
inline constexpr vdk::guest::Entry<0x821312D8, void(uint32_t record)> kFreeFocusRecord;
// Also known as SetRecordObject.
inline constexpr vdk::guest::Entry<0x82131308, void(uint32_t record, uint32_t value)>
    kSetRecordWord4;
// Also known as SetPlayerRecordWord0 and StoreWord.
inline constexpr vdk::guest::Entry<0x82131330, void(uint32_t record, uint32_t value)>
    kSetRecordWord0;
// +0 = value; +4 = value too when it is not 0. Also known as StoreWordPair.
inline constexpr vdk::guest::Entry<0x82131338, void(uint32_t record, uint32_t value)>
    kSetRecordWordPair;
// The value of the first node of the keyed lookup list with the key, 0 when none. Also known as
// FindEntryPoint.
inline constexpr vdk::guest::Entry<0x821332F8, uint32_t(uint32_t ignored, uint32_t key)>
    kFindKeyedListValue;
// The node that carries the node's motion (its motion record's second buffer +0xA4); clearing it
// also clears the carried flag. Also known as SetMotionLinkedWord.
inline constexpr vdk::guest::Entry<0x82132DC0, void(scene::NodePtr node, uint32_t carrier)>
    kSetMotionCarrier;
// The first game-object node from the carrier up its parents, 0 when none; a carrier object
// without descriptor is forgotten. Also known as FindTouchedObjectNode.
inline constexpr vdk::guest::Entry<0x82132E28, uint32_t(scene::NodePtr node)>
    kGetMotionCarrierObject;
// The point of one of the object's contacts into out (three floats): entry 1 to 5 by the
// selector, entry 0 for any other; three copies of the image's zero when the object has no
// contacts. The mode is passed on by its callers and chooses nothing here.
void GetContactPoint(uint32_t node, uint32_t out, uint32_t selector, uint32_t mode);
// 1 when owner is not 0 and is the pool owner of the node's object.
inline constexpr vdk::guest::Entry<0x82129328, uint32_t(scene::NodePtr node, uint32_t owner)>
    kIsSpawnedBy;

// ---- Attachment records ----------------------------------------------------------------------

// A new 400-byte record of the first channel, reset; its links are not set.
inline constexpr vdk::guest::Entry<0x821318C0, uint32_t()> kCreateAttachmentRecord;
// Clears the binding fields (the links and the animation and cleared-record words stay).
inline constexpr vdk::guest::Entry<0x82131620, void(vdk::GuestPtr<AttachmentRecord> record)>
    kResetAttachmentRecord;
// Unlinks and frees every record of the list. Also known as FreeSequenceActors.
inline constexpr vdk::guest::Entry<0x82131910, void(vdk::GuestPtr<NamedAttachmentList> list)>
    kFreeAttachmentRecords;
// Frees the records, then the list.
inline constexpr vdk::guest::Entry<0x82131D38, void(vdk::GuestPtr<NamedAttachmentList> list)>
    kDestroyAttachmentList;
// A new empty 288-byte list (first channel) with the name (cut to 255 characters).
inline constexpr vdk::guest::Entry<0x821319E0, uint32_t(uint32_t name)> kCreateNamedAttachmentList;
inline constexpr vdk::guest::Entry<0x821318F0, void(vdk::GuestPtr<NamedAttachmentList> list)>
    kResetNamedAttachmentList;

// ---- Attachment release ----------------------------------------------------------------------

// Steps every record of the chain *head once; then 1 (busy) for an empty chain, when every record
// is active, or when an active record's object, stepped this frame, has not played its track to
// the end; the others are marked finished and stepped again; else 0 (also IsSequenceBusy).
inline constexpr vdk::guest::Entry<0x82131FE0, uint8_t(uint32_t head)> kPrepareAttachmentRelease;
// Plays the record's guarded release sounds (an end batch): slots 0 and 1 on the bound object's
// node under categories 1 and 2, slots 2 and 3 without a source under categories 3 and 5, in the
// slot order 0, 2, 1, 3 (also PlayActorEndSounds).
inline constexpr vdk::guest::Entry<0x82131A80, void(vdk::GuestPtr<AttachmentRecord> record)>
    kPlayAttachmentReleaseSounds;
// Plays the record's guarded start sounds on the bound object's node under category 1 (also
// PlayActorStartSounds).
inline constexpr vdk::guest::Entry<0x82131B98, void(vdk::GuestPtr<AttachmentRecord> record)>
    kPlayAttachmentSounds;
// SwitchScriptState when the list's current state (+0x08) is another one.
inline constexpr vdk::guest::Entry<0x82131A68, void(uint32_t list, uint32_t state)>
    kSetScriptStateIfChanged;
// Ends an active binding when its release condition holds: mode 0 when the bound object's
// animation has finished (flags restored, placed at its channel, release animation, scripts
// switched back), else when its key left the event list; then the release sounds. Also known as
// AttachedObjectStep and StepSequenceActor.
inline constexpr vdk::guest::Entry<0x82131D68, void(vdk::GuestPtr<AttachmentRecord> record)>
    kCheckAttachmentRelease;
// Ends every active binding of the chain *head (next at +0x184). Also known as StopSequence and
// ApplyNamedGroupScriptStates.
inline constexpr vdk::guest::Entry<0x82132520, void(vdk::GuestPtr<vdk::be_u32> head)>
    kReleaseAttachments;

// ---- The focus record ------------------------------------------------------------------------

// A new focus record (20 bytes, allocated in memory phase 0, then phase 1 is entered): links
// and +0 cleared. Also known as CreateDistinguishedRecord.
inline constexpr vdk::guest::Entry<0x821313C0, uint32_t()> kCreateFocusRecord;
// Replaces the focus list's record by a new one holding the value, kept in the saved-value
// registry under tag 0x32.
inline constexpr vdk::guest::Entry<0x82131418, void(uint32_t value)> kSetFocusValue;

// ---- Named groups and the motion source, as the script built-ins call them.
// The first sequence of the sequence table (kSequenceTable; next at +12) whose name (+32) equals
// the text with A to Z compared as a to z, else 0 (also for no table or no text).
inline constexpr vdk::guest::Entry<0x821317B0, uint32_t(uint32_t name)> kFindNamedListRecord;
// Unless the sequence is busy, binds every actor in list order and marks the sequence started.
// Also known as ActivateNamedGroup.
inline constexpr vdk::guest::Entry<0x82132170, void(uint32_t record)> kStartSequence;
// The camera mode (word +0x74) of the object's current animation state (its animation
// component's +0x04), read through the animation layer; 0 without a state or an animation
// component. Also known as GetObjectMotionSource, GetObjectCameraMode, GetNodeDescriptor.
inline constexpr vdk::guest::Entry<0x82132ED0, uint32_t(uint32_t object)>
    kGetObjectControllerWord116;

// ---- Probe points, animated motion and the key search
// Out = (0, 0, 0), or the surface vector of the face that probe k's segment (entries 1 .. 5, else
// entry 0) meets in its reference node's mesh, turned into the object's frame.
inline constexpr vdk::guest::Entry<0x82132BB8, void(uint32_t node, uint32_t out, int32_t probe,
                                                    uint32_t parameter)>
    kGetProbeSurfaceVector;
// The animation's motion vector at the time into the motion record's +84 .. +92 and its rotation
// applied to the record.
inline constexpr vdk::guest::Entry<0x82132EF0, void(uint32_t node, float time)> kApplyAnimatedMotion;
// The game object of the first node in pre-order whose descriptor's +8 is the key, or 0.
inline constexpr vdk::guest::Entry<0x8212F738, uint32_t(uint32_t key, uint32_t node)>
    kFindObjectByInfoKey;

// ---- Entries the script built-ins call

// kGetListItemValue: objects_zones_api.h.
// Members of the empty routines and of the zero answer (accessors/one_line_routines.cpp) as the
// script built-ins call them, with arguments they ignore. Also EmptyRoutine1.
inline constexpr vdk::guest::Entry<0x8212BFA0, void(uint32_t owner, int16_t number)>
    kEmptyObjectHook;
// Also AnswerZero.
inline constexpr vdk::guest::Entry<0x82130850, uint32_t(int32_t value)> kEmptyObjectQueryA;
// Also AnswerZeroB.
inline constexpr vdk::guest::Entry<0x82130858, uint32_t(int32_t value)> kEmptyObjectQueryB;

// The script slots of an object's state record (node +4, then +4): float slot k at +60 + 4k,
// word slot k at +68 + 4k, vector slot k at +76 + 12k, for k 0 and 1. Other slots answer the
// image's zero float and 0; the vector getter writes nothing for them or for no out address.
float GetObjectFloatSlot(uint32_t node, int32_t k);
uint32_t GetObjectWordSlot(uint32_t node, int32_t k);
void GetObjectVectorSlot(uint32_t node, int32_t k, uint32_t out);

}  // namespace tavo::engine::objects
