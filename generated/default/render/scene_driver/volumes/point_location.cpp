// Which volume node holds a point: the box test, the full search over a node's children (by
// category, then priority, then distance to the box centre) and the incremental update of an
// object's volume through its volume's neighbours.
#include <cmath>

#include <vdk/guest/guest.h>

#include "render/scene_driver/volumes/volumes_api.h"
#include "render/scene_driver/volumes/volumes_internal.h"

namespace tavo::render::scene_driver {

namespace {

using detail::BoxHolds;
using detail::PointValue;

struct Candidate {
  uint32_t node = 0;
  int32_t priority = 0;
  float distance = 0.0f;
};

// The search over the children of parent, with the point in host values.
uint32_t ChooseVolume(SceneNodePtr parent, const PointValue& p) {
  const __m128 lanes = detail::PointLanes(p);
  const float unset = *kUnsetMinimum;
  Candidate primary{0, 0, unset};
  Candidate secondary{0, 0, unset};
  uint32_t last = 0;
  detail::ForEachChild(parent, [&](SceneNodePtr child) {
    // A child without a volume holds nothing and is no volume to hand out, not even as the last
    // child: every caller files or tests through the volume of the node it gets.
    if (child->owner == 0) return;
    last = child.address();
    const Volume& v = *VolumePtr(child->owner);
    if (!BoxHolds(v, lanes)) return;
    const float cx = (v.min_corner.x + v.max_corner.x) * 0.5f;
    const float cy = (v.min_corner.y + v.max_corner.y) * 0.5f;
    const float cz = (v.min_corner.z + v.max_corner.z) * 0.5f;
    const float dx = cx - p.x;
    const float dy = cy - p.y;
    const float dz = cz - p.z;
    float sum = dx * dx;
    sum = sum + dy * dy;
    sum = sum + dz * dz;
    const float d = std::sqrt(sum);
    Candidate& c = v.category == 0 ? primary : secondary;
    const int32_t priority = v.priority;
    if (priority > c.priority) {
      c = {last, priority, d};
    } else if (priority == c.priority && d < c.distance) {
      c.node = last;
      c.distance = d;
    }
  });
  if (primary.node != 0) return primary.node;
  if (secondary.node != 0) return secondary.node;
  return last;
}

}  // namespace

uint32_t PointInVolume(uint32_t point, uint32_t volume) {
  vdk::guest::Enter(kPointInVolume);
  return BoxHolds(*VolumePtr(volume), detail::PointLanes(detail::ReadPoint(*Vec3Ptr(point)))) ? 1
                                                                                              : 0;
}
VDK_GUEST_FUNCTION(kPointInVolume, PointInVolume);

void GetVolumeCentre(VolumePtr volume, Vec3Ptr out) {
  vdk::guest::Enter<"GetVolumeCentre">();
  out->x = (volume->min_corner.x + volume->max_corner.x) * 0.5f;
  out->y = (volume->min_corner.y + volume->max_corner.y) * 0.5f;
  out->z = (volume->min_corner.z + volume->max_corner.z) * 0.5f;
}

uint32_t FindVolumeForPoint(uint32_t parent, uint32_t point) {
  vdk::guest::Enter(kFindVolumeForPoint);
  return ChooseVolume(SceneNodePtr(parent), detail::ReadPoint(*Vec3Ptr(point)));
}
VDK_GUEST_FUNCTION(kFindVolumeForPoint, FindVolumeForPoint);

// A slot without a volume node (or a node without a volume) is left as it is; neighbour cells
// without a volume node are passed over.
void UpdateVolumeOfPoint(Vec3Ptr, Vec3Ptr point, vdk::GuestPtr<vdk::be_u32> slot) {
  vdk::guest::Enter(kUpdateVolumeOfPoint);
  const SceneNodePtr current(*slot);
  if (current.address() == 0 || current->owner == 0) return;
  const Volume& v = *VolumePtr(current->owner);
  const PointValue p = detail::ReadPoint(*point);
  const __m128 lanes = detail::PointLanes(p);
  if (BoxHolds(v, lanes) && v.category == 0) {
    // Still in a primary volume: only a higher-priority primary neighbour takes the point.
    const int32_t priority = v.priority;
    detail::ForEachListItem(v.neighbours, [&](SceneNodePtr neighbour) {
      if (neighbour.address() == 0 || neighbour->owner == 0) return true;
      const Volume& w = *VolumePtr(neighbour->owner);
      if (w.priority <= priority) return false;
      if (w.category == 0 && BoxHolds(w, lanes)) {
        *slot = neighbour.address();
        return false;
      }
      return true;
    });
    return;
  }
  bool moved = false;
  detail::ForEachListItem(v.neighbours, [&](SceneNodePtr neighbour) {
    if (neighbour.address() == 0 || neighbour->owner == 0) return true;
    const Volume& w = *VolumePtr(neighbour->owner);
    if (w.category != 0 || !BoxHolds(w, lanes)) return true;
    *slot = neighbour.address();
    moved = true;
    return false;
  });
  if (!moved) *slot = ChooseVolume(current->parent.get(), p);
}
VDK_GUEST_FUNCTION(kUpdateVolumeOfPoint, UpdateVolumeOfPoint);

}  // namespace tavo::render::scene_driver
