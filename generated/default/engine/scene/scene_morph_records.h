// The level's variant morph: the one global state that says which variant state the scene shows
// and how it blends between states, and the per-model record that holds each model's variants.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>


namespace tavo::engine::scene {

inline constexpr uint32_t kMorphStateCapacity = 10;

// Transition modes.
inline constexpr uint8_t kMorphIdle = 0;
inline constexpr uint8_t kMorphWalk = 1;         // keyframe walk around the ring of states
inline constexpr uint8_t kMorphTargetBlend = 2;  // one state added with a moving weight

// The global morph state (guest globals, one after the other).
struct MorphState {
  vdk::be_u8 state_count;  // N, 0 .. 10 (written by the level loading too)
  vdk::be_u8 mode;
  vdk::be_u8 active;
  vdk::be_u8 from_state;          // A
  vdk::be_u32 transition_count;   // + 1 at each start
  vdk::be_u32 duration;           // clock units
  vdk::be_u32 last_clock;         // clock at the last advance
  vdk::be_f32 blend_change;       // of the last advance
  vdk::be_f32 blend;              // t
  vdk::be_f32 blend_before;       // t before the last advance; the final value at completion
  vdk::be_f32 rate;               // blend change per clock unit
  vdk::be_u8 to_state;            // B
  vdk::be_u8 target_state;        // mode 1
  vdk::be_u8 target_variant;      // T, mode 2
  vdk::Pad<1> unused_23;
  vdk::be_f32 target_weight;      // mode 2
  vdk::be_s16 default_element[4]; // zero; stands in for a missing variant's elements
};
VDK_RECORD_SIZE(MorphState, 48);
VDK_RECORD_OFFSET(MorphState, transition_count, 4);
VDK_RECORD_OFFSET(MorphState, last_clock, 12);
VDK_RECORD_OFFSET(MorphState, blend, 20);
VDK_RECORD_OFFSET(MorphState, rate, 28);
VDK_RECORD_OFFSET(MorphState, to_state, 32);
VDK_RECORD_OFFSET(MorphState, target_variant, 34);
VDK_RECORD_OFFSET(MorphState, target_weight, 36);
VDK_RECORD_OFFSET(MorphState, default_element, 40);

inline constexpr vdk::GuestPtr<MorphState> kMorphState{0x82B3C6AC};
// While set, a start request during a running transition is ignored (set by the reset).
inline constexpr vdk::GuestPtr<vdk::be_u8> kMorphHold{0x828392E5};
// The name of each state (copies of the registered strings; an entry may be 0).
inline constexpr vdk::GuestPtr<vdk::be_u32> kMorphStateNames{0x82C607A0};

// A variant's element: four 16-bit components.
struct MorphElement {
  vdk::be_s16 c[4];
};
VDK_RECORD_SIZE(MorphElement, 8);

// The owner of an animated-model node (24 bytes).
struct MorphInstance {
  vdk::be_u32 model;           // its ModelRecord
  vdk::be_u32 output_variant;  // what the renderer applies, or 0
  vdk::be_u32 state_variants;  // N variant pointers (an entry may be 0), or 0
  vdk::be_u32 word_12;
  vdk::be_s32 last_transition;  // transition counter of the last update, -1 for never
  vdk::be_f32 last_blend;       // blend value of the last update
};
VDK_RECORD_SIZE(MorphInstance, 24);
VDK_RECORD_OFFSET(MorphInstance, state_variants, 8);
VDK_RECORD_OFFSET(MorphInstance, last_transition, 16);
VDK_RECORD_OFFSET(MorphInstance, last_blend, 20);

using MorphInstancePtr = vdk::GuestPtr<MorphInstance>;

inline constexpr uint32_t kOwnerMorphInstance = 32;  // owner kind of an animated-model node

}  // namespace tavo::engine::scene
