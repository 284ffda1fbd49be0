// The five view slots: which object node each view follows, the camera it owns, their reset and
// reassignment from the objects' state blocks, the cameras made at level load, the release at
// level end and the per-frame camera update.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/game/game_api.h"
#include "engine/game/game_records.h"
#include "engine/memory/memory_api.h"
#include "engine/objects/lists/engine_lists_records.h"
#include "engine/objects/objects_api.h"
#include "engine/objects/objects_component_api.h"
#include "engine/objects/objects_component_records.h"
#include "engine/objects/objects_records.h"
#include "engine/scene/scene_records.h"
#include "engine/transform/transform_api.h"
#include "engine/transform/transform_axes_api.h"
#include "motion/animation/view_slots/view_slots_api.h"
#include "motion/animation/view_slots/view_slots_records.h"
#include "render/core/cameras/camera_records.h"
#include "render/core/core_api.h"
#include "render/spatial/spatial_api.h"

namespace tavo::motion::animation {
namespace {

using engine::objects::ObjectStateBlock;
using engine::objects::ObjectStateRecord;
using engine::scene::SceneNode;
using engine::transform::Transform;
using engine::transform::Vector3;
using SlotPtr = vdk::GuestPtr<ViewSlot>;
using BlockPtr = vdk::GuestPtr<ObjectStateBlock>;

inline constexpr uint32_t kGameObjectNode = 2;
inline constexpr int32_t kNoViewSlot = -1;
inline constexpr uint32_t kViewSlotCameraKind = render::core::kCameraPerspective;

// A slot exists for 0 to 4 once the table is made (its word is 0 before).
bool IsSlotIndex(int64_t index) {
  return index >= 0 && index < static_cast<int64_t>(kViewSlotCount) && *kViewSlotTable != 0u;
}

SlotPtr SlotAt(uint32_t index) {
  return SlotPtr(uint32_t{*kViewSlotTable}) + index;
}

// The game object of an object node (its word +4 when the node's type is 2), else 0.
uint32_t GameObjectOf(uint32_t node) {
  if (node == 0) return 0;
  const auto& n = vdk::guest::At<SceneNode>(node);
  return n.owner_kind == kGameObjectNode ? uint32_t{n.owner} : 0;
}

// The object's state record (game object +16) and one of its blocks, 0 where a link is 0.
vdk::GuestPtr<ObjectStateRecord> StateRecordOf(uint32_t node) {
  const uint32_t object = node == 0 ? 0 : uint32_t{vdk::guest::At<SceneNode>(node).owner};
  if (object == 0) return vdk::GuestPtr<ObjectStateRecord>(0u);
  return vdk::GuestPtr<ObjectStateRecord>(
      uint32_t{vdk::guest::At<engine::objects::GameObject>(object).object_state});
}
BlockPtr CurrentBlockOf(uint32_t node) {
  const auto record = StateRecordOf(node);
  return BlockPtr(record.address() == 0 ? 0u : uint32_t{record->current_block});
}

// Calls visit(object node) for each node of the object list, at most kMaxObjectListWalk of them
// (a list from level data may loop); visit returns true to stop.
template <class Visit>
void ForEachListedObject(Visit&& visit) {
  uint32_t entry = engine::objects::kStateNodeList->first;
  for (uint32_t n = 0; entry != 0 && n < kMaxObjectListWalk; ++n) {
    const auto& e = vdk::guest::At<engine::objects::StateNodeEntry>(entry);
    if (visit(uint32_t{e.node})) return;
    entry = e.links.next;
  }
}

// The state block a slot request is read from asks for the slot it names: view-bound flag set
// and an index other than -1.
bool RequestsSlot(BlockPtr block) {
  return block.address() != 0 && block->flag_79 != 0 && block->word_74 != kNoViewSlot;
}

}  // namespace

uint32_t GetViewSlot(int32_t index) {
  vdk::guest::Enter(kGetViewSlot);
  return IsSlotIndex(index) ? SlotAt(static_cast<uint32_t>(index)).address() : 0;
}
VDK_GUEST_FUNCTION(kGetViewSlot, GetViewSlot);

// The index comes from object data (a state block's slot request) as well as from the callers:
// outside 0 to 4 there is no slot, and nothing is read or written.
uint32_t GetViewSlotObject(uint32_t index) {
  vdk::guest::Enter(kGetViewSlotObject);
  return IsSlotIndex(index) ? uint32_t{SlotAt(index)->object_node} : 0;
}
VDK_GUEST_FUNCTION(kGetViewSlotObject, GetViewSlotObject);

void SetViewSlotObject(uint32_t index, uint32_t object) {
  vdk::guest::Enter(kSetViewSlotObject);
  if (!IsSlotIndex(index)) return;
  const SlotPtr slot = SlotAt(index);
  slot->object_node = object;
  slot->active = 1;
}
VDK_GUEST_FUNCTION(kSetViewSlotObject, SetViewSlotObject);

void ResetViewSlots() {
  vdk::guest::Enter(kResetViewSlots);
  if (*kViewSlotTable == 0u) return;
  for (uint32_t i = 0; i < kViewSlotCount; ++i) {
    const SlotPtr slot = SlotAt(i);
    slot->word_4 = 0;
    slot->active = 0;
  }
  ForEachListedObject([](uint32_t node) {
    const BlockPtr block = CurrentBlockOf(node);
    if (RequestsSlot(block)) SetViewSlotObject(static_cast<uint32_t>(int32_t{block->word_74}), node);
    return false;
  });
}
VDK_GUEST_FUNCTION(kResetViewSlots, ResetViewSlots);

void CreateViewSlotCameras() {
  vdk::guest::Enter(kCreateViewSlotCameras);
  ResetViewSlots();
  const bool phase2 = engine::game::kGetLoadingControlByte() != 0;
  if (phase2) {
    if (engine::game::kGetAltChannelMode() == 1) {
      engine::memory::kSelectChannelPair3();
    } else {
      engine::memory::kSelectChannelPair2();
    }
  }
  for (uint32_t i = 0; i < kViewSlotCount && *kViewSlotTable != 0u; ++i) {
    const SlotPtr slot = SlotAt(i);
    render::core::kCreateCamera(slot.Field(&ViewSlot::camera).As<vdk::be_ptr<render::core::Camera>>(),
                                kViewSlotCameraKind);
    const render::core::CameraPtr camera(uint32_t{slot->camera});
    // An exhausted channel leaves no camera (0): there is no lens to set.
    if (camera.address() != 0)
      render::core::kSetCameraLens(camera, *image::kImageFloat539C, *image::kImageFloat5DD0);
    kSlotCameras[i] = camera.address();
    render::core::kSetRenderViewCamera(static_cast<int16_t>(*kSlotViewGroup),
                                       static_cast<int16_t>(kSlotViewIds[i]), camera);
  }
  engine::memory::kSelectChannelPair1();
  engine::objects::kResetMotionParameters();
  ResetViewSlots();
  if (phase2) engine::game::kEnterMemoryPhase1();
}
VDK_GUEST_FUNCTION(kCreateViewSlotCameras, CreateViewSlotCameras);

uint32_t RefTargetFlagSet(uint32_t node) {
  vdk::guest::Enter(kRefTargetFlagSet);
  const uint32_t object = GameObjectOf(node);
  return object != 0 && vdk::guest::At<engine::objects::GameObject>(object).object_state != 0u ? 1
                                                                                               : 0;
}
VDK_GUEST_FUNCTION(kRefTargetFlagSet, RefTargetFlagSet);

void ReleaseLevelViewSlots() {
  vdk::guest::Enter(kReleaseLevelViewSlots);
  if (*kViewSlotTable == 0u) return;
  for (int32_t i = 3; i >= 0; --i) {
    const SlotPtr slot = SlotAt(static_cast<uint32_t>(i));
    const uint32_t node = slot->object_node;
    if (node == 0) continue;
    if (engine::objects::kIsPersistentObject(engine::objects::ObjectPtr(GameObjectOf(node))) == 0)
      slot->active = 0;
  }
}
VDK_GUEST_FUNCTION(kReleaseLevelViewSlots, ReleaseLevelViewSlots);

// The camera looks along the node's -Y axis: the node's global transform with the axis rows X, Z
// and -Y (sign bits flipped) places the camera in the world, and the camera's transform is its
// inverse (a camera's transform maps the world into camera space); the slot's view takes the
// camera and the view's culling state is rebuilt out to the camera's far distance. A slot without
// an object or a camera (before the level's cameras are made) is left alone.
void ApplyViewSlotCamera(uint32_t index) {
  vdk::guest::Enter(kApplyViewSlotCamera);
  const uint32_t slot_address = GetViewSlot(static_cast<int32_t>(index));
  if (slot_address == 0) return;
  const SlotPtr slot(slot_address);
  const uint32_t node = slot->object_node;
  const render::core::CameraPtr camera(uint32_t{slot->camera});
  if (node == 0 || camera.address() == 0) return;
  const vdk::GuestPtr<Transform> global(
      vdk::guest::At<SceneNode>(node).global.get().address());
  if (global.address() == 0) return;
  vdk::guest::StackLocal<Transform> camera_transform;
  vdk::guest::StackLocal<Vector3> x;
  vdk::guest::StackLocal<Vector3> y;
  vdk::guest::StackLocal<Vector3> z;
  engine::transform::kGetTransformAxes(global, x.ptr(), y.ptr(), z.ptr());
  *camera_transform = *global;
  for (uint32_t k = 0; k < 3; ++k) {
    auto& word = y.ptr().As<vdk::be_u32>()[k];
    word = uint32_t{word} ^ 0x80000000u;
  }
  engine::transform::kSetTransformAxes(camera_transform.ptr(), x.ptr(), z.ptr(), y.ptr());
  engine::transform::kInvertRigidTransform(camera_transform.ptr(), camera_transform.ptr());
  render::core::kSetCameraTransform(camera, camera_transform.ptr());
  render::core::kSetRenderViewCamera(static_cast<int16_t>(*kSlotViewGroup),
                                     static_cast<int16_t>(kSlotViewIds[index]), camera);
  render::spatial::kUpdateViewCullingState(SlotViewCopy(index), camera->far_distance);
}
VDK_GUEST_FUNCTION(kApplyViewSlotCamera, ApplyViewSlotCamera);

uint32_t FindMarkedObject(int32_t n) {
  vdk::guest::Enter(kFindMarkedObject);
  int32_t count = 0;
  uint32_t found = 0;
  ForEachListedObject([&](uint32_t node) {
    const BlockPtr block = CurrentBlockOf(node);
    if (block.address() != 0 &&
        engine::objects::kGetStateBlockByte122(engine::objects::component::BlockRef(block.address())) != 0)
      ++count;
    if (count == n) {
      found = node;
      return true;
    }
    return false;
  });
  return found;
}
VDK_GUEST_FUNCTION(kFindMarkedObject, FindMarkedObject);

// The per-object camera activation that precedes the slot updates is the world sequencing's and
// has no entry yet; the slots' cameras are applied here.
void UpdateViewSlots() {
  vdk::guest::Enter(kUpdateViewSlots);
  if (*kViewSlotTable == 0u) return;
  for (int32_t i = 3; i >= 0; --i) {
    if (SlotAt(static_cast<uint32_t>(i))->active != 0) ApplyViewSlotCamera(static_cast<uint32_t>(i));
  }
}
VDK_GUEST_FUNCTION(kUpdateViewSlots, UpdateViewSlots);

}  // namespace tavo::motion::animation
