// Records of the animation layer that its entries and their callers share.
#pragma once

#include <cstddef>
#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "engine/game/engine_state_records.h"
#include "engine/objects/objects_pool_records.h"
#include "engine/transform/transform_records.h"

namespace tavo::motion::animation {

// A pose buffer: its current and rest elements (arrays of 20-byte channel elements) and their
// count. Only the fields read outside the animation code are named.
struct PoseBuffer {
  vdk::Pad<4> unused_0;
  vdk::be_u32 current_elements;
  vdk::be_u32 rest_elements;
  vdk::be_u16 channel_count;
  vdk::be_u16 flags;  // bit 1: the buffer's channel nodes carry collision zones
};
VDK_RECORD_OFFSET(PoseBuffer, current_elements, 4);
VDK_RECORD_OFFSET(PoseBuffer, flags, 14);
VDK_RECORD_OFFSET(PoseBuffer, rest_elements, 8);
VDK_RECORD_OFFSET(PoseBuffer, channel_count, 12);

// The size of one channel element.
inline constexpr uint32_t kPoseElementSize = 20;

// A node group: an object node and the items that move with it, with the node's and every item's
// saved transform. The item arrays hold count entries; script additions stop at the capacity.
enum NodeGroupItemKind : uint32_t {
  kGroupSceneNode = 1,
  kGroupObject = 2,  // the item is a game object (its descriptor's node moves)
  kGroupPositionRecord = 3,
};
// The mode word of an item a script added (only those can be removed by a script).
inline constexpr uint32_t kGroupItemAddedByScript = 2;
struct NodeGroup {
  vdk::be_u32 node;
  engine::transform::Transform saved;  // the node's saved transform
  vdk::be_u32 count;
  vdk::be_u32 capacity;
  vdk::be_u32 items;             // item addresses
  vdk::be_u32 kinds;             // NodeGroupItemKind words
  vdk::be_u32 saved_transforms;  // 84 bytes per item
  vdk::be_u32 modes;             // mode words
};
VDK_RECORD_SIZE(NodeGroup, 0x70);
VDK_RECORD_OFFSET(NodeGroup, saved, 0x04);
VDK_RECORD_OFFSET(NodeGroup, count, 0x58);
VDK_RECORD_OFFSET(NodeGroup, capacity, 0x5C);
VDK_RECORD_OFFSET(NodeGroup, items, 0x60);
VDK_RECORD_OFFSET(NodeGroup, modes, 0x6C);

// The registered node groups: their count and the address of the array of group addresses.
inline constexpr auto kNodeGroupCount = engine::game::EngineStateField<vdk::be_u32>(
    offsetof(engine::game::EngineStateBlock, level_value_f));
inline constexpr auto kNodeGroupArray = engine::game::EngineStateField<vdk::be_u32>(
    offsetof(engine::game::EngineStateBlock, level_value_h));

// ---- The current animation bank -------------------------------------------------------------

// The bank's thirteen arrays. Array k's element 0 is addressed by the pointer word
// BankArrayWord(k); element i lies at that address + i * kBankElementSizes[k]. Indices inside
// the records are absolute element indices into these arrays (unsigned 16-bit unless a field
// says otherwise). The object layer sets the words when it selects a bank (its element tables).
enum BankArray : uint32_t {
  kBankDescs = 0,             // AnimationDesc, 60 bytes
  kBankVectors = 1,           // AnimVector, 12 bytes
  kBankPackedQuats = 2,       // PackedQuat, 8 bytes
  kBankParentPairs = 3,       // ParentPair, 4 bytes
  kBankChannelStateKeys = 4,  // ChannelStateKey, 6 bytes
  kBankFrameRecords = 5,      // FrameRecord, 14 bytes
  kBankChannelRecords = 6,    // ChannelRecord, 16 bytes
  kBankChannelStateIndices = 7,  // u16 index into kBankChannelStateKeys, 0xFFFF = no key
  kBankFrameKeyIndices = 8,   // u32 index into kBankChannelKeys
  kBankChannelKeys = 9,       // ChannelKey, 14 bytes
  kBankClipEvents = 10,       // ClipEvent, 12 bytes
  kBankClipPairs = 11,        // ClipPairRecord, 38 bytes
  kBankFrameExtras = 12,      // FrameExtraEntry, 8 bytes
};
inline constexpr uint32_t kBankArrayCount = engine::objects::kElementKinds;
inline constexpr const uint32_t (&kBankElementSizes)[kBankArrayCount] =
    engine::objects::kElementSizes;
// The pointer word of array k: 0x82BCF154 for array 0 down to 0x82BCF124 for array 12.
constexpr vdk::GuestPtr<vdk::be_u32> BankArrayWord(BankArray array) {
  return vdk::GuestPtr<vdk::be_u32>(engine::objects::kCurrentElementBuffersOfKind0 - 4 * array);
}
// No index (a root rotation, a translation, a bound channel node, a state key).
inline constexpr uint16_t kNoBankIndex = 0xFFFF;

// An animation's descriptor (array 0, element = the animation id). Also known as ClipDescriptor.
struct AnimationDesc {
  vdk::be_u16 frame_rate;  // frames per second; its low byte is the clip's frame rate
  vdk::be_u16 vector_count;
  vdk::be_u16 packed_quat_count;
  vdk::be_u16 parent_pair_count;
  vdk::be_u16 channel_state_key_count;
  vdk::be_u16 channel_state_indices_per_channel;
  vdk::be_u16 frame_extra_count;
  vdk::be_u16 channel_count;  // ChannelRecord elements
  vdk::be_u16 frame_count;
  vdk::be_u8 byte_18;
  vdk::be_u8 byte_19;
  vdk::be_u32 word_20;
  vdk::be_u16 clip_event_count;
  vdk::be_u16 vector_index_26;
  vdk::be_u16 frame_base;  // first frame covered by the frame records and frame key indices
  vdk::be_u16 frame_end;   // end (exclusive) of that range
  vdk::be_u16 word_32;
  vdk::be_u16 word_34;
  vdk::be_u16 vector_index_36;
  vdk::be_u16 packed_quat_index_38;
  vdk::be_u16 clip_pair_count;
  vdk::be_u16 first_vector;
  vdk::be_u16 first_packed_quat;
  vdk::be_u16 first_parent_pair;
  vdk::be_u16 first_channel_state_key;
  vdk::be_u16 first_frame_extra;
  vdk::be_u16 first_frame_record;
  vdk::be_u16 first_channel_record;
  vdk::be_u16 first_clip_event;
  vdk::be_u16 first_clip_pair;
};
VDK_RECORD_SIZE(AnimationDesc, 60);
VDK_RECORD_OFFSET(AnimationDesc, frame_rate, 0);
VDK_RECORD_OFFSET(AnimationDesc, vector_count, 2);
VDK_RECORD_OFFSET(AnimationDesc, packed_quat_count, 4);
VDK_RECORD_OFFSET(AnimationDesc, parent_pair_count, 6);
VDK_RECORD_OFFSET(AnimationDesc, channel_state_key_count, 8);
VDK_RECORD_OFFSET(AnimationDesc, channel_state_indices_per_channel, 10);
VDK_RECORD_OFFSET(AnimationDesc, frame_extra_count, 12);
VDK_RECORD_OFFSET(AnimationDesc, channel_count, 14);
VDK_RECORD_OFFSET(AnimationDesc, frame_count, 16);
VDK_RECORD_OFFSET(AnimationDesc, byte_18, 18);
VDK_RECORD_OFFSET(AnimationDesc, byte_19, 19);
VDK_RECORD_OFFSET(AnimationDesc, word_20, 20);
VDK_RECORD_OFFSET(AnimationDesc, clip_event_count, 24);
VDK_RECORD_OFFSET(AnimationDesc, vector_index_26, 26);
VDK_RECORD_OFFSET(AnimationDesc, frame_base, 28);
VDK_RECORD_OFFSET(AnimationDesc, frame_end, 30);
VDK_RECORD_OFFSET(AnimationDesc, word_32, 32);
VDK_RECORD_OFFSET(AnimationDesc, word_34, 34);
VDK_RECORD_OFFSET(AnimationDesc, vector_index_36, 36);
VDK_RECORD_OFFSET(AnimationDesc, packed_quat_index_38, 38);
VDK_RECORD_OFFSET(AnimationDesc, clip_pair_count, 40);
VDK_RECORD_OFFSET(AnimationDesc, first_vector, 42);
VDK_RECORD_OFFSET(AnimationDesc, first_packed_quat, 44);
VDK_RECORD_OFFSET(AnimationDesc, first_parent_pair, 46);
VDK_RECORD_OFFSET(AnimationDesc, first_channel_state_key, 48);
VDK_RECORD_OFFSET(AnimationDesc, first_frame_extra, 50);
VDK_RECORD_OFFSET(AnimationDesc, first_frame_record, 52);
VDK_RECORD_OFFSET(AnimationDesc, first_channel_record, 54);
VDK_RECORD_OFFSET(AnimationDesc, first_clip_event, 56);
VDK_RECORD_OFFSET(AnimationDesc, first_clip_pair, 58);

// Three floats x, y, z (array 1).
using AnimVector = engine::transform::Vector3;

// A packed rotation (array 2): x, y, z, w, each component times the image's scale constant.
struct PackedQuat {
  vdk::be_s16 x;
  vdk::be_s16 y;
  vdk::be_s16 z;
  vdk::be_s16 w;
};
VDK_RECORD_SIZE(PackedQuat, 8);
VDK_RECORD_OFFSET(PackedQuat, x, 0);
VDK_RECORD_OFFSET(PackedQuat, y, 2);
VDK_RECORD_OFFSET(PackedQuat, z, 4);
VDK_RECORD_OFFSET(PackedQuat, w, 6);

// A channel's parent in a frame (array 3).
struct ParentPair {
  vdk::be_u16 child;   // channel index
  vdk::be_u16 parent;  // channel index
};
VDK_RECORD_SIZE(ParentPair, 4);
VDK_RECORD_OFFSET(ParentPair, child, 0);
VDK_RECORD_OFFSET(ParentPair, parent, 2);

// A channel's state key (array 4). Also known as AttributeRecord.
struct ChannelStateKey {
  vdk::be_u8 byte_0;
  vdk::be_u8 mode;  // copied to the channel entry's +3; a transition schedules only mode 0
  vdk::be_u16 state_value;  // 15 significant bits
  vdk::be_u8 entry_byte;    // copied to the channel entry's +4
  vdk::be_u8 byte_5;
};
VDK_RECORD_SIZE(ChannelStateKey, 6);
VDK_RECORD_OFFSET(ChannelStateKey, byte_0, 0);
VDK_RECORD_OFFSET(ChannelStateKey, mode, 1);
VDK_RECORD_OFFSET(ChannelStateKey, state_value, 2);
VDK_RECORD_OFFSET(ChannelStateKey, entry_byte, 4);
VDK_RECORD_OFFSET(ChannelStateKey, byte_5, 5);

// One frame of an animation's range [frame_base, frame_end) (array 5).
struct FrameRecord {
  vdk::be_u16 root_rotation;     // PackedQuat index, kNoBankIndex = none
  vdk::be_u16 root_translation;  // AnimVector index, kNoBankIndex = none
  vdk::be_u16 parent_pair_count;
  vdk::be_u16 first_parent_pair;
  vdk::be_u16 frame_extra_count;
  vdk::be_u16 first_frame_extra;
  vdk::be_u16 channel_state_offset;  // this frame's offset in every channel's state index run
};
VDK_RECORD_SIZE(FrameRecord, 14);
VDK_RECORD_OFFSET(FrameRecord, root_rotation, 0);
VDK_RECORD_OFFSET(FrameRecord, root_translation, 2);
VDK_RECORD_OFFSET(FrameRecord, parent_pair_count, 4);
VDK_RECORD_OFFSET(FrameRecord, first_parent_pair, 6);
VDK_RECORD_OFFSET(FrameRecord, frame_extra_count, 8);
VDK_RECORD_OFFSET(FrameRecord, first_frame_extra, 10);
VDK_RECORD_OFFSET(FrameRecord, channel_state_offset, 12);

// One channel of an animation (array 6, in channel order).
struct ChannelRecord {
  vdk::be_u16 key_count;
  vdk::be_u16 channel_node;  // ChannelNode index the channel drives, kNoBankIndex = not bound
  vdk::be_u16 rest_offset;   // AnimVector index (the pivot)
  vdk::be_u16 first_channel_state_index;
  vdk::be_u32 first_frame_key_index;  // one per frame of the descriptor's frame range
  vdk::be_u32 first_key;
};
VDK_RECORD_SIZE(ChannelRecord, 16);
VDK_RECORD_OFFSET(ChannelRecord, key_count, 0);
VDK_RECORD_OFFSET(ChannelRecord, channel_node, 2);
VDK_RECORD_OFFSET(ChannelRecord, rest_offset, 4);
VDK_RECORD_OFFSET(ChannelRecord, first_channel_state_index, 6);
VDK_RECORD_OFFSET(ChannelRecord, first_frame_key_index, 8);
VDK_RECORD_OFFSET(ChannelRecord, first_key, 12);

// Bits of a channel key's flags.
inline constexpr uint16_t kKeyHoldsScaleOrientation = 0x0002;
inline constexpr uint16_t kKeyRestRotation = 0x0010;
inline constexpr uint16_t kKeyRestScaleOrientation = 0x0020;
inline constexpr uint16_t kKeyRestScaleOrientationAtZero = 0x0040;
inline constexpr uint16_t kKeyHolds = 0x0080;       // no interpolation towards the next key
inline constexpr uint16_t kKeyLoopsToFirst = 0x0200;  // with kKeyHolds: towards the first key
inline constexpr uint16_t kKeyStep = 0x2000;

// One key of a channel (array 9; a channel's keys are consecutive in frame order). Also known
// as KeyRecord.
struct ChannelKey {
  vdk::be_u16 frame;
  vdk::be_u16 flags;  // kKey... bits
  vdk::be_u16 rotation;           // PackedQuat index
  vdk::be_u16 scale_orientation;  // PackedQuat index
  vdk::be_u16 scale;              // AnimVector index
  vdk::be_u16 translation;        // AnimVector index
  vdk::be_s16 ease;  // easing coefficient in units of the image's easing constant
};
VDK_RECORD_SIZE(ChannelKey, 14);
VDK_RECORD_OFFSET(ChannelKey, frame, 0);
VDK_RECORD_OFFSET(ChannelKey, flags, 2);
VDK_RECORD_OFFSET(ChannelKey, rotation, 4);
VDK_RECORD_OFFSET(ChannelKey, scale_orientation, 6);
VDK_RECORD_OFFSET(ChannelKey, scale, 8);
VDK_RECORD_OFFSET(ChannelKey, translation, 10);
VDK_RECORD_OFFSET(ChannelKey, ease, 12);

// An event of an animation (array 10; sorted by frame).
struct ClipEvent {
  vdk::be_u32 desc;  // EventDesc address, 0 until the object layer binds it
  vdk::be_u16 word_4;
  vdk::be_u16 frame;         // frame at which the event fires
  vdk::be_u16 channel_node;  // ChannelNode index whose scene node gives the sound position
  vdk::be_u16 at_channel_node;  // non-zero: play the sound at that channel node
};
VDK_RECORD_SIZE(ClipEvent, 12);
VDK_RECORD_OFFSET(ClipEvent, desc, 0);
VDK_RECORD_OFFSET(ClipEvent, word_4, 4);
VDK_RECORD_OFFSET(ClipEvent, frame, 6);
VDK_RECORD_OFFSET(ClipEvent, channel_node, 8);
VDK_RECORD_OFFSET(ClipEvent, at_channel_node, 10);

// What an event does (kind).
enum EventKind : uint8_t {
  kEventSound = 0,
  kEventStoreWord = 2,
  kEventActionMark = 3,
};
// A skip count of this value: the event fires only when the clip stops.
inline constexpr uint8_t kEventFiresAtStop = 255;
// The registration key that selects the sound parameter by the selector.
inline constexpr int32_t kEventKeyBySelector = -3;
struct EventDesc {
  vdk::be_u32 value;  // sound event id (kind 0), a word (kind 2), an action number (kind 3)
  vdk::be_u8 kind;    // EventKind
  vdk::be_u8 parameter_selector;
  vdk::be_u8 initial_skips;  // kEventFiresAtStop: fires at stop only
  vdk::be_u8 reload_skips;   // reloaded after each firing
  vdk::be_s32 registration_key;
};
VDK_RECORD_SIZE(EventDesc, 12);
VDK_RECORD_OFFSET(EventDesc, value, 0);
VDK_RECORD_OFFSET(EventDesc, kind, 4);
VDK_RECORD_OFFSET(EventDesc, parameter_selector, 5);
VDK_RECORD_OFFSET(EventDesc, initial_skips, 6);
VDK_RECORD_OFFSET(EventDesc, reload_skips, 7);
VDK_RECORD_OFFSET(EventDesc, registration_key, 8);

// A channel and frame pair (array 11; sorted by (channel, frame)). Also known as the node
// binding record. A transition's records set only the named fields.
struct ClipPairRecord {
  vdk::be_u16 channel;
  vdk::be_u16 frame;
  vdk::be_u8 made_by_transition;  // 1 in the records a transition creates
  vdk::Pad<3> unused_5;
  vdk::be_u16 target_state_value;
  vdk::Pad<18> unused_10;
  vdk::be_u8 progress_percent;
  vdk::Pad<9> unused_29;
};
VDK_RECORD_SIZE(ClipPairRecord, 38);
VDK_RECORD_OFFSET(ClipPairRecord, channel, 0);
VDK_RECORD_OFFSET(ClipPairRecord, frame, 2);
VDK_RECORD_OFFSET(ClipPairRecord, made_by_transition, 4);
VDK_RECORD_OFFSET(ClipPairRecord, target_state_value, 8);
VDK_RECORD_OFFSET(ClipPairRecord, progress_percent, 28);

// Four words this layer only hands out (array 12). Also known as the auxiliary entry.
struct FrameExtraEntry {
  vdk::be_u16 words[4];
};
VDK_RECORD_SIZE(FrameExtraEntry, 8);

// One of the 32 transition slots (the object layer's shared 16-byte slots: allocated and freed
// there, bit i of its mask for slot i). Also known as the transition record.
struct TransitionSlot {
  vdk::be_u16 animation_a;  // the animation left
  vdk::be_u16 animation_b;  // the animation entered
  vdk::be_u16 frame_a;      // frame of A at which the transition starts
  vdk::be_u16 frame_b;      // frame of B at which it lands
  vdk::be_u16 clip_pair_count;
  vdk::be_u16 no_root_motion;  // non-zero: no root rotation or translation
  vdk::be_f32 ease;
};
VDK_RECORD_SIZE(TransitionSlot, 16);
VDK_RECORD_OFFSET(TransitionSlot, animation_a, 0);
VDK_RECORD_OFFSET(TransitionSlot, animation_b, 2);
VDK_RECORD_OFFSET(TransitionSlot, frame_a, 4);
VDK_RECORD_OFFSET(TransitionSlot, frame_b, 6);
VDK_RECORD_OFFSET(TransitionSlot, clip_pair_count, 8);
VDK_RECORD_OFFSET(TransitionSlot, no_root_motion, 10);
VDK_RECORD_OFFSET(TransitionSlot, ease, 12);
static_assert(sizeof(TransitionSlot) == engine::objects::kSharedSlotSize);
inline constexpr uint32_t kTransitionSlotCount = engine::objects::kSharedSlots;
inline constexpr vdk::GuestPtr<TransitionSlot> kTransitionSlots{
    engine::objects::kSharedSlotRecords};
inline constexpr auto kTransitionSlotMask = engine::objects::kSharedSlotMask;

// ---- Clips and actions ----------------------------------------------------------------------

enum ClipKind : uint8_t {
  kClipPlain = 0,       // one animation; `id` is its AnimationDesc id
  kClipTransition = 1,  // between two animations; `id` is its TransitionSlot index
};
// The record through which the engine refers to one animation (96 bytes, engine heap). Also
// known as the clip data record.
struct AnimationClip {
  vdk::Pad<20> header;  // a transition copies it from the image (0x82009EF4 .. 0x82009F07)
  vdk::Pad<60> unused_20;
  vdk::be_u16 frame_count;  // a transition's length in frames
  vdk::be_u8 frame_rate;
  vdk::be_u8 channel_count;
  vdk::be_u32 first_event;      // ClipEvent address, 0 = none
  vdk::be_u32 first_clip_pair;  // ClipPairRecord address, 0 = none
  vdk::be_u16 id;               // AnimationDesc id or TransitionSlot index (by kind)
  vdk::be_u8 event_count;
  vdk::be_u8 kind;  // ClipKind
};
VDK_RECORD_SIZE(AnimationClip, 96);
VDK_RECORD_OFFSET(AnimationClip, header, 0);
VDK_RECORD_OFFSET(AnimationClip, frame_count, 80);
VDK_RECORD_OFFSET(AnimationClip, frame_rate, 82);
VDK_RECORD_OFFSET(AnimationClip, channel_count, 83);
VDK_RECORD_OFFSET(AnimationClip, first_event, 84);
VDK_RECORD_OFFSET(AnimationClip, first_clip_pair, 88);
VDK_RECORD_OFFSET(AnimationClip, id, 92);
VDK_RECORD_OFFSET(AnimationClip, event_count, 94);
VDK_RECORD_OFFSET(AnimationClip, kind, 95);
// The image's 20-byte transition clip header.
inline constexpr uint32_t kTransitionClipHeader = 0x82009EF4;
inline constexpr uint32_t kTransitionClipHeaderSize = 20;

// A node of an action's admit or refuse list (16 bytes); a node that points to itself ends it.
struct ActionListNode {
  vdk::be_u32 next;
  vdk::be_u32 value;  // the action
  vdk::Pad<8> unused_8;
};
VDK_RECORD_SIZE(ActionListNode, 16);
VDK_RECORD_OFFSET(ActionListNode, next, 0);
VDK_RECORD_OFFSET(ActionListNode, value, 4);

// A playable action (132 bytes, zero-filled at allocation).
struct AnimationAction {
  vdk::Pad<84> unused_0;
  vdk::be_u32 clip;  // AnimationClip, 0 = none
  vdk::be_u32 admit_list;  // first ActionListNode
  vdk::Pad<8> unused_92;
  vdk::be_u32 refuse_list;  // first ActionListNode
  vdk::Pad<4> unused_104;
  vdk::be_u32 refuse_count;
  vdk::be_u32 follow_up;  // 0 = none; the action itself: it repeats
  vdk::be_u32 motion_descriptor;  // its MotionDescriptor
  vdk::Pad<8> unused_120;
  vdk::be_u8 repeat_count;  // the hold count an object starts the action with
  vdk::be_s8 frame_rate;  // default frame rate; its sign gives the direction (above 0 forwards)
  vdk::be_u8 refuses_replace;  // 1 = refuses to be replaced
  vdk::Pad<1> unused_131;
};
VDK_RECORD_SIZE(AnimationAction, 132);
VDK_RECORD_OFFSET(AnimationAction, clip, 84);
VDK_RECORD_OFFSET(AnimationAction, admit_list, 88);
VDK_RECORD_OFFSET(AnimationAction, refuse_list, 100);
VDK_RECORD_OFFSET(AnimationAction, refuse_count, 108);
VDK_RECORD_OFFSET(AnimationAction, follow_up, 112);
VDK_RECORD_OFFSET(AnimationAction, motion_descriptor, 116);
VDK_RECORD_OFFSET(AnimationAction, repeat_count, 128);
VDK_RECORD_OFFSET(AnimationAction, frame_rate, 129);
VDK_RECORD_OFFSET(AnimationAction, refuses_replace, 130);

// ---- The per-object animation state ---------------------------------------------------------

// A frame's channel entry (6 bytes, one per channel entry of the frame).
struct ChannelEntry {
  vdk::be_u16 word_0;
  vdk::be_u8 channel;  // 255 = no channel
  vdk::be_u8 mode;        // the state key's mode byte
  vdk::be_u8 state_byte;  // the state key's +4
  vdk::be_u8 updated;     // cleared after every channel node update
};
VDK_RECORD_SIZE(ChannelEntry, 6);
VDK_RECORD_OFFSET(ChannelEntry, channel, 2);
VDK_RECORD_OFFSET(ChannelEntry, mode, 3);
VDK_RECORD_OFFSET(ChannelEntry, state_byte, 4);
VDK_RECORD_OFFSET(ChannelEntry, updated, 5);
inline constexpr uint8_t kNoChannel = 255;

// The decoded current frame (36 bytes inside the state). Also known as the frame attribute
// block.
struct FrameSample {
  vdk::be_u32 channel_entries;   // ChannelEntry array (capacity: the state's entry capacity)
  vdk::be_u32 root_rotation;     // the frame's 36-byte root rotation matrix, or 0
  vdk::be_u32 root_translation;  // the frame's root translation vector, or 0
  vdk::be_u32 parent_pair_count;
  vdk::be_u32 parent_pairs;  // first ParentPair
  vdk::be_u32 frame_extra_count;  // 0 = none
  vdk::be_u32 frame_extras;       // first FrameExtraEntry
  vdk::be_u32 clip;   // the AnimationClip decoded
  vdk::be_u16 frame;  // the frame decoded
  vdk::be_u8 evaluated;  // cleared by decoding, set by the channel evaluation
  vdk::Pad<1> unused_35;
};
VDK_RECORD_SIZE(FrameSample, 36);
VDK_RECORD_OFFSET(FrameSample, channel_entries, 0);
VDK_RECORD_OFFSET(FrameSample, root_rotation, 4);
VDK_RECORD_OFFSET(FrameSample, root_translation, 8);
VDK_RECORD_OFFSET(FrameSample, parent_pair_count, 12);
VDK_RECORD_OFFSET(FrameSample, parent_pairs, 16);
VDK_RECORD_OFFSET(FrameSample, frame_extra_count, 20);
VDK_RECORD_OFFSET(FrameSample, frame_extras, 24);
VDK_RECORD_OFFSET(FrameSample, clip, 28);
VDK_RECORD_OFFSET(FrameSample, frame, 32);
VDK_RECORD_OFFSET(FrameSample, evaluated, 34);

// An object's animation record (reached as: object node word +4 is the game object, whose word
// +0 is this state). Also known as AnimationPlayer. Fields no code names are left as padding.
struct AnimationState {
  vdk::Pad<4> unused_0;
  vdk::be_u32 current_action;    // AnimationAction, 0 = none
  vdk::be_u32 requested_action;  // the action last asked for
  vdk::Pad<4> unused_12;
  vdk::be_u32 pose_buffer;  // PoseBuffer, 0 = none
  vdk::be_u32 description;  // the object's animation description record
  vdk::Pad<60> unused_24;
  vdk::be_u32 word_84;  // the object layer's data word
  vdk::Pad<7> unused_88;
  vdk::be_u8 byte_95;
  vdk::Pad<16> unused_96;
  vdk::be_f32 position;  // in frames
  vdk::be_u8 hold;  // while non-zero the finished flag is never raised
  vdk::be_u8 event_cursor;  // index of the next clip event (read as a signed byte)
  vdk::Pad<2> unused_118;
  vdk::be_u32 event_skips;  // per-event byte array of the current clip
  vdk::be_u32 parent_pairs;  // the ParentPair run in force
  vdk::be_u16 parent_pair_count;
  vdk::be_u16 channel_entry_capacity;  // of the FrameSample's channel entries
  vdk::be_u32 previous_action;
  vdk::be_u32 target_action;
  vdk::be_f32 start_frame;  // of the last action start or frame set
  vdk::be_u8 finished;
  vdk::be_u8 at_end;  // the last advance reached or passed the end of the clip
  vdk::Pad<2> unused_146;
  vdk::be_u32 channel_nodes;  // ChannelNode array
  vdk::be_u32 channel_node_count;
  vdk::be_u32 first_active_channel;  // ChannelNode
  FrameSample frame;
  vdk::Pad<4> unused_196;
  vdk::be_u32 start_time;  // engine clock, milliseconds
  vdk::be_s32 overshoot;   // milliseconds past the end when the position was clamped
  vdk::be_u32 last_advance_time;
  vdk::be_f32 previous_position;  // before the last advance
  vdk::be_u8 single_frame_guard;  // cleared by every advance
  vdk::be_u8 single_frame_loop;
  vdk::Pad<20> unused_218;
  vdk::be_u16 action_start_word;  // 0xFFFF when an action is started
  vdk::be_u8 frame_rate;    // frames per second, 0 = stopped
  vdk::be_u8 restart_mark;  // set when an action is started or a frame is set
  vdk::Pad<10> unused_242;
  vdk::be_u32 word_252;
  engine::transform::Transform mark_transform;  // stored with an action mark
  vdk::be_u8 byte_340;
  vdk::be_u8 action_marks;  // eight action bits
  vdk::Pad<38> unused_342;
  vdk::be_f32 near_distance;
  vdk::be_f32 animate_distance;
  vdk::be_f32 deform_distance;
  vdk::Pad<12> unused_392;
  vdk::be_u32 store_target;  // record whose +372 word addresses the kind-2 event's record
};
VDK_RECORD_OFFSET(AnimationState, current_action, 4);
VDK_RECORD_OFFSET(AnimationState, requested_action, 8);
VDK_RECORD_OFFSET(AnimationState, pose_buffer, 16);
VDK_RECORD_OFFSET(AnimationState, description, 20);
VDK_RECORD_OFFSET(AnimationState, word_84, 84);
VDK_RECORD_OFFSET(AnimationState, byte_95, 95);
VDK_RECORD_OFFSET(AnimationState, position, 112);
VDK_RECORD_OFFSET(AnimationState, hold, 116);
VDK_RECORD_OFFSET(AnimationState, event_cursor, 117);
VDK_RECORD_OFFSET(AnimationState, event_skips, 120);
VDK_RECORD_OFFSET(AnimationState, parent_pairs, 124);
VDK_RECORD_OFFSET(AnimationState, parent_pair_count, 128);
VDK_RECORD_OFFSET(AnimationState, channel_entry_capacity, 130);
VDK_RECORD_OFFSET(AnimationState, previous_action, 132);
VDK_RECORD_OFFSET(AnimationState, target_action, 136);
VDK_RECORD_OFFSET(AnimationState, start_frame, 140);
VDK_RECORD_OFFSET(AnimationState, finished, 144);
VDK_RECORD_OFFSET(AnimationState, at_end, 145);
VDK_RECORD_OFFSET(AnimationState, channel_nodes, 148);
VDK_RECORD_OFFSET(AnimationState, channel_node_count, 152);
VDK_RECORD_OFFSET(AnimationState, first_active_channel, 156);
VDK_RECORD_OFFSET(AnimationState, frame, 160);
VDK_RECORD_OFFSET(AnimationState, start_time, 200);
VDK_RECORD_OFFSET(AnimationState, overshoot, 204);
VDK_RECORD_OFFSET(AnimationState, last_advance_time, 208);
VDK_RECORD_OFFSET(AnimationState, previous_position, 212);
VDK_RECORD_OFFSET(AnimationState, single_frame_guard, 216);
VDK_RECORD_OFFSET(AnimationState, single_frame_loop, 217);
VDK_RECORD_OFFSET(AnimationState, action_start_word, 238);
VDK_RECORD_OFFSET(AnimationState, frame_rate, 240);
VDK_RECORD_OFFSET(AnimationState, restart_mark, 241);
VDK_RECORD_OFFSET(AnimationState, word_252, 252);
VDK_RECORD_OFFSET(AnimationState, mark_transform, 256);
VDK_RECORD_OFFSET(AnimationState, byte_340, 340);
VDK_RECORD_OFFSET(AnimationState, action_marks, 341);
VDK_RECORD_OFFSET(AnimationState, near_distance, 380);
VDK_RECORD_OFFSET(AnimationState, animate_distance, 384);
VDK_RECORD_OFFSET(AnimationState, deform_distance, 388);
VDK_RECORD_OFFSET(AnimationState, store_target, 404);

// The word that selects fixed stepping of the animation time (non-zero: fixed step).
inline constexpr vdk::GuestPtr<vdk::be_u32> kFixedStepMode{0x82885F80};

// ---- Channel nodes --------------------------------------------------------------------------

// A channel's pose: two rotations and two vectors.
struct ChannelPose {
  engine::transform::Quaternion rotation;
  engine::transform::Quaternion scale_orientation;
  engine::transform::Vector3 translation;  // the channel's rest offset included
  engine::transform::Vector3 scale;
};
VDK_RECORD_SIZE(ChannelPose, 56);
VDK_RECORD_OFFSET(ChannelPose, rotation, 0);
VDK_RECORD_OFFSET(ChannelPose, scale_orientation, 16);
VDK_RECORD_OFFSET(ChannelPose, translation, 32);
VDK_RECORD_OFFSET(ChannelPose, scale, 44);

// A pose and its blend weight. Also known as PoseSample.
struct PoseSample {
  ChannelPose pose;
  vdk::be_f32 weight;
};
VDK_RECORD_SIZE(PoseSample, 60);
VDK_RECORD_OFFSET(PoseSample, weight, 56);

// One channel of an object (140 bytes, an array per object). Also known as PoseBlendRecord.
struct ChannelNode {
  vdk::be_u32 node;         // the channel's SceneNode while active, 0 otherwise
  vdk::be_u32 second_node;  // an optional second SceneNode
  vdk::be_u32 next_active;  // next active ChannelNode
  vdk::be_u32 parent;       // parent ChannelNode, 0 = root channel
  PoseSample sample;        // the pose the channel evaluation writes, and its weight
  PoseSample second_sample;
  vdk::be_u8 evaluated;  // the evaluated mark (also read as the number of samples in use)
  vdk::be_u8 undriven;    // non-zero: the clip does not drive the channel
  vdk::be_u8 sound_mark;  // non-zero: the channel carries the sound mark (not driven either)
  vdk::be_u8 shown;       // 1 at creation; the part switches' shown byte
};
VDK_RECORD_SIZE(ChannelNode, 140);
VDK_RECORD_OFFSET(ChannelNode, node, 0);
VDK_RECORD_OFFSET(ChannelNode, second_node, 4);
VDK_RECORD_OFFSET(ChannelNode, next_active, 8);
VDK_RECORD_OFFSET(ChannelNode, parent, 12);
VDK_RECORD_OFFSET(ChannelNode, sample, 16);
VDK_RECORD_OFFSET(ChannelNode, second_sample, 76);
VDK_RECORD_OFFSET(ChannelNode, evaluated, 136);
VDK_RECORD_OFFSET(ChannelNode, undriven, 137);
VDK_RECORD_OFFSET(ChannelNode, sound_mark, 138);
VDK_RECORD_OFFSET(ChannelNode, shown, 139);
static_assert(offsetof(ChannelNode, sample) + offsetof(PoseSample, weight) == 72);

// ---- View slots -----------------------------------------------------------------------------

// One of the five view slots: the object a view follows and the camera it is rendered through.
struct ViewSlot {
  vdk::be_u32 object_node;  // 0 = none
  vdk::be_u32 word_4;       // cleared at every slot reset
  vdk::be_u32 camera;       // the slot's Camera
  vdk::be_u8 active;  // while set the per-frame view update refreshes the camera
  vdk::Pad<3> unused_13;
};
VDK_RECORD_SIZE(ViewSlot, 16);
VDK_RECORD_OFFSET(ViewSlot, object_node, 0);
VDK_RECORD_OFFSET(ViewSlot, word_4, 4);
VDK_RECORD_OFFSET(ViewSlot, camera, 8);
VDK_RECORD_OFFSET(ViewSlot, active, 12);
inline constexpr uint32_t kViewSlotCount = 5;
// The word that holds the address of the view slot table.
inline constexpr auto kViewSlotTable = engine::game::EngineStateField<vdk::be_u32>(
    offsetof(engine::game::EngineStateBlock, view_parameter_records));

// ---- The event track ------------------------------------------------------------------------

// A transform in half precision (42 bytes): the Transform's kind word, then halves of its
// twenty floats (+4 + 4k stands at +2 + 2k).
struct HalfTransform {
  vdk::be_u16 kind;
  vdk::be_u16 halves[20];
};
VDK_RECORD_SIZE(HalfTransform, 42);
VDK_RECORD_OFFSET(HalfTransform, kind, 0);
VDK_RECORD_OFFSET(HalfTransform, halves, 2);

// The player's state (also known as the replay state): fixed words, all zero at load.
// 0: paced by the engine millisecond clock; non-zero: one frame batch per game frame.
inline constexpr vdk::GuestPtr<vdk::be_u32> kEventTrackFreeRun{0x828762FC};
inline constexpr vdk::GuestPtr<vdk::be_u32> kEventTrackStreamStart{0x82876300};
inline constexpr vdk::GuestPtr<vdk::be_u32> kEventTrackCursor{0x82876304};
// Playback ends when the position counter reaches it.
inline constexpr vdk::GuestPtr<vdk::be_u32> kEventTrackEndPosition{0x82876308};
// Frames played (0 at start).
inline constexpr vdk::GuestPtr<vdk::be_u32> kEventTrackPosition{0x8287630C};
// Milliseconds from the start of the track to the end of the last frame read.
inline constexpr vdk::GuestPtr<vdk::be_u32> kEventTrackTime{0x82876310};
inline constexpr vdk::GuestPtr<vdk::be_u32> kTrackNodeListHead{0x82876314};
// The TrackNodeList count captured by the base mark: record node indices count from it.
inline constexpr vdk::GuestPtr<vdk::be_u32> kTrackNodeIndexBase{0x82876318};
inline constexpr vdk::GuestPtr<vdk::be_u32> kDeferredRecordCount{0x8287631C};
// 2 = playing, 0 = stopped.
inline constexpr vdk::GuestPtr<vdk::be_u16> kEventTrackPlaybackState{0x82876320};
inline constexpr uint16_t kEventTrackPlaying = 2;
// Frames still to count down before playback starts (0 = not counting).
inline constexpr vdk::GuestPtr<vdk::be_u32> kEventTrackStartCountdown{0x82876324};
// A per-frame flag: cleared once a frame, set by nothing.
inline constexpr vdk::GuestPtr<vdk::be_u16> kEventTrackFrameFlag{0x8287632C};
// 1: the end of the track quits the game.
inline constexpr vdk::GuestPtr<vdk::be_u16> kEventTrackQuitOnEnd{0x82876330};
inline constexpr vdk::GuestPtr<vdk::be_u16> kEventTrackNameSet{0x82876334};
// Non-zero: playback also ends as soon as the position counter is above 60.
inline constexpr vdk::GuestPtr<vdk::be_u32> kEventTrackSkippable{0x82876338};
inline constexpr vdk::GuestPtr<vdk::be_u32> kEventTrackSlots{0x82BF7260};
inline constexpr uint32_t kEventTrackSlotCount = 32;
inline constexpr uint32_t kEventTrackName = 0x82BF72E0;
inline constexpr uint32_t kEventTrackNameSize = 32;
// At most 19 characters and a zero; a first byte of 0: none.
inline constexpr uint32_t kPendingLevelName = 0x82BF7300;
inline constexpr uint32_t kPendingLevelNameSize = 20;
// Header addresses of this frame's deferred channel records.
inline constexpr vdk::GuestPtr<vdk::be_u32> kDeferredRecords{0x82BF7320};
inline constexpr uint32_t kDeferredRecordSlots = 20;
// The engine clock when playback started.
inline constexpr vdk::GuestPtr<vdk::be_u32> kEventTrackStartClock{0x82BF737C};

// The list of scene nodes that records address by index.
struct TrackNodeList {
  vdk::be_u32 first;  // TrackNodeEntry
  vdk::be_u32 last;
  vdk::be_u32 count;
};
VDK_RECORD_SIZE(TrackNodeList, 12);
VDK_RECORD_OFFSET(TrackNodeList, first, 0);
VDK_RECORD_OFFSET(TrackNodeList, last, 4);
VDK_RECORD_OFFSET(TrackNodeList, count, 8);
// One registered node (72 bytes, zero-filled; the bytes not named belong to the node readers).
struct TrackNodeEntry {
  vdk::be_u32 next;  // 0 = last
  vdk::be_u32 node;  // the registered SceneNode
  vdk::be_u8 created;  // 1 at creation
  vdk::Pad<61> unused_9;
  vdk::be_u8 byte_70;  // 0 at creation
  vdk::Pad<1> unused_71;
};
VDK_RECORD_SIZE(TrackNodeEntry, 72);
VDK_RECORD_OFFSET(TrackNodeEntry, next, 0);
VDK_RECORD_OFFSET(TrackNodeEntry, node, 4);
VDK_RECORD_OFFSET(TrackNodeEntry, created, 8);
VDK_RECORD_OFFSET(TrackNodeEntry, byte_70, 70);

// A record of the stream starts with a u16 header. Bit 15 set: a typed record of type
// header & kTypedRecordTypeMask. Clear: a node record; its node index follows the header (a u16
// when kNodeRecordWideIndex is set, else a byte); bits 8 to 12 select the handling, bit 0 marks
// the last record of a frame (it ends with a u16 frame duration in milliseconds).
inline constexpr uint16_t kTypedRecordFlag = 0x8000;
inline constexpr uint16_t kTypedRecordTypeMask = 0x7FFF;
inline constexpr uint16_t kNodeRecordWideIndex = 0x2000;
inline constexpr uint16_t kNodeRecordMarkBit = 0x1000;
inline constexpr uint16_t kNodeRecordHandlingMask = 0x0F00;
inline constexpr uint16_t kNodeRecordEndsFrame = 0x0001;
// A node index at or above this value: mark the node first, the index is the value minus it.
inline constexpr uint32_t kNodeIndexMarked = 0x4000;
// The typed records the reader defers to the frame player.
inline constexpr uint16_t kDeferredTranslation = 8;
inline constexpr uint16_t kDeferredUnsupported = 9;
inline constexpr uint16_t kDeferredCompactTransform = 26;
// The head of a deferred channel record; its payload follows at +5 (three floats for a
// translation, a compact transform for type 26).
struct DeferredChannelRecord {
  vdk::be_u16 type;  // bit 15 ignored
  vdk::be_u16 node_index;
  vdk::be_u8 channel;  // into the object's ChannelNode array
};
VDK_RECORD_SIZE(DeferredChannelRecord, 5);
VDK_RECORD_OFFSET(DeferredChannelRecord, type, 0);
VDK_RECORD_OFFSET(DeferredChannelRecord, node_index, 2);
VDK_RECORD_OFFSET(DeferredChannelRecord, channel, 4);

// ---- Node pools and per-frame scratch -------------------------------------------------------

inline constexpr uint32_t kAnimationPoolSize = 1025;
// The pool words: 1025 Transforms (84 bytes each) and 1025 SceneNodes (node i uses transform i).
inline constexpr vdk::GuestPtr<vdk::be_u32> kAnimationTransformPool{0x82885770};
inline constexpr vdk::GuestPtr<vdk::be_u32> kAnimationNodePool{0x8288577C};
// Cleared when the node pool is allocated.
inline constexpr vdk::GuestPtr<vdk::be_u32> kAnimationNodePoolMark{0x82BF7248};
// The node pool's bookkeeping: the use count, the search start and one in-use halfword per node
// of the 1024 that are handed out (the node after them is the spare one).
inline constexpr vdk::GuestPtr<vdk::be_u32> kAnimationNodesInUse{0x82885774};
inline constexpr vdk::GuestPtr<vdk::be_u32> kAnimationNodeSearchStart{0x82885778};
inline constexpr vdk::GuestPtr<vdk::be_u16> kAnimationNodeInUseMarks{0x82885780};
inline constexpr uint32_t kAnimationPoolNodesHandedOut = 1024;
inline constexpr vdk::GuestPtr<vdk::be_u32> kFrameCopyQueueCount{0x82885F90};
inline constexpr vdk::GuestPtr<vdk::be_u32> kFrameVectorCount{0x82885F94};
// The per-frame vector scratch (12-byte vectors).
inline constexpr vdk::GuestPtr<engine::transform::Vector3> kFrameVectorScratch{0x82BD6DA0};

// An entry of the per-frame copy queue (244 bytes).
struct FrameCopyEntry {
  vdk::be_u32 vectors;         // the reserved vectors CopyFrameVectors fills
  vdk::be_u32 second_vectors;  // and the second ones
  vdk::Pad<184> unused_8;
  vdk::be_u32 result_cell;  // receives target_ref when the entry is applied
  vdk::be_u32 target_ref;
  vdk::Pad<28> unused_200;
  vdk::be_u32 source_ref;
  vdk::Pad<12> unused_232;
};
VDK_RECORD_SIZE(FrameCopyEntry, 244);
VDK_RECORD_OFFSET(FrameCopyEntry, second_vectors, 4);
VDK_RECORD_OFFSET(FrameCopyEntry, result_cell, 192);
VDK_RECORD_OFFSET(FrameCopyEntry, target_ref, 196);
VDK_RECORD_OFFSET(FrameCopyEntry, source_ref, 228);
inline constexpr vdk::GuestPtr<FrameCopyEntry> kFrameCopyQueue{0x82876340};

// The fields the copy queue moves between its records.
struct FrameCopyRecord {
  vdk::be_u32 vector_source;         // the vectors CopyFrameVectors copies
  vdk::be_u32 second_vector_source;  // and the second ones
  vdk::Pad<52> unused_8;
  vdk::be_u32 word_60;
  vdk::be_u16 half_64;
  vdk::Pad<14> unused_66;
  vdk::be_u32 word_80;
};
VDK_RECORD_OFFSET(FrameCopyRecord, second_vector_source, 4);
VDK_RECORD_OFFSET(FrameCopyRecord, word_60, 60);
VDK_RECORD_OFFSET(FrameCopyRecord, half_64, 64);
VDK_RECORD_OFFSET(FrameCopyRecord, word_80, 80);

// A hook record of the image (its done flag and the routine it runs).
struct AnimationHook {
  vdk::Pad<4> unused_0;
  vdk::be_u32 done;
  vdk::Pad<4> unused_8;
  vdk::be_u32 routine;
};
VDK_RECORD_OFFSET(AnimationHook, done, 4);
VDK_RECORD_OFFSET(AnimationHook, routine, 12);
inline constexpr vdk::GuestPtr<AnimationHook> kAnimationHookA{0x82837210};
inline constexpr vdk::GuestPtr<AnimationHook> kAnimationHookB{0x82837298};

// ---- Small globals -----------------------------------------------------------------------------

// 1 while a script switch is on (a non-zero argument), else 0.
inline constexpr vdk::GuestPtr<vdk::be_u8> kScriptSwitch{0x82C060C0};
// The four override words a record's +56, +64, +60 and +68 are loaded from (in that order).
inline constexpr vdk::GuestPtr<vdk::be_u32> kRecordOverrideWords{0x82885F98};
// Where the saving half keeps the record's +68, +60, +64 and +56 (in that order).
inline constexpr vdk::GuestPtr<vdk::be_u32> kSavedRecordWords{0x82BD6D7C};

}  // namespace tavo::motion::animation
