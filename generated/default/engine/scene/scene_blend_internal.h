// What the model-blending files share: the owner's models and key list, level tables and meshes
// read with their bounds, and the callees they reach by address.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "engine/objects/objects_services_api.h"
#include "engine/scene/scene_blend_api.h"
#include "render/context/context_api.h"
#include "render/resources/part_vertex_update_api.h"
#include "render/spatial/spatial_records.h"

namespace tavo::engine::scene::blend {

using KeyListPtr = vdk::GuestPtr<objects::KeyValueList>;
using MeshPtr = vdk::GuestPtr<render::spatial::DynamicMesh>;
using TablePtr = vdk::GuestPtr<render::context::KeyedTable>;

inline constexpr uint32_t kSecondChannel = 1;

using render::context::kGetKeyedTableCount;
using render::context::kNewKeyedTable;
// Tells the renderer that a mesh's vertices changed (an empty hook of the renderer).
inline constexpr auto kMeshChangedHook = render::resources::kEmptyMeshHookB;

// The owner's object core, 0 when the node has no game object or the object no core.
uint32_t ObjectCoreOf(NodePtr owner);
// The owner's model of index i (its template list's entry i), 0 outside the list.
ModelPtr ModelOfIndex(NodePtr owner, int32_t index);
// The owner's blend key list (0 for none).
KeyListPtr KeyListOf(NodePtr owner);

// A model's level count (0 for a model or table of 0), and its mesh of level j read straight
// from the value array (0 past the count).
uint32_t LevelCount(ModelPtr model);
MeshPtr LevelMesh(ModelPtr model, uint32_t level);
uint32_t VertexCount(MeshPtr mesh);

// Slot i of the table.
inline BlendSlotPtr Slot(uint32_t index) {
  return kModelBlendSlots + static_cast<int32_t>(index);
}
inline int16_t IndexOf(BlendSlotPtr slot) {
  return static_cast<int16_t>((slot.address() - kModelBlendSlots.address()) /
                              sizeof(ModelBlendSlot));
}
// A weight of one of the slot's three weight arrays, as its bits (weights are moved raw).
inline vdk::GuestPtr<vdk::be_u32> WeightBits(BlendSlotPtr slot,
                                             vdk::be_f32 (ModelBlendSlot::*array)[kBlendTargetCapacity],
                                             uint32_t i) {
  return slot.Field(array).As<vdk::be_u32>() + static_cast<int32_t>(i);
}
// A slot index read from a key list: -1 for anything outside the table.
int32_t SlotIndexOrNone(int32_t value);

// Empties a slot's 168 bytes.
void ZeroSlot(BlendSlotPtr slot);

int16_t FindBlendSlot(NodePtr owner, uint16_t key);
uint8_t ReplaceNodeModel(NodePtr node, uint32_t old_owner, uint32_t new_owner);
void ClearBlendSlot(BlendSlotPtr slot);
void BlendSlotMeshes(BlendSlotPtr slot);
void NotifySlotMeshesChanged(BlendSlotPtr slot);
uint32_t CopyDynamicMesh(uint32_t source);
void FreeDynamicMesh(U32Cell cell);
void ReleaseSlotModel(ModelPtr model);

}  // namespace tavo::engine::scene::blend
