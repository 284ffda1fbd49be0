// Volume activation: requests for a volume node's state, the queries on pending requests, the
// application of a listed node's request and the reset of every volume under a node.
#include <vdk/guest/guest.h>

#include "render/scene_driver/volumes/volumes_api.h"
#include "render/scene_driver/volumes/volumes_internal.h"

namespace tavo::render::scene_driver {

namespace {

VolumePtr VolumeOf(SceneNodePtr node) {
  return VolumePtr(node->owner);
}

}  // namespace

// A pending deactivation is only overridden by an activation; a pending activation stays until
// it is applied. An activation request always lists the node.
uint32_t RequestVolumeState(SceneNodePtr node, int8_t state) {
  vdk::guest::Enter(kRequestVolumeState);
  const VolumePtr v = VolumeOf(node);
  if (v.address() == 0) return 0;
  const int8_t pending = v->requested_state;
  if (state == kNoStateRequest || state == pending) return 0;
  if (pending == kNoStateRequest) {
    v->requested_state = state;
  } else if (pending == kVolumeInactive) {
    if (state != kVolumeActive) return 1;
    v->requested_state = state;
  }
  if (state == kVolumeActive && v->in_active_list == 0) ListActiveVolume(node);
  return 1;
}
VDK_GUEST_FUNCTION(kRequestVolumeState, RequestVolumeState);

uint32_t IsVolumeActivating(SceneNodePtr node) {
  vdk::guest::Enter(kIsVolumeActivating);
  const Volume& v = *VolumeOf(node);
  return static_cast<uint8_t>(v.requested_state) == kVolumeActive && v.state != kVolumeActive;
}
VDK_GUEST_FUNCTION(kIsVolumeActivating, IsVolumeActivating);

uint32_t IsVolumeDeactivating(SceneNodePtr node) {
  vdk::guest::Enter(kIsVolumeDeactivating);
  const Volume& v = *VolumeOf(node);
  return static_cast<uint8_t>(v.requested_state) == kVolumeInactive && v.state != kVolumeInactive;
}
VDK_GUEST_FUNCTION(kIsVolumeDeactivating, IsVolumeDeactivating);

// The next node is read before the node may leave the list, so a walk over the list survives it.
SceneNodePtr ApplyVolumeRequest(SceneNodePtr node) {
  vdk::guest::Enter(kApplyVolumeRequest);
  const VolumePtr v = VolumeOf(node);
  if (v->in_active_list == 0) return SceneNodePtr(0);
  const SceneNodePtr next(v->active_next);
  if (IsVolumeActivating(node) != 0) {
    SetVolumeStateActive(node);
  } else if (IsVolumeDeactivating(node) != 0) {
    SetVolumeStateInactive(node);
    UnlistActiveVolume(node);
  }
  v->requested_state = kNoStateRequest;
  return next;
}
VDK_GUEST_FUNCTION(kApplyVolumeRequest, ApplyVolumeRequest);

void ResetVolumeStates(SceneNodePtr node) {
  vdk::guest::Enter(kResetVolumeStates);
  detail::ForEachChild(node, [](SceneNodePtr child) {
    if (child->owner == 0) return;
    Volume& v = *VolumeOf(child);
    v.state = kVolumeUndetermined;
    v.in_active_list = 0;
    v.active_prev = 0;
    v.active_next = 0;
  });
  ClearActiveVolumeList();
}
VDK_GUEST_FUNCTION(kResetVolumeStates, ResetVolumeStates);

}  // namespace tavo::render::scene_driver
