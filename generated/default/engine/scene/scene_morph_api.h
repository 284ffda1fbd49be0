// The level variant morph and the animated-model morph instances: what other subsystems call.
// SetMorphHold, StartMorphWalk and StartMorphTargetBlend are in scene_api.h.
#pragma once

#include <cstdint>
#include <vector>

#include <vdk/guest/entry.h>

#include "engine/scene/scene_api.h"
#include "engine/scene/scene_morph_records.h"

namespace tavo::engine::scene {

// ---- The global morph state ------------------------------------------------------------------

// Hold flag 1, the state idle and zeroed (N and the names kept), every animated model below the
// morph scene root reset to state 0.
inline constexpr Entry<0x822324D0, void()> kResetMorphState;
// Once per frame: t moves by the clock's elapsed units times the rate, limited by the mode.
inline constexpr Entry<0x82231A60, void()> kAdvanceMorphBlend;
// Once per frame after the advance: steps the walk or ends the transition, bringing every model
// up to the final blend.
inline constexpr Entry<0x82232620, void()> kStepMorphState;
// Registers a copy of the name as state N; returns the new N, or 255 when 10 are registered.
inline constexpr Entry<0x822315E8, uint8_t(uint32_t name)> kAddMorphStateName;
inline constexpr Entry<0x82231598, void()> kClearMorphStateNames;
// The first state of that name, 255 for none. Also FindNameIndex.
inline constexpr Entry<0x822316B8, uint8_t(uint32_t name)> kFindMorphStateByName;
inline constexpr Entry<0x822316A8, uint8_t()> kGetMorphStateCount;
inline constexpr Entry<0x82231730, uint8_t()> kIsMorphActive;

// ---- Morph instances -------------------------------------------------------------------------

inline constexpr Entry<0x82232798, uint32_t()> kNewMorphInstance;
inline constexpr Entry<0x822327E8, void(MorphInstancePtr instance)> kFreeMorphInstance;
// Words +0 and +4 of a node's owner record (a morph instance's model and output variant).
inline constexpr Entry<0x82232838, uint32_t(uint32_t record)> kGetNodeOwnerFirstWord;
inline constexpr Entry<0x82232840, void(uint32_t record, uint32_t value)> kSetNodeOwnerFirstWord;
inline constexpr Entry<0x82232848, uint32_t(uint32_t record)> kGetNodeOwnerSecondWord;
inline constexpr Entry<0x82232850, void(uint32_t record, uint32_t value)> kSetNodeOwnerSecondWord;
// Words +72 and +76 of the mesh the instance's model shows at distance 0.
inline constexpr Entry<0x82232858, uint32_t(MorphInstancePtr instance)> kGetMorphMeshWord72;
inline constexpr Entry<0x82232890, uint32_t(MorphInstancePtr instance)> kGetMorphMeshWord76;
inline constexpr Entry<0x822328C8, void(MorphInstancePtr instance, uint32_t value)>
    kSetMorphMeshWord72;
// 1 when the instance was last updated in this transition with the value before the last advance.
inline constexpr Entry<0x82232120, uint32_t(MorphInstancePtr instance)> kIsMorphInstanceCurrent;
// Mode 2: the weight the instance last received in this transition (0.0 otherwise).
inline constexpr Entry<0x82232160, float(MorphInstancePtr instance)> kPreviousMorphWeight;
// Rebuilds the output variant for blend t by the mode, records the update and commits it.
inline constexpr Entry<0x82232448, void(MorphInstancePtr instance, float t)> kApplyMorphToInstance;
inline constexpr Entry<0x82231B48, void(MorphInstancePtr instance, float t)>
    kBlendInstanceKeyframes;
inline constexpr Entry<0x82231EA8, void(MorphInstancePtr instance, float t, float previous)>
    kApplyMorphTarget;
inline constexpr Entry<0x822321A8, void(MorphInstancePtr instance, uint8_t state)>
    kSetInstanceToState;
// Called just before a kind-32 model is drawn: applies a running transition.
inline constexpr Entry<0x82232600, void(MorphInstancePtr instance)> kUpdateOwnerAnimation;
inline constexpr Entry<0x82232578, void(NodePtr node)> kUpdateSubtreeMorphInstances;
inline constexpr Entry<0x822323B0, void(NodePtr node)> kResetSubtreeMorphInstances;
inline constexpr Entry<0x8223261C, void()> kMorphEmptyHook;

// The morph channels of a drawn object that deform a mesh: the target records of its pose
// buffer's current elements (object, its game object, the animation component, the pose buffer)
// whose type is 0 and whose target has kind 1 and leads to the mesh, in pose order, at most max
// of them. A null object has none.
std::vector<uint32_t> MorphChannelTargets(uint32_t object, uint32_t mesh, uint32_t max);
// The same list written to list (max words at most); the number written.
uint32_t CollectMorphChannels(uint32_t list, uint32_t max, uint32_t object, uint32_t mesh);

}  // namespace tavo::engine::scene
