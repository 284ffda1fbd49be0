// The current animation bank's formats (its thirteen arrays and their elements), the transition
// slots and the clips through which the engine refers to an animation.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "engine/objects/objects_pool_records.h"
#include "engine/transform/transform_records.h"

namespace tavo::motion::animation {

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

// The clip kinds and the clip record.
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

}  // namespace tavo::motion::animation
