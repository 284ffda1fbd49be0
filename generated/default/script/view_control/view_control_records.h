// The view motion records: one 684-byte record per view slot that drives the object bound to the
// slot around its subject (the follow controller of the vector family is the same record), the
// motion globals every motion step shares (the axis inputs of the step and the motion parameter
// block), and the console-image data they read.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "engine/transform/transform_records.h"

namespace tavo::script::view_control {

using engine::transform::Vector3;

// ---- The view motion record (684 bytes)
// The first 25 words are variable slots: each holds the guest address of a script variable of
// some object, bound by the vector family's variable binding procedure in groups of five. The
// slots the motion steps read are named below by their index (word n at +4 x n).
inline constexpr uint32_t kMotionVariableSlots = 25;
inline constexpr uint32_t kSlotInputA = 0;          // int32 axis value A
inline constexpr uint32_t kSlotInputB = 1;          // int32 axis value B
inline constexpr uint32_t kSlotInputC = 2;          // int32 axis value C (the yaw input)
inline constexpr uint32_t kSlotInputD = 3;          // int32 axis value D (the pitch input)
inline constexpr uint32_t kSlotInputRate = 5;       // float rate factor of step C's smoothing
inline constexpr uint32_t kSlotAimTarget = 10;      // word: step C's aim target's owner, 0 none
inline constexpr uint32_t kSlotLockedTarget = 11;   // word receiving the locked target, or 0
inline constexpr uint32_t kSlotGateByte = 15;       // byte gating steps B and C
inline constexpr uint32_t kSlotAimAtTarget = 16;    // byte: step C aims at the aim target
inline constexpr uint32_t kSlotRecentre = 17;       // signed byte: recentre the pitch
inline constexpr uint32_t kSlotResetRequest = 18;   // byte: reset the record (cleared by it)
inline constexpr uint32_t kSlotInputCSwitch = 19;   // byte read into +596 on entering style 2
inline constexpr uint32_t kSlotAimDirection = 20;   // float32[3] receiving the aim direction
inline constexpr uint32_t kSlotResetPosition = 21;  // float32[3] point near which a reset runs

// Candidates (also the follow controller's node list and partner list).
inline constexpr uint32_t kMotionCandidates = 4;

struct ViewMotionRecord {
  vdk::be_u32 variable_slots[kMotionVariableSlots];
  vdk::be_u32 driven_node;   // owner record of the driven object (the set-up node)
  vdk::be_u32 subject_node;  // owner record of the subject (the followed node)
  vdk::be_u32 second_node;   // a second object, never accepted as a locked target
  vdk::Pad<4> unused_70;
  vdk::be_u32 candidates[kMotionCandidates];      // candidate targets (the node list)
  vdk::be_u32 candidate_hits[kMotionCandidates];  // hit record of candidate k (its partner)
  vdk::be_s16 candidate_count;                    // entries in use, 0 to 4
  vdk::Pad<2> unused_96;
  vdk::be_u32 render_view;       // the view's RenderView (112 bytes each from 0x82C06314)
  vdk::be_u32 state_record;      // the driven object's ObjectStateRecord
  vdk::be_u32 aim_target;        // step C: the target read through slot 10 in this step
  vdk::be_u32 subject_position;  // address of the subject's world position (transform +52)
  vdk::be_u32 subject_motion;    // address of a float32[3] motion vector of the subject
  vdk::be_f32 tuning_ac;
  vdk::be_f32 tuning_b0;
  vdk::be_f32 tuning_b4;
  Vector3 aim_point;     // world coordinates
  Vector3 reticle;       // screen x, y and depth
  Vector3 subject_axis;  // step A: the subject's second axis; B: its heading; C: horizontal
  vdk::Pad<12> unused_dc;
  Vector3 hit_normal;  // of the last accepted probe hit
  Vector3 hit_point;   // of the last accepted probe hit
  Vector3 probe_side_a;
  Vector3 probe_side_b;
  vdk::Pad<36> unused_118;
  Vector3 target_point;
  Vector3 last_position;  // step B: the driven object's position after its last step
  Vector3 heading;
  Vector3 fallback_heading;
  vdk::be_f32 value_16c;
  vdk::be_f32 value_170;
  vdk::Pad<12> unused_174;
  vdk::be_f32 value_180;
  Vector3 probe_start;
  Vector3 probe_delta;
  Vector3 look_direction;       // the negated second axis of the driven object (offset base)
  Vector3 last_look_direction;  // step B: the look direction of its last step
  vdk::be_u32 driven_position;  // address of the driven object's world position
  vdk::be_s32 heading_index;    // quantised heading angle
  vdk::be_f32 base_pitch;       // also the distance set's first value
  vdk::be_f32 lowest_pitch;
  vdk::be_f32 highest_pitch;
  vdk::be_f32 published_pitch;  // handed to state variable 579 (the first orbit angle)
  vdk::be_f32 pitch;            // the current pitch (the first orbit angle's rest value)
  vdk::be_f32 pitch_offset;     // accumulated from input D
  vdk::be_f32 slope_angle;
  vdk::be_f32 yaw_offset;  // accumulated from input C (the second orbit angle)
  vdk::be_f32 nominal_distance;
  vdk::be_f32 distance;       // the current distance (the orbit arm's length)
  vdk::be_f32 last_distance;  // step B: the distance of its last step
  vdk::be_f32 facing_angle;   // from the look direction to the subject's facing
  vdk::Pad<4> unused_1ec;
  vdk::be_f32 smoothed_input_c;
  vdk::be_f32 smoothed_input_d;
  vdk::Pad<4> unused_1f8;
  vdk::be_u32 focus_state;  // state id of the subject that skips adjustments (focus kind)
  vdk::be_u32 word_200;
  vdk::be_u32 word_204;
  vdk::Pad<4> unused_208;
  vdk::be_u32 second_state;  // a second such state id
  vdk::be_u32 late_state;    // the state id of the late focus
  vdk::Pad<4> unused_214;
  vdk::be_u32 word_218;
  vdk::be_u32 in_focus;   // 1 while the subject is in focus_state
  vdk::be_u32 free_mode;  // non-zero: free mode (the linear steering, digital C and D)
  vdk::be_u32 pitch_frozen;
  vdk::be_u32 target_mode;
  vdk::be_u32 stop_marker;  // also the focus start and the recentre request
  vdk::be_u32 recentre_started;
  vdk::be_u32 probe_hit;
  vdk::be_u32 word_238;
  vdk::be_u32 keep_heading;
  vdk::be_u32 derived_pitch_current;
  vdk::be_u32 blocked;
  vdk::be_u32 word_248;
  vdk::be_u32 turn_following;
  vdk::be_u32 force_branch;
  vdk::be_u32 input_c_off;  // non-zero: input C is not read (treated as 0)
  vdk::be_u32 word_258;
  vdk::be_u32 no_candidate_scan;
  vdk::be_f32 turn_distance;  // the distance saved when a turn starts
  vdk::be_u32 focus_stamp;    // engine clock at the last change of in_focus
  vdk::be_u32 input_stamp;    // step B: engine clock of the last input or recentre start
  vdk::Pad<12> unused_26c;
  vdk::be_u32 quad_slot;    // screen-quad slot of the reticle
  vdk::be_u32 view_number;  // slot + 1, or 0
  vdk::be_u8 style;         // rig style (the follow mode) 1, 2 or 3
  vdk::Pad<3> unused_281;
  Vector3 overhead_hit;  // hit point of the overhead probe (the follow trace)
  vdk::be_s32 last_input_d;
  vdk::Pad<4> unused_294;
  vdk::be_u32 word_298;
  vdk::Pad<4> unused_29c;
  vdk::be_u32 ignored_element;  // geometry element the side probes ignore, or 0
  vdk::be_f32 reticle_half_width;
  vdk::be_f32 reticle_half_height;
};
VDK_RECORD_SIZE(ViewMotionRecord, 684);
VDK_RECORD_OFFSET(ViewMotionRecord, driven_node, 100);
VDK_RECORD_OFFSET(ViewMotionRecord, candidates, 116);
VDK_RECORD_OFFSET(ViewMotionRecord, candidate_hits, 132);
VDK_RECORD_OFFSET(ViewMotionRecord, candidate_count, 148);
VDK_RECORD_OFFSET(ViewMotionRecord, render_view, 152);
VDK_RECORD_OFFSET(ViewMotionRecord, subject_position, 164);
VDK_RECORD_OFFSET(ViewMotionRecord, tuning_ac, 172);
VDK_RECORD_OFFSET(ViewMotionRecord, aim_point, 184);
VDK_RECORD_OFFSET(ViewMotionRecord, subject_axis, 208);
VDK_RECORD_OFFSET(ViewMotionRecord, hit_normal, 232);
VDK_RECORD_OFFSET(ViewMotionRecord, probe_side_b, 268);
VDK_RECORD_OFFSET(ViewMotionRecord, target_point, 316);
VDK_RECORD_OFFSET(ViewMotionRecord, fallback_heading, 352);
VDK_RECORD_OFFSET(ViewMotionRecord, value_16c, 364);
VDK_RECORD_OFFSET(ViewMotionRecord, value_180, 384);
VDK_RECORD_OFFSET(ViewMotionRecord, probe_start, 388);
VDK_RECORD_OFFSET(ViewMotionRecord, look_direction, 412);
VDK_RECORD_OFFSET(ViewMotionRecord, driven_position, 436);
VDK_RECORD_OFFSET(ViewMotionRecord, base_pitch, 444);
VDK_RECORD_OFFSET(ViewMotionRecord, published_pitch, 456);
VDK_RECORD_OFFSET(ViewMotionRecord, yaw_offset, 472);
VDK_RECORD_OFFSET(ViewMotionRecord, distance, 480);
VDK_RECORD_OFFSET(ViewMotionRecord, facing_angle, 488);
VDK_RECORD_OFFSET(ViewMotionRecord, smoothed_input_c, 496);
VDK_RECORD_OFFSET(ViewMotionRecord, focus_state, 508);
VDK_RECORD_OFFSET(ViewMotionRecord, second_state, 524);
VDK_RECORD_OFFSET(ViewMotionRecord, word_218, 536);
VDK_RECORD_OFFSET(ViewMotionRecord, in_focus, 540);
VDK_RECORD_OFFSET(ViewMotionRecord, free_mode, 544);
VDK_RECORD_OFFSET(ViewMotionRecord, stop_marker, 556);
VDK_RECORD_OFFSET(ViewMotionRecord, keep_heading, 572);
VDK_RECORD_OFFSET(ViewMotionRecord, blocked, 580);
VDK_RECORD_OFFSET(ViewMotionRecord, turn_following, 588);
VDK_RECORD_OFFSET(ViewMotionRecord, input_c_off, 596);
VDK_RECORD_OFFSET(ViewMotionRecord, no_candidate_scan, 604);
VDK_RECORD_OFFSET(ViewMotionRecord, focus_stamp, 612);
VDK_RECORD_OFFSET(ViewMotionRecord, input_stamp, 616);
VDK_RECORD_OFFSET(ViewMotionRecord, quad_slot, 632);
VDK_RECORD_OFFSET(ViewMotionRecord, style, 640);
VDK_RECORD_OFFSET(ViewMotionRecord, overhead_hit, 644);
VDK_RECORD_OFFSET(ViewMotionRecord, last_input_d, 656);
VDK_RECORD_OFFSET(ViewMotionRecord, word_298, 664);
VDK_RECORD_OFFSET(ViewMotionRecord, ignored_element, 672);
VDK_RECORD_OFFSET(ViewMotionRecord, reticle_half_width, 676);
VDK_RECORD_OFFSET(ViewMotionRecord, variable_slots, 0);
VDK_RECORD_OFFSET(ViewMotionRecord, subject_node, 104);
VDK_RECORD_OFFSET(ViewMotionRecord, second_node, 108);
VDK_RECORD_OFFSET(ViewMotionRecord, state_record, 156);
VDK_RECORD_OFFSET(ViewMotionRecord, aim_target, 160);
VDK_RECORD_OFFSET(ViewMotionRecord, subject_motion, 168);
VDK_RECORD_OFFSET(ViewMotionRecord, tuning_b0, 176);
VDK_RECORD_OFFSET(ViewMotionRecord, tuning_b4, 180);
VDK_RECORD_OFFSET(ViewMotionRecord, reticle, 196);
VDK_RECORD_OFFSET(ViewMotionRecord, hit_point, 244);
VDK_RECORD_OFFSET(ViewMotionRecord, probe_side_a, 256);
VDK_RECORD_OFFSET(ViewMotionRecord, last_position, 328);
VDK_RECORD_OFFSET(ViewMotionRecord, heading, 340);
VDK_RECORD_OFFSET(ViewMotionRecord, value_170, 368);
VDK_RECORD_OFFSET(ViewMotionRecord, probe_delta, 400);
VDK_RECORD_OFFSET(ViewMotionRecord, last_look_direction, 424);
VDK_RECORD_OFFSET(ViewMotionRecord, heading_index, 440);
VDK_RECORD_OFFSET(ViewMotionRecord, lowest_pitch, 448);
VDK_RECORD_OFFSET(ViewMotionRecord, highest_pitch, 452);
VDK_RECORD_OFFSET(ViewMotionRecord, pitch, 460);
VDK_RECORD_OFFSET(ViewMotionRecord, pitch_offset, 464);
VDK_RECORD_OFFSET(ViewMotionRecord, slope_angle, 468);
VDK_RECORD_OFFSET(ViewMotionRecord, nominal_distance, 476);
VDK_RECORD_OFFSET(ViewMotionRecord, last_distance, 484);
VDK_RECORD_OFFSET(ViewMotionRecord, smoothed_input_d, 500);
VDK_RECORD_OFFSET(ViewMotionRecord, word_200, 512);
VDK_RECORD_OFFSET(ViewMotionRecord, word_204, 516);
VDK_RECORD_OFFSET(ViewMotionRecord, late_state, 528);
VDK_RECORD_OFFSET(ViewMotionRecord, pitch_frozen, 548);
VDK_RECORD_OFFSET(ViewMotionRecord, target_mode, 552);
VDK_RECORD_OFFSET(ViewMotionRecord, recentre_started, 560);
VDK_RECORD_OFFSET(ViewMotionRecord, probe_hit, 564);
VDK_RECORD_OFFSET(ViewMotionRecord, derived_pitch_current, 576);
VDK_RECORD_OFFSET(ViewMotionRecord, force_branch, 592);
VDK_RECORD_OFFSET(ViewMotionRecord, word_258, 600);
VDK_RECORD_OFFSET(ViewMotionRecord, turn_distance, 608);
VDK_RECORD_OFFSET(ViewMotionRecord, view_number, 636);
VDK_RECORD_OFFSET(ViewMotionRecord, reticle_half_height, 680);

using MotionRecordRef = vdk::GuestPtr<ViewMotionRecord>;

// The records, one per view slot. The storage runs to 0x82C6CF10 (room for four records, where
// the next module globals begin); view slots are 0 to 2, and an object whose current block names
// another slot has no record.
inline constexpr MotionRecordRef kViewMotionTable{0x82C6C460};
inline constexpr uint32_t kViewMotionSlots = 3;
// Four records fill the 0xAB0 bytes up to the next module globals.
static_assert(4 * sizeof(ViewMotionRecord) == 0xAB0);

// ---- The motion parameter block (96 bytes), filled from image constants by the engine's
// transition byte; the two sprite words by a script procedure.
struct MotionParamBlock {
  vdk::be_f32 base_pitch;          // steps A and C (the first preset's first value)
  vdk::be_f32 nominal_distance;    // steps A and C (the first preset's second value)
  vdk::be_f32 base_pitch_b;        // step B (the second preset)
  vdk::be_f32 nominal_distance_b;  // step B
  vdk::be_f32 focus_pitch;         // while the subject is in the focus state (the third preset)
  vdk::be_f32 focus_distance;
  vdk::be_u32 word_18;  // never written by the fill
  vdk::be_f32 value_1c;
  vdk::be_f32 yaw_rate_divisor;    // of the linear yaw input (the linear steering)
  vdk::be_f32 pitch_rate_divisor;  // of the linear pitch input
  vdk::be_u32 reticle_sprite_a;    // reticle sprite while no object is locked
  vdk::be_u32 reticle_sprite_b;    // while an object is locked
  Vector3 free_effect_a;           // the two vectors of effect 50 with no object locked
  Vector3 free_effect_b;
  Vector3 locked_effect_a;  // and with an object locked
  Vector3 locked_effect_b;
};
VDK_RECORD_SIZE(MotionParamBlock, 96);
VDK_RECORD_OFFSET(MotionParamBlock, focus_pitch, 16);
VDK_RECORD_OFFSET(MotionParamBlock, word_18, 24);
VDK_RECORD_OFFSET(MotionParamBlock, yaw_rate_divisor, 32);
VDK_RECORD_OFFSET(MotionParamBlock, reticle_sprite_a, 40);
VDK_RECORD_OFFSET(MotionParamBlock, free_effect_a, 48);
VDK_RECORD_OFFSET(MotionParamBlock, free_effect_b, 60);
VDK_RECORD_OFFSET(MotionParamBlock, locked_effect_a, 72);
VDK_RECORD_OFFSET(MotionParamBlock, locked_effect_b, 84);
VDK_RECORD_OFFSET(MotionParamBlock, base_pitch_b, 8);
VDK_RECORD_OFFSET(MotionParamBlock, nominal_distance_b, 12);
VDK_RECORD_OFFSET(MotionParamBlock, focus_distance, 20);
VDK_RECORD_OFFSET(MotionParamBlock, value_1c, 28);
VDK_RECORD_OFFSET(MotionParamBlock, pitch_rate_divisor, 36);
VDK_RECORD_OFFSET(MotionParamBlock, reticle_sprite_b, 44);

// ---- The motion globals (168 bytes before the table): the state record of the object whose
// record was looked up last, this step's axis inputs and their activity, and the parameters.
struct MotionGlobals {
  vdk::be_u32 current_state_record;
  vdk::be_s32 input_c;
  vdk::be_s32 input_d;
  vdk::be_s32 input_b;
  vdk::be_s32 input_a;
  vdk::be_u32 input_d_active;
  vdk::be_u32 input_c_active;
  vdk::be_u32 input_b_active;
  vdk::be_u32 input_a_active;
  vdk::Pad<4> unused_24;
  MotionParamBlock params;
  vdk::Pad<32> unused_88;
};
VDK_RECORD_SIZE(MotionGlobals, 168);
VDK_RECORD_OFFSET(MotionGlobals, input_c, 4);
VDK_RECORD_OFFSET(MotionGlobals, input_a, 16);
VDK_RECORD_OFFSET(MotionGlobals, input_d_active, 20);
VDK_RECORD_OFFSET(MotionGlobals, input_a_active, 32);
VDK_RECORD_OFFSET(MotionGlobals, params, 40);
VDK_RECORD_OFFSET(MotionGlobals, input_d, 8);
VDK_RECORD_OFFSET(MotionGlobals, input_b, 12);
VDK_RECORD_OFFSET(MotionGlobals, input_c_active, 24);
VDK_RECORD_OFFSET(MotionGlobals, input_b_active, 28);
static_assert(0x82C6C3B8 + sizeof(MotionGlobals) == 0x82C6C460);

inline constexpr vdk::GuestPtr<MotionGlobals> kMotionGlobals{0x82C6C3B8};
inline constexpr vdk::GuestPtr<MotionParamBlock> kMotionParamBlock{0x82C6C3E0};
static_assert(0x82C6C3B8 + offsetof(MotionGlobals, params) == 0x82C6C3E0);

// The aim lock word (also the follow switch) and the recentre delay (also the switch value).
inline constexpr vdk::GuestPtr<vdk::be_u32> kMotionAimLock{0x82B3CB64};
inline constexpr vdk::GuestPtr<vdk::be_f32> kMotionRecentreDelay{0x8283CC34};

// Image data: the reference axis of the yaw rotation (also the follow reference vector).
inline constexpr vdk::GuestPtr<Vector3> kReferenceAxis{0x8283CD70};

// The vector family's names: a follow controller is a view motion record, the controller table
// the view motion table, the follow input state and parameters the motion globals and their
// parameter block, the follow switch and its value the aim lock and the recentre delay, the
// follow reference vector the reference axis.
using FollowController = ViewMotionRecord;
inline constexpr auto kFollowControllerTable = kViewMotionTable;
inline constexpr auto kFollowInputState = kMotionGlobals;
inline constexpr auto kFollowParams = kMotionParamBlock;
inline constexpr auto kFollowSwitch = kMotionAimLock;
inline constexpr auto kFollowSwitchValue = kMotionRecentreDelay;
inline constexpr auto kFollowReferenceVector = kReferenceAxis;

}  // namespace tavo::script::view_control
