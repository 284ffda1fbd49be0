// Records of the component-kind table and of the animation component's event-bit list.
#pragma once

#include <cstddef>
#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "motion/animation/event_track/event_track_records.h"
#include "sound/api/sound_categories_records.h"

namespace tavo::motion::camera {
struct MotionRecord;  // camera_records.h
}  // namespace tavo::motion::camera

namespace tavo::engine::objects {

// One entry of the image's per-kind function table: guest code addresses, each called with the
// object itself (the address of its kind-0 word).
struct ComponentKindDescriptor {
  vdk::be_u32 link;     // (object, the spawn template's component array)
  vdk::be_u32 unused;   // not called by the object passes
  vdk::be_u32 create;   // (object), when the kind's slot is empty at spawn
  vdk::be_u32 destroy;  // (object)
  vdk::be_u32 reset;    // (object, mode); also the first event handler
  vdk::be_u32 apply;    // (object, mode); the second event handler
};
VDK_RECORD_SIZE(ComponentKindDescriptor, 24);
VDK_RECORD_OFFSET(ComponentKindDescriptor, create, 0x08);
VDK_RECORD_OFFSET(ComponentKindDescriptor, destroy, 0x0C);
VDK_RECORD_OFFSET(ComponentKindDescriptor, reset, 0x10);
VDK_RECORD_OFFSET(ComponentKindDescriptor, apply, 0x14);

// The table, one entry per component kind, kind k at +24k (game data of the image).
inline constexpr vdk::GuestPtr<ComponentKindDescriptor> kComponentKindTable{0x82836CF8};

// Reset modes passed to the kinds' reset functions.
enum ResetMode : uint32_t {
  kResetLevelStep = 0,
  kResetLevelStart = 1,
  kResetRestart = 2,
  kResetRestartSaved = 3,
  kResetObjectService = 4,
  kResetSpawn = 5,
};

// One entry of an animation component's event-bit list (40 bytes, second channel): the bits set
// for one event (track) of the animation set, and when and from where the track started.
struct EventBitEntry {
  vdk::be_u32 next;
  vdk::be_u32 previous;
  vdk::be_u32 list;         // the owning list header (the component's events_first)
  vdk::be_u32 event;        // the animation set's event entry it belongs to
  vdk::be_u32 event_skips;  // the animation layer's skip counters of its clip's events
  vdk::be_u32 start_frame;  // the engine clock at the (re)start
  vdk::be_u32 mask;
  vdk::be_u32 start_word;
  vdk::be_f32 start_position;  // clamped to the track's length
  vdk::be_u8 event_cursor;     // the animation layer's next event of its clip
  vdk::be_u8 start_byte_a;
  vdk::be_u8 start_byte_b;  // written at creation only
  vdk::Pad<1> unused_27;
};
VDK_RECORD_SIZE(EventBitEntry, 40);
VDK_RECORD_OFFSET(EventBitEntry, start_frame, 0x14);
VDK_RECORD_OFFSET(EventBitEntry, start_word, 0x1C);
VDK_RECORD_OFFSET(EventBitEntry, start_byte_a, 0x25);
using TrackEntry = EventBitEntry;
VDK_RECORD_OFFSET(EventBitEntry, event, 0x0C);
VDK_RECORD_OFFSET(EventBitEntry, mask, 0x18);
VDK_RECORD_OFFSET(EventBitEntry, event_skips, 0x10);
VDK_RECORD_OFFSET(EventBitEntry, event_cursor, 0x24);

// The header of the event-bit list, inside the animation component.
struct EventBitList {
  vdk::be_u32 first;
  vdk::be_u32 last;
  vdk::be_s32 count;
};
VDK_RECORD_SIZE(EventBitList, 12);

// The animation set record, as far as the object layer reads it.
struct AnimationSet {
  vdk::Pad<0x10> unused_00;
  vdk::be_u32 word_10;  // 0: the object is not animated (its first action is refused)
  vdk::Pad<0x04> unused_14;
  vdk::be_u32 channel_reference;  // the word the channel lists are tested against
  vdk::be_u32 first_event;        // event entries linked by their first word
  vdk::Pad<4> unused_20;
  vdk::be_u32 event_count;
  vdk::Pad<0x10> unused_28;
  vdk::be_u32 word_38;
  vdk::Pad<0x08> unused_3c;
  vdk::be_s32 default_channel;  // the channel the sound procedures play on; -1 for none
  vdk::be_u32 word_48;
};
VDK_RECORD_OFFSET(AnimationSet, word_10, 0x10);
VDK_RECORD_OFFSET(AnimationSet, channel_reference, 0x18);
VDK_RECORD_OFFSET(AnimationSet, first_event, 0x1C);
VDK_RECORD_OFFSET(AnimationSet, event_count, 0x24);
VDK_RECORD_OFFSET(AnimationSet, word_38, 0x38);
VDK_RECORD_OFFSET(AnimationSet, default_channel, 0x44);
VDK_RECORD_OFFSET(AnimationSet, word_48, 0x48);

// Saved-value registry tag of the animation component's placement.
inline constexpr uint32_t kPlacementSaveTag = 50;

// A track item of the animation set: +0 the next item, +4 the track's data.
struct TrackItem {
  vdk::be_u32 next;
  vdk::be_u32 data;
};
struct TrackData {
  vdk::Pad<0x50> unused_00;
  vdk::be_u16 length;  // in frames
  vdk::be_u8 rate;
};
VDK_RECORD_OFFSET(TrackData, length, 0x50);
VDK_RECORD_OFFSET(TrackData, rate, 0x52);

// The global time scale: rate bytes times it give frame steps.
inline constexpr vdk::GuestPtr<vdk::be_f32> kTimeScale{0x82837320};

// The state code sent to an object's sound instance when it is deactivated, suspended or
// despawned, and the instance a level restart stops (the first word of the sound category table).
inline constexpr auto kDeactivationSoundCode = sound::api::kSoundCategoryWords;

// ---- The behaviour step ------------------------------------------------------------------------

// An object's script lists (the record at its script slot's +0x00) are the interpreter's
// ScriptHolder (script/interpreter/interpreter_records.h).

// The motion record the camera callbacks receive is camera and motion's MotionRecord
// (motion/camera/camera_records.h): +4 its descriptor, +12 its stateFlags, +328 its status.
using CameraMotionRecord = motion::camera::MotionRecord;

// Non-zero: every object's behaviour step returns at once (set by the front end).
inline constexpr vdk::GuestPtr<vdk::be_u32> kObjectStepsSuspended{0x82875F2C};
// The camera-mode callbacks of kinds 0 and 1 (filled at each level load).
inline constexpr vdk::GuestPtr<vdk::be_u32> kCameraCallbackTable{0x82C06098};
inline constexpr uint32_t kCameraCallbackKinds = 2;
// The low byte of the script-run count of the object whose scripts are running.
inline constexpr vdk::GuestPtr<vdk::be_u8> kScriptRunTick{0x828865F4};

// Behaviour flags of the descriptor (+0x20) the step tests.
inline constexpr uint32_t kBehaviourEndAtAnimationEnd = 0x00020000;
inline constexpr uint32_t kBehaviourNoStep = 0x00001800;  // both bits
inline constexpr uint32_t kBehaviourNoScripts = 0x00010000;
inline constexpr uint32_t kBehaviourNoScriptsOnCondition = 0x00080000;
inline constexpr uint32_t kBehaviourNoCamera = 0x00008000;
inline constexpr uint32_t kBehaviourNoCameraOnCondition = 0x00400000;

// ---- Object lists -------------------------------------------------------------------------------

// A node of an object list: a payload (a scene node, whose first two words are an object handle)
// and the links, under a header of first, last and count.
struct ObjectListNode {
  vdk::be_u32 payload;
  vdk::be_u32 next;
  vdk::be_u32 previous;
  vdk::be_u32 list;
};
VDK_RECORD_SIZE(ObjectListNode, 16);
// A record whose word +4 points to the header of an object list.
struct ObjectListHolder {
  vdk::be_u32 word_00;
  vdk::be_u32 header;
};
VDK_RECORD_SIZE(ObjectListHolder, 8);
// The game mode word read as a mode value; 2 keeps NotifyListedObjects from notifying.
inline constexpr auto kListNotifyMode = motion::animation::kEventTrackPlaybackState;
inline constexpr uint16_t kListNotifyModeSilent = 2;

}  // namespace tavo::engine::objects
