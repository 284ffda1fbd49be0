// Zone membership and zone queries: whether an object stands inside or touches a zone, the zone
// of an object's slot or channel, and the objects of the surrounding volumes that pass a zone test.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/objects/objects_api.h"
#include "engine/objects/objects_component_api.h"
#include "engine/objects/objects_services_records.h"
#include "engine/objects/zones/zones_internal.h"
#include "engine/scene/scene_records.h"
#include "engine/transform/transform_api.h"
#include "frontend/ui/ui_api.h"
#include "motion/animation/animation_api.h"
#include "render/collision/collision_api.h"
#include "resource/shared/shared_api.h"
#include "script/parser/tables/entry_lists.h"

namespace tavo::engine::objects {

using zones::ForEachActiveZone;
using NodeRef = vdk::GuestPtr<scene::SceneNode>;
using ChainPtr = vdk::GuestPtr<VolumeChainElement>;

namespace {

constexpr uint8_t kTouchKind = 2;          // the zones of the touch tests
// Used as a mask, so an owner kind with either bit passes, whereas kModelOwnerKind is compared for
// equality: kind 0x10 carries a zone but is no model node.
constexpr uint32_t kZoneOwnerKinds = 0x18;  // channel nodes whose owner carries a zone
constexpr uint32_t kModelOwnerKind = 8;

// The address of the node's global transform, which places its zones. The node is not tested for
// 0, so callers pass one they have already checked or read from.
uint32_t GlobalOf(uint32_t node) { return NodeRef(node)->global.get().address(); }

// Zone-testable: the descriptor's placed state bit.
bool IsPlaced(uint32_t node) {
  // A missing node, object or descriptor counts as not placed, so the zone tests below can use
  // this as their only guard before they read the node.
  if (node == 0) return false;
  const vdk::GuestPtr<GameObject> object(NodeRef(node)->owner);
  if (!object || object->descriptor == 0) return false;
  return kStatePlaced.Get(vdk::GuestPtr<DescriptorComponent>(object->descriptor)->flags);
}

vdk::GuestPtr<AnimationComponent> AnimationOf(uint32_t node) {
  if (node == 0) return {};
  const vdk::GuestPtr<GameObject> object(NodeRef(node)->owner);
  return object ? vdk::GuestPtr<AnimationComponent>(object->animation)
                : vdk::GuestPtr<AnimationComponent>();
}

// The zone entry word of the kind of a channel node's owner (its parser entry).
uint32_t ChannelNodeZone(uint32_t channel_node, uint32_t entry_kind) {
  // The owner is read as a parser entry, so callers first check the node's owner kind. No owner,
  // or no entry behind it, gives 0.
  const uint32_t owner = NodeRef(channel_node)->owner;
  if (owner == 0) return 0;
  const uint32_t entry = frontend::ui::kReadSecondWord(owner);
  if (entry == 0) return 0;
  return script::parser::kGetEntryWordByKind(entry_kind,
                                             vdk::GuestPtr<script::parser::EntryRecord>(entry));
}

// The record of channel index of the node's channel table; null past the table's count.
vdk::GuestPtr<ChannelRecord> ChannelEntry(uint32_t node, uint32_t index) {
  const vdk::GuestPtr<AnimationComponent> animation = AnimationOf(node);
  // The index is checked before the pointer is advanced, because the addition itself knows no
  // bound.
  if (!animation || animation->channels == 0 || index >= animation->channel_count) return {};
  return vdk::GuestPtr<ChannelRecord>(animation->channels) + index;
}

// The channel node of an entry: its first node when its owner kind passes, else its second
// node when that passes (the fallback of every channel zone lookup).
uint32_t ChannelZoneNode(vdk::GuestPtr<ChannelRecord> entry, bool (*passes)(uint32_t kind)) {
  if (!entry) return 0;
  // The kind test comes as a function because the lookups differ: GetObjectZone accepts any
  // zone-carrying owner, the channel collectors only model nodes.
  const uint32_t first = entry->node;
  if (first != 0 && passes(NodeRef(first)->owner_kind)) return first;
  const uint32_t second = entry->second_node;
  if (second != 0 && passes(NodeRef(second)->owner_kind)) return second;
  return 0;
}
bool CarriesZone(uint32_t kind) { return (kind & kZoneOwnerKinds) != 0; }
bool IsModelNode(uint32_t kind) { return kind == kModelOwnerKind; }

// Calls visit(node) for the nodes of the object's volume, then for those of the volumes named by
// the chain at chain_offset (at most the count at count_offset), until visit returns false.
template <typename Visit>
void ForEachNearbyObject(uint32_t node, uint32_t chain_offset, uint32_t count_offset,
                         Visit&& visit) {
  if (node == 0) return;
  const vdk::GuestPtr<GameObject> object(NodeRef(node)->owner);
  // An object that is in no volume has no neighbours, so nothing is visited.
  const uint32_t volume = ObjectVolumeNode(object);
  if (volume == 0) return;
  // Visits one volume's objects and passes on a refusal, so that a visitor that is full ends the
  // outer walk as well. Zero words and the object itself are handed on too; the visitors filter
  // them.
  const auto objects_of = [&](uint32_t v) {
    ChainPtr e(vdk::GuestPtr<ZoneVolumeLists>(v)->objects);
    for (uint32_t k = 0; e && k < kMaxZoneListWalk; ++k, e = ChainPtr(e->next))
      if (!visit(static_cast<uint32_t>(e->word))) return false;
    return true;
  };
  if (!objects_of(volume)) return;
  // Chain and count are read by offset so that one walk serves both the links and the neighbour
  // cells of a volume. A node listed in two of the volumes is visited twice.
  const uint32_t count = vdk::guest::At<vdk::be_u32>(volume + count_offset);
  ChainPtr e(vdk::guest::At<vdk::be_u32>(volume + chain_offset));
  for (uint32_t k = 0; e && k < count && k < kMaxZoneListWalk; ++k, e = ChainPtr(e->next))
    if (e->word != 0 && !objects_of(e->word)) return;
}

// Stores the nodes passing test into out from *count on, below the capacity.
template <typename Test>
void CollectNearby(uint32_t node, uint32_t chain_offset, uint32_t count_offset, uint32_t out,
                   int32_t capacity, vdk::GuestPtr<vdk::be_s32> count, Test&& test) {
  // capacity is the total size of out, not the room left. With *count at 3 and a capacity of 5,
  // entries 3 and 4 are written and the walk stops. A full array must be caught here, since the
  // visitor stores before it checks.
  if (*count >= capacity) return;
  ForEachNearbyObject(node, chain_offset, count_offset, [&](uint32_t other) {
    // The cheap checks come first, so the geometric test runs only for placed objects other than
    // the searching one.
    if (other != node && other != 0 && IsPlaced(other) && test(other)) {
      vdk::guest::At<vdk::be_u32>(out + 4 * static_cast<uint32_t>(*count)) = other;
      *count += 1;
    }
    return *count < capacity;
  });
}

// The type flag of objects that keep apart from objects whose slot record carries the 0x40 flag.
constexpr uint32_t kTypeKeepsApart = 0x08;

bool KeepsApart(uint32_t node) {
  const vdk::GuestPtr<GameObject> object(NodeRef(node)->owner);
  // Without a descriptor there are no type flags, so the object does not keep apart.
  if (!object || object->descriptor == 0) return false;
  return (vdk::GuestPtr<DescriptorComponent>(object->descriptor)->behaviour_flags &
          kTypeKeepsApart) != 0;
}

bool SlotRecordFlagged(uint32_t node) {
  const vdk::GuestPtr<SlotRecord> record = zones::SlotRecordOf(node);
  // An object without a slot record counts as unflagged.
  return record && kTestTargetFlag40(record) != 0;
}

// The touch collector leaves out a candidate of the kept-apart type when the other of the two
// carries the slot record flag, both ways round.
bool PairLeftOut(uint32_t node, uint32_t other) {
  // One object must keep apart and the other must carry the flag. Two objects that both keep
  // apart, with neither record flagged, remain a valid pair.
  if (KeepsApart(node) && SlotRecordFlagged(other)) return true;
  return SlotRecordFlagged(node) && KeepsApart(other);
}

// The point queries walk the volume's links and the touch queries its neighbour cells. Each chain
// must be paired with its own count.
constexpr uint32_t kLinkChain = offsetof(ZoneVolumeLists, links);
constexpr uint32_t kLinkCount = offsetof(ZoneVolumeLists, link_count);
constexpr uint32_t kNeighbourChain = offsetof(ZoneVolumeLists, neighbour_cells);
constexpr uint32_t kNeighbourCount = offsetof(ZoneVolumeLists, neighbour_count);

}  // namespace

// Both are called above or outside their definitions: FindMatchingSurface is defined with the
// collision sets, ObjectTouchesObject further down.
uint32_t FindMatchingSurface(uint32_t mesh, uint16_t key);
uint32_t ObjectTouchesObject(uint32_t a, uint16_t filter_a, uint32_t b, uint16_t filter_b);

// Tests only the object's position, not its shape, against the zone. An unplaced object is never
// inside; otherwise the result of the point test is passed on as it is.
uint32_t ObjectInZoneVolume(uint32_t zone, uint32_t transform, uint32_t node) {
  vdk::guest::Enter(kObjectInZoneVolume);
  if (!IsPlaced(node)) return 0;
  vdk::guest::StackLocal<transform::Transform> inverse;
  vdk::guest::StackLocal<transform::Vector3> point;
  // The zone mesh is in its own space, so the point is brought there instead of moving the mesh.
  // With a zone at (10, 0, 0) without rotation and an object at (12, 0, 0), the point tested is
  // (2, 0, 0).
  transform::kInvertTransform(inverse.ptr(), transform::TransformPtr(transform));
  const vdk::GuestPtr<transform::Vector3> position(GlobalOf(node) +
                                                   offsetof(transform::Transform, matrix) + 48);
  transform::kTransformPoint(point.ptr(), inverse.ptr(), position);
  return render::collision::kPointInCollisionMesh(point.address(), zone);
}
VDK_GUEST_FUNCTION(kObjectInZoneVolume, ObjectInZoneVolume);

// Tests the given zone against the object's active touch zones, then against the zones on its
// channel nodes, and returns 1 at the first contact that passes filter. Filter 0 accepts any
// contact.
uint8_t ZoneTouchesObject(uint32_t zone, uint32_t transform, uint32_t node, uint16_t filter) {
  vdk::guest::Enter(kZoneTouchesObject);
  if (!IsPlaced(node)) return 0;
  vdk::guest::StackLocal<vdk::be_u32> surface_a;
  vdk::guest::StackLocal<vdk::be_u32> surface_b;
  const auto touches = [&](uint32_t z, uint32_t placement) {
    // A mesh without a single surface that has the filter flags cannot pass, so the contact test
    // is spared.
    if (filter != 0 && FindMatchingSurface(z, filter) == 0) return false;
    if (render::collision::kTestMeshContact(zone, transform, z, placement, surface_a.address(),
                                            surface_b.address()) == 0)
      return false;
    // The mesh having a matching surface somewhere is not enough: the one actually touched,
    // surface_b, must have the flags. It is read only after a reported contact.
    return filter == 0 ||
           resource::shared::kMaterialHasAllFlags(resource::shared::MaterialRefPtr(*surface_b),
                                                  filter) != 0;
  };
  if (ForEachActiveZone(kTouchKind, node, [&](uint32_t z) { return touches(z, GlobalOf(node)); }))
    return 1;
  const vdk::GuestPtr<AnimationComponent> animation = AnimationOf(node);
  // The channel nodes are searched only when the pose set reports collision.
  if (!animation || animation->word_10 == 0 ||
      motion::animation::kPoseSetHasCollision(animation->word_10) == 0)
    return 0;
  using ChannelListPtr = vdk::GuestPtr<vdk::be_u32>;
  ChannelListPtr e(animation->word_9c);
  // Word 2 of an element links to the next one; the step limit ends the walk even if the links
  // form a ring.
  for (uint32_t k = 0; e && k < kMaxZoneListWalk; ++k, e = ChannelListPtr(e[2])) {
    const uint32_t channel_node = e[1] != 0 ? static_cast<uint32_t>(e[1]) : static_cast<uint32_t>(e[0]);
    if (channel_node == 0 || !CarriesZone(NodeRef(channel_node)->owner_kind)) continue;
    const uint32_t z = ChannelNodeZone(channel_node, kTouchKind);
    // A channel zone is placed by its channel node's transform, not by the object's.
    if (z != 0 && touches(z, GlobalOf(channel_node))) return 1;
  }
  return 0;
}
VDK_GUEST_FUNCTION(kZoneTouchesObject, ZoneTouchesObject);

// Appends to out from the signed 32-bit cell at count on, so several calls can fill one array as
// long as the caller sets the cell first.
void CollectObjectsInZone(uint32_t node, uint32_t zone, uint32_t transform, uint32_t out,
                          int32_t capacity, uint32_t count) {
  vdk::guest::Enter(kCollectObjectsInZone);
  CollectNearby(node, kLinkChain, kLinkCount, out, capacity, vdk::GuestPtr<vdk::be_s32>(count),
                [&](uint32_t other) { return ObjectInZoneVolume(zone, transform, other) != 0; });
}
VDK_GUEST_FUNCTION(kCollectObjectsInZone, CollectObjectsInZone);

void CollectZoneCandidatesA(uint32_t node, uint32_t zone, uint32_t transform, uint32_t out,
                            uint16_t filter, int32_t capacity, uint32_t count) {
  vdk::guest::Enter(kCollectZoneCandidatesA);
  CollectNearby(node, kNeighbourChain, kNeighbourCount, out, capacity,
                vdk::GuestPtr<vdk::be_s32>(count), [&](uint32_t other) {
                  // The pair rule is checked before the contact test because it needs only flags.
                  return !PairLeftOut(node, other) &&
                         ZoneTouchesObject(zone, transform, other, filter) != 0;
                });
}
VDK_GUEST_FUNCTION(kCollectZoneCandidatesA, CollectZoneCandidatesA);

// Lists the nearby objects that touch any zone of node, not one given zone. count_cell is 16-bit
// and works both ways: it holds the capacity on entry and the number found on return. With 4 on
// entry and two hits, out[0] and out[1] are set and the cell becomes 2.
void CollectZoneCandidatesB(uint32_t node, uint32_t filter_a, uint32_t filter_b, uint32_t out,
                            uint32_t count_cell) {
  vdk::guest::Enter(kCollectZoneCandidatesB);
  const vdk::GuestPtr<vdk::be_u16> cell(count_cell);
  const uint32_t capacity = *cell;
  uint32_t found = 0;
  // The visitor stores before it compares with the capacity, so a capacity of 0 must skip the
  // walk; the cell is then written back as 0.
  if (capacity != 0) {
    ForEachNearbyObject(node, kNeighbourChain, kNeighbourCount, [&](uint32_t other) {
      if (other != node && other != 0 && IsPlaced(other) &&
          ObjectTouchesObject(node, static_cast<uint16_t>(filter_a), other,
                              static_cast<uint16_t>(filter_b)) != 0)
        vdk::guest::At<vdk::be_u32>(out + 4 * found++) = other;
      return found < capacity;
    });
  }
  *cell = static_cast<uint16_t>(found);
}
VDK_GUEST_FUNCTION(kCollectZoneCandidatesB, CollectZoneCandidatesB);

// Finds a zone and the transform that places it. Mode 0 looks in the object's own slots, any other
// mode in its channel table. The transform cell is written only when a zone is found, so callers
// must test the result before they read the cell.
uint32_t GetObjectZone(uint32_t node, uint8_t kind, uint8_t mode, uint8_t index,
                       uint32_t transform_cell) {
  vdk::guest::Enter(kGetObjectZone);
  const vdk::GuestPtr<vdk::be_u32> out(transform_cell);
  if (mode == 0) {
    const uint32_t zone =
        zones::GetChannelEntryValue(node, kind, static_cast<uint8_t>(index - 1));
    if (zone != 0) *out = GlobalOf(node);
    return zone;
  }
  // For channels index counts from 0 and is used as it stands.
  const uint32_t channel_node = ChannelZoneNode(ChannelEntry(node, index), CarriesZone);
  if (channel_node == 0) return 0;
  const uint32_t zone = ChannelNodeZone(channel_node, kind);
  // The zone moves with the channel node, so that node's transform is returned and not the
  // object's.
  if (zone != 0) *out = GlobalOf(channel_node);
  return zone;
}
VDK_GUEST_FUNCTION(kGetObjectZone, GetObjectZone);

void CollectObjectsInChannelZone(uint32_t node, uint8_t channel, uint32_t out, int32_t capacity,
                                 uint32_t count) {
  vdk::guest::Enter(kCollectObjectsInChannelZone);
  // Only a node whose owner kind is exactly the model kind serves here. Without one, or without a
  // zone on it, the count cell keeps its value.
  const uint32_t channel_node = ChannelZoneNode(ChannelEntry(node, channel), IsModelNode);
  if (channel_node == 0) return;
  // Zone kind 0 is the one used for the point tests; the touching variant below asks for
  // kTouchKind.
  const uint32_t zone = ChannelNodeZone(channel_node, 0);
  if (zone != 0) CollectObjectsInZone(node, zone, GlobalOf(channel_node), out, capacity, count);
}
VDK_GUEST_FUNCTION(kCollectObjectsInChannelZone, CollectObjectsInChannelZone);

void CollectObjectsTouchingChannelZone(uint32_t node, uint8_t channel, uint32_t out,
                                       uint16_t filter, int32_t capacity, uint32_t count) {
  vdk::guest::Enter(kCollectObjectsTouchingChannelZone);
  const uint32_t channel_node = ChannelZoneNode(ChannelEntry(node, channel), IsModelNode);
  if (channel_node == 0) return;
  const uint32_t zone = ChannelNodeZone(channel_node, kTouchKind);
  if (zone != 0)
    CollectZoneCandidatesA(node, zone, GlobalOf(channel_node), out, filter, capacity, count);
}
VDK_GUEST_FUNCTION(kCollectObjectsTouchingChannelZone, CollectObjectsTouchingChannelZone);

namespace {

// The two finders: capacity in, count out through the u16 cell.
template <typename Collect>
void FindWith(uint32_t count_cell, Collect&& collect) {
  // The cell is read as capacity before the search and overwritten with the count after it, so
  // callers must set it again before each query.
  const vdk::GuestPtr<vdk::be_u16> cell(count_cell);
  const int32_t capacity = *cell;
  // The collectors count in a signed 32-bit cell, so a local one stands between them and the
  // 16-bit cell. It starts at 0, so out is filled from its beginning.
  vdk::guest::StackLocal<vdk::be_s32> found;
  *found = 0;
  // The collectors stop at the capacity, which came from 16 bits, so the count fits when it is
  // narrowed again.
  collect(capacity, found.address());
  *cell = static_cast<uint16_t>(static_cast<int32_t>(*found));
}

}  // namespace

void FindObjectsInZone(uint32_t node, uint32_t mode, uint8_t index, uint32_t out,
                       uint32_t count_cell) {
  vdk::guest::Enter(kFindObjectsInZone);
  FindWith(count_cell, [&](int32_t capacity, uint32_t found) {
    // Only the low byte of mode decides, so 0x100 counts as mode 0.
    if ((mode & 0xFF) != 0) {
      CollectObjectsInChannelZone(node, index, out, capacity, found);
      return;
    }
    // Slots count from 1 here as in GetObjectZone, while a channel index is passed on unchanged.
    // With no active zone the count stays 0.
    const uint32_t zone = zones::GetChannelEntryValue(node, 0, static_cast<uint8_t>(index - 1));
    if (zone != 0) CollectObjectsInZone(node, zone, GlobalOf(node), out, capacity, found);
  });
}
VDK_GUEST_FUNCTION(kFindObjectsInZone, FindObjectsInZone);

void FindObjectsTouchingZone(uint32_t node, uint32_t mode, uint8_t index, uint32_t out,
                             uint32_t count_cell, uint32_t filter) {
  vdk::guest::Enter(kFindObjectsTouchingZone);
  const uint16_t f = static_cast<uint16_t>(filter);
  FindWith(count_cell, [&](int32_t capacity, uint32_t found) {
    if ((mode & 0xFF) != 0) {
      CollectObjectsTouchingChannelZone(node, index, out, f, capacity, found);
      return;
    }
    const uint32_t zone =
        zones::GetChannelEntryValue(node, kTouchKind, static_cast<uint8_t>(index - 1));
    // The zone belongs to the object itself in this mode, so the object's own transform places it.
    if (zone != 0) CollectZoneCandidatesA(node, zone, GlobalOf(node), out, f, capacity, found);
  });
}
VDK_GUEST_FUNCTION(kFindObjectsTouchingZone, FindObjectsTouchingZone);

// Tries each touch zone of a, first the active slots and then the channel nodes, against all touch
// zones of b, and ends at the first hit.
uint32_t ObjectTouchesObject(uint32_t a, uint16_t filter_a, uint32_t b, uint16_t filter_b) {
  vdk::guest::Enter(kObjectTouchesObject);
  const auto touches = [&](uint32_t z, uint32_t placement) {
    // The filters work differently: filter_a only asks that a's zone has a matching surface
    // somewhere, while a non-zero filter_b must match the surface of b that is touched. The
    // surface search comes first because it needs no contact test.
    return FindMatchingSurface(z, filter_a) != 0 &&
           ZoneTouchesObject(z, placement, b, filter_b) == 1;
  };
  if (ForEachActiveZone(kTouchKind, a, [&](uint32_t z) { return touches(z, GlobalOf(a)); }))
    return 1;
  const vdk::GuestPtr<AnimationComponent> animation = AnimationOf(a);
  if (!animation) return 0;
  using ChannelListPtr = vdk::GuestPtr<vdk::be_u32>;
  ChannelListPtr e(animation->word_9c);
  for (uint32_t k = 0; e && k < kMaxZoneListWalk; ++k, e = ChannelListPtr(e[2])) {
    // The first element gives its word 0; later ones prefer word 1 and fall back to word 0 when it
    // is 0.
    const uint32_t channel_node =
        (k != 0 && e[1] != 0) ? static_cast<uint32_t>(e[1]) : static_cast<uint32_t>(e[0]);
    if (channel_node == 0 || !CarriesZone(NodeRef(channel_node)->owner_kind)) continue;
    const uint32_t z = ChannelNodeZone(channel_node, kTouchKind);
    if (z != 0 && touches(z, GlobalOf(channel_node))) return 1;
  }
  return 0;
}
VDK_GUEST_FUNCTION(kObjectTouchesObject, ObjectTouchesObject);

}  // namespace tavo::engine::objects

namespace tavo::engine::objects {

// Combines GetObjectZone and the point test for zone kind 0, with mode and index read as there.
uint32_t ObjectInFoundZone(uint32_t holder, uint8_t mode, uint8_t index, uint32_t node) {
  vdk::guest::Enter(kObjectInFoundZone);
  vdk::guest::StackLocal<vdk::be_u32> transform;
  const uint32_t zone = GetObjectZone(holder, 0, mode, index, transform.address());
  // The transform cell is filled only along with a zone, so it is read only after the test for 0.
  return zone == 0 ? 0 : ObjectInZoneVolume(zone, *transform, node);
}
VDK_GUEST_FUNCTION(kObjectInFoundZone, ObjectInFoundZone);

// Tests the holder's active slots of kind 0 first and its channel node zones after them. The
// result is that of the first point test that is not 0.
uint32_t ObjectInAnyZoneOf(uint32_t holder, uint32_t node) {
  vdk::guest::Enter(kObjectInAnyZoneOf);
  const int32_t count = zones::GetSlotListCount(0, holder);
  // Slots are passed as 8 bits, so the walk ends at 256, where the number would wrap to slot 0
  // again.
  for (int32_t i = 0; i < count && i < static_cast<int32_t>(kMaxZoneListWalk) && i < 256; ++i) {
    const uint32_t zone = zones::GetChannelEntryValue(holder, 0, static_cast<uint8_t>(i));
    // A slot that is switched off or empty gives 0 and is skipped; the walk goes on, since later
    // slots may be active.
    if (zone == 0) continue;
    const uint32_t inside = ObjectInZoneVolume(zone, GlobalOf(holder), node);
    if (inside != 0) return inside;
  }
  // The scene nodes of the zone list of the holder's object core (+156, elements linked by +8;
  // a later element's node at +4 when set).
  const vdk::GuestPtr<AnimationComponent> core = AnimationOf(holder);
  // Without the component there are no channel nodes to search, so the slots alone decide.
  if (!core) return 0;
  uint32_t element = vdk::guest::At<vdk::be_u32>(core.address() + 156);
  for (uint32_t k = 0; element != 0 && k < kMaxZoneListWalk; ++k) {
    const uint32_t second = vdk::guest::At<vdk::be_u32>(element + 4);
    const uint32_t zone_node = (k != 0 && second != 0) ? second
                                                       : static_cast<uint32_t>(
                                                             vdk::guest::At<vdk::be_u32>(element));
    if (zone_node != 0 && CarriesZone(NodeRef(zone_node)->owner_kind)) {
      const uint32_t zone = ChannelNodeZone(zone_node, 0);
      if (zone != 0) {
        // The zone is placed by its own node, unlike the slot zones above, which use the holder's
        // transform.
        const uint32_t inside = ObjectInZoneVolume(zone, GlobalOf(zone_node), node);
        if (inside != 0) return inside;
      }
    }
    element = vdk::guest::At<vdk::be_u32>(element + 8);
  }
  return 0;
}
VDK_GUEST_FUNCTION(kObjectInAnyZoneOf, ObjectInAnyZoneOf);

// Tests one chosen touch zone of a against all touch zones of b. The filter applies to the
// surfaces of b, not to those of a's zone.
uint8_t ObjectZoneTouchesObject(uint32_t a, uint8_t mode, uint8_t index, uint32_t b,
                                uint16_t filter) {
  vdk::guest::Enter(kObjectZoneTouchesObject);
  vdk::guest::StackLocal<vdk::be_u32> transform;
  const uint32_t zone = GetObjectZone(a, kTouchKind, mode, index, transform.address());
  return zone == 0 ? 0 : ZoneTouchesObject(zone, *transform, b, filter);
}
VDK_GUEST_FUNCTION(kObjectZoneTouchesObject, ObjectZoneTouchesObject);

// Tests exactly one touch zone of each object against the other; mode and index choose them
// separately, so a slot zone can be tested against a channel zone.
uint8_t ObjectZonesTouch(uint32_t a, uint8_t mode_a, uint8_t index_a, uint32_t b, uint8_t mode_b,
                         uint8_t index_b) {
  vdk::guest::Enter(kObjectZonesTouch);
  vdk::guest::StackLocal<vdk::be_u32> ta, tb, surface_a, surface_b;
  const uint32_t za = GetObjectZone(a, kTouchKind, mode_a, index_a, ta.address());
  const uint32_t zb = GetObjectZone(b, kTouchKind, mode_b, index_b, tb.address());
  // Both zones must exist before ta and tb are read, since either cell is filled only when its
  // zone is found.
  if (za == 0 || zb == 0) return 0;
  // Any contact counts: the two surface cells are needed for the call, but their contents are not
  // looked at. The result is reduced to 1 or 0.
  return render::collision::kTestMeshContact(za, *ta, zb, *tb, surface_a.address(),
                                             surface_b.address()) != 0
             ? 1
             : 0;
}
VDK_GUEST_FUNCTION(kObjectZonesTouch, ObjectZonesTouch);

}  // namespace tavo::engine::objects
