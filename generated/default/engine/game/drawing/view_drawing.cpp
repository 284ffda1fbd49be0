// The per-view drawing of the level: DrawView, which the frame step calls once per active scene
// view, the scene drawing of one view, its closing with the effects, and the ambient colour from
// the lights of the sector the viewer is in.
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "effects/behaviours/frame/frame_api.h"
#include "effects/particles/views/views_api.h"
#include "engine/game/drawing/view_drawing_records.h"
#include "engine/game/engine_errors_internal.h"
#include "engine/game/game_api.h"
#include "engine/game/game_records.h"
#include "engine/game/drawing/view_drawing_internal.h"
#include "engine/objects/objects_component_api.h"
#include "engine/objects/objects_api.h"
#include "engine/objects/objects_records.h"
#include "engine/scene/scene_api.h"
#include "engine/scene/scene_blend_api.h"
#include "engine/scene/scene_morph_api.h"
#include "engine/transform/transform_records.h"
#include "image_constants.h"
#include "motion/animation/view_slots/view_slots_api.h"
#include "motion/animation/view_slots/view_slots_records.h"
#include "render/context/context_api.h"
#include "render/core/core_api.h"
#include "render/geometry/geometry_api.h"
#include "render/scene_driver/scene_driver_api.h"
#include "script/errors/errors_api.h"

namespace tavo::engine::game {
namespace {


// The view slots the state block keeps records for; a larger index draws nothing.
bool IsViewSlot(uint32_t view) { return view < kViewSlotCount; }

// The translation row (row 3) of a transform's matrix.
inline constexpr uint32_t kTranslationRowOffset =
    static_cast<uint32_t>(offsetof(transform::Transform, matrix) + 12 * sizeof(vdk::be_f32));

// What the scene drawing needs of the view slot's object: the camera point (the translation row
// of the node's global transform), the object's state record and the sector it is in. Empty when
// the slot has no object node, the node no global transform or no object.
struct ViewObject {
  uint32_t camera_point = 0;
  uint32_t state_record = 0;
  uint32_t sector = 0;
};
bool FindViewObject(uint32_t view, ViewObject& found) {
  const uint32_t node_address = motion::animation::kGetViewSlotObject(view);
  if (node_address == 0) return false;
  const vdk::GuestPtr<scene::SceneNode> node{node_address};
  const uint32_t global = node->global.get().address();
  const uint32_t object_address = node->owner;
  if (global == 0 || object_address == 0) return false;
  found.camera_point = global + kTranslationRowOffset;
  const vdk::GuestPtr<objects::GameObject> object{object_address};
  found.state_record = object->object_state;
  found.sector = objects::ObjectVolumeNode(object);
  return true;
}

// One colour component in 0..1 as the colour byte: scaled by the image's colour byte scale (255),
// truncated and saturated, the low 8 bits kept.
uint32_t ColourByte(float component) {
  const float scaled = component * static_cast<float>(*image::kColourByteScale);
  return static_cast<uint32_t>(vdk::ppc::ConvertToInt32TowardZero(scaled)) & 0xFFu;
}

}  // namespace

void ReportViewError(uint16_t code) {
  RaiseEngineError(code);
}

// The walk ends at a null cell, at a cell linked to itself (not examined) and after
// kMaxSectorLightCells cells, so a cyclic list in level data cannot hold the frame.
void ApplyAmbientLightColour(uint32_t sector) {
  vdk::guest::Enter(kApplyAmbientLightColour);
  if (sector == 0) return;
  const uint32_t content = vdk::GuestPtr<scene::SceneNode>{sector}->owner;
  if (content == 0) return;
  const vdk::GuestPtr<render::scene_driver::Volume> volume{content};
  uint32_t cell_address = volume->own_lights.head.get().address();
  for (uint32_t visited = 0; visited < kMaxSectorLightCells && cell_address != 0; ++visited) {
    const vdk::GuestPtr<render::scene_driver::ListCell> cell{cell_address};
    const uint32_t next = cell->next.get().address();
    if (next == cell_address) return;
    const uint32_t light_address = cell->item;
    if (light_address != 0) {
      const vdk::GuestPtr<render::context::Light> light{light_address};
      if (light->kind == kSectorAmbientLightKind) {
        const uint32_t colour = ColourByte(light->second_colour[0]) << 16 |
                                ColourByte(light->second_colour[1]) << 8 |
                                ColourByte(light->second_colour[2]);
        render::core::kSetClearColour(0, colour);
        return;
      }
    }
    cell_address = next;
  }
}
VDK_GUEST_FUNCTION(kApplyAmbientLightColour, ApplyAmbientLightColour);

int32_t DrawSceneView(uint32_t view) {
  vdk::guest::Enter(kDrawSceneView);
  if (!IsViewSlot(view)) return 0;
  const int16_t group = ViewGroup();
  const int16_t id = SceneViewId(view);
  const uint32_t record = SceneViewRecord(view);
  render::core::kSelectViewRenderTarget(static_cast<int16_t>(view));
  render::core::kSetUpViewGroup(group);
  render::core::kClearViewBackground();
  render::context::kResetDrawLists();

  vdk::guest::StackLocal<vdk::be_u32> output;
  if (render::core::kActivateRenderView(group, id, record, output.address()) == 0) {
    ReportViewError(kErrorViewActivation);
    return 0;
  }
  if (*output == 0) return -1;

  scene::kUpdateModelBlends();
  // A slot without a viewer object (or one without its global transform) has no camera point:
  // nothing is drawn, as for a view without output.
  ViewObject viewer;
  if (!FindViewObject(view, viewer)) return -1;
  const objects::component::StateRef state{viewer.state_record};
  objects::kApplyFadeEntries(state);
  ApplyAmbientLightColour(viewer.sector);
  scene::kAdvanceMorphBlend();
  render::scene_driver::kResetScenePerView();
  render::scene_driver::kDrawSceneFrame(
      render::scene_driver::Vec3Ptr{viewer.camera_point}, static_cast<uint16_t>(group),
      static_cast<uint16_t>(id), render::scene_driver::ViewPtr{record},
      render::scene_driver::SceneNodePtr{viewer.sector}, SceneDrawingWord());
  scene::kStepMorphState();
  objects::kRestoreFadedNodes(state);

  render::context::kCloseViewStepA(record);
  render::core::kCaptureViewFrame();
  render::core::kCloseRenderViewB();
  render::context::kCloseViewStepB(record);
  render::context::kCloseViewStepC(record);
  scene::kResetTransformStack();
  render::context::kCloseViewStepD(record);
  render::core::kCloseRenderViewC(group, record);
  return 1;
}
VDK_GUEST_FUNCTION(kDrawSceneView, DrawSceneView);

// Effects advance once a frame: view 0 runs them, the other views draw what view 0 advanced.
void FinishView(uint32_t view) {
  vdk::guest::Enter(kFinishView);
  if (!IsViewSlot(view)) return;
  const uint32_t record = SceneViewRecord(view);
  render::context::kFlushDrawLists();
  render::context::kFlushDrawLists();
  if (render::core::kDeactivateRenderViewGroup(ViewGroup(), SceneViewId(view)) == 0) {
    ReportViewError(kErrorViewDeactivation);
  }
  *kEffectsDrawingFlag = 1;
  if (view == 0) {
    effects::behaviours::kRunEffectsFrame(record);
  } else {
    effects::particles::kDrawEffectsPass(record);
  }
  *kEffectsDrawingFlag = 0;
  render::context::kFlushDrawLists();
  render::core::kRunViewPostProcessStep(static_cast<int16_t>(view));
  render::context::kFinishViewStepA();
  render::context::kFinishViewStepB();
}
VDK_GUEST_FUNCTION(kFinishView, FinishView);

void DrawView(uint32_t view) {
  vdk::guest::Enter(kDrawView);
  kLetterboxStep();
  render::geometry::kResetSpriteBatch();
  if (!IsViewSlot(view)) return;
  const uint32_t picture_in_picture = kEngineStateBlock->inset_node.get().address();
  if (picture_in_picture != 0 && *kViewCycleCounter == 0 && view != 0) return;
  if (*kFrontEndScreenFlag != 0) return;
  const uint32_t step = kEngineStateBlock->start_paused != 0
                            ? 0
                            : static_cast<uint32_t>(kEngineStateBlock->smoothed_frame_ms);
  render::geometry::kAdvanceWavePhases(static_cast<int32_t>(step));
  motion::animation::kApplyViewSlotCamera(view);
  *kSceneDrawingFlag = 1;
  DrawSceneView(view);
  FinishView(view);
  if (*kViewCycleCounter != 0) render::core::kResetFrameClearColour();
}
VDK_GUEST_FUNCTION(kDrawView, DrawView);

}  // namespace tavo::engine::game
