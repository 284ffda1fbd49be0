// The collision items of an object's channel merged into a collision set for the collision
// queries, and the search of a collision mesh for a surface that passes a key.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/objects/zones/zones_internal.h"
#include "render/collision/collision_api.h"
#include "render/collision/collision_records.h"
#include "resource/shared/shared_api.h"

namespace tavo::engine::objects {

using zones::ChainOf;
using ElementPtr = vdk::GuestPtr<IndexChainElement>;

namespace {

struct CollisionItems {
  vdk::be_u32 words[kMaxCollisionItems];
};

}  // namespace

// Searches the parts in mesh order and returns the first surface whose material has all flags of
// key, so a result means "at least one" and says nothing of later parts. A null mesh, a missing
// part table and no match all give 0.
uint32_t FindMatchingSurface(uint32_t mesh_address, uint16_t key) {
  vdk::guest::Enter(kFindMatchingSurface);
  namespace collision = render::collision;
  const vdk::GuestPtr<collision::CollisionMesh> mesh(mesh_address);
  if (!mesh || !mesh->partKinds.get() || !mesh->parts.get()) return 0;
  const auto passes = [key](uint32_t surface) {
    return resource::shared::kMaterialHasAllFlags(resource::shared::MaterialRefPtr(surface),
                                                  key) != 0;
  };
  const uint16_t parts = mesh->partCount;
  for (uint16_t p = 0; p < parts; ++p) {
    const uint16_t kind = mesh->partKinds.get()[p];
    const uint32_t record = mesh->parts.get()[p];
    if (record == 0) continue;
    if (kind == collision::kPartTriangles) {
      // A triangle part has one surface for the whole part, so one test settles it.
      const uint32_t surface = vdk::GuestPtr<collision::TrianglePart>(record)->surface;
      if (passes(surface)) return surface;
      continue;
    }
    if (kind != collision::kPartSpheres && kind != collision::kPartBoxes) continue;
    const vdk::GuestPtr<collision::ElementPart> part(record);
    const uint32_t elements = part->elements;
    if (elements == 0) continue;
    // Spheres and boxes carry a surface per element. Only the stride differs, since the surface
    // word lies at +4 in both: element 3 is read at elements + 3 * stride + 4.
    const uint32_t stride = kind == collision::kPartSpheres ? sizeof(collision::SphereElement)
                                                            : sizeof(collision::BoxElement);
    const uint16_t count = part->elementCount;
    for (uint16_t e = 0; e < count; ++e) {
      const uint32_t surface = vdk::guest::At<vdk::be_u32>(elements + stride * e + 4);
      if (passes(surface)) return surface;
    }
  }
  return 0;
}
VDK_GUEST_FUNCTION(kFindMatchingSurface, FindMatchingSurface);

// Gathers the kind's active list values for the node, merges them into set and returns set. Only
// the low byte of kind_word counts.
uint32_t BuildChannelCollisionSet(uint32_t kind_word, uint32_t node, uint32_t set) {
  vdk::guest::Enter(kBuildChannelCollisionSet);
  const uint8_t kind = static_cast<uint8_t>(kind_word);
  vdk::guest::StackLocal<CollisionItems> items_frame;
  const uint32_t items = items_frame.address();
  uint32_t count = 0;
  const auto take = [&](uint32_t value) {
    // Zero values and items past kMaxCollisionItems are dropped here, which keeps the writes
    // inside the stack block.
    if (value != 0 && count < kMaxCollisionItems)
      vdk::guest::At<vdk::be_u32>(items + 4 * count++) = value;
  };
  const vdk::GuestPtr<IndexChain> chain = ChainOf(kind, node);
  // With no slot state set, the index chain alone names the active items.
  if (zones::HasNoSlotStates(kind, node) == 1) {
    ElementPtr e(chain ? static_cast<uint32_t>(chain->first) : 0);
    for (uint32_t k = 0; e && k < kMaxZoneListWalk; ++k) {
      take(zones::GetListItemValue(kind, e->index, node));
      // An element linked to itself ends the chain.
      if (e->next == e.address()) break;
      e = ElementPtr(e->next);
    }
  } else {
    ElementPtr key(chain ? static_cast<uint32_t>(chain->first) : 0);
    const int32_t entries = zones::GetSlotListCount(kind, node);
    for (int32_t i = 0; i < entries && i < static_cast<int32_t>(kMaxZoneListWalk); ++i) {
      // key only moves forward while i rises, so this relies on a chain in ascending index order.
      for (uint32_t k = 0; key && key->index < i && k < kMaxZoneListWalk; ++k)
        key = key->next == key.address() ? ElementPtr() : ElementPtr(key->next);
      const uint8_t mode = zones::GetSlotState(kind, node, static_cast<int16_t>(i));
      // State 1 takes the slot, state 0 takes it only when the chain names it, and 2 or 3 leave it
      // out. With chain 1, 4 and a state word of 0x210 (slot 2 = 1, slot 4 = 2), slots 1 and 2 are
      // taken.
      if (mode == 1 || (mode == 0 && key && key->index == i))
        take(zones::GetListItemValue(kind, static_cast<uint16_t>(i), node));
    }
  }
  render::collision::kMergeCollisionMeshes(set, items, static_cast<int16_t>(count));
  return set;
}
VDK_GUEST_FUNCTION(kBuildChannelCollisionSet, BuildChannelCollisionSet);

uint32_t GetObjectCollisionMesh(uint32_t channel, uint32_t node) {
  vdk::guest::Enter(kGetObjectCollisionMesh);
  // The set does not depend on the node: each call merges into the one that kObjectCollisionSet
  // names.
  return BuildChannelCollisionSet(channel, node, *kObjectCollisionSet);
}
VDK_GUEST_FUNCTION(kGetObjectCollisionMesh, GetObjectCollisionMesh);

uint32_t GetObjectCollisionMeshB(uint32_t channel, uint32_t node) {
  vdk::guest::Enter(kGetObjectCollisionMeshB);
  return BuildChannelCollisionSet(channel, node, *kObjectCollisionSetB);
}
VDK_GUEST_FUNCTION(kGetObjectCollisionMeshB, GetObjectCollisionMeshB);

}  // namespace tavo::engine::objects
