// The lights that reach a volume's objects, pushed on the active lights, and the object shader
// parameters set from the global block or from the volume's parameter light.

#include "engine/game/game_api.h"
#include "render/context/context_api.h"
#include "render/parameters/parameters_api.h"
#include "render/resources/effect_lights_api.h"
#include "render/scene_driver/scene_frame_internal.h"

namespace tavo::render::scene_driver {

namespace {

using context::Light;
using frame::ForEachCell;
using frame::SelfLinked;

// Pushes the list's lights that carry the list flag; returns how many were pushed.
uint16_t PushFlaggedLights(ViewPtr view, uint32_t first, SelfLinked self_linked) {
  // Counts only the lights really pushed, not the cells walked, so a caller can pop exactly that
  // many.
  uint16_t pushed = 0;
  ForEachCell(first, self_linked, [&](uint32_t light) {
    if ((context::kGetLightFlagByte(light) & kLightPushedByLists) == 0) return;
    context::kPushActiveLight(view.address(), light);
    ++pushed;
  });
  return pushed;
}

}  // namespace

// Every path ends in an enable or a disable, so the setting left by the previously drawn volume
// never carries over to this one.
void ApplyVolumeShaderParams(ViewPtr view, SceneNodePtr volume_node) {
  vdk::guest::Enter<"ApplyVolumeShaderParams">();
  (void)view;
  // The override is tested before the volume is looked at, so while it is nonzero no parameter
  // light is applied.
  if (kSceneFrameWords->shader_param_override != 0) {
    parameters::kEnableObjectShaderParams();
    return;
  }
  if (!frame::HoldsVolume(volume_node)) {  // no light list: no parameter light
    parameters::kDisableObjectShaderParams();
    return;
  }
  const vdk::GuestPtr<Volume> volume = frame::VolumeOf(volume_node);
  // The callback cannot end the walk, so this flag turns the remaining cells into no-ops and the
  // first parameter light in the list wins. If the second and third lights are both of that kind,
  // only the second is applied.
  bool applied = false;
  ForEachCell(volume->own_lights.head.get().address(), SelfLinked::kEndsBefore,
              [&](uint32_t item) {
                if (applied || context::kGetLightKind(item) != kParameterLightKind) return;
                const vdk::GuestPtr<Light> light(item);
                vdk::guest::StackLocal<ColourWords> colour;
                // The colour is copied as four raw 32-bit words, at byte offsets 0, 4, 8 and 12,
                // so the call receives the address of a local copy and not of the light.
                for (int i = 0; i < 4; ++i)
                  colour->words[i] = vdk::guest::At<vdk::be_u32>(
                      light.address() + offsetof(Light, colour) + 4 * static_cast<uint32_t>(i));
                // The light's fields are matched to parameters by position: angle_b goes first and
                // angle_a last. The values are set before the parameters are enabled.
                parameters::ApplyGlobalShaderParams(
                    colour.ptr().As<vdk::be_u32>(), light->angle_b,
                    light->inner_range, light->box_edge_level, light->outer_range,
                    light->angle_a);
                parameters::kEnableObjectShaderParams();
                applied = true;
              });
  if (!applied) parameters::kDisableObjectShaderParams();
}

void PushVolumeLightList(ViewPtr view, vdk::GuestPtr<Volume> volume) {
  vdk::guest::Enter<"PushVolumeLightList">();
  // The count is dropped here: these lights stay active across the volumes of a view until
  // DrawVolumeScene clears them all at its end.
  PushFlaggedLights(view, volume->secondary_members.head.get().address(),
                    SelfLinked::kHandledLast);
}

uint16_t PushVolumeOwnLights(ViewPtr view, SceneNodePtr volume_node) {
  vdk::guest::Enter<"PushVolumeOwnLights">();
  // Zero tells DrawVolumeObjects that there is nothing to pop once the volume's objects are drawn.
  if (!frame::HoldsVolume(volume_node)) return 0;
  return PushFlaggedLights(view, frame::VolumeOf(volume_node)->own_lights.head.get().address(),
                           SelfLinked::kEndsBefore);
}

void PushVisibleVolumeLights(ViewPtr view, SceneNodePtr volume_node) {
  vdk::guest::Enter<"PushVisibleVolumeLights">();
  if (!frame::HoldsVolume(volume_node)) return;
  const vdk::GuestPtr<Volume> volume = frame::VolumeOf(volume_node);
  PushVolumeLightList(view, volume);
  // During a loading screen only the start volume's list is pushed; the linked volumes' lists and
  // the effect lights are both left out.
  if (frame::LoadingScreenActive() != 0) return;
  for (const vdk::GuestPtr<SeamLink> link :
       frame::SeamChain(volume_node, frame::kMaxSeamLinks, SelfLinked::kEndsBefore)) {
    const SceneNodePtr linked(link->link_target);
    // A link may name no node with a Volume, so the check has to come before its light list is
    // read.
    if (frame::HoldsVolume(linked)) PushVolumeLightList(view, frame::VolumeOf(linked));
  }
  resources::PushEffectLights(view.address());
}

}  // namespace tavo::render::scene_driver
