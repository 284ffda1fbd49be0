// The game object model's records: the game object (eleven component words) and the layouts of
// its components as far as the game's code reads them, the sound emitter list and the table of
// persistent objects. Several components are known under two names; the second name is an alias
// of the same record.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/bits.h>
#include <vdk/guest/pointer.h>

#include "engine/transform/transform_records.h"
#include "motion/animation/state/state_records.h"

namespace tavo::motion::camera {
struct MotionCell;  // motion_cell_records.h
}  // namespace tavo::motion::camera

namespace tavo::engine::objects {

// ---- The game object ---------------------------------------------------------------------------

// Component kinds: a game object's component of kind k is the word at +4k.
enum ComponentKind : uint32_t {
  kKindAnimation = 0,
  kKindDescriptor = 1,
  kKindMotionLink = 2,
  kKindScriptSlot = 3,
  kKindObjectState = 4,
  kKindSlotRecord = 5,
  kKindListCursor = 6,
  kKindLight = 7,
  kKindVolume = 8,
  kKindSoundEmitter = 9,
  kKindSoundSource = 10,
};
inline constexpr uint32_t kComponentKindCount = 11;

// A game object (44 bytes): one word per component kind, 0 where the object lacks it. Pool
// objects live in an array of these; other objects are allocated one by one.
struct GameObject {
  vdk::be_u32 animation;      // kind 0
  vdk::be_u32 descriptor;     // kind 1
  vdk::be_u32 motion_link;    // kind 2
  vdk::be_u32 script_slot;    // kind 3
  vdk::be_u32 object_state;   // kind 4
  vdk::be_u32 slot_record;    // kind 5
  vdk::be_u32 list_cursor;    // kind 6
  vdk::be_u32 light;          // kind 7
  vdk::be_u32 volume;         // kind 8
  vdk::be_u32 sound_emitter;  // kind 9
  vdk::be_u32 sound_source;   // kind 10
};
VDK_RECORD_SIZE(GameObject, 44);
VDK_RECORD_OFFSET(GameObject, descriptor, 4);
VDK_RECORD_OFFSET(GameObject, object_state, 16);
VDK_RECORD_OFFSET(GameObject, light, 28);
VDK_RECORD_OFFSET(GameObject, volume, 32);
VDK_RECORD_OFFSET(GameObject, sound_emitter, 36);
VDK_RECORD_OFFSET(GameObject, sound_source, 40);

// ---- Kind 0: the animation component ---------------------------------------------------------

// The animation component (436 bytes, zero-filled from the first channel): the animation layer's
// state of the object, its channel buffers, timing, script and walk step counters, its event-bit
// list and its local placement (the scene node's local transform points into it).
struct AnimationComponent {
  vdk::be_u32 word_00;  // handed to the animation layer when a reset re-binds the node
  vdk::be_u32 state;    // the current animation-state record (its +0x54 and +0x74 are read)
  vdk::be_u32 word_08;
  vdk::be_u32 pose_buffer;
  vdk::be_u32 word_10;
  vdk::be_u32 animation_set;  // its +0x1C is the first event, +0x48 a channel list word
  // The object's local transform (identity when created). Its translation row (+0x4C) is where
  // the animation places the object.
  transform::Transform local;
  vdk::be_u32 global;       // the node's global transform pointer
  vdk::be_f32 frame_value;  // the state record's u16 +0x50 minus one, as a float
  vdk::be_u8 byte_74;       // 0 with byte_91 set: the animation has finished
  vdk::Pad<3> unused_75;
  vdk::be_u32 second_block;  // a block of the second channel, freed at spawn
  vdk::be_u32 word_7c;
  vdk::be_u16 half_80;
  vdk::be_u16 channel_capacity;  // channels the buffer holds
  vdk::be_u32 word_84;
  vdk::be_u32 end_position;
  vdk::be_f32 float_8c;
  vdk::be_u8 active;
  vdk::be_u8 byte_91;
  vdk::Pad<2> unused_92;
  vdk::be_u32 channels;       // the active channel entries (140 bytes each)
  vdk::be_u32 channel_count;  // their count
  vdk::be_u32 word_9c;
  vdk::be_u32 channel_buffer;  // capacity x 6 bytes of the second channel
  vdk::be_u32 words_a4[6];
  vdk::be_u32 word_bc;
  vdk::be_u32 word_c0;
  vdk::be_u32 link_list;   // head of the link list
  vdk::be_u32 start_time;  // of the current playback, in the engine clock's units
  vdk::be_u32 word_cc;
  vdk::be_u32 time_d0;
  vdk::be_f32 float_d4;
  vdk::be_u8 byte_d8;
  vdk::be_u8 byte_d9;
  vdk::Pad<2> unused_da;
  vdk::be_u32 word_dc;
  vdk::be_u32 word_e0;
  vdk::be_f32 float_e4;
  vdk::be_f32 float_e8;
  vdk::be_u16 half_ec;
  vdk::be_u16 half_ee;
  vdk::be_u8 speed;  // playback speed, a percentage of the state's base rate
  vdk::be_u8 byte_f1;
  vdk::Pad<2> unused_f2;
  vdk::be_s32 word_f4;
  vdk::be_s32 word_f8;  // copied into the scene node's +0x2C
  vdk::be_u32 word_fc;
  transform::Transform placement;  // the second placement, paired with placement_flags
  vdk::be_u8 byte_154;
  vdk::be_u8 placement_flags;
  vdk::be_u8 script_period;   // frames between script runs
  vdk::be_u8 script_counter;  // scripts run when it is 0
  vdk::be_u16 script_runs;    // also re-rolled 1..17 at creation and reset
  vdk::be_u8 byte_15a;        // the scene node's +0x48 as a float
  vdk::be_u8 byte_15b;
  vdk::be_f32 float_15c;
  vdk::be_f32 float_160;
  vdk::be_f32 float_164;
  vdk::be_u8 byte_168;
  vdk::be_u8 byte_169;
  vdk::be_u8 walk_step_limit;
  vdk::be_u8 walk_step_counter;
  vdk::be_f32 floats_16c[3];
  vdk::be_f32 float_178;
  vdk::be_f32 float_17c;
  vdk::be_f32 float_180;
  vdk::be_f32 float_184;
  vdk::be_u32 events_first;  // the event-bit list: first, last, count
  vdk::be_u32 events_last;
  vdk::be_s32 word_190;      // the event-bit list's entry count
  vdk::be_u32 advance_held;  // non-zero lets a held animation advance
  vdk::be_u32 materials[4];  // materials whose frame is fixed while the object is drawn
  vdk::be_u32 word_1a8;      // the number of (material, frame) pairs in use
  vdk::be_u16 material_frames[4];  // 1-based frame of each pair, signed
};
VDK_RECORD_SIZE(AnimationComponent, 0x1B4);
VDK_RECORD_OFFSET(AnimationComponent, state, 0x04);
VDK_RECORD_OFFSET(AnimationComponent, pose_buffer, 0x0C);
VDK_RECORD_OFFSET(AnimationComponent, animation_set, 0x14);
VDK_RECORD_OFFSET(AnimationComponent, local, 0x18);
VDK_RECORD_OFFSET(AnimationComponent, global, 0x6C);
VDK_RECORD_OFFSET(AnimationComponent, frame_value, 0x70);
VDK_RECORD_OFFSET(AnimationComponent, second_block, 0x78);
VDK_RECORD_OFFSET(AnimationComponent, channel_capacity, 0x82);
VDK_RECORD_OFFSET(AnimationComponent, end_position, 0x88);
VDK_RECORD_OFFSET(AnimationComponent, active, 0x90);
VDK_RECORD_OFFSET(AnimationComponent, channels, 0x94);
VDK_RECORD_OFFSET(AnimationComponent, channel_buffer, 0xA0);
VDK_RECORD_OFFSET(AnimationComponent, word_bc, 0xBC);
VDK_RECORD_OFFSET(AnimationComponent, link_list, 0xC4);
VDK_RECORD_OFFSET(AnimationComponent, start_time, 0xC8);
VDK_RECORD_OFFSET(AnimationComponent, float_d4, 0xD4);
VDK_RECORD_OFFSET(AnimationComponent, word_dc, 0xDC);
VDK_RECORD_OFFSET(AnimationComponent, half_ec, 0xEC);
VDK_RECORD_OFFSET(AnimationComponent, speed, 0xF0);
VDK_RECORD_OFFSET(AnimationComponent, word_f4, 0xF4);
VDK_RECORD_OFFSET(AnimationComponent, placement, 0x100);
VDK_RECORD_OFFSET(AnimationComponent, byte_154, 0x154);
VDK_RECORD_OFFSET(AnimationComponent, script_period, 0x156);
VDK_RECORD_OFFSET(AnimationComponent, script_runs, 0x158);
VDK_RECORD_OFFSET(AnimationComponent, float_15c, 0x15C);
VDK_RECORD_OFFSET(AnimationComponent, byte_168, 0x168);
VDK_RECORD_OFFSET(AnimationComponent, walk_step_limit, 0x16A);
VDK_RECORD_OFFSET(AnimationComponent, floats_16c, 0x16C);
VDK_RECORD_OFFSET(AnimationComponent, float_184, 0x184);
VDK_RECORD_OFFSET(AnimationComponent, events_first, 0x188);
VDK_RECORD_OFFSET(AnimationComponent, word_190, 0x190);
VDK_RECORD_OFFSET(AnimationComponent, advance_held, 0x194);
VDK_RECORD_OFFSET(AnimationComponent, materials, 0x198);
VDK_RECORD_OFFSET(AnimationComponent, word_1a8, 0x1A8);
VDK_RECORD_OFFSET(AnimationComponent, material_frames, 0x1AC);
using ObjectCore = AnimationComponent;

// The current animation-state record: the word the small handlers read.
using AnimationState = motion::animation::AnimationState;

// ---- Kind 1: the descriptor component (100 bytes) -------------------------------------------

inline constexpr uint32_t kNeverSetUp = 0xFFFFFFFF;
inline constexpr uint32_t kPooledInstanceBase = 0x10000;

struct DescriptorComponent {
  vdk::be_u32 setup;  // kNeverSetUp: the behaviour step does nothing
  vdk::be_u32 setup_value;
  vdk::be_u32 instance_id;  // kPooledInstanceBase + pool index for pooled objects
  vdk::be_u32 node;         // the object's SceneNode; 0 = not placed
  vdk::be_u8 byte_10;       // 5 when created
  vdk::be_u8 object_kind;   // 0..5; 2 when created
  vdk::Pad<2> unused_12;
  vdk::be_u32 frame_word;    // copied every frame from the engine state block
  vdk::be_u32 script_flags;  // the script flag word of the built-ins
  vdk::be_u8 byte_1c;  // set by a script procedure
  vdk::be_u8 counter;
  vdk::be_u8 counter_max;
  vdk::be_u8 saved_byte;  // also the cap of counter_max (the counter built-ins)
  vdk::be_u32 behaviour_flags;
  vdk::be_u32 value;
  vdk::be_u8 first_child;  // non-zero: linked as the first child of a new parent
  vdk::be_u8 flags;        // state flags (kState... below, kInfoDrawn)
  vdk::be_u8 byte_2a;      // 70 when created
  vdk::be_u8 byte_2b;      // 80 when created
  vdk::be_u32 behaviour_flags_snapshot;
  vdk::be_u32 value_snapshot;
  vdk::be_u8 counter_snapshot;
  vdk::be_u8 counter_max_snapshot;
  vdk::be_u8 flags_snapshot;  // the low three state bits
  vdk::be_u8 byte_37;         // 70 when created
  vdk::be_u8 activation_threshold;
  vdk::Pad<3> unused_39;
  vdk::be_f32 floats[2];  // two values addressed by index 0 or 1
  vdk::be_u32 words[2];
  transform::Vector3 vectors[2];
};
VDK_RECORD_SIZE(DescriptorComponent, 100);
VDK_RECORD_OFFSET(DescriptorComponent, node, 0x0C);
VDK_RECORD_OFFSET(DescriptorComponent, object_kind, 0x11);
VDK_RECORD_OFFSET(DescriptorComponent, frame_word, 0x14);
VDK_RECORD_OFFSET(DescriptorComponent, counter, 0x1D);
VDK_RECORD_OFFSET(DescriptorComponent, script_flags, 0x18);
VDK_RECORD_OFFSET(DescriptorComponent, behaviour_flags, 0x20);
VDK_RECORD_OFFSET(DescriptorComponent, value, 0x24);
VDK_RECORD_OFFSET(DescriptorComponent, first_child, 0x28);
VDK_RECORD_OFFSET(DescriptorComponent, flags, 0x29);
VDK_RECORD_OFFSET(DescriptorComponent, behaviour_flags_snapshot, 0x2C);
VDK_RECORD_OFFSET(DescriptorComponent, counter_snapshot, 0x34);
VDK_RECORD_OFFSET(DescriptorComponent, byte_37, 0x37);
VDK_RECORD_OFFSET(DescriptorComponent, activation_threshold, 0x38);
VDK_RECORD_OFFSET(DescriptorComponent, floats, 0x3C);
VDK_RECORD_OFFSET(DescriptorComponent, words, 0x44);
VDK_RECORD_OFFSET(DescriptorComponent, vectors, 0x4C);
// Outside the object model the descriptor is read as the object's info record.
using ObjectInfo = DescriptorComponent;

// State flags (+0x29).
inline constexpr vdk::Lsb0Bits<uint8_t, 0, 1> kStateResetBits;  // driven by the reset modes
inline constexpr vdk::Lsb0Bit<uint8_t, 2> kStatePlaced;         // set at spawn
inline constexpr vdk::Lsb0Bit<uint8_t, 3> kStateResetMode1;
inline constexpr vdk::Lsb0Bit<uint8_t, 4> kStateKeptOnTeardown;
// Set while the object was drawn in the last view that considered it.
inline constexpr vdk::Lsb0Bit<uint8_t, 5> kInfoDrawn;
inline constexpr vdk::Lsb0Bit<uint8_t, 6> kStateMayBeHeld;  // by an attachment list
inline constexpr vdk::Lsb0Bit<uint8_t, 7> kStateCondition;
static_assert(kStateResetBits.kMask == 0x03);
static_assert(kStateKeptOnTeardown.kMask == 0x10);
static_assert(kInfoDrawn.kMask == 0x20);
static_assert(kStateCondition.kMask == 0x80);

// ---- Kinds 2, 3 and 6 --------------------------------------------------------------------------

// Kind 2: the camera and motion link, the camera layer's motion cell (12 bytes: the motion
// record, the seven-word argument record handed to the camera-mode callback, the last kind).
using MotionLink = motion::camera::MotionCell;
using MotionHolder = MotionLink;

// Kind 3: the script slot (12 bytes), also made as a list holder.
struct ScriptSlot {
  vdk::be_u32 model;       // the variable store (a list holder: its own script list)
  vdk::be_u32 state_word;  // 0xCDCDCDCD: unset
  vdk::be_u8 state_byte;
  vdk::be_u8 run_while_loading;
  vdk::Pad<2> unused_0a;
};
VDK_RECORD_SIZE(ScriptSlot, 12);
VDK_RECORD_OFFSET(ScriptSlot, state_word, 0x04);
VDK_RECORD_OFFSET(ScriptSlot, state_byte, 0x08);
VDK_RECORD_OFFSET(ScriptSlot, run_while_loading, 0x09);
using ListHolder = ScriptSlot;

// Kind 6: the list cursor (12 bytes).
struct ListCursor {
  vdk::be_u32 list;      // a script list, 0 for none
  vdk::be_s32 position;  // -1 = none
  vdk::be_u8 wrap;
  vdk::Pad<3> unused_09;
};
VDK_RECORD_SIZE(ListCursor, 12);
using ScriptListRef = ListCursor;

// ---- Kind 4: the object state record (600 bytes) --------------------------------------------

inline constexpr uint32_t kStateBlockSize = 124;
inline constexpr uint32_t kFadeEntrySlots = 10;

// One scene node faded while the view object's scene is drawn (20 bytes).
struct FadeEntry {
  vdk::be_u32 node;         // 0: a free entry
  vdk::be_u32 saved_mask;   // the node's category mask before this frame's fade
  vdk::be_f32 saved_level;  // the node's opacity before this frame's fade
  vdk::be_f32 level;
  vdk::be_u8 fading_out;  // 0: back towards the full level; else towards the lowest level
  vdk::Pad<3> unused_11;
};
VDK_RECORD_SIZE(FadeEntry, 20);

struct ObjectStateRecord {
  vdk::be_u32 default_block;
  vdk::be_u32 current_block;
  vdk::be_u32 initial_block;
  vdk::be_u32 saved_block;
  // Run-time values of the camera and behaviour code.
  transform::Vector3 move_start;      // +0x10: start of a move (also cleared at a behaviour exit)
  transform::Vector3 move_goal;       // +0x1C: goal of a move
  transform::Vector3 vector_28;       // +0x28: fixed aim point, written with state flag 0x1000
  transform::Vector3 fixed_position;  // +0x34: fixed follower position
  // The follow vectors, written with state flag 0x4000: the stored look direction and up vector.
  transform::Vector3 vector_40;
  transform::Vector3 vector_4c;
  vdk::be_f32 blend;                // +0x58: blend of the first source toward the second
  vdk::be_f32 idle_yaw_difference;  // +0x5C
  vdk::be_u32 state;                // +0x60: behaviour state, also the move mode
  vdk::be_f32 float_64;
  vdk::be_f32 float_68;
  vdk::be_f32 float_6c;
  vdk::be_f32 still_time;  // +0x70: time the object has stood still
  vdk::be_u8 flags_74;     // bit 0 (kSavedCopyTaken): the saved copy (the snapshot) was taken
  vdk::be_u8 flags_75;     // 0x02: the initial copy was taken
  vdk::be_u8 byte_76;
  vdk::Pad<1> unused_77;
  transform::Vector3 history_a[8];  // also the trail offsets, newest last
  transform::Vector3 history_b[8];  // positions, newest last (also the trail positions)
  vdk::be_f32 weights[8];           // also the trail values
  transform::Vector3 vector_c;      // also axis A
  transform::Vector3 vector_d;      // also axis B
  transform::Vector3 vector_e;      // also axis C
  vdk::be_u8 byte_17c;
  vdk::Pad<3> unused_17d;
  FadeEntry fades[kFadeEntrySlots];
  vdk::be_u16 fade_count;
  vdk::Pad<2> unused_24a;
  vdk::be_f32 lowest_fade;
  vdk::be_f32 fade_rate;
  vdk::be_u8 byte_254;     // also state byte 596
  vdk::be_u8 byte_255;     // also state byte 597
  vdk::be_u8 camera_hold;  // non-zero: the camera callback is skipped (also state byte 598)
  vdk::Pad<1> unused_257;
};
VDK_RECORD_SIZE(ObjectStateRecord, 600);
inline constexpr vdk::Lsb0Bit<uint8_t, 0> kSavedCopyTaken;  // of flags_74
VDK_RECORD_OFFSET(ObjectStateRecord, move_start, 0x10);
VDK_RECORD_OFFSET(ObjectStateRecord, vector_28, 0x28);
VDK_RECORD_OFFSET(ObjectStateRecord, fixed_position, 0x34);
VDK_RECORD_OFFSET(ObjectStateRecord, vector_40, 0x40);
VDK_RECORD_OFFSET(ObjectStateRecord, vector_4c, 0x4C);
VDK_RECORD_OFFSET(ObjectStateRecord, blend, 0x58);
VDK_RECORD_OFFSET(ObjectStateRecord, state, 0x60);
VDK_RECORD_OFFSET(ObjectStateRecord, still_time, 0x70);
VDK_RECORD_OFFSET(ObjectStateRecord, flags_74, 0x74);
VDK_RECORD_OFFSET(ObjectStateRecord, history_a, 0x78);
VDK_RECORD_OFFSET(ObjectStateRecord, history_b, 0xD8);
VDK_RECORD_OFFSET(ObjectStateRecord, weights, 0x138);
VDK_RECORD_OFFSET(ObjectStateRecord, vector_c, 0x158);
VDK_RECORD_OFFSET(ObjectStateRecord, vector_e, 0x170);
VDK_RECORD_OFFSET(ObjectStateRecord, byte_17c, 0x17C);
VDK_RECORD_OFFSET(ObjectStateRecord, fades, 0x180);
VDK_RECORD_OFFSET(ObjectStateRecord, fade_count, 0x248);
VDK_RECORD_OFFSET(ObjectStateRecord, lowest_fade, 0x24C);
VDK_RECORD_OFFSET(ObjectStateRecord, byte_254, 0x254);
VDK_RECORD_OFFSET(ObjectStateRecord, camera_hold, 0x256);

// ---- Kind 5: the slot record (112 bytes) -------------------------------------------------------

// Per kind 0..3 a value list, the selected value and sixteen two-bit slot states; the fields of
// kinds 1 and 2 are swapped in each group.
struct SlotRecord {
  vdk::be_u32 entry_lists[4];  // kinds 0, 2, 1, 3 (the channels' entry lists)
  vdk::be_u32 lists[4];        // kinds 0, 2, 1, 3 (also the channels' list heads)
  vdk::be_u32 selected[4];     // kinds 0, 2, 3, 1 (also the channels' current values)
  vdk::be_u32 states[4];       // kinds 0, 2, 1, 3
  vdk::be_u8 byte_40;          // 1 when created (also the set's byte 64)
  vdk::be_u8 rank;             // also the set's byte 65
  vdk::be_u8 flags;            // also the set's flag bits (+66)
  vdk::Pad<1> unused_43;
  vdk::be_u32 words[2];           // the slots' words
  transform::Vector3 vectors[2];  // the slots' vectors
  vdk::be_f32 slot_values[2];     // the slots' values
  vdk::be_u8 byte_6c;             // also the set's byte 108
  vdk::be_u8 priority;            // of the last setting applied (also the set's byte 109)
  vdk::Pad<2> unused_6e;
};
VDK_RECORD_SIZE(SlotRecord, 112);
VDK_RECORD_OFFSET(SlotRecord, lists, 0x10);
VDK_RECORD_OFFSET(SlotRecord, slot_values, 0x64);
VDK_RECORD_OFFSET(SlotRecord, selected, 0x20);
VDK_RECORD_OFFSET(SlotRecord, states, 0x30);
VDK_RECORD_OFFSET(SlotRecord, byte_40, 0x40);
VDK_RECORD_OFFSET(SlotRecord, words, 0x44);
VDK_RECORD_OFFSET(SlotRecord, vectors, 0x4C);
VDK_RECORD_OFFSET(SlotRecord, byte_6c, 0x6C);
using ChannelSet = SlotRecord;

// ---- Kind 7: the light component (64 bytes) --------------------------------------------------

struct LightComponent {
  vdk::be_u8 placement;  // 0: world light (in its volume's light list); else a node light
  vdk::be_u8 node_flag;  // node lights: mirrored into kNodeFlagLight of the node
  vdk::be_u8 spin_enabled;
  vdk::be_u8 pulse_enabled;
  transform::Vector3 offset;  // from the object's origin, in the object's frame
  transform::Vector3 angles;  // a, b, c
  vdk::be_f32 spin_speed;
  vdk::be_f32 pulse_step;  // its sign flips at each bound
  vdk::be_f32 pulse_max;
  vdk::be_f32 spin_angle;
  vdk::be_u32 light;        // the renderer's light record
  vdk::be_u32 marker_mesh;  // the direction marker, while the light-debug flag is set
  vdk::be_u32 list_node;    // the light's node in a volume's light list
  vdk::be_u8 effect_enabled;
  vdk::be_u8 effect_p1;
  vdk::be_u8 effect_p2;
  vdk::Pad<1> unused_3b;
  vdk::be_f32 effect_level;  // an integer 0..255 held as a float
};
VDK_RECORD_SIZE(LightComponent, 64);
VDK_RECORD_OFFSET(LightComponent, offset, 0x04);
VDK_RECORD_OFFSET(LightComponent, angles, 0x10);
VDK_RECORD_OFFSET(LightComponent, spin_speed, 0x1C);
VDK_RECORD_OFFSET(LightComponent, pulse_step, 0x20);
VDK_RECORD_OFFSET(LightComponent, pulse_max, 0x24);
VDK_RECORD_OFFSET(LightComponent, spin_angle, 0x28);
VDK_RECORD_OFFSET(LightComponent, light, 0x2C);
VDK_RECORD_OFFSET(LightComponent, list_node, 0x34);
VDK_RECORD_OFFSET(LightComponent, effect_enabled, 0x38);
VDK_RECORD_OFFSET(LightComponent, effect_level, 0x3C);

// The alpha of the point marker's third colour (an image float only the light markers read).
inline constexpr vdk::GuestPtr<vdk::be_f32> kPointMarkerAlpha{0x82009384};
// The renderer light kind whose marker is a line.
inline constexpr uint16_t kLineLightKind = 3;
// The marker material's frame number.
inline constexpr uint32_t kMarkerFrameNumber = 2042;
using ObjectLightRecord = LightComponent;

// The light frame step's globals: its three working angles (the pulsed outer range, the spin
// angle, angle c after a step), the light-debug flag (also build the direction marker) and the
// pulse step of the last frame.
inline constexpr vdk::GuestPtr<vdk::be_f32> kLightAngleScratch{0x82885FAC};
inline constexpr vdk::GuestPtr<vdk::be_u8> kLightDebugFlag{0x82885FA8};
inline constexpr vdk::GuestPtr<vdk::be_f32> kLastPulseStep{0x8283731C};

// The node flag a node light's flag byte is mirrored into.
inline constexpr vdk::Lsb0Bit<uint32_t, 17> kNodeFlagLight;
static_assert(kNodeFlagLight.kMask == 0x00020000);

// ---- Kind 8: the volume component ------------------------------------------------------------

// The component is allocated with 24 bytes, yet its field accessor hands out the address of
// +0x18: the record holds that word too, so that every reader stays inside it.
struct VolumeComponent {
  vdk::be_u32 volume;     // the level volume the object is in; 0 = none
  vdk::be_u32 list_node;  // the object's node in its volume's object list
  transform::Vector3 last_position;
  vdk::be_u32 follow_node;  // a SceneNode whose object's volume this object takes; 0: none
  vdk::be_u32 field_18;
};
VDK_RECORD_SIZE(VolumeComponent, 28);
VDK_RECORD_OFFSET(VolumeComponent, last_position, 0x08);
VDK_RECORD_OFFSET(VolumeComponent, follow_node, 0x14);
VDK_RECORD_OFFSET(VolumeComponent, field_18, 0x18);
using SectorLink = VolumeComponent;

// The node whose volume changes play entry sounds.
inline constexpr vdk::GuestPtr<vdk::be_u32> kVolumeSoundFocusNode{0x82BD6D60};
// The emitter key the volume entry sounds play under.
inline constexpr vdk::GuestPtr<vdk::be_u32> kSoundEventEmitterKey{0x828373F4};

// What the object layer reads of a level volume and its descriptor.
struct LevelVolume {
  vdk::Pad<4> unused_00;
  vdk::be_u32 descriptor;
};
struct VolumeEntrySound {
  vdk::be_u32 from;   // the volume the object comes from; 0 = any
  vdk::be_u32 event;  // the sound event record
  vdk::be_u32 next;
};
VDK_RECORD_SIZE(VolumeEntrySound, 12);
// Its lists are cells of two words: the item (a scene node), then the next cell (0 ends).
struct VolumeDescriptor {
  vdk::be_u32 first_object_cell;  // the objects' nodes in the volume
  vdk::Pad<0x20> unused_04;
  // The portals: cells of {byte +2 kind, +4 target volume node, +8 next cell}.
  vdk::be_u32 first_portal_cell;
  vdk::Pad<4> unused_28;
  vdk::be_s32 portal_count;
  vdk::be_u32 first_neighbour_cell;  // the neighbour volumes' nodes
  vdk::Pad<4> unused_34;
  vdk::be_s32 neighbour_count;
  vdk::be_u32 first_link_cell;  // the linked volumes' nodes (segment traces walk these)
  vdk::Pad<4> unused_40;
  vdk::be_s32 link_count;
  vdk::be_u32 hearing_entries;  // HearingEntry records: can this sector hear another
  vdk::Pad<4> unused_4c;
  vdk::be_u32 hearing_count;
  vdk::be_u32 first_entry_sound;
  vdk::Pad<4> unused_58;
  vdk::be_u32 entry_sound_count;
  vdk::Pad<0x1C> unused_60;
  vdk::be_u8 skip_geometry;  // non-zero: the volume's node tree is not collided with
  vdk::Pad<1> unused_7d;
  vdk::be_u8 sector_stamp;
  vdk::Pad<0x115> unused_7f;
  vdk::be_u8 keep_parent;  // 1: objects entering keep their scene parent
  vdk::Pad<3> unused_195;
  vdk::be_u32 state_word;  // the state word scripts read of the main object's volume
};
VDK_RECORD_OFFSET(VolumeDescriptor, hearing_entries, 0x48);
VDK_RECORD_OFFSET(VolumeDescriptor, hearing_count, 0x50);
VDK_RECORD_OFFSET(VolumeDescriptor, first_neighbour_cell, 0x30);
VDK_RECORD_OFFSET(VolumeDescriptor, neighbour_count, 0x38);
VDK_RECORD_OFFSET(VolumeDescriptor, first_portal_cell, 0x24);
VDK_RECORD_OFFSET(VolumeDescriptor, portal_count, 0x2C);
VDK_RECORD_OFFSET(VolumeDescriptor, first_link_cell, 0x3C);
VDK_RECORD_OFFSET(VolumeDescriptor, link_count, 0x44);
VDK_RECORD_OFFSET(VolumeDescriptor, skip_geometry, 0x7C);
VDK_RECORD_OFFSET(VolumeDescriptor, sector_stamp, 0x7E);
VDK_RECORD_OFFSET(VolumeDescriptor, first_entry_sound, 0x54);
VDK_RECORD_OFFSET(VolumeDescriptor, entry_sound_count, 0x5C);
VDK_RECORD_OFFSET(VolumeDescriptor, keep_parent, 0x194);
VDK_RECORD_OFFSET(VolumeDescriptor, state_word, 0x198);

// ---- Kind 9: the sound-emitter component and the emitter list ---------------------------------

struct SoundEmitterComponent {
  vdk::be_u32 transform;  // the emitter's orientation relative to the object
  vdk::be_u8 flag;        // non-zero: registered (or registers itself at reset)
  vdk::Pad<3> unused_05;
};
VDK_RECORD_SIZE(SoundEmitterComponent, 8);
using SoundEmitterRecord = SoundEmitterComponent;

struct SoundEmitterList {
  vdk::be_u32 first;
  vdk::be_u32 last;
  vdk::be_u32 count;
};
VDK_RECORD_SIZE(SoundEmitterList, 12);
using SoundEmitterRegistry = SoundEmitterList;

struct SoundEmitterEntry {
  vdk::be_u32 next;
  vdk::be_u32 previous;
  vdk::be_u32 list;   // the owning list header
  vdk::be_s32 id;     // from the sound engine
  vdk::be_u32 owner;  // the GameObject
};
VDK_RECORD_SIZE(SoundEmitterEntry, 20);
VDK_RECORD_OFFSET(SoundEmitterEntry, id, 0x0C);
VDK_RECORD_OFFSET(SoundEmitterEntry, owner, 0x10);

inline constexpr vdk::GuestPtr<SoundEmitterList> kSoundEmitterList{0x82BD6D70};

// ---- Persistent objects ------------------------------------------------------------------------

// Objects that survive level changes: a count, then that many object pointers (at most 20).
inline constexpr uint32_t kPersistentObjectSlots = 20;
struct PersistentObjectTable {
  vdk::be_u32 count;
  vdk::be_u32 objects[kPersistentObjectSlots];
};
VDK_RECORD_SIZE(PersistentObjectTable, 84);
inline constexpr vdk::GuestPtr<PersistentObjectTable> kPersistentObjectTable{0x82BFF7C0};

// ---- Motion parameters
// ---------------------------------------------------------------------------

// The tuning values the vector and position script built-ins share (128 bytes), live and backup.
struct MotionParameterBlock {
  vdk::be_f32 floats_a[16];  // +0 .. +0x3C
  vdk::be_u16 counts[6];     // +0x40 .. +0x4A
  vdk::be_f32 floats_b[12];  // +0x4C .. +0x78
  vdk::be_u16 word_7c;
  vdk::be_u16 word_7e;  // never written by the reset
};
VDK_RECORD_SIZE(MotionParameterBlock, 128);
VDK_RECORD_OFFSET(MotionParameterBlock, counts, 0x40);
VDK_RECORD_OFFSET(MotionParameterBlock, floats_b, 0x4C);
VDK_RECORD_OFFSET(MotionParameterBlock, word_7c, 0x7C);
inline constexpr vdk::GuestPtr<MotionParameterBlock> kMotionParameters{0x82BD6CE0};
inline constexpr vdk::GuestPtr<MotionParameterBlock> kMotionParametersBackup{0x82BD6C60};
// Start values only the motion parameter reset reads.
inline constexpr vdk::GuestPtr<vdk::be_f32> kMotionStart939C{0x8200939C};
inline constexpr vdk::GuestPtr<vdk::be_f32> kMotionStart93A4{0x820093A4};

// ---- Errors ------------------------------------------------------------------------------------

// The object model's module number byte for error reports.
inline constexpr vdk::GuestPtr<vdk::be_u8> kObjectErrorModule{0x82836E18};
// Codes below kObjectErrorFatalBelow are fatal reports; the operation goes on after them.
inline constexpr uint16_t kObjectErrorFatalBelow = 48;
inline constexpr uint16_t kErrorSlotFilled = 13;
inline constexpr uint16_t kErrorNullObject = 14;
inline constexpr uint16_t kErrorEmptySlot = 15;

}  // namespace tavo::engine::objects
