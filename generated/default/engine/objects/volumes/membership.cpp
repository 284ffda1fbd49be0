// An object's membership of a level volume's object list: filed under the volume that holds a
// position, moved to the head or the tail of a volume's list (its light follows), and taken out.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/game/game_records.h"
#include "engine/objects/objects_api.h"
#include "engine/objects/objects_pool_api.h"
#include "engine/scene/scene_api.h"
#include "render/scene_driver/scene_driver_api.h"

namespace tavo::engine::objects {

namespace {

namespace lists = render::scene_driver;

// The node's object and its volume component; null pointers when either is missing (nothing to
// file or unlink).
struct Member {
  ObjectPtr object;
  vdk::GuestPtr<VolumeComponent> volume;
};
Member MemberOf(NodePtr node) {
  const ObjectPtr object(node->owner);
  const VolumePtr volume = HeldVolumeComponent(object);
  if (!volume) return {};
  return {object, volume};
}

}  // namespace

// A position outside every volume files the object under the level root's last child; a missing
// node object or volume component, or a root without children, leaves everything as it is. So
// does a last child without a volume (a volume node whose volume the level data left out): the
// filing links the object into the volume's list.
void PlaceObjectInVolume(NodePtr node, vdk::GuestPtr<transform::Vector3> position) {
  vdk::guest::Enter(kPlaceObjectInVolume);
  const Member m = MemberOf(node);
  if (!m.volume) return;
  const vdk::GuestPtr<scene::SceneNode> root = *game::kLevelSceneRoot;
  uint32_t volume = lists::kFindVolumeForPoint(root.address(), position.address());
  if (volume == 0) {
    const vdk::GuestPtr<scene::SceneNode> last = scene::kGetNthChild(root, root->child_count - 1);
    volume = last.address() != 0 && last->owner != 0 ? last.address() : 0;
  }
  if (volume == 0) return;  // a root without volumes: nowhere to file the object
  m.volume->volume = volume;
  lists::kSetVolumeListNodeOwner(m.volume->list_node, node.address());
  if (m.object->light != 0) {
    const LightPtr light(m.object->light);
    lists::kSetLightListNodeOwner(light->list_node, light->light);
  }
  kEnterVolume(volume, node.address());
}
VDK_GUEST_FUNCTION(kPlaceObjectInVolume, PlaceObjectInVolume);

void EnterVolume(uint32_t volume, uint32_t node_address) {
  vdk::guest::Enter(kEnterVolume);
  const NodePtr node(node_address);
  const Member m = MemberOf(node);
  if (!m.volume) return;
  lists::kUnlinkListNodeB(m.volume->list_node);
  const vdk::GuestPtr<DescriptorComponent> descriptor(m.object->descriptor);
  if (descriptor && descriptor->first_child != 0) {
    lists::kLinkListNodeAtHead(volume, m.volume->list_node);
  } else {
    lists::kLinkListNodeAtTail(volume, m.volume->list_node);
  }
  if (m.object->light != 0) kRelinkLightToVolume(volume, node);
}
VDK_GUEST_FUNCTION(kEnterVolume, EnterVolume);

// The component keeps its volume.
void ReleaseNodeLinks(uint32_t node_address) {
  vdk::guest::Enter(kReleaseNodeLinks);
  const Member m = MemberOf(NodePtr(node_address));
  if (!m.volume) return;
  lists::kUnlinkListNodeB(m.volume->list_node);
  if (m.object->light != 0) lists::kUnlinkListNode(kGetLightListNode(LightPtr(m.object->light)));
}
VDK_GUEST_FUNCTION(kReleaseNodeLinks, ReleaseNodeLinks);

}  // namespace tavo::engine::objects
