// A moving object's collision against the volume it is in and that volume's neighbours: the
// other objects there (through their filters, ranks and bounds) with their attachments, and the
// static geometry of the volumes' node trees, each pair swept by the mesh-pair test into the
// contact list, which is pointed at the caller's array and normalised afterwards.
//
// The volumes' lists, the node trees and the attachment lists come from level data: every walk
// is bounded (a list that runs in a circle, a tree deeper than any level builds), and a moving
// node without a bound record is tested without enlarging one.
#include <cmath>
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/helpers/mesh_pair_api.h"
#include "engine/helpers/mesh_pair_internal.h"
#include "engine/helpers/object_contacts_api.h"
#include "engine/objects/objects_api.h"
#include "engine/objects/objects_component_api.h"
#include "engine/objects/objects_pool_api.h"
#include "engine/objects/objects_records.h"
#include "engine/scene/scene_records.h"
#include "motion/animation/view_slots/view_slots_api.h"
#include "render/collision/collision_api.h"

namespace tavo::engine::helpers::mesh_pair {

namespace {

using objects::AnimationComponent;
using objects::DescriptorComponent;
using objects::GameObject;
using objects::SlotRecord;
using objects::VolumeDescriptor;
using NodePtr = vdk::GuestPtr<scene::SceneNode>;

// Functions of the object layer this file reaches by address.
inline constexpr vdk::guest::Entry<0x8212E0F0, uint32_t(uint32_t kind, uint32_t node)>
    kBuildMovingCollisionMesh;
inline constexpr vdk::guest::Entry<0x8212E100, uint32_t(uint32_t kind, uint32_t node)>
    kBuildOtherCollisionMesh;
using motion::animation::kRefTargetFlagSet;

// The most cells a volume or attachment list is followed for, and the deepest node tree.
constexpr int32_t kMostListCells = 4096;
// Both limits guard against damaged links: the cell limit ends a circular list, and the depth
// limit keeps the recursion from exhausting the stack.
constexpr int32_t kDeepestTree = 64;

constexpr uint32_t kNodeGameObject = 2;
constexpr uint32_t kNodeAttachment = 8;
constexpr uint32_t kNodeGeometryBits = 0x20 | 0x40;
constexpr uint32_t kNodeNoCollision = 0x01;
constexpr uint32_t kNodeAttachmentOff = 0x02;
constexpr uint32_t kNodeUnscaled = 0x04;
constexpr uint32_t kNodeMovingFlag = 0x08;
constexpr uint32_t kNodeBoundIsBox = 0x10;
constexpr uint32_t kNodeDescendAlways = 0x200;

constexpr uint8_t kTargetSkipGeometry = 0x01;
constexpr uint8_t kTargetSkipFlagged = 0x02;
constexpr uint8_t kTargetKeptOnly = 0x04;
constexpr uint8_t kTargetSkipMain = 0x08;
// The three bits together make 0x0E. Only when all of them are set is the object pass left out as
// a whole; with fewer, Admits decides for each object.
constexpr uint8_t kTargetSkipObjects = 0x02 | 0x04 | 0x08;
constexpr uint8_t kTargetSkipNeighbours = 0x20;
constexpr uint8_t kDescriptorCollidable = 0x04;
constexpr uint32_t kBehaviourFlagged = 0x08;

uint32_t Word(uint32_t address) {
  return vdk::guest::At<vdk::be_u32>(address);
}
vdk::GuestPtr<GameObject> ObjectOf(NodePtr node) {
  return vdk::GuestPtr<GameObject>(node->owner);
}
// A node without an object gives a null record rather than a read through address zero, so callers
// only have to test the result.
vdk::GuestPtr<SlotRecord> TargetOf(NodePtr node) {
  const auto object = ObjectOf(node);
  return vdk::GuestPtr<SlotRecord>(object.address() == 0 ? 0u : uint32_t{object->slot_record});
}
vdk::GuestPtr<VolumeDescriptor> DescriptorOfVolume(uint32_t volume) {
  return vdk::GuestPtr<VolumeDescriptor>(Word(volume + 4));
}
// Returns the bit's own value, not 1: Bit(0x14, 0x10) is 0x10. The result is a byte, so the bit
// must be below 0x100; 0x200 would come back as 0.
uint8_t Bit(uint32_t flags, uint32_t bit) {
  return (flags & bit) != 0 ? static_cast<uint8_t>(bit) : 0;
}

// The mesh of a geometry node (node +4 -> +0 -> +4 -> +0x0C) and of an attachment node
// (node +4 -> +4 -> +0x0C); 0 when a link is missing.
uint32_t GeometryMesh(NodePtr node) {
  const uint32_t record = node->owner;
  if (record == 0) return 0;
  const uint32_t first = Word(record);
  if (first == 0) return 0;
  const uint32_t second = Word(first + 4);
  return second == 0 ? 0 : Word(second + 0x0C);
}
uint32_t AttachmentMesh(NodePtr node) {
  const uint32_t record = node->owner;
  if (record == 0) return 0;
  const uint32_t second = Word(record + 4);
  return second == 0 ? 0 : Word(second + 0x0C);
}

// Holds what stays the same while one moving object is tested against many others. The start and
// end are guest addresses of its two transforms, not copies.
struct Motion {
  NodePtr node;
  uint32_t mesh_a;
  uint32_t start, end;
};

// No bound is tested here, so an attachment goes to the mesh-pair test whenever it has a mesh.
void CollideWithAttachment(const Motion& m, NodePtr attached) {
  const uint32_t mesh = AttachmentMesh(attached);
  if (mesh == 0) return;
  CollideMeshPair(m.mesh_a, m.start, m.end, mesh, P(attached->global).address(), attached.address(),
                  1, Bit(attached->flags, kNodeUnscaled), Bit(m.node->flags, kNodeMovingFlag));
}

// Whether the object of a's target flags lets it collide with b's object.
bool Admits(uint8_t a_flags, NodePtr b, uint32_t main) {
  // This refusal comes first and so applies to the main node as well.
  if ((a_flags & kTargetSkipFlagged) != 0 &&
      (objects::kGetNodeBehaviourFlags(b) & kBehaviourFlagged) != 0)
    return false;
  // For the main node only its own skip bit counts, and the kept-on-teardown test is never
  // reached. Flags of 0x04 admit it even if it is not kept, while 0x0C refuse it.
  if (b.address() == main) return (a_flags & kTargetSkipMain) == 0;
  if ((a_flags & kTargetKeptOnly) != 0 && objects::kIsObjectKeptOnTeardown(ObjectOf(b)) == 0)
    return false;
  return true;
}

// Runs the filters first, then the bounds, then the other object's mesh and its attachments. A
// refusal at any filter or at the bounds also drops the attachments.
void CollideWithObject(const Motion& m, NodePtr other) {
  const auto object = ObjectOf(other);
  if (object.address() == 0 || object->descriptor == 0) return;
  const vdk::GuestPtr<DescriptorComponent> descriptor(object->descriptor);
  if ((descriptor->flags & kDescriptorCollidable) == 0) return;
  if ((other->flags & kNodeNoCollision) != 0) return;
  // The moving node must have a slot record, because its flags are read below without a test. The
  // other node may lack one.
  const auto target = TargetOf(m.node);
  const auto other_target = TargetOf(other);
  const uint8_t rank = objects::kGetSecondByte(target);
  const uint8_t other_rank = other_target.address() == 0 ? 0 : objects::kGetSecondByte(other_target);
  // A lower rank does not test against a higher one, and a missing record counts as rank 0. Rank 2
  // against 3 stops here, but 3 against 2 goes on, and equal ranks are tested from both sides.
  if (rank < other_rank) return;
  const uint32_t main = objects::kGetRecordNode(objects::kGetDistinguishedRecord());
  if (!Admits(target->flags, other, main)) return;
  // The filter has to pass in both directions, so either object can refuse the other.
  if (other_target.address() != 0 && !Admits(other_target->flags, m.node, main)) return;
  const uint32_t bound = m.node->collision_volume, other_bound = other->collision_volume;
  // The bounds can only rule a pair out. If either node has none, the pair goes straight to the
  // mesh test.
  if (bound != 0 && other_bound != 0 &&
      CollisionBoundsOverlap(bound, m.end, other_bound, P(other->global).address(),
                             Bit(other->flags, kNodeUnscaled), Bit(m.node->flags, kNodeMovingFlag),
                             0) != 1)
    return;
  if (other_target.address() != 0) {
    const uint32_t mesh_b = kBuildOtherCollisionMesh(3, other.address());
    // The built mesh can be empty, and then only the attachments are left to test.
    if (MeshHasContent(mesh_b) != 0)
      CollideMeshPair(m.mesh_a, m.start, m.end, mesh_b, P(other->global).address(), other.address(),
                      1, Bit(other->flags, kNodeUnscaled), Bit(m.node->flags, kNodeMovingFlag));
  }
  // This is reached even when the other object has no slot record, so its attachments can collide
  // although its own mesh is not tested.
  if (object->animation == 0) return;
  uint32_t cell = vdk::GuestPtr<AnimationComponent>(object->animation)->word_9c;
  for (int32_t n = 0; cell != 0 && n < kMostListCells; ++n, cell = Word(cell + 8)) {
    const uint32_t second = Word(cell + 4);
    // A cell holds two node words, with the link to the next cell at +8. The second word is
    // preferred and the first is used when it is zero.
    const NodePtr attached(second != 0 ? second : Word(cell));
    if (attached.address() == 0) continue;
    if (attached->owner_kind == kNodeAttachment && (attached->flags & kNodeAttachmentOff) == 0)
      CollideWithAttachment(m, attached);
  }
}

void CollideWithTree(const Motion& m, NodePtr root, int32_t depth, int32_t& budget) {
  // The budget is shared by the whole walk through the reference, so it limits the total number of
  // nodes visited, while the depth limits only one branch.
  if (root.address() == 0 || depth > kDeepestTree || --budget < 0) return;
  // The flag closes the whole subtree, not just this node.
  if ((root->flags & kNodeNoCollision) != 0) return;
  const auto children = [&] {
    NodePtr child = root->first_child;
    for (int32_t n = 0; child.address() != 0 && n < kMostListCells && budget > 0; ++n) {
      CollideWithTree(m, child, depth + 1, budget);
      child = child->next_sibling;
    }
  };
  const uint32_t bound = m.node->collision_volume, root_bound = root->collision_volume;
  if (bound != 0 && root_bound != 0 &&
      CollisionBoundsOverlap(bound, m.end, root_bound, P(root->global).address(),
                             Bit(root->flags, kNodeUnscaled), Bit(m.node->flags, kNodeMovingFlag),
                             Bit(root->flags, kNodeBoundIsBox)) == 0) {
    // A missed bound normally rules out everything below as well. This flag marks nodes whose
    // children must be tested anyway; the node's own mesh is skipped in both cases.
    if ((root->flags & kNodeDescendAlways) != 0) children();
    return;
  }
  if ((root->owner_kind & kNodeGeometryBits) != 0) {
    const uint32_t mesh = GeometryMesh(root);
    if (mesh != 0)
      CollideMeshPair(m.mesh_a, m.start, m.end, mesh, P(root->global).address(), root.address(), 0,
                      Bit(root->flags, kNodeUnscaled), Bit(m.node->flags, kNodeMovingFlag));
  }
  children();
}

// The objects of the volume's list, the moving node left out.
void CollideWithVolumeObjects(const Motion& m, uint32_t volume) {
  // The descriptor is read without a test, so callers must pass a volume that has one. In this
  // list a cell holds the node at +0 and the next cell at +4.
  uint32_t cell = DescriptorOfVolume(volume)->first_object_cell;
  for (int32_t n = 0; cell != 0 && n < kMostListCells; ++n, cell = Word(cell + 4)) {
    const NodePtr other(Word(cell));
    if (other.address() != 0 && other.address() != m.node.address()) CollideWithObject(m, other);
  }
}

// Calls visit for each neighbour volume node, as far as the count and the list reach.
template <typename Visit>
void ForEachNeighbour(uint32_t volume, Visit visit) {
  const auto descriptor = DescriptorOfVolume(volume);
  const int32_t count = descriptor->neighbour_count;
  uint32_t cell = descriptor->first_neighbour_cell;
  for (int32_t n = 0; n < count && n < kMostListCells && cell != 0; ++n, cell = Word(cell + 4)) {
    const uint32_t neighbour = Word(cell);
    // Neighbours without a descriptor are dropped here because the visitors read it without
    // checking.
    if (neighbour != 0 && DescriptorOfVolume(neighbour).address() != 0) visit(neighbour);
  }
}

void CollideTree(const Motion& m, uint32_t volume) {
  // Each volume's tree starts with a fresh budget of 1048576 nodes, so a large tree does not use
  // up its neighbour's share.
  int32_t budget = 1 << 20;
  CollideWithTree(m, NodePtr(volume), 0, budget);
}

}  // namespace

uint8_t MeshHasContent(uint32_t mesh) {
  vdk::guest::Enter(kMeshHasContent);
  // A missing mesh counts as empty, so callers can pass on the result of a mesh build without
  // testing it first.
  return mesh != 0 && vdk::GuestPtr<CollisionMesh>(mesh)->vertexCount != 0 ? 1 : 0;
}
VDK_GUEST_FUNCTION(kMeshHasContent, MeshHasContent);

void CollideObjectWithAttachment(uint32_t node, uint32_t mesh_a, uint32_t attached, uint32_t start,
                                 uint32_t end) {
  vdk::guest::Enter(kCollideObjectWithAttachment);
  CollideWithAttachment({NodePtr(node), mesh_a, start, end}, NodePtr(attached));
}
VDK_GUEST_FUNCTION(kCollideObjectWithAttachment, CollideObjectWithAttachment);

void CollideObjectWithObject(uint32_t node, uint32_t mesh_a, uint32_t other, uint32_t start,
                             uint32_t end) {
  vdk::guest::Enter(kCollideObjectWithObject);
  CollideWithObject({NodePtr(node), mesh_a, start, end}, NodePtr(other));
}
VDK_GUEST_FUNCTION(kCollideObjectWithObject, CollideObjectWithObject);

void CollideObjectWithNodeTree(uint32_t node, uint32_t root, uint32_t mesh_a, uint32_t start,
                               uint32_t end) {
  vdk::guest::Enter(kCollideObjectWithNodeTree);
  int32_t budget = 1 << 20;
  CollideWithTree({NodePtr(node), mesh_a, start, end}, NodePtr(root), 0, budget);
}
VDK_GUEST_FUNCTION(kCollideObjectWithNodeTree, CollideObjectWithNodeTree);

// Tests objects before static geometry, and the given volume before its neighbours, so contacts
// enter the list in that order.
void CollideObjectWithVolumes(uint32_t node_at, uint32_t volume, uint32_t start, uint32_t end) {
  vdk::guest::Enter(kCollideObjectWithVolumes);
  const NodePtr node(node_at);
  // The mesh is built once and shared by all the pairs tested below.
  const Motion m{node, kBuildMovingCollisionMesh(1, node_at), start, end};
  const auto target = TargetOf(node);
  const uint8_t flags = target.address() == 0 ? 0 : uint8_t{target->flags};
  // The helpers below read the volume's descriptor without a test, so this has to be settled
  // before any of them runs. It also comes before the bound is changed, so nothing has to be put
  // back.
  if (volume == 0 || DescriptorOfVolume(volume).address() == 0) return;

  // The bound grows over the motion for the tests and is put back afterwards.
  const uint32_t bound = node->collision_volume;
  const bool is_box = (node->flags & kNodeBoundIsBox) != 0;
  uint32_t saved[6] = {};
  if (bound != 0) {
    // The bound is saved as raw words, so it gets back its exact bits. Subtracting the growth
    // again could leave a rounding error that builds up from one call to the next.
    for (uint32_t k = 0; k < 6; ++k) saved[k] = Word(bound + 4 * k);
    const Vec d = Sub(TranslationOf(end), TranslationOf(start));
    if (!is_box) {
      // A sphere grows by the length of the motion. The tests place it at the end transform, and a
      // move of (3, 4, 0) turns a radius of 2 into 7, which still covers the start.
      const float s = Fmadd(d.z, d.z, Fmadd(d.y, d.y, d.x * d.x));
      auto& radius = vdk::guest::At<vdk::be_f32>(bound + 12);
      radius = radius + std::sqrt(s);
    } else {
      const float delta[3] = {d.x, d.y, d.z};
      for (uint32_t k = 0; k < 3; ++k) {
        // A box has its lower sides in words 0 to 2 and its upper sides in words 3 to 5, and only
        // one side moves per axis. A delta of 2 takes an upper side from 1 to 3, and a delta of -2
        // takes a lower side from -1 to -3.
        auto& side = vdk::guest::At<vdk::be_f32>(bound + 4 * k + (delta[k] > 0.0f ? 12 : 0));
        side = side + delta[k];
      }
    }
  }

  if ((flags & kTargetSkipObjects) != kTargetSkipObjects) {
    CollideWithVolumeObjects(m, volume);
    if ((flags & kTargetSkipNeighbours) == 0)
      ForEachNeighbour(volume, [&](uint32_t neighbour) { CollideWithVolumeObjects(m, neighbour); });
  }
  // A skip mark on the object's own volume also leaves out the neighbours' geometry, while a mark
  // on a neighbour affects only that neighbour.
  if ((flags & kTargetSkipGeometry) == 0 && DescriptorOfVolume(volume)->skip_geometry == 0) {
    CollideTree(m, volume);
    if ((flags & kTargetSkipNeighbours) == 0)
      ForEachNeighbour(volume, [&](uint32_t neighbour) {
        if (DescriptorOfVolume(neighbour)->skip_geometry == 0) CollideTree(m, neighbour);
      });
  }

  // The bound belongs to the node, so leaving it enlarged would make it grow with every call.
  // There must be no return between the growth and this point.
  if (bound != 0) {
    // A sphere uses four words, the centre and the radius, so the two saved after them are not
    // written back.
    const uint32_t words = is_box ? 6 : 4;
    for (uint32_t k = 0; k < words; ++k) vdk::guest::At<vdk::be_u32>(bound + 4 * k) = saved[k];
  }
}
VDK_GUEST_FUNCTION(kCollideObjectWithVolumes, CollideObjectWithVolumes);

// Returns the number of records prepared in the caller's array, or 0 when the object is not tested
// or touches nothing.
int32_t CollectObjectContacts(uint32_t contacts, uint32_t node_at, uint32_t start, uint32_t end) {
  vdk::guest::Enter(kCollectObjectContacts);
  const NodePtr node(node_at);
  if (*objects::kCollisionHoldByte != 0 && motion::animation::kRefTargetFlagSet(node_at) == 1) {
    // This path also clears the flag word of the first record. The other early returns leave the
    // array untouched.
    vdk::guest::At<vdk::be_u32>(contacts + 40) = 0u;
    return 0;
  }
  const auto object = ObjectOf(node);
  if (object.address() == 0 || object->slot_record == 0) return 0;
  if (objects::kGetNodeKindEntryList(1, node) == 0) return 0;
  *render::collision::kContactListBase = contacts;
  *render::collision::kContactCount = 0;
  // The list base and count are set before the sweep because contacts are filed through those
  // globals; otherwise they would go to the array of an earlier call.
  render::collision::kResetCollisionGlobalWord();
  const uint32_t volume = objects::ObjectVolumeNode(object);
  CollideObjectWithVolumes(node_at, volume, start, end);

  if (*render::collision::kContactCount <= 0) return 0;
  int32_t k = 0;
  // The index is compared as a 16-bit value, so the extra limit stops it before it could turn
  // negative and never reach the count.
  for (; static_cast<int16_t>(k) < *render::collision::kContactCount && k < 0x7FFF; ++k) {
    const uint32_t record = contacts + 104u * static_cast<uint32_t>(k);
    auto& flags = vdk::guest::At<vdk::be_u32>(record + 40);
    const uint32_t f = flags;
    // The two low bits are recoded: 0 becomes 1, 1 becomes 2, 2 becomes 5 and 3 becomes 6. The old
    // value is read first because the result overwrites the same word, so a second pass would give
    // different flags.
    flags = ((f & 0x01) != 0 ? 2u : 1u) + ((f & 0x02) != 0 ? 4u : 0u);
    vdk::guest::At<vdk::be_u32>(record + 88) = *kContactPresetA;
    vdk::guest::At<vdk::be_u32>(record + 92) = *kContactPresetB;
  }
  return k;
}
VDK_GUEST_FUNCTION(kCollectObjectContacts, CollectObjectContacts);

// ---- One-field readers the image's tables reach

uint32_t ReadFirstWord(uint32_t record) {
  vdk::guest::Enter(kReadFirstWords);
  return Word(record);
}
VDK_GUEST_FUNCTION(kReadFirstWords, ReadFirstWord);

uint32_t ReadSecondWord(uint32_t record) {
  vdk::guest::Enter(kReadSecondWords);
  return Word(record + 4);
}
VDK_GUEST_FUNCTION(kReadSecondWords, ReadSecondWord);

uint32_t ReadNodeWord24(uint32_t node) {
  vdk::guest::Enter(kReadNodeWord24);
  return Word(node + 0x24);
}
VDK_GUEST_FUNCTION(kReadNodeWord24, ReadNodeWord24);

uint32_t TestNodeFlag01(uint32_t node) {
  vdk::guest::Enter(kTestNodeFlag01);
  // Returns 0 or 1, since the tested bit is the lowest one.
  return Word(node + 0x30) & 0x01;
}
VDK_GUEST_FUNCTION(kTestNodeFlag01, TestNodeFlag01);

uint32_t TestNodeFlag200(uint32_t node) {
  vdk::guest::Enter(kTestNodeFlag200);
  // Returns 2 and not 0x200 when the bit is set, unlike the flag readers around it, which return
  // the bit in its own place.
  return (Word(node + 0x30) & 0x200) != 0 ? 2 : 0;
}
VDK_GUEST_FUNCTION(kTestNodeFlag200, TestNodeFlag200);

uint32_t TestNodeFlag10(uint32_t node) {
  vdk::guest::Enter(kTestNodeFlag10);
  // The result is 0 or 0x10, so callers should test it for nonzero and not compare it with 1.
  return Word(node + 0x30) & 0x10;
}
VDK_GUEST_FUNCTION(kTestNodeFlag10, TestNodeFlag10);

uint32_t TestNodeFlag04(uint32_t node) {
  vdk::guest::Enter(kTestNodeFlag04);
  return Word(node + 0x30) & 0x04;
}
VDK_GUEST_FUNCTION(kTestNodeFlag04, TestNodeFlag04);

uint32_t ReadNodeWord38(uint32_t node) {
  vdk::guest::Enter(kReadNodeWord38);
  return Word(node + 0x38);
}
VDK_GUEST_FUNCTION(kReadNodeWord38, ReadNodeWord38);

uint32_t ReadObjectWord00(uint32_t record) {
  vdk::guest::Enter(kReadObjectWord00);
  // Follows the link at +4 of the record and reads the first word there. Neither address is
  // tested, so both must be valid.
  return Word(Word(record + 4));
}
VDK_GUEST_FUNCTION(kReadObjectWord00, ReadObjectWord00);

uint32_t ReadObjectWord30(uint32_t record) {
  vdk::guest::Enter(kReadObjectWord30);
  // Takes the same link at +4, then reads at +0x30, the offset the flag readers above use directly
  // on a node.
  return Word(Word(record + 4) + 0x30);
}
VDK_GUEST_FUNCTION(kReadObjectWord30, ReadObjectWord30);

uint32_t ReadObjectWord38(uint32_t record) {
  vdk::guest::Enter(kReadObjectWord38);
  return Word(Word(record + 4) + 0x38);
}
VDK_GUEST_FUNCTION(kReadObjectWord38, ReadObjectWord38);

}  // namespace tavo::engine::helpers::mesh_pair
