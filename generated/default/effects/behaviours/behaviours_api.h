// Effect behaviours: the entries other subsystems call.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::effects::behaviours {

// ---- Segment lists: five numbered lists of point pairs (set 0 to 4), drawn while the switch
// word 0x8288B484 is set. A set number of 5 or more, or a capacity of 0, is a broken contract of
// the caller.

// Frees the set's old element array and makes room for capacity segments: count 0, level 1.0.
// Also known as AllocateSegmentSet, AllocatePointPairSlot.
inline constexpr vdk::guest::Entry<0x82196A80, void(uint32_t set, uint32_t capacity)>
    kResizeSegmentList;
inline constexpr auto kAllocatePointPairSlot = kResizeSegmentList;
// Appends the pair (a, b) while the set has room. Also known as AppendSegment, AppendPointPair.
inline constexpr vdk::guest::Entry<0x82196B30, void(uint32_t set, uint32_t a, uint32_t b)>
    kAddSegment;
inline constexpr auto kAppendPointPair = kAddSegment;
// The set's level, clamped to 0.0 .. 1.0. Also known as SetSegmentSetParameter.
inline constexpr vdk::guest::Entry<0x82196A38, void(uint32_t set, float level)>
    kSetSegmentListIntensity;
inline constexpr auto kSetPointPairSlotLevel = kSetSegmentListIntensity;
// Frees the set's element array; capacity and count 0. Also known as ReleaseSegmentSet,
// FreeSegmentList.
inline constexpr vdk::guest::Entry<0x82196990, void(uint32_t set)> kReleasePointPairSlot;
inline constexpr auto kFreeSegmentList = kReleasePointPairSlot;
// Stores on in the switch word (the first argument is not used). Also known as
// SetSegmentDrawingWord, SetPointPairMaterial.
inline constexpr vdk::guest::Entry<0x82196A28, void(uint32_t unused, uint32_t on)>
    kSetEffectLayerEnabled;
inline constexpr auto kSetPointPairMaterial = kSetEffectLayerEnabled;

// The number of segment lists.
inline constexpr uint32_t kSegmentListCount = 5;

// ---- Entries the script built-ins call

// Finds handle in the behaviour table and calls the object's Trigger (virtual slot 2); a non-zero
// result sets its finished byte. Returns that result (0 when the handle is not in the table or
// does not resolve).
inline constexpr vdk::guest::Entry<0x821A2D18, uint32_t(uint32_t handle)>
    kTriggerEffectBehaviourById;
// Re-starts the behaviour of handle in place as behaviour id (id_plus_10000 - 10000) with the
// position, the second vector, the material word and the float: the factory in reuse mode. Also
// StartEffectBehaviourById.
inline constexpr vdk::guest::Entry<0x821A5028,
                                   void(uint32_t handle, uint32_t id_plus_10000, uint32_t position,
                                        uint32_t second, uint32_t material, float value)>
    kRecreateEffectBehaviour;
inline constexpr auto kStartEffectBehaviourById = kRecreateEffectBehaviour;

// The handle the factory allocated last (0x8288D5B4; 0 after a failed allocation). Also
// GetLastEffectBehaviour.
inline constexpr vdk::guest::Entry<0x821A2D08, uint32_t()> kReadEffectStateWord;
inline constexpr auto kGetLastEffectBehaviour = kReadEffectStateWord;

// Draws the screen text effect whose id the text effect word holds on the view of the metrics (none
// while the word is 0), then flushes the immediate batch.
inline constexpr vdk::guest::Entry<0x821A38C8, void(uint32_t metrics)> kDrawScreenTextEffect;

// ---- The behaviour factory

// Creates behaviour index (1 to 34, 999; the effect id less 10000) at position with the second
// vector, the material word and the float scale; takes a free slot of the behaviour table first
// (nothing when none is free). With the spawn parameters armed the dispatcher passes vector_a and
// vector_b (the two parameter vectors), their word and value; otherwise 0, 0, 0 and 0.0. Only id 9
// reads an extra: the float vector_a names (0.0 when vector_a is 0). r7 is not read. No result.
inline constexpr vdk::guest::Entry<0x821A39A0,
                                   void(uint32_t index, uint32_t position, uint32_t direction,
                                        uint32_t material, uint32_t unused, uint32_t vector_a,
                                        uint32_t vector_b, uint32_t word, float scale, float value)>
    kCreateEffectBehaviour;

// ---- The per-frame effect pass

// The effect pass of one view's frame (reads the scene frame driver's surface-pass word).
inline constexpr vdk::guest::Entry<0x82196290, void(uint32_t view)> kRunEffectsFrame;
// Draws the registered behaviours for the view (its camera transform).
inline constexpr vdk::guest::Entry<0x82196FC0, void(uint32_t view)> kDrawEffectBehaviours;

// ---- The behaviour table and the combo display

// Destroys every registered behaviour and clears the 8192-byte behaviour table (the effects
// reset runs it). Also ResetEffectBehaviours.
inline constexpr vdk::guest::Entry<0x821A2DB8, void()> kClearEffectBehaviourTable;
// Draws the combo display on the sprite target when the selector-1 combo handle resolves (the
// screen layer runs it after its sprites). Also DrawActiveComboWindow, ScreenSpritesDoneHook.
inline constexpr vdk::guest::Entry<0x821A36A0, void(uint32_t target)> kDrawComboOverlay;
inline constexpr auto kDrawActiveComboWindow = kDrawComboOverlay;

}  // namespace tavo::effects::behaviours
