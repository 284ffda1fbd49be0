// Model blending: working copies of a game object's models whose level meshes are blended from a
// base model toward up to ten target models. What other subsystems call (GetBlendSlotModel and
// StopMode5BlendsOfOwner are in scene_api.h).
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "engine/scene/scene_api.h"
#include "engine/scene/scene_blend_records.h"

namespace tavo::engine::scene {

using U32Cell = vdk::GuestPtr<vdk::be_u32>;

// ---- Slot lookups ----------------------------------------------------------------------------

// The first used slot of the owner under the key, -1 for none.
inline constexpr Entry<0x82238CA8, int16_t(NodePtr owner, uint16_t key)> kFindBlendSlot;
inline constexpr Entry<0x82238C58, uint8_t(NodePtr owner)> kOwnerHasBlendSlot;
// The last used slot of the owner whose base model's first level mesh is the mesh, -1 for none.
inline constexpr Entry<0x82239118, int16_t(NodePtr owner, uint32_t mesh)> kFindBlendSlotByBaseMesh;
// For the slot of the base mesh: each target's level table and current weight; their count.
inline constexpr Entry<0x82239180, uint32_t(uint32_t tables, uint32_t weights, uint32_t capacity,
                                            NodePtr owner, uint32_t mesh)>
    kGetBlendTargets;
// The owner's template level tables (indirect) whose first mesh is the mesh; their count.
inline constexpr Entry<0x82239078,
                       uint32_t(uint32_t tables, uint32_t unused, NodePtr owner, uint32_t mesh)>
    kCollectLevelTablesUsingMesh;

// ---- Table maintenance -----------------------------------------------------------------------

inline constexpr Entry<0x82238A90, void()> kClearAllBlendSlots;
// Zeroes a used slot; an unused one keeps its cached working model.
inline constexpr Entry<0x82238808, void(BlendSlotPtr slot)> kClearBlendSlot;
// The word at +0 and at +4 of the record (reached through the image's routine tables).
inline constexpr Entry<0x82237490, uint32_t(uint32_t record)> kGetRecordWord0;
inline constexpr Entry<0x82237498, uint32_t(uint32_t record)> kGetRecordWord4;
inline constexpr Entry<0x822374A0, uint32_t()> kAlwaysOne;

// ---- Working-model meshes --------------------------------------------------------------------

// A deep copy of the mesh on the second channel, 0 when it could not be built whole (nothing of
// it is left allocated then).
inline constexpr Entry<0x82239348, uint32_t(uint32_t source)> kCopyDynamicMesh;
// Frees the mesh in the cell with what it owns and clears the cell.
inline constexpr Entry<0x822398D8, void(U32Cell cell)> kFreeDynamicMesh;
// Frees a working model: its level meshes, its level table and the record.
inline constexpr Entry<0x82239A20, void(ModelPtr model)> kReleaseSlotModel;

// ---- Creation --------------------------------------------------------------------------------

// Fixed weights, 0-based model indexes; the slot index, or -1.
inline constexpr Entry<0x82237AC8,
                       int16_t(NodePtr owner, int16_t base, uint32_t indexes, uint8_t count,
                               uint32_t weights, uint16_t key, uint8_t mode)>
    kSpawnFromTemplate;
// Weights moving from start to target over the duration; indexes counted from 1 (the caller's
// array is decreased in place).
inline constexpr Entry<0x82237690,
                       int16_t(NodePtr owner, int16_t base, uint32_t indexes, uint8_t count,
                               int32_t duration, uint32_t start_weights, uint32_t target_weights,
                               uint8_t mode, uint16_t key)>
    kSpawnFromTemplateTimed;
// SpawnFromTemplate without the compatibility check.
inline constexpr Entry<0x82237F98,
                       int16_t(NodePtr owner, int16_t base, uint32_t indexes, uint8_t count,
                               uint32_t weights, uint16_t key, uint8_t mode)>
    kSpawnFromTemplateUnchecked;
// Registers the first unused slot under the key (the slot stays unused); -1 for none.
inline constexpr Entry<0x822374A8, int16_t(NodePtr owner, uint16_t key)> kReserveBlendSlotForKey;
inline constexpr Entry<0x82237548,
                       uint8_t(NodePtr owner, int16_t base, uint32_t indexes, uint8_t count)>
    kAreBlendTargetsCompatible;

// ---- Update and blending ---------------------------------------------------------------------

// Once per frame: advances the timed blends, ends them by mode, rebuilds their meshes.
inline constexpr Entry<0x82238850, void()> kUpdateModelBlends;
// The working model's level meshes = base + sum of weight x (target - base).
inline constexpr Entry<0x822383A0, void(BlendSlotPtr slot)> kBlendSlotMeshes;
inline constexpr Entry<0x822387A0, void(BlendSlotPtr slot)> kNotifySlotMeshesChanged;
// Blends the slot unless it is in mode 5 (the animation system, while it draws the owner).
inline constexpr Entry<0x82238DC8, void(uint16_t slot)> kBlendSlotWhenDrawn;
inline constexpr Entry<0x82239340, void()> kSkipSlotBlend;
// 1 while the owner's blend under the key moves (always for mode 3), else 0.
inline constexpr Entry<0x82238B70, uint8_t(NodePtr owner, uint16_t key)> kIsModelBlendRunning;

// ---- Stopping and level teardown -------------------------------------------------------------

// Hands the first node of the subtree that shows the old owner to the new one (kind 8, or 1 for
// none); 1 when a node was changed.
inline constexpr Entry<0x82238D10, uint8_t(NodePtr node, uint32_t old_owner, uint32_t new_owner)>
    kReplaceNodeModel;
// 0 after stopping the blend (its working model cached), -1 for a key without a used slot.
inline constexpr Entry<0x82238EC0, int32_t(NodePtr owner, uint16_t key)> kStopModelBlend;
inline constexpr Entry<0x82238FE0, void()> kReleaseAllBlendSlots;
// Empties every slot except, while the keep-objects byte is set, the used slots of persistent
// objects.
inline constexpr Entry<0x82238AA8, void()> kResetBlendSlotsForLevel;

}  // namespace tavo::engine::scene
