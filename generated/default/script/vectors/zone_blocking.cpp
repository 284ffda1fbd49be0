// Whether the straight segment between two points is blocked for a behaving object: both ends
// snapped to the grid, then the zone of the object's node, the zone of its first source and the
// neighbours of both, each zone tested once (its geometry while that test is on, and the zone's
// objects of the node's group unless the saved block switches them off).
//
// Zones, their lists and their entries come from level data: a zone, list or record of 0 tests
// nothing, a node whose object has no collision set matches no group, a neighbour count is walked
// no further than the list's entries (and at most kMaxZoneWalk), and an object list stops after
// kMaxZoneWalk entries.
#include <cstdint>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "engine/objects/objects_api.h"
#include "engine/objects/objects_component_api.h"
#include "engine/scene/scene_queries_api.h"
#include "script/vectors/behaviour_internal.h"
#include "script/vectors/spot_records.h"
#include "script/vectors/vectors_api.h"

namespace tavo::script::vectors {

using namespace behaviour;
using namespace spots;

namespace {

using vdk::guest::StackLocal;
using Local3 = StackLocal<engine::transform::Vector3>;

uint32_t WordAt(uint32_t address) {
  return vdk::guest::At<vdk::be_u32>(address);
}

// The zone a scene node is in: the word its place record's zone-word address holds.
uint32_t NodeZone(uint32_t node) {
  if (node == 0) return 0;
  const uint32_t place = WordAt(node + 4);
  if (place == 0) return 0;
  const uint32_t zone_word = WordAt(place + 32);
  if (zone_word == 0) return 0;
  return engine::objects::kReadRecordWord(zone_word);
}

uint32_t ZoneData(uint32_t zone) {
  return zone == 0 ? 0 : WordAt(zone + 4);
}

// Calls visit(item) for the zone's neighbours in list order: at most the count (signed; none at
// 0 or below), stopping at an entry of 0. visit answers true to stop the walk (and the answer).
template <typename Visit>
bool WalkNeighbours(uint32_t zone, Visit&& visit) {
  const uint32_t data = ZoneData(zone);
  if (data == 0) return false;
  const int32_t count = static_cast<int32_t>(WordAt(data + 56));
  uint32_t entry = WordAt(data + 48);
  for (int32_t i = 0; i < count && i < static_cast<int32_t>(kMaxZoneWalk) && entry != 0; ++i) {
    if (visit(WordAt(entry))) return true;
    entry = WordAt(entry + 4);
  }
  return false;
}

}  // namespace

uint32_t ZoneListContains(uint32_t zone, uint32_t item) {
  vdk::guest::Enter(kZoneListContains);
  return WalkNeighbours(zone, [item](uint32_t neighbour) { return neighbour == item; }) ? 1 : 0;
}
VDK_GUEST_FUNCTION(kZoneListContains, ZoneListContains);

uint32_t SegmentHitsZoneObjects(uint32_t p, uint32_t q, uint32_t zone, uint32_t node) {
  vdk::guest::Enter(kSegmentHitsZoneObjects);
  const uint32_t data = ZoneData(zone);
  if (data == 0 || node == 0) return 0;
  const uint32_t place = WordAt(node + 4);
  const uint32_t owner = place == 0 ? 0 : WordAt(place + 20);
  // An object without its collision set (a level's camera has none) is in no group: only the zone
  // objects tested for every group are its candidates.
  const bool grouped = owner != 0;
  const uint8_t group =
      grouped ? engine::objects::kGetSecondByte(engine::objects::component::TargetRef(owner)) : 0;
  const Local3 d;
  Store(d.address(), Sub(Load(q), Load(p)));
  uint32_t entry = WordAt(data + 0);
  for (uint32_t n = 0; entry != 0 && n < kMaxZoneWalk; ++n) {
    const uint32_t object_entry = WordAt(entry);
    entry = WordAt(entry + 4);
    if (object_entry == 0) continue;
    const uint32_t item = WordAt(object_entry + 4);
    if (item == 0) continue;
    bool candidate = false;
    const uint32_t item_owner = WordAt(item + 20);
    if (grouped && item_owner != 0 && engine::objects::kGetSecondByte(
                               engine::objects::component::TargetRef(item_owner)) == group) {
      candidate = true;
    } else {
      const uint32_t kind = WordAt(item + 4);
      candidate = kind != 0 && (WordAt(kind + 32) & kEveryGroupBit) != 0;
    }
    if (!candidate || WordAt(object_entry + 16) == 0) continue;
    if (engine::scene::kSegmentHitsScene(engine::scene::Vec3Ptr(p),
                                         engine::scene::Vec3Ptr(d.address()),
                                         engine::scene::NodePtr(object_entry)) != 0) {
      return 1;
    }
  }
  return 0;
}
VDK_GUEST_FUNCTION(kSegmentHitsZoneObjects, SegmentHitsZoneObjects);

uint32_t IsSegmentBlocked(uint32_t context, uint32_t from, uint32_t to, uint32_t /*unused*/) {
  vdk::guest::Enter(kIsSegmentBlocked);
  const ObjectMotionContext& c = Context(context);
  if (c.saved_block == 0) return 0;
  const HostVec3 f = Load(from);
  const HostVec3 t = Load(to);
  if (f.x == t.x && f.y == t.y && f.z == t.z) return 0;
  const float scale = *image::kImageFloat5DA8;
  const float cell = *image::kImageFloat5DA0;
  const auto snap = [scale, cell](float v) {
    return static_cast<float>(vdk::ppc::ConvertToInt32TowardZero(v * scale)) * cell;
  };
  const Local3 a;
  const Local3 b;
  const Local3 dir;
  const HostVec3 snapped_a{snap(f.x), snap(f.y), snap(f.z)};
  const HostVec3 snapped_b{snap(t.x), snap(t.y), snap(t.z)};
  Store(a.address(), snapped_a);
  Store(b.address(), snapped_b);
  Store(dir.address(), Sub(snapped_b, snapped_a));
  const ObjectStateBlock& saved = BlockAt(c.saved_block);
  const bool test_objects = (saved.half_72 & kFlagsBNoZoneObjects) == 0;
  const uint32_t node = c.node;
  const uint32_t zone_n = NodeZone(node);
  const uint32_t zone_a = saved.target_node != 0 ? NodeZone(saved.target_node) : zone_n;
  const auto hits = [&](uint32_t zone) {
    if (zone == 0) return false;
    if (*kSegmentGeometryTestEnabled != 0 &&
        engine::scene::kSegmentHitsScene(engine::scene::Vec3Ptr(a.address()),
                                         engine::scene::Vec3Ptr(dir.address()),
                                         engine::scene::NodePtr(zone)) != 0) {
      return true;
    }
    return test_objects && SegmentHitsZoneObjects(a.address(), b.address(), zone, node) != 0;
  };
  if (hits(zone_a)) return 1;
  if (zone_n != zone_a && hits(zone_n)) return 1;
  if (WalkNeighbours(zone_a, [&](uint32_t z) { return z != zone_n && hits(z); })) return 1;
  if (zone_a == zone_n) return 0;
  const bool blocked = WalkNeighbours(zone_n, [&](uint32_t z) {
    if (z == zone_a || ZoneListContains(zone_a, z) != 0) return false;
    return hits(z);
  });
  return blocked ? 1 : 0;
}
VDK_GUEST_FUNCTION(kIsSegmentBlocked, IsSegmentBlocked);

}  // namespace tavo::script::vectors
