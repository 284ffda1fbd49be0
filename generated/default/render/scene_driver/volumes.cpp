// Accessors of a volume's box.
#include "render/scene_driver/scene_driver_api.h"

namespace tavo::render::scene_driver {

vdk::GuestPtr<engine::transform::Vector3> GetVolumeMinCornerAddress(vdk::GuestPtr<Volume> volume) {
  vdk::guest::Enter<"GetVolumeMinCornerAddress">();
  // This is an address inside the volume's own record, not a copy, so writing through it changes
  // the box.
  return volume.Field(&Volume::min_corner);
}

vdk::GuestPtr<engine::transform::Vector3> GetVolumeMaxCornerAddress(vdk::GuestPtr<Volume> volume) {
  vdk::guest::Enter<"GetVolumeMaxCornerAddress">();
  // DrawVolumeContents compares this corner with the node's box maximum.
  return volume.Field(&Volume::max_corner);
}

}  // namespace tavo::render::scene_driver
