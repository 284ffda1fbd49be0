// What one volume node holds for one view: its lights and shader parameters made current, its
// view-test outcome from the node's box or the volume's, and its subtree handed to the display
// walk when it can be seen.
#include <cmath>

#include "engine/scene/scene_drawing_api.h"
#include "render/collision/collision_api.h"
#include "render/scene_driver/scene_driver_api.h"
#include "render/scene_driver/scene_frame_internal.h"
#include "render/spatial/spatial_api.h"

namespace tavo::render::scene_driver {

namespace {

// The sum of the absolute per-axis differences of two corners.
float CornerDistance(const engine::transform::Vector3& a, const engine::transform::Vector3& b,
                     float (&d)[3]) {
  d[0] = a.x - b.x;
  d[1] = a.y - b.y;
  d[2] = a.z - b.z;
  return std::fabs(d[0]) + std::fabs(d[1]) + std::fabs(d[2]);
}

}  // namespace

uint32_t DrawVolumeContents(Vec3Ptr viewer, ViewPtr view, SceneNodePtr volume_node,
                            uint32_t draw_flags) {
  vdk::guest::Enter<"DrawVolumeContents">();
  (void)viewer;
  const vdk::GuestPtr<Volume> volume = frame::VolumeOf(volume_node);
  PushVolumeLightList(view, volume);
  ApplyVolumeShaderParams(view, volume_node);
  const uint32_t box = volume_node->visual_volume;
  const Vec3Ptr volume_min = GetVolumeMinCornerAddress(volume);
  const Vec3Ptr volume_max = GetVolumeMaxCornerAddress(volume);
  const auto classify_volume = [&] {
    return spatial::kClassifyAgainstViewVolume(view, volume_min, volume_max, 0);
  };
  if (box == 0) return classify_volume();

  const Vec3Ptr box_min(collision::kGetBoxMin(box));
  const Vec3Ptr box_max(collision::kGetBoxMax(box));
  uint32_t outcome = spatial::kClassifyAgainstViewVolume(view, box_min, box_max, 0);
  float d0[3], d1[3];
  const float distance0 = CornerDistance(*volume_min, *box_min, d0);
  const float distance1 = CornerDistance(*volume_max, *box_max, d1);
  if (!(distance0 < kBoxMatchTolerance && distance1 < kBoxMatchTolerance)) {
    int s0 = 0, s1 = 0;
    for (int axis = 0; axis < 3; ++axis) {
      s0 += d0[axis] < 0.0f ? 1 : -1;
      s1 += !(d1[axis] < 0.0f) ? 1 : -1;
    }
    if (s0 == 3 && s1 == 3) {
      outcome = classify_volume();  // the volume's box encloses the node's
    } else if (!(s0 == -3 && s1 == -3) && outcome == 0) {
      outcome = classify_volume();  // a second chance for a partial overlap
    }
  }
  if (outcome != 0 || GetNodeForcedDrawBit(volume_node) != 0)
    engine::scene::kDrawSubtreeCulled(view.address(), volume_node, draw_flags, outcome);
  return outcome;
}

}  // namespace tavo::render::scene_driver
