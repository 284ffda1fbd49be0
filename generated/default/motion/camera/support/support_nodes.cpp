// Support nodes: a moving object's scene node hung below the node it rides on (its support) and
// taken back under the scene root, with the lock that keeps a scripted attachment.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/game/game_api.h"
#include "motion/animation/node_pools/node_pools_api.h"
#include "motion/camera/camera_api.h"
#include "motion/camera/camera_records.h"
#include "motion/camera/support/support_api.h"
#include "motion/camera/support/support_internal.h"

namespace tavo::motion::camera {

using namespace support_detail;

void AppendChildNode(uint32_t parent, uint32_t child) {
  vdk::guest::Enter(kAppendChildNode);
  animation::kAppendChildSceneNode(parent, child);
}
VDK_GUEST_FUNCTION(kAppendChildNode, AppendChildNode);

// The support is written only into a full record (smaller ones end before +636); a node or
// support that is 0 or lies outside guest memory is not linked.
void AttachObjectToSupport(uint32_t record, uint32_t node, uint32_t support) {
  vdk::guest::Enter(kAttachObjectToSupport);
  MotionRecord& r = RecordAt(record);
  if (IsLocked(r)) return;
  if (HasFullPart(r)) r.support_node = support;
  if (!Holds<SceneNode>(node) || !Holds<SceneNode>(support)) return;
  AppendChildNode(support, node);
}
VDK_GUEST_FUNCTION(kAttachObjectToSupport, AttachObjectToSupport);

void DetachObjectFromSupport(uint32_t record, uint32_t node) {
  vdk::guest::Enter(kDetachObjectFromSupport);
  MotionRecord& r = RecordAt(record);
  if (IsLocked(r)) return;
  if (HasFullPart(r)) r.support_node = 0;
  engine::game::kAttachObjectNodeToRoot(node);
}
VDK_GUEST_FUNCTION(kDetachObjectFromSupport, DetachObjectFromSupport);

void ReleaseObjectFromSupport(uint32_t record, uint32_t node) {
  vdk::guest::Enter(kReleaseObjectFromSupport);
  MotionRecord& r = RecordAt(record);
  r.behaviour_flags = r.behaviour_flags & ~kSupportLocked;
  DetachObjectFromSupport(record, node);
}
VDK_GUEST_FUNCTION(kReleaseObjectFromSupport, ReleaseObjectFromSupport);

void AttachAndLockSupport(uint32_t record, uint32_t node, uint32_t support) {
  vdk::guest::Enter(kAttachAndLockSupport);
  AttachObjectToSupport(record, node, support);
  MotionRecord& r = RecordAt(record);
  r.behaviour_flags = r.behaviour_flags | kSupportLocked;
}
VDK_GUEST_FUNCTION(kAttachAndLockSupport, AttachAndLockSupport);

}  // namespace tavo::motion::camera
