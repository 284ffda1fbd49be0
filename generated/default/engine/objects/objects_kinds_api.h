// The object layer's component kinds: the whole-object passes, the animation component (kind 0)
// with its services, reset and event bits, the events and the end of objects, activation and
// suspension, and the per-object behaviour step.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>

#include "engine/objects/objects_records.h"
#include "engine/transform/transform_records.h"

namespace tavo::engine::scene {
struct SceneNode;  // engine/scene/scene_records.h
}  // namespace tavo::engine::scene

namespace tavo::engine::objects {

namespace kinds {
using vdk::guest::Entry;
using ObjectRef = vdk::GuestPtr<GameObject>;
using NodeRef = vdk::GuestPtr<scene::SceneNode>;
using AnimationRef = vdk::GuestPtr<AnimationComponent>;
using TransformRef = vdk::GuestPtr<transform::Transform>;
}  // namespace kinds

// ---- Whole-object passes -----------------------------------------------------------------------

// Calls each present component's destroy function, kind 10 first; the slots stay as they are.
// Also known as ReleaseObjectComponents.
inline constexpr kinds::Entry<0x82126868, void(kinds::ObjectRef object)> kDestroyObjectComponents;
// Validates the object, calls each present component's reset function with the mode, kind 0
// first, and marks a mode-1 reset in the descriptor's flags. Also known as
// DispatchComponentEventA and NotifyObjectComponents.
inline constexpr kinds::Entry<0x821268C8, void(kinds::ObjectRef object, uint32_t mode)>
    kResetObjectComponents;
// The same validation, then each present component's second handler with the code, kind 0 first.
// Also known as ApplyObjectComponentsMode and NotifyObjectComponentsAlt.
inline constexpr kinds::Entry<0x821269C8, void(kinds::ObjectRef object, uint32_t code)>
    kDispatchComponentEventB;

// ---- Deactivation and the end of objects -------------------------------------------------------

// Releases the animation, marks the object deactivated once, and signals its sound instance.
inline constexpr kinds::Entry<0x82126B60, void(kinds::ObjectRef object)> kDeactivateObject;
// A placed object (key below 0x10000) is deactivated, a dynamic one destroyed by its key. Also
// known as DestroyGameObject and EndObjectAtAnimationEnd.
inline constexpr kinds::Entry<0x82126C30, void(kinds::ObjectRef object)> kEndObject;
// A handle of type 2 (a scene node of a game object) has its object's components destroyed;
// another type is reported. Returns the handle. Also known as DestroyNodeObject.
inline constexpr kinds::Entry<0x82127280, uint32_t(uint32_t handle)> kRequireObjectHandle;

// Deactivates the listed objects that are not persistent and unlinks their list nodes (not
// freed). Also known as ReleaseSector.
inline constexpr kinds::Entry<0x82127068, void(uint32_t holder)> kDeactivateTransientObjects;
// Resets (mode 4) the qualifying listed objects not kept on teardown. Also known as
// ResetLinkedObjects.
inline constexpr kinds::Entry<0x82127468, void(uint32_t holder)> kNotifyListedObjects;
// While the pool's gate word is 0, the persistent listed objects get the second event 1. Also
// known as UnloadObjectsA.
inline constexpr kinds::Entry<0x821283F8, void()> kResetPersistentListed;
// BroadcastToListed (every listed object reset with the code) is kBroadcastToListed of
// objects_pool_api.h.

// ---- Activation and suspension -----------------------------------------------------------------

// Moves a waiting object into the world tree, places it in its volume and marks it active.
// Also known as SettleObjectPlacement.
inline constexpr kinds::Entry<0x821272F0, void(kinds::ObjectRef object)> kActivateObject;
// Stops the object's channels and sound and clears its active marks unless it stays active.
// Also known as ResetObjectActivity.
inline constexpr kinds::Entry<0x82126AB0, void(kinds::ObjectRef object)> kSuspendObject;

// ---- The animation component: services (kind 0) ----------------------------------------------

inline constexpr kinds::Entry<0x82125520, uint32_t()> kGetAnimationComponentSize;
// Copies the template's component over the object's, keeping the object's channel lists,
// buffer, capacity and link list.
inline constexpr kinds::Entry<0x82125550, void(kinds::ObjectRef object, kinds::ObjectRef source)>
    kLinkAnimationFromTemplate;
// Drops the saved copy of the placement (tag 50).
inline constexpr kinds::Entry<0x82125540, void(kinds::AnimationRef animation)> kDropSavedPlacement;
// Grows the channel buffer (second channel, 6 bytes a channel) to count; never shrinks it.
// Also known as EnsureChannelEntryArray.
inline constexpr kinds::Entry<0x821257F0, void(kinds::AnimationRef animation, uint16_t count)>
    kReserveAnimationChannels;
// Also known as ReleaseChannelEntryArray.
inline constexpr kinds::Entry<0x82125858, void(kinds::AnimationRef animation)>
    kReleaseAnimationChannelBuffer;
// A new speed (percent of the state's base rate) with the playback's phase kept. Also known as
// SetObjectValuePercent.
inline constexpr kinds::Entry<0x82125638, void(kinds::AnimationRef animation, int32_t percent)>
    kSetAnimationSpeed;
// Also known as SetCounterLimit342.
inline constexpr kinds::Entry<0x821256E8, void(kinds::AnimationRef animation, uint8_t period)>
    kSetScriptPeriod;
// Copies the second placement out (when out is not 0); the flag bit's value (bits 0..7).
inline constexpr kinds::Entry<0x82125740, uint32_t(kinds::AnimationRef animation, uint32_t bit,
                                                   kinds::TransformRef out)>
    kGetPlacementFlag;
// Also known as SetAnimationMark.
inline constexpr kinds::Entry<0x821257A8, void(kinds::AnimationRef animation, uint32_t bit,
                                               uint32_t set, kinds::TransformRef in)>
    kSetPlacementFlag;
// One-field accessors the image's tables reach.
inline constexpr kinds::Entry<0x82125350, void(uint32_t record, uint16_t value)>
    kSetChannelCapacity;
inline constexpr kinds::Entry<0x82125370, void(uint32_t record, uint32_t value)>
    kSetAnimationWordE0;
inline constexpr kinds::Entry<0x82125358, void(uint32_t record, float value)> kSetAnimationFloatE4;
inline constexpr kinds::Entry<0x82125360, void(uint32_t record, float value)> kSetAnimationFloatE8;
inline constexpr kinds::Entry<0x82125340, uint32_t(uint32_t record)> kGetRecordWordC;
inline constexpr kinds::Entry<0x82125388, uint32_t(uint32_t record)> kGetRecordField178;
inline constexpr kinds::Entry<0x821258A8, uint32_t(uint32_t record)> kGetRecordWord1C;
inline constexpr kinds::Entry<0x821258C0, void(uint32_t record, uint32_t value)> kSetRecordWord2C2;
inline constexpr kinds::Entry<0x82124940, uint32_t(uint32_t record)> kGetRecordWord6C;
// Two empty routines of the kind-0 function group.
inline constexpr kinds::Entry<0x82125538, void()> kAnimationNoOpA;
inline constexpr kinds::Entry<0x821257EC, void()> kAnimationNoOpB;

// ---- The animation component: record, creation, event bits and reset -----------------------

inline constexpr kinds::Entry<0x821258D8, kinds::AnimationRef()> kConstructAnimationComponent;
inline constexpr kinds::Entry<0x82126580, void(kinds::ObjectRef object)> kCreateAnimationComponent;
inline constexpr kinds::Entry<0x82125A48, void(kinds::ObjectRef object)> kDestroyAnimationComponent;
inline constexpr kinds::Entry<0x82125BE8, void(kinds::ObjectRef object, uint32_t mode)>
    kResetAnimationComponent;
inline constexpr kinds::Entry<0x82126310, void(kinds::NodeRef node)> kClearAnimationEventList;
inline constexpr kinds::Entry<0x82126240,
                              uint32_t(kinds::NodeRef node, int32_t event, uint32_t bit)>
    kTestAnimationEventBit;
// Also known as IsControllerReevaluating.
inline constexpr kinds::Entry<0x82126478, uint32_t(kinds::NodeRef node)> kHasAnimationEvents;
inline constexpr kinds::Entry<0x82126000, uint32_t(kinds::NodeRef node)> kIsScriptStepDue;
// Also known as AdvanceObjectFrameCounter.
inline constexpr kinds::Entry<0x82126030, void(kinds::NodeRef node)> kAdvanceWalkStepCounter;

// ---- The per-object behaviour step -------------------------------------------------------------

// Once per frame for every node of a game object: the end action when the animation ended, the
// object's scripts and its camera-mode callback, each gated by the behaviour flags. Also known
// as ObjectBehaviourStep.
inline constexpr kinds::Entry<0x82133188, void(kinds::NodeRef node)> kUpdateObjectBehaviour;
inline constexpr kinds::Entry<0x82132F88, void(kinds::NodeRef node)> kRunObjectScripts;
// Also known as RunMotionCallback.
inline constexpr kinds::Entry<0x82133088, void(kinds::NodeRef node)> kRunObjectCameraCallback;
// table[0] and table[1] = the camera steps of kinds 0 and 1. Also known as
// InstallMotionCallbacks.
inline constexpr kinds::Entry<0x82132B80, void(uint32_t table)> kInstallCameraCallbacks;

// ---- Object-layer routines of other topics that these call -----------------------------------
// (Declared here under the names the kind code gives them until their own topic declares them;
// the channel flag and link-list entries are objects_services_api.h's kSetPartByteA,
// kEnsureKeyValueList and kFreeKeyValueList.)

// Saves the 84-byte placement under tag 50. Also known as SaveCoreTransform.
inline constexpr kinds::Entry<0x82125528, void(kinds::AnimationRef animation)>
    kSaveAnimationPlacement;
// Also known as SetPlaybackRate.
inline constexpr kinds::Entry<0x821255C0, void(kinds::AnimationRef animation, uint32_t rate)>
    kSetAnimationRate;
// The walk step limit (+0x16A); the counter becomes 0 when not below it. Also known as
// SetDividerB.
inline constexpr kinds::Entry<0x82125710, void(kinds::AnimationRef animation, uint8_t limit)>
    kSetWalkStepLimit;
// Also known as AdvanceDividerA.
inline constexpr kinds::Entry<0x82125FB8, void(kinds::NodeRef node)> kAdvanceScriptFrameCounter;
// (0x82121FE0, RefreshComponent5Links: kCheckChannelLists of objects_component_api.h.)
inline constexpr kinds::Entry<0x82128E18, void(uint32_t key)> kDestroyDynamicObject;
// Frees every entry of the list whose head word is at head_ref (the animation component's link
// list); the same entry as kFreeKeyValueList.
inline constexpr kinds::Entry<0x82130DA8, void(uint32_t head_ref)> kReleaseAnimationLinks;
// The object state record's camera-hold byte (+0x256). Also known as GetStateByte598.
inline constexpr kinds::Entry<0x82122F40, uint8_t(uint32_t state)> kGetObjectCameraHold;

}  // namespace tavo::engine::objects
