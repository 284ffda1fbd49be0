// The object layer's component kinds 1, 2, 4, 5 and 6 (descriptor, motion link, object state
// record, target state, list cursor) and the object core's services: the entries other
// subsystems call and the image's tables reach. Names used elsewhere for the same entries are
// given as "also".
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>

#include "engine/objects/objects_component_records.h"
#include "engine/objects/objects_records.h"
#include "engine/objects/objects_zones_api.h"

namespace tavo::engine::scene {
struct SceneNode;  // engine/scene/scene_records.h
}  // namespace tavo::engine::scene

namespace tavo::engine::objects {

namespace component {
using vdk::guest::Entry;
using ObjectRef = vdk::GuestPtr<GameObject>;
using NodeRef = vdk::GuestPtr<scene::SceneNode>;
using DescriptorRef = vdk::GuestPtr<DescriptorComponent>;
using VectorRef = vdk::GuestPtr<transform::Vector3>;
}  // namespace component

// ---- Kind 1: the descriptor (the object info) --------------------------------------------------

inline constexpr component::Entry<0x82124950, uint32_t()> kGetDescriptorSize;
// A new descriptor (first channel) with its defaults: +0x10 5, kind 2, state flags 0x02, scene
// settings 70 and 80, +0x37 70.
inline constexpr component::Entry<0x82124958, component::DescriptorRef()> kNewDescriptorRecord;
// The kind's create, link (copies the template's 100 bytes) and reset functions.
inline constexpr component::Entry<0x82124C08, void(component::ObjectRef object)>
    kCreateDescriptorComponent;
inline constexpr component::Entry<0x82124BA8,
                                  void(component::ObjectRef object, component::ObjectRef source)>
    kLinkDescriptorFromTemplate;
inline constexpr component::Entry<0x82124D70, void(component::ObjectRef object, uint32_t mode)>
    kResetDescriptorComponent;
// Counter, its maximum, the behaviour words and the low three state bits into the snapshot.
inline constexpr component::Entry<0x82124A78, void(component::DescriptorRef descriptor)>
    kSnapshotDescriptorState;
// Kind-5 objects keep state bit 0x01 in the saved-value registry (tag 0x200): registered,
// dropped (also DropKind5Flags).
inline constexpr component::Entry<0x82124AA8, void(component::DescriptorRef descriptor)>
    kRegisterDescriptorFlagBit;
inline constexpr component::Entry<0x82124B18, void(component::DescriptorRef descriptor)>
    kDropDescriptorFlagBit;
// The three counter bytes in the saved-value registry (tag 0x80), registered in order and
// dropped (also SaveInfoCounters; DropInfoCounterValues).
inline constexpr component::Entry<0x82124AC8, void(component::DescriptorRef descriptor)>
    kSaveDescriptorCounterBytes;
inline constexpr component::Entry<0x82124B38, void(component::DescriptorRef descriptor)>
    kDropDescriptorCounterBytes;
// With the object checks: drops the kind-5 flag bit, and the counter bytes when the object is the
// distinguished record's (also DropInfoCounters).
inline constexpr component::Entry<0x82124CB0, void(component::ObjectRef object)>
    kDropObjectCounters;
// The counter back to its snapshot (also ResetInfoCounterA); the maximum back to its snapshot.
inline constexpr component::Entry<0x82124B88, void(component::ObjectRef object)> kResetCounterValue;
inline constexpr component::Entry<0x82124B98, void(component::ObjectRef object)>
    kRestoreCounterMaximum;
// With the object checks: for 0 < code < 6, state bit 0x02 cleared (also ClearInfoFlag02).
inline constexpr component::Entry<0x821249C8, void(component::ObjectRef object, int32_t code)>
    kClearStateBit02;
// 1 when state bit 0x10 is set (also IsObjectKeptOnTeardown, TestInfoFlag10).
inline constexpr component::Entry<0x821284C8, uint32_t(component::ObjectRef object)>
    kIsObjectKeptOnTeardown;

// The node back pointer: 0 for a null descriptor (also GetInfoNode, GetObjectNode, ...); setting
// a node also points the node's object's animation component at the node's global transform
// (also SetInfoNode).
inline constexpr component::Entry<0x82124BE0, component::NodeRef(component::DescriptorRef d)>
    kGetDescriptorNode;
// The node of a game object (its descriptor's node back pointer): 0 for no object or descriptor.
inline component::NodeRef NodeOfObject(uint32_t object) {
  if (object == 0) return {};
  return kGetDescriptorNode(component::DescriptorRef(component::ObjectRef(object)->descriptor));
}
inline constexpr component::Entry<0x82125100,
                                  void(component::DescriptorRef d, component::NodeRef node)>
    kSetDescriptorNode;

// Field accessors on the descriptor (no pointer test).
using DescriptorByteSetter = void(component::DescriptorRef descriptor, uint8_t value);
inline constexpr component::Entry<0x821248B8, DescriptorByteSetter> kSetCounterValue;
inline constexpr component::Entry<0x821248C0, DescriptorByteSetter> kSetCounterMaximum;
// State bit 0x01 set for a non-zero value, else cleared (also SetInfoFlag01).
inline constexpr component::Entry<0x821248C8, DescriptorByteSetter> kSetStateBit01;
inline constexpr component::Entry<0x821248F8, DescriptorByteSetter> kSetDescriptorByte10;
inline constexpr component::Entry<0x82124900, DescriptorByteSetter> kSetObjectKind;
inline constexpr component::Entry<0x82124920, DescriptorByteSetter> kSetDescriptorByte2A;
inline constexpr component::Entry<0x82124930, DescriptorByteSetter> kSetDescriptorByte2B;
inline constexpr component::Entry<0x82124938, DescriptorByteSetter> kSetDescriptorByte37;
// +0x2A (also GetInfoByte42) and +0x2B.
inline constexpr component::Entry<0x82124908, uint8_t(component::DescriptorRef d)>
    kGetDescriptorByte2A;
inline constexpr component::Entry<0x82124928, uint8_t(component::DescriptorRef d)>
    kGetDescriptorByte2B;
// The second flag word, at two entries.
inline constexpr component::Entry<0x82124910, uint32_t(component::DescriptorRef d)>
    kGetDescriptorWord24;
inline constexpr vdk::guest::EntrySet<kGetDescriptorWord24, 0x82124C00> kGetDescriptorWord24Set;
inline constexpr component::Entry<0x82124918, void(component::DescriptorRef d, uint32_t value)>
    kSetDescriptorWord24;
// 1 when state bit 0x08 (a mode-1 reset was made) is set.
inline constexpr component::Entry<0x82123E48, uint32_t(component::DescriptorRef d)>
    kTestResetMode1Flag;
// The animation component's global transform pointer (+0x6C) = value (also SetInfoWord108).
inline constexpr component::Entry<0x82124948,
                                  void(vdk::GuestPtr<AnimationComponent> core, uint32_t value)>
    kSetCoreGlobalPointer;
inline constexpr component::Entry<0x82124B30, void()> kDescriptorNoOp;

// Accessors from a game object's node (object = node +4, descriptor = object +4; not tested).
// Also GetObjectFlagWord.
inline constexpr component::Entry<0x82125120, uint32_t(component::NodeRef node)>
    kGetNodeBehaviourFlags;
inline constexpr component::Entry<0x82125130, void(component::NodeRef node, uint32_t flags)>
    kSetNodeBehaviourFlags;
inline constexpr component::Entry<0x82125140, uint32_t(component::NodeRef node)> kGetNodeFlagWord24;
inline constexpr component::Entry<0x82125150, void(component::NodeRef node, uint32_t word)>
    kSetNodeFlagWord24;
// 1 when the first-child byte (+0x28) is exactly 1 (also NodeAttachesFirst).
inline constexpr component::Entry<0x82125160, uint32_t(component::NodeRef node)> kNodeAttachesFirst;
// +0x2A and +0x2B; 70 and 80 for an object without descriptor (also GetObjectFadeStart,
// GetObjectFarDistance).
inline constexpr component::Entry<0x82125180, uint8_t(component::NodeRef node)>
    kGetNodeSceneSettingA;
inline constexpr component::Entry<0x821251A8, uint8_t(component::NodeRef node)>
    kGetNodeSceneSettingB;
// Indexed floats (+0x3C), words (+0x44) and vectors (+0x4C) for index 0 or 1 (signed); other
// indices read the image's zero (floats) or 0 and write nothing. Also GetInfoValueF,
// SetInfoValueF, GetInfoValueW.
inline constexpr component::Entry<0x821251D0, float(component::NodeRef node, int32_t index)>
    kGetNodeDescriptorFloat;
inline constexpr component::Entry<0x82125208,
                                  void(component::NodeRef node, int32_t index, float value)>
    kSetNodeDescriptorFloat;
inline constexpr component::Entry<0x82125230, uint32_t(component::NodeRef node, int32_t index)>
    kGetNodeDescriptorWord;
inline constexpr component::Entry<0x82125260,
                                  void(component::NodeRef node, int32_t index, uint32_t value)>
    kSetNodeDescriptorWord;
// The vector copied to (from) the pointer; a null pointer does nothing.
inline constexpr component::Entry<0x82125288, void(component::NodeRef node, int32_t index,
                                                   component::VectorRef out)>
    kGetNodeDescriptorVector;
inline constexpr component::Entry<0x821252D8, void(component::NodeRef node, int32_t index,
                                                   component::VectorRef source)>
    kSetNodeDescriptorVector;
// The motion record of the node's object; 0 without object or motion link (also
// GetMotionRecordOfNode).
inline constexpr component::Entry<0x821247D0, uint32_t(component::NodeRef node)>
    kGetNodeMotionRecord;

// ---- Kind 5: the target state (slot record) ----------------------------------------------------

namespace component {
using TargetRef = vdk::GuestPtr<SlotRecord>;
}  // namespace component

inline constexpr component::Entry<0x82121B18, uint32_t()> kGetTargetStateSize;
// Zero-filled, mode byte 1 (also NewChannelSet).
inline constexpr component::Entry<0x82121B20, component::TargetRef()> kNewTargetStateRecord;
// The kind's link (the template's first 68 bytes), destroy, reset and validating functions.
inline constexpr component::Entry<0x82121C30,
                                  void(component::ObjectRef object, component::ObjectRef source)>
    kLinkTargetStateFromTemplate;
inline constexpr component::Entry<0x82122458, void(component::ObjectRef object)>
    kDestroyTargetStateComponent;
inline constexpr component::Entry<0x82122500, void(component::ObjectRef object, uint32_t mode)>
    kResetTargetStateComponent;
inline constexpr component::Entry<0x82121B90, void(component::ObjectRef object)>
    kValidateTargetStateComponent;
// The flag byte, then the mode byte, in the saved-value registry (tag 0x13); dropped in the same
// order (also InitChannelSet).
inline constexpr component::Entry<0x82122328, void(component::TargetRef record)>
    kRegisterTargetStateBytes;
inline constexpr component::Entry<0x82122368, void(component::TargetRef record)>
    kDropTargetStateBytes;

// Per kind 0 to 3: the candidate list, the selected value and the slot-state word; a kind above
// 3 reads as the kind itself and stores nothing (also GetChannelCurrentValue, GetFieldWordByGroup,
// SetFieldWordByGroup).
inline constexpr component::Entry<0x82121DD8, uint32_t(uint8_t kind, component::TargetRef record)>
    kGetKindList;
inline constexpr component::Entry<0x82122110, uint32_t(uint8_t kind, component::TargetRef record)>
    kGetKindSelection;
inline constexpr component::Entry<0x82122158, uint32_t(uint8_t kind, component::TargetRef record)>
    kGetKindStateWord;
inline constexpr component::Entry<0x821221A0,
                                  void(uint8_t kind, component::TargetRef record, uint32_t word)>
    kSetKindStateWord;
// Two-bit slot states 0 to 15 of a kind's state word: values 0 to 2 written, 3 and above leave
// the word; slots past 15 read 0 and are not written (also SetTwoBitField,
// GetCollisionShapeBits).
inline constexpr component::Entry<0x821221E0, void(uint8_t kind, component::TargetRef record,
                                                   int16_t slot, uint8_t value)>
    kSetKindSlotState;
inline constexpr component::Entry<0x82122288,
                                  uint32_t(uint8_t kind, component::TargetRef record, int16_t slot)>
    kGetKindSlotState;

// Targets for index 0 or 1 (signed): the word (0 otherwise) and the position (three words).
inline constexpr component::Entry<0x82121C78, uint32_t(component::TargetRef record, int16_t index)>
    kGetTargetWord;
inline constexpr component::Entry<0x82121D48, void(component::TargetRef record, int16_t index,
                                                   component::VectorRef source)>
    kSetTargetPosition;
inline constexpr component::Entry<0x82121FB8, void(component::TargetRef record, uint8_t value)>
    kSetModeByte;
inline constexpr component::Entry<0x82121E28, void(component::TargetRef record, uint8_t value)>
    kSetSecondByte;
// The testers return the masked bit; the setters set it for a non-zero byte, else clear it.
using TargetFlagTest = uint32_t(component::TargetRef record);
using TargetFlagSet = void(component::TargetRef record, uint8_t on);
inline constexpr component::Entry<0x82121E38, TargetFlagTest> kTestTargetFlag01;
inline constexpr component::Entry<0x82121E58, TargetFlagTest> kTestTargetFlag04;
inline constexpr component::Entry<0x82121E68, TargetFlagTest> kTestTargetFlag08;
inline constexpr component::Entry<0x82121E78, TargetFlagTest> kTestTargetFlag20;
// Also ChannelSetFlagTest.
inline constexpr component::Entry<0x82121E88, TargetFlagTest> kTestTargetFlag40;
inline constexpr component::Entry<0x82121EC8, TargetFlagSet> kSetTargetFlag02;
inline constexpr component::Entry<0x82121F28, TargetFlagSet> kSetTargetFlag08;
inline constexpr component::Entry<0x82121F58, TargetFlagSet> kSetTargetFlag20;
inline constexpr component::Entry<0x82121F88, TargetFlagSet> kSetTargetFlag40;

// From a node: 0 (1 for the mode byte) for a null node, an object without the component or a
// kind above 3 (also GetChannelListHead, GetObjectActiveByte, GetObjectStateByte).
inline constexpr component::Entry<0x82122638, uint32_t(uint8_t kind, component::NodeRef node)>
    kGetNodeKindList;
inline constexpr component::Entry<0x82122660, uint32_t(component::NodeRef node)>
    kGetNodeTargetFlag10;
inline constexpr component::Entry<0x82122690, uint8_t(component::NodeRef node)> kGetNodeModeByte;

// The record as the object's channel set: its create handler (checks, then a new record
// registered), the channels' current value store (also kSetChannelCurrentValue; a channel above 3
// stores nothing) and entry list from a node (0 without a record or for a channel above 3), the
// check of the channel lists against the animation set's reference word (code 64, printed), and
// the settings block's accessors (slots 0 and 1: the setters test no slot, the getters give 0.0
// for others; the flag setters return the new flag byte).
inline constexpr component::Entry<0x821223B0, void(component::ObjectRef object)> kAttachChannelSet;
inline constexpr component::Entry<0x821220D0,
                                  void(uint8_t kind, component::TargetRef record, uint32_t word)>
    kSetKindSelection;
inline constexpr component::Entry<0x821225E0, uint32_t(uint8_t kind, component::NodeRef node)>
    kGetNodeKindEntryList;
// Also RefreshComponent5Links (kRefreshComponent5Links of objects_kinds_api.h).
inline constexpr component::Entry<0x82121FE0, void(component::ObjectRef object)> kCheckChannelLists;
// Non-zero when the list's count differed from the reference count (EnsureListIndices of
// objects_zones_api.h, which numbers the list 0 .. reference - 1).
inline constexpr auto kTestChannelList = kEnsureListIndices;
// The mode byte, 1 for a null record (also GetChannelSetByte64, GetStateByte64OrOne).
inline constexpr component::Entry<0x82121FC0, uint8_t(component::TargetRef record)>
    kGetModeByteOrOne;
inline constexpr component::Entry<0x82121E20, uint8_t(component::TargetRef record)> kGetSecondByte;
inline constexpr component::Entry<0x82121E30, void(component::TargetRef record, uint8_t flags)>
    kSetTargetFlags;
using TargetFlagUpdate = uint8_t(component::TargetRef record, uint8_t on);
inline constexpr component::Entry<0x82121E98, TargetFlagUpdate> kSetTargetFlag01;
inline constexpr component::Entry<0x82121EF8, TargetFlagUpdate> kSetTargetFlag04;
inline constexpr component::Entry<0x82121E48, TargetFlagTest> kTestTargetFlag02;
inline constexpr component::Entry<0x82121D88,
                                  void(component::TargetRef record, int16_t slot, uint32_t word)>
    kSetTargetWord;
inline constexpr component::Entry<0x82121DB0,
                                  void(component::TargetRef record, int16_t slot, float value)>
    kSetTargetValue;
inline constexpr component::Entry<0x82121CA8, void(component::VectorRef out,
                                                   component::TargetRef record, int16_t slot)>
    kGetTargetPosition;
inline constexpr component::Entry<0x82121D08, float(component::TargetRef record, int16_t slot)>
    kGetTargetValue;
inline constexpr component::Entry<0x82121C70, uint8_t(component::TargetRef record)>
    kGetTargetByte6C;
inline constexpr component::Entry<0x82121D40, void(component::TargetRef record, uint8_t value)>
    kSetTargetByte6C;
inline constexpr component::Entry<0x82121C68, uint8_t(component::TargetRef record)>
    kGetTargetPriority;
inline constexpr component::Entry<0x82121D38, void(component::TargetRef record, uint8_t value)>
    kSetTargetPriority;

// ---- Kind 6: the list cursor, and the list holder -----------------------------------------------

namespace component {
using CursorRef = vdk::GuestPtr<ListCursor>;
using HolderRef = vdk::GuestPtr<ListHolder>;
}  // namespace component

inline constexpr component::Entry<0x82121150, uint32_t()> kGetListCursorSize;
// A new cursor (first channel), cleared.
inline constexpr component::Entry<0x82121928, component::CursorRef()> kNewListCursor;
// Clears the cursor as the script list reference's clear does (the list released).
inline constexpr component::Entry<0x82121920, void(component::CursorRef cursor)>
    kClearListCursorEntry;
// Binds a list (a null cursor or list does nothing): another list held is released first; the
// position becomes 0 (also InstallRoute).
inline constexpr component::Entry<0x821211C0,
                                  void(component::CursorRef cursor, uint32_t list, uint8_t wrap)>
    kBindListCursor;
// The bound list's count, -1 without cursor or list (also GetRouteCount); 0 with a list, else -1
// (also GetRouteFirstIndex).
inline constexpr component::Entry<0x82121210, int32_t(component::CursorRef cursor)>
    kGetCursorListCount;
inline constexpr component::Entry<0x82121288, int32_t(component::CursorRef cursor)>
    kCheckListCursor;
// The position moved by delta: wrapped modulo the count, or -1 (position kept) when it leaves the
// list without wrap mode (also StepRouteCursor).
inline constexpr component::Entry<0x82121378, int32_t(component::CursorRef cursor, int32_t delta)>
    kStepListCursor;
// The item of the index (index count-1 is the first node), 0 when there is none (also
// GetRoutePoint, GetListRefValueAt); the link value from the item of index to the next one (also
// GetRouteLinkFlags).
inline constexpr component::Entry<0x82121410, uint32_t(component::CursorRef cursor, int32_t index)>
    kGetCursorItem;
inline constexpr component::Entry<0x821214A8, uint32_t(component::CursorRef cursor, int32_t index)>
    kGetCursorLinkValue;
// The kind's create, destroy (the list released, the cursor kept), link (the object's cursor
// ends cleared) and reset (cleared in every mode, in the object's memory phase) functions.
inline constexpr component::Entry<0x82121A70, void(component::ObjectRef object)>
    kCreateListCursorComponent;
// Also ResetObjectListRef at 0x82121878.
inline constexpr component::Entry<0x821217D0, void(component::ObjectRef object)>
    kDestroyListCursorComponent;
inline constexpr component::Entry<0x82121A18,
                                  void(component::ObjectRef object, component::ObjectRef source)>
    kLinkListCursorFromTemplate;
inline constexpr component::Entry<0x82121968, void(component::ObjectRef object, uint32_t mode)>
    kResetListCursorComponent;

// The script list reference operations on the cursor: its clear (the list released when the
// script heap allows, then list 0, position -1, wrap 0; also ResetScriptListRef, ClearRouteSlot),
// the position (also GetRouteCursor) and last index (-1 without cursor or list), the position set
// to a wrapped or clamped index, the index of a value, and the link flags and values between the
// items of index and index + 1 (-1, or 0 for the read, when there is no such pair).
inline constexpr component::Entry<0x82121158, void(component::CursorRef cursor)> kClearListCursor;
inline constexpr component::Entry<0x82121238, int32_t(component::CursorRef cursor)>
    kGetCursorPosition;
inline constexpr component::Entry<0x82121260, int32_t(component::CursorRef cursor)>
    kGetCursorLastIndex;
inline constexpr component::Entry<0x821212A8, int32_t(component::CursorRef cursor, int32_t index)>
    kSetCursorPosition;
inline constexpr component::Entry<0x82121320, int32_t(component::CursorRef cursor, uint32_t value)>
    kFindCursorItem;
inline constexpr component::Entry<0x82121578, int32_t(component::CursorRef cursor, int32_t index,
                                                      uint32_t mask, uint32_t operation)>
    kChangeCursorLinkFlags;
inline constexpr component::Entry<0x82121640, uint32_t(component::CursorRef cursor, int32_t index)>
    kGetCursorLinkWeight;
inline constexpr component::Entry<0x82121710, int32_t(component::CursorRef cursor, int32_t index,
                                                      uint32_t weight)>
    kSetCursorLinkWeight;

// The same entries under the route built-ins' names: an object's route slot is its list cursor,
// the route its bound list (route point i the node count-1-i steps from the first).
inline constexpr auto kClearRouteSlot = kClearListCursor;
inline constexpr auto kInstallRoute = kBindListCursor;
inline constexpr auto kGetRouteCount = kGetCursorListCount;
inline constexpr auto kGetRouteCursor = kGetCursorPosition;
inline constexpr auto kGetRouteFirstIndex = kCheckListCursor;
inline constexpr auto kGetRouteLastIndex = kGetCursorLastIndex;
inline constexpr auto kSetRouteCursor = kSetCursorPosition;
inline constexpr auto kStepRouteCursor = kStepListCursor;
inline constexpr auto kFindRoutePoint = kFindCursorItem;
inline constexpr auto kGetRoutePoint = kGetCursorItem;
inline constexpr auto kGetRouteLinkFlags = kGetCursorLinkValue;
inline constexpr auto kGetRouteLinkValue = kGetCursorLinkWeight;
inline constexpr auto kSetRouteLinkValue = kSetCursorLinkWeight;
inline constexpr auto kChangeRouteLinkFlags = kChangeCursorLinkFlags;

// The list holder (the script slot's record): size 12 (also ScriptSlotSize), initialised with a
// new list, an unset word and a clear byte (also InitScriptSlot), and its fields.
inline constexpr component::Entry<0x82123E58, uint32_t()> kGetListHolderSize;
inline constexpr component::Entry<0x82123E68, void(component::HolderRef holder)> kInitListHolder;
inline constexpr component::Entry<0x82123E30, void(component::HolderRef holder, uint32_t list)>
    kSetListHolderList;
inline constexpr component::Entry<0x82123E40, void(component::HolderRef holder, uint8_t flag)>
    kSetListHolderFlag;
inline constexpr component::Entry<0x82123F68, uint32_t(component::HolderRef holder)>
    kGetListHolderList;
inline constexpr component::Entry<0x82123E60, void()> kListHolderNoOp;

// ---- Kind 2: the motion link (the motion holder)
// -------------------------------------------------

namespace component {
using LinkRef = vdk::GuestPtr<MotionLink>;
}  // namespace component

// The word +0 of a record = value (also SetMotionHolderRecord).
inline constexpr component::Entry<0x82124290,
                                  void(vdk::GuestPtr<vdk::be_u32> record, uint32_t value)>
    kSetLinkMotionRecord;
// The mode argument record (+4), at two entries (also GetMotionHolderWord4, GetDataWord4).
inline constexpr component::Entry<0x82124298, uint32_t(component::LinkRef link)>
    kGetLinkModeArgument;
inline constexpr vdk::guest::EntrySet<kGetLinkModeArgument, 0x821242B8> kGetLinkModeArgumentSet;
// Also SetWordAt4.
inline constexpr component::Entry<0x821242A0, void(component::LinkRef link, uint32_t value)>
    kSetLinkModeArgument;
inline constexpr component::Entry<0x821242A8, void(component::LinkRef link, uint32_t value)>
    kSetLinkLastModeKind;
inline constexpr component::Entry<0x821242B0, uint32_t(component::LinkRef link)>
    kGetLinkLastModeKind;
inline constexpr component::Entry<0x82124200, uint32_t()> kGetMotionLinkSize;
// A zeroed link (first channel) with a zeroed 28-byte argument record (also NewMotionHolder,
// CreateMotionLinkStorage).
inline constexpr component::Entry<0x821242C0, component::LinkRef()> kNewMotionLink;
// A motion record of size class 0 to 2 for the link, with a second buffer and in the second
// channel as the bytes say; a class above 2 leaves the link without one (also CreateMotionRecord,
// AllocateMotionRecord).
inline constexpr component::Entry<0x82124310, void(component::LinkRef link, uint32_t size_class,
                                                   uint8_t second_buffer, uint8_t second_channel)>
    kAllocateMotionRecord;
// kReleaseComponent2 (objects_pool_api.h) frees a second-channel record and its second buffer;
// the link's record word becomes 0 in any case with a record (also ReleaseMotionHolderRecord).
// Event 1 releases a second-channel record (also ReleaseSecondChannelMotion).
inline constexpr component::Entry<0x82124598, void(component::ObjectRef object, int32_t event)>
    kReleaseSecondChannelMotion;
inline constexpr component::Entry<0x821247A8, void(component::LinkRef link)>
    kResetLinkedMotionRecord;
// The kind's create, destroy, link and reset functions.
inline constexpr component::Entry<0x821247F8, void(component::ObjectRef object)> kCreateMotionLink;
inline constexpr component::Entry<0x821244F0, void(component::ObjectRef object)> kDestroyMotionLink;
inline constexpr component::Entry<0x82124648,
                                  void(component::ObjectRef object, component::ObjectRef source)>
    kLinkMotionLinkFromTemplate;
inline constexpr component::Entry<0x82124208, void(component::ObjectRef object, uint32_t mode)>
    kResetMotionLink;
inline constexpr component::Entry<0x821247F4, void()> kMotionLinkNoOp;

// ---- The object core (the animation component's timing and one-line accessors) -----------------
// SetPlaybackRate, SaveCoreTransform, SetDividerB and AdvanceDividerA are declared with the kind
// code (objects_kinds_api.h: kSetAnimationRate, kSaveAnimationPlacement, kSetWalkStepLimit,
// kAdvanceScriptFrameCounter).

namespace component {
using CoreRef = vdk::GuestPtr<AnimationComponent>;
}  // namespace component

// The global time scale = scale, or the image's lower bound when that is greater (a NaN request is
// stored as it is). Also StoreFloatAtLeast.
inline constexpr component::Entry<0x821256C0, void(float scale)> kSetTimeScale;
// 1: an object node without a bounding sphere is lit by every active light.
inline constexpr component::Entry<0x82125738, uint32_t(component::NodeRef node)>
    kObjectUsesAllLights;
inline constexpr component::Entry<0x82125368, void(component::CoreRef core, uint32_t value)>
    kSetCoreHalfEC;
inline constexpr component::Entry<0x82125378, void(component::CoreRef core, uint32_t value)>
    kSetCoreWordDC;
// The address of the embedded record at +0x16C.
inline constexpr component::Entry<0x82125380, uint32_t(component::CoreRef core)> kGetCoreRecord16C;
// The 84 bytes of the transform copied into the core's local transform.
inline constexpr component::Entry<0x821258C8, void(component::CoreRef core, uint32_t transform)>
    kSetCoreTransform;

// ---- Kind 3: the script slot
// --------------------------------------------------------------------- Its creation is
// kCreateComponent3 (objects_pool_api.h; also AttachScriptSlot): error 14 for a null object, 13
// when the slot is filled, else a new slot.

namespace component {
using SlotRef = vdk::GuestPtr<ScriptSlot>;
}  // namespace component

// A new slot made as a list holder (also NewListHolder).
inline constexpr component::Entry<0x82123F78, component::SlotRef()> kNewScriptSlot;
inline constexpr component::Entry<0x82123EB0, void(component::ObjectRef object)> kCheckScriptSlot;
inline constexpr component::Entry<0x82123E38, void(component::SlotRef slot, uint32_t value)>
    kSetSlotWord;
inline constexpr component::Entry<0x82123F70, uint32_t(component::SlotRef slot)> kGetSlotWord;
// Restarts the object's scripts in mode 0 to 4 (nothing for the distinguished object while the
// loading frame runs).
inline constexpr component::Entry<0x82123FB8, void(component::ObjectRef object, uint32_t mode)>
    kRestartObjectScript;
inline constexpr component::Entry<0x82123F50, void(component::ObjectRef destination,
                                                   component::ObjectRef source)>
    kCopyScriptVariables;

// ---- Kind 4: the object state record
// -------------------------------------------------------------

namespace component {
using StateRef = vdk::GuestPtr<ObjectStateRecord>;
using BlockRef = vdk::GuestPtr<ObjectStateBlock>;
}  // namespace component

inline constexpr component::Entry<0x82122860, component::StateRef()> kAllocObjectStateRecord;
// The kind's create (the record, its four blocks, the default block's defaults) and reset
// functions.
inline constexpr component::Entry<0x82122F88, void(component::ObjectRef object)>
    kCreateObjectStateRecord;
inline constexpr component::Entry<0x82123D30, void(component::ObjectRef object, uint32_t mode)>
    kResetObjectStateRecord;
// The current block into the saved block once until a reset; into the initial block once; the
// initial block into the saved block always.
inline constexpr component::Entry<0x82122AF0, void(component::StateRef record)>
    kSaveObjectStateCopy;
inline constexpr component::Entry<0x82122B28, void(component::StateRef record)>
    kSaveInitialObjectState;
inline constexpr component::Entry<0x82122BC8, void(component::StateRef record)>
    kResetSavedFromInitial;
inline constexpr component::Entry<0x82122AD8, uint8_t(component::BlockRef block)>
    kGetStateBlockByte78;
// Also SetStateBlockNode.
inline constexpr component::Entry<0x82122E50, void(component::BlockRef block, uint32_t node)>
    kSetStateBlockTarget;
// Also SetStateAxisB.
inline constexpr component::Entry<0x82122C98,
                                  void(component::StateRef record, component::VectorRef source)>
    kSetStateVectorD;
inline constexpr component::Entry<0x82122CE0,
                                  void(component::StateRef record, component::VectorRef c,
                                       component::VectorRef d, component::VectorRef e)>
    kGetStateVectors;
inline constexpr component::Entry<0x82122F30, void(component::StateRef record, uint8_t value)>
    kSetStateByte255;
inline constexpr component::Entry<0x82122F48, void(component::StateRef record, uint8_t value)>
    kSetCameraCallbackHold;
inline constexpr component::Entry<0x82122F70,
                                  void(vdk::GuestPtr<vdk::be_u32> record, uint32_t value)>
    kSetStateWord2C;
inline constexpr component::Entry<0x82122E58, void()> kStateRecordNoOp;
// The rig procedures' name of the setter of byte 598 (the camera hold).
inline constexpr auto kSetStateRecordByte598 = kSetCameraCallbackHold;

// The record's sizes (reached through the component tables), a new zeroed block, the initial
// block restored over the current one (the initial copy taken again afterwards), the default
// block copied between objects (the kind's copy handler), the block getters, the trail offset push
// (oldest first, the newest at entry 7), the axes (A, B, C: vectors C, D, E above) and the state
// bytes +0x254..+0x256 (0x82122F40 is kGetObjectCameraHold of objects_kinds_api.h), the validity
// checks of the component handlers and the engine state's node list the kind's event 1 appends to.
inline constexpr component::Entry<0x82122850, uint32_t()> kGetObjectStateRecordSize;
inline constexpr component::Entry<0x82122858, uint32_t()> kGetStateBlockSize;
// Also AllocStateBlock.
inline constexpr component::Entry<0x82122870, component::BlockRef()> kNewStateBlock;
inline constexpr component::Entry<0x82122B80, void(component::StateRef record)>
    kRestoreInitialObjectState;
inline constexpr component::Entry<0x82122AB0, void(component::ObjectRef destination,
                                                   component::ObjectRef source)>
    kCopyBaseStateBlock;
// Also GetFocusOwner, GetLinkedNodeWord.
inline constexpr component::Entry<0x82122AC8, uint32_t(component::BlockRef block)>
    kGetStateBlockNode;
inline constexpr component::Entry<0x82122AD0, uint32_t(component::BlockRef block)>
    kGetStateBlockWord116;
inline constexpr component::Entry<0x82122AE0, uint8_t(component::BlockRef block)>
    kGetStateBlockByte121;
inline constexpr component::Entry<0x82122AE8, uint8_t(component::BlockRef block)>
    kGetStateBlockByte122;
inline constexpr component::Entry<0x82122D68,
                                  void(component::StateRef record, component::VectorRef offset)>
    kPushStateTrailOffset;
using StateAxisGetter = uint32_t(component::StateRef record);
inline constexpr component::Entry<0x82122C68, StateAxisGetter> kGetStateAxisA;
inline constexpr component::Entry<0x82122C90, StateAxisGetter> kGetStateAxisB;
inline constexpr component::Entry<0x82122CB8, StateAxisGetter> kGetStateAxisC;
inline constexpr component::Entry<0x82122C70,
                                  void(component::StateRef record, component::VectorRef source)>
    kSetStateAxisA;
inline constexpr component::Entry<0x82122CC0,
                                  void(component::StateRef record, component::VectorRef source)>
    kSetStateAxisC;
inline constexpr component::Entry<0x82122F20, void(component::StateRef record, uint8_t value)>
    kSetStateByte596;
inline constexpr component::Entry<0x82122F28, uint8_t(component::StateRef record)> kGetStateByte596;
inline constexpr component::Entry<0x82122F38, uint8_t(component::StateRef record)> kGetStateByte597;
inline constexpr component::Entry<0x82122A10, void(component::ObjectRef object)>
    kCheckObjectStateRecord;
inline constexpr component::Entry<0x82122880, void(component::ObjectRef object)>
    kCheckObjectStateBlocks;
inline constexpr component::Entry<0x82122BD8, void(uint32_t node)> kAppendStateNodeEntry;

// Sample histories: pushes (oldest first, the newest at entry 7) and the weighted averages of
// history A and B over a weight window (also PrepareSampleHistories: InitStateTrail).
inline constexpr component::Entry<0x82122DC8,
                                  void(component::StateRef record, component::VectorRef sample)>
    kPushPositionSample;
inline constexpr component::Entry<0x82122E28, void(component::StateRef record, float weight)>
    kPushWeightSample;
inline constexpr component::Entry<0x821234E0, void(component::StateRef record,
                                                   component::VectorRef out, float window)>
    kAverageHistoryA;
inline constexpr component::Entry<0x821237A0, void(component::StateRef record,
                                                   component::VectorRef out, float window)>
    kAverageHistoryB;
// The rig procedures' names of the three pushes and of the trail reset.
inline constexpr auto kPushVectorHistoryA = kPushStateTrailOffset;
inline constexpr auto kPushVectorHistoryB = kPushPositionSample;
inline constexpr auto kPushFloatHistory = kPushWeightSample;
// The faded-node list: cleared (also ResetStateEntries), released (every node fades back in),
// applied before the view object's scene is drawn and restored after it (also
// PreDrawObjectBody, PostDrawObjectBody).
inline constexpr component::Entry<0x82122E60, void(component::StateRef record)> kResetFadeEntries;
inline constexpr component::Entry<0x82122ED0, void(component::StateRef record)> kReleaseFadeEntries;
inline constexpr component::Entry<0x82123A60, void(component::StateRef record)> kApplyFadeEntries;
inline constexpr component::Entry<0x82123B48, void(component::StateRef record)> kRestoreFadedNodes;
// The runtime reset (nothing while the collision hold byte is set; also ResetStateRuntime), the
// trail and axes, the trail seeded from the saved block's node, the current block reloaded from
// the default block, and the first flagged node of a subtree, children first.
inline constexpr component::Entry<0x82123C60, void(component::StateRef record)> kResetObjectState;
inline constexpr component::Entry<0x82123268, void(component::StateRef record)> kResetStateTrail;
inline constexpr component::Entry<0x82123448, void(component::StateRef record)> kInitStateTrail;
inline constexpr auto kResetStateRecordMotion = kResetStateTrail;
inline constexpr component::Entry<0x82123328, void(component::StateRef record)>
    kReloadCurrentStateBlock;
inline constexpr component::Entry<0x82123398, uint32_t(component::NodeRef node)>
    kFindFlaggedStateNode;

// (The one-word readers of any record, at every entry that reads +0, +4 or +0x24, are the
// kReadWord00Set, kReadWord04Set and kReadWord24Set of objects_api.h.)

// ---- Track entries (the animation component's event-bit list) ----------------------------------

// Starts track index (the animation set's item after index steps) on the node's object: an entry
// of the track is restarted, else a new one appended; the position is clamped to the track's
// length (also PlayObjectAnimation).
inline constexpr component::Entry<0x82126628,
                                  void(component::NodeRef node, int32_t index, uint8_t byte_a,
                                       uint32_t word, uint8_t byte_b, float position)>
    kStartTrack;
// Unlinks and frees the first entry of the track; an index at or past the item count does
// nothing (also StopObjectAnimation).
inline constexpr component::Entry<0x82126078, void(component::NodeRef node, uint32_t index)>
    kStopTrack;
inline constexpr component::Entry<0x821262B8, uint32_t(component::NodeRef node, int32_t index)>
    kHasTrackEntry;
// Sets or clears a bit (0 to 31; bit numbers with 0x20 set name none) of every entry of the
// track (also SetObjectAnimationBit).
inline constexpr component::Entry<0x821261C8, void(component::NodeRef node, int32_t index,
                                                   uint32_t bit, uint32_t set)>
    kSetTrackEntryBit;
// The first entry's start word = 1 (also FinishObjectAnimation).
inline constexpr component::Entry<0x82126420, void(component::NodeRef node, int32_t index)>
    kMarkTrackEntry;
// 1 when the track's playback has passed its length.
inline constexpr component::Entry<0x82126498, uint32_t(component::NodeRef node, int32_t index)>
    kTrackEntryFinished;
// The component event handler: event 1 also releases the object's animation and its key-value
// list; every event frees the entries.
inline constexpr component::Entry<0x82125390, void(component::ObjectRef object, int32_t event)>
    kReleaseTrackEntries;
// Unlinks and frees (first channel) every entry of the engine state's list (also
// ObjectTeardownStep).
inline constexpr component::Entry<0x82127D80, void()> kFreeGlobalEntryList;

}  // namespace tavo::engine::objects
