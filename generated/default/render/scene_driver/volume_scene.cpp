// One view of the level from a start volume node: the contents of the start volume and of the
// volumes seam-linked to it, each with its view-test outcome, then the objects standing in them.
#include <vector>

#include "engine/game/game_api.h"
#include "engine/objects/objects_component_api.h"
#include "engine/scene/scene_api.h"
#include "engine/scene/scene_drawing_api.h"
#include "render/context/context_api.h"
#include "render/scene_driver/scene_frame_internal.h"
#include "render/spatial/spatial_api.h"

namespace tavo::render::scene_driver {

namespace {

using frame::SelfLinked;

bool LinkDrawn(vdk::GuestPtr<SeamLink> link) {
  return kLinkOverride->get() == 1 || link->link_kind != kDrawnOnlyOnOverride;
}

// A link that names no volume node with a Volume keeps its entry but draws nothing.
bool LeadsToVolume(vdk::GuestPtr<SeamLink> link) {
  return frame::HoldsVolume(SceneNodePtr(link->link_target));
}

}  // namespace

void DrawVolumeScene(Vec3Ptr viewer, ViewPtr view, SceneNodePtr start_node, uint32_t draw_flags) {
  vdk::guest::Enter<"DrawVolumeScene">();
  if (start_node.address() == 0) return;  // a window whose destination stands in no volume
  const vdk::GuestPtr<Volume> volume = frame::VolumeOf(start_node);
  if (volume.address() == 0) return;
  // The chain is read once; its count bounds the walk, and a chain that loops ends at the first
  // link met again. Entry 0 is the start volume's outcome, entry i + 1 the i-th link's; an entry
  // not written (a skipped link, objects-only mode) counts as wholly inside the view.
  const std::vector<vdk::GuestPtr<SeamLink>> links =
      frame::SeamChain(start_node, GetVolumeSeamLinkWord(start_node), SelfLinked::kEndsBefore);
  std::vector<uint32_t> outcomes(links.size() + 1, kOutcomeWhollyInside);

  PushVisibleVolumeLights(view, start_node);
  engine::scene::kResetViewTransformStack(view.address());
  const bool objects_only = kSceneFrameWords->objects_only_mode != 0;
  if (!objects_only) outcomes[0] = DrawVolumeContents(viewer, view, start_node, draw_flags);
  if (!objects_only && frame::LoadingScreenActive() == 0) {
    for (size_t i = 0; i < links.size(); ++i) {
      if (LinkDrawn(links[i]) && LeadsToVolume(links[i]))
        outcomes[i + 1] =
            DrawVolumeContents(viewer, view, SceneNodePtr(links[i]->link_target), draw_flags);
    }
  }
  DrawVolumeObjects(viewer, view, start_node, draw_flags, outcomes[0]);
  if (frame::LoadingScreenActive() == 0) {
    for (size_t i = 0; i < links.size(); ++i) {
      if ((kSceneFrameWords->objects_only_mode != 0 || LinkDrawn(links[i])) &&
          LeadsToVolume(links[i]))
        DrawVolumeObjects(viewer, view, SceneNodePtr(links[i]->link_target), draw_flags,
                          outcomes[i + 1]);
    }
  }
  context::kClearActiveLights();
}

void DrawVolumeObjects(Vec3Ptr viewer, ViewPtr view, SceneNodePtr volume_node, uint32_t draw_flags,
                       uint32_t outcome) {
  vdk::guest::Enter<"DrawVolumeObjects">();
  (void)viewer;
  if (frame::LoadingScreenActive() != 0 && volume_node->memory_phase == 0) return;
  if (outcome == 0 && kSceneFrameWords->objects_only_mode == 0) return;
  context::kFillLightSlotBytes(1);
  ApplyVolumeShaderParams(view, volume_node);
  uint16_t pushed = 0;
  if ((draw_flags & kDrawFlagOwnLights) != 0 &&
      (GetNodeDrawFlags(volume_node) & kDrawFlagOwnLights) != 0)
    pushed = PushVolumeOwnLights(view, volume_node);
  spatial::kSetViewCullFloat(GetVolumeViewCullValue(volume_node));
  spatial::kSetDistanceScale(0.0f);
  frame::ForEachCell(
      frame::VolumeOf(volume_node)->members.head.get().address(), SelfLinked::kHandledLast,
      [&](uint32_t item) {
        const SceneNodePtr object(item);
        const uint32_t w = GetNodeDrawFlags(object);
        const uint32_t f = engine::objects::kGetNodeBehaviourFlags(object);
        spatial::ResetDistanceValue();
        if ((kSceneFrameWords->objects_only_mode == 0 || (f & kObjectFlagObjectsOnly) != 0) &&
            (w & kDrawFlagVolumeObject) != 0) {
          const uint8_t scratch = kSceneFrameWords->object_draw_scratch;
          engine::scene::kDrawObjectNode(view.address(), object, draw_flags & w, outcome);
          kSceneFrameWords->object_draw_scratch = scratch;
        }
      });
  if (pushed != 0) context::kPopActiveLights(view.address(), pushed);
}

}  // namespace tavo::render::scene_driver
