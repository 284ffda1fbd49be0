// An object's value lists and zones: items by position, the list numbered 0 .. n - 1, and the
// zone queries over the surrounding volumes at their capacities. Records planted at literal
// offsets: SceneNode +0 owner kind, +4 owner (GameObject), +36 global transform; GameObject +0
// animation, +4 descriptor (flags byte +0x29, bit 0x04 zone-testable), +20 slot record (value
// lists +0 kind 0, +4 kind 2; index chains +0x20 kind 0, +0x24 kind 2; state words +0x30 kind 0,
// +0x34 kind 2), +32 volume component (+0 the volume). Value list: +0 first, +4 last, +8 count;
// item: +0 next, +4 value, +8 u16 index. Volume: +4 object chain, +0x30 neighbour cells, +0x38
// their count, +0x3C link chain, +0x44 its count (chain elements: +0 word, +4 next). Animation
// component: +0x94 channel table (140-byte records: +0 node, +4 second node), +0x98 its count.
#include <algorithm>
#include <cstdint>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "engine/objects/objects_api.h"
#include "engine/objects/objects_component_api.h"
#include "engine/objects/objects_zones_api.h"
#include "engine_objects_services_fixture.h"
#include "frontend/ui/ui_api.h"
#include "render/collision/collision_api.h"
#include "resource/shared/shared_api.h"

namespace tavo::engine::objects::test {
namespace {

class ZoneTest : public ObjectServicesTest {
 protected:
  void SetUp() override {
    ObjectServicesTest::SetUp();
    identity_ = Allocate(84);
    PlantU32(identity_, 1);
    for (int i = 0; i < 4; ++i)
      PlantFloat(identity_ + 4 + 20 * i, 1.0f);
    PlantFloat(0x82005388, 1.0f);
    PlantFloat(0x82005390, 0.0f);
    RegisterDouble(frontend::ui::kReadSecondWord, [this](uint32_t r) { return ReadU32(r + 4); });
    // Inside a zone: the zone mesh's first word names the objects inside it.
    RegisterDouble(render::collision::kPointInCollisionMesh, [this](uint32_t, uint32_t mesh) {
      return inside_.count({mesh, current_}) != 0 ? 1u : 0u;
    });
    RegisterDouble(render::collision::kTestMeshContact,
                   [this](uint32_t a, uint32_t, uint32_t b, uint32_t, uint32_t, uint32_t) {
                     return touching_.count({a, b}) != 0 ? 1u : 0u;
                   });
  }

  // A placed (zone-testable) object node at the position.
  uint32_t Object(bool placed = true) {
    const uint32_t node = Allocate(128), object = Allocate(44), descriptor = Allocate(100);
    const uint32_t global = Allocate(84);
    PlantBytes(global, ReadBytes(identity_, 84));
    PlantU32(global + 52, node);  // a position unique to the node (read back by the double)
    PlantU32(node + 0, 2);
    PlantU32(node + 4, object);
    PlantU32(node + 36, global);
    PlantU32(object + 4, descriptor);
    PlantU8(descriptor + 0x29, placed ? 0x04 : 0);
    return node;
  }
  uint32_t ObjectOf(uint32_t node) { return ReadU32(node + 4); }
  uint32_t Slots(uint32_t node) {
    uint32_t record = ReadU32(ObjectOf(node) + 20);
    if (record == 0) {
      record = Allocate(112);
      PlantU32(ObjectOf(node) + 20, record);
    }
    return record;
  }
  // A value list at the slot record's field with the given indices and values.
  uint32_t List(uint32_t node, uint32_t field, const std::vector<std::pair<uint16_t, uint32_t>>& items) {
    const uint32_t list = Allocate(12);
    uint32_t previous = 0;
    for (const auto& [index, value] : items) {
      const uint32_t item = Allocate(12);
      PlantU32(item + 4, value);
      PlantU16(item + 8, index);
      PlantU32(previous ? previous : list, item);
      previous = item;
    }
    PlantU32(list + 4, previous);
    PlantU32(list + 8, static_cast<uint32_t>(items.size()));
    if (node) PlantU32(Slots(node) + field, list);
    return list;
  }
  std::vector<std::pair<uint16_t, uint32_t>> Items(uint32_t list) {
    std::vector<std::pair<uint16_t, uint32_t>> out;
    for (uint32_t item = ReadU32(list); item != 0 && out.size() < 100; item = ReadU32(item))
      out.push_back({ReadU16(item + 8), ReadU32(item + 4)});
    return out;
  }
  // The node's active slot state word of a kind: every slot listed set active.
  void ActivateAll(uint32_t node, uint32_t state_field) { PlantU32(Slots(node) + state_field, 0x55555555); }

  // A volume holding the nodes, linked to the given volumes (link chain and neighbour cells).
  uint32_t Volume(const std::vector<uint32_t>& nodes, const std::vector<uint32_t>& linked = {},
                  uint32_t link_count = 0xFFFF) {
    const uint32_t volume = Allocate(0x48);
    PlantU32(volume + 4, Chain(nodes));
    PlantU32(volume + 0x3C, Chain(linked));
    PlantU32(volume + 0x44, link_count == 0xFFFF ? linked.size() : link_count);
    PlantU32(volume + 0x30, Chain(linked));
    PlantU32(volume + 0x38, link_count == 0xFFFF ? linked.size() : link_count);
    for (uint32_t node : nodes) {
      if (ReadU32(ObjectOf(node) + 32) == 0) PlantU32(ObjectOf(node) + 32, Allocate(28));
      PlantU32(ReadU32(ObjectOf(node) + 32), volume);
    }
    return volume;
  }
  // A collision mesh with one triangle part whose surface element has a material word.
  uint32_t ZoneMesh() {
    const uint32_t mesh = Allocate(44), kinds = Allocate(4), parts = Allocate(4);
    const uint32_t part = Allocate(36), surface = Allocate(12);
    PlantU16(mesh + 2, 1);
    PlantU32(mesh + 12, kinds);
    PlantU32(mesh + 16, parts);
    PlantU16(kinds, 1);
    PlantU32(parts, part);
    PlantU32(part, surface);
    return mesh;
  }
  uint32_t Chain(const std::vector<uint32_t>& words) {
    uint32_t next = 0;
    for (auto it = words.rbegin(); it != words.rend(); ++it) {
      const uint32_t e = Allocate(8);
      PlantU32(e, *it);
      PlantU32(e + 4, next);
      next = e;
    }
    return next;
  }
  std::vector<uint32_t> Stored(uint32_t out, uint32_t count) {
    std::vector<uint32_t> v;
    for (uint32_t k = 0; k < count; ++k)
      v.push_back(ReadU32(out + 4 * k));
    return v;
  }

  uint32_t identity_ = 0;
  uint32_t current_ = 0;
  std::set<std::pair<uint32_t, uint32_t>> inside_, touching_;
};

TEST_F(ZoneTest, AnItemIsReadOnlyAtAPositionTheListHolds) {
  const uint32_t node = Object();
  const uint32_t list = List(node, 0x00, {{0, 0xA0}, {1, 0xA1}, {2, 0xA2}});
  // One more item linked past the count, as a list whose count was lowered leaves it.
  const uint32_t stray = Allocate(12);
  PlantU32(stray + 4, 0xBAD);
  PlantU32(ReadU32(list + 4), stray);
  struct Case {
    uint8_t kind;
    uint16_t position;
    uint32_t expected;
  } cases[] = {{0, 0, 0xA0}, {0, 2, 0xA2}, {0, 3, 0}, {0, 0xFFFF, 0}, {1, 0, 0}, {4, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.kind) << " " << c.position);
    EXPECT_EQ(kGetListItemValue(c.kind, c.position, node), c.expected);
  }
  EXPECT_EQ(kGetListItemValue(0, 0, Allocate(128)), 0u);  // a node without an object
}

TEST_F(ZoneTest, EnsureListIndicesFillsTheGapsAndKeepsTheValues) {
  const uint32_t list = List(0, 0, {{2, 0xC2}, {5, 0xC5}});
  EXPECT_EQ(kEnsureListIndices(list, 7), 1u);
  EXPECT_EQ(Items(list), (std::vector<std::pair<uint16_t, uint32_t>>{
                             {0, 0}, {1, 0}, {2, 0xC2}, {3, 0}, {4, 0}, {5, 0xC5}, {6, 0}}));
  EXPECT_EQ(ReadU32(list + 8), 7u);
  EXPECT_EQ(ReadU16(ReadU32(list + 4) + 8), 6u);  // the last item is the new end
  // With n equal to the count the items are renumbered in list order.
  const uint32_t renumbered = List(0, 0, {{4, 1}, {9, 2}, {9, 3}});
  EXPECT_EQ(kEnsureListIndices(renumbered, 3), 0u);
  EXPECT_EQ(Items(renumbered), (std::vector<std::pair<uint16_t, uint32_t>>{{0, 1}, {1, 2}, {2, 3}}));
  // An empty list gets n items.
  const uint32_t empty = List(0, 0, {});
  EXPECT_EQ(kEnsureListIndices(empty, 2), 1u);
  EXPECT_EQ(Items(empty), (std::vector<std::pair<uint16_t, uint32_t>>{{0, 0}, {1, 0}}));
}

// The object's kind-0 zone of slot 0 holds three placed objects; one more object there is not
// zone-testable, the querying object is inside too, and a linked volume holds a fourth.
class ZoneQueryTest : public ZoneTest {
 protected:
  void SetUp() override {
    ZoneTest::SetUp();
    self_ = Object();
    for (int k = 0; k < 3; ++k)
      inside_objects_.push_back(Object());
    unplaced_ = Object(false);
    far_ = Object();
    zone_ = Allocate(44);
    List(self_, 0x00, {{0, zone_}});
    ActivateAll(self_, 0x30);
    touch_zone_ = ZoneMesh();
    List(self_, 0x04, {{0, touch_zone_}});
    ActivateAll(self_, 0x34);
    const uint32_t linked = Volume({far_});
    std::vector<uint32_t> here = {inside_objects_[0], self_, unplaced_, inside_objects_[1],
                                  inside_objects_[2]};
    Volume(here, {linked});
    for (uint32_t node : {self_, unplaced_, far_, inside_objects_[0], inside_objects_[1],
                          inside_objects_[2]}) {
      inside_.insert({zone_, node});
      if (node == self_) continue;
      // The touch test meets each object's own kind-2 zone.
      const uint32_t own = ZoneMesh();
      List(node, 0x04, {{0, own}});
      ActivateAll(node, 0x34);
      touching_.insert({touch_zone_, own});
    }
    // The double of the point test tells the objects apart by the translation.
    RegisterDouble(render::collision::kPointInCollisionMesh, [this](uint32_t point, uint32_t mesh) {
      return inside_.count({mesh, ReadU32(point)}) != 0 ? 1u : 0u;
    });
  }
  std::vector<uint32_t> Find(uint16_t capacity, bool touching, uint32_t mode = 0, uint8_t index = 1) {
    const uint32_t out = Allocate(4 * 16), cell = Allocate(4);
    PlantU16(cell, capacity);
    if (touching) {
      kFindObjectsTouchingZone(self_, mode, index, out, cell, 0);
    } else {
      kFindObjectsInZone(self_, mode, index, out, cell);
    }
    return Stored(out, ReadU16(cell));
  }
  uint32_t self_ = 0, unplaced_ = 0, far_ = 0, zone_ = 0, touch_zone_ = 0;
  std::vector<uint32_t> inside_objects_;
};

TEST_F(ZoneQueryTest, FindObjectsInZoneStopsAtItsCapacityAndLeavesOutItselfAndUnplacedObjects) {
  const std::vector<uint32_t> all = {inside_objects_[0], inside_objects_[1], inside_objects_[2],
                                     far_};
  EXPECT_EQ(Find(16, false), all);
  EXPECT_EQ(Find(2, false), (std::vector<uint32_t>{all[0], all[1]}));
  EXPECT_EQ(Find(0, false), std::vector<uint32_t>{});
  EXPECT_EQ(Find(16, false, 0, 2), std::vector<uint32_t>{});  // slot 1 holds no zone
}

TEST_F(ZoneQueryTest, FindObjectsTouchingZoneStopsAtItsCapacity) {
  const std::vector<uint32_t> all = {inside_objects_[0], inside_objects_[1], inside_objects_[2],
                                     far_};
  EXPECT_EQ(Find(16, true), all);
  EXPECT_EQ(Find(3, true), (std::vector<uint32_t>{all[0], all[1], all[2]}));
  EXPECT_EQ(Find(0, true), std::vector<uint32_t>{});
}

TEST_F(ZoneQueryTest, TheLinkCountBoundsTheLinkedVolumesVisited) {
  const uint32_t volume = ReadU32(ReadU32(ObjectOf(self_) + 32));
  PlantU32(volume + 0x44, 0);
  PlantU32(volume + 0x38, 0);
  EXPECT_EQ(Find(16, false), (std::vector<uint32_t>{inside_objects_[0], inside_objects_[1],
                                                     inside_objects_[2]}));
  EXPECT_EQ(Find(16, true).size(), 3u);
}

TEST_F(ZoneQueryTest, CollectZoneCandidatesBStoresAtMostItsCapacity) {
  const uint32_t out = Allocate(4 * 16), cell = Allocate(4);
  for (const uint16_t capacity : {0, 2, 16}) {
    SCOPED_TRACE(capacity);
    PlantU16(cell, capacity);
    kCollectZoneCandidatesB(self_, 0, 0, out, cell);
    // The object's touch zone meets every other object's own zone.
    const size_t expected = capacity < 4 ? capacity : 4;
    ASSERT_EQ(ReadU16(cell), expected);
    const std::vector<uint32_t> all = {inside_objects_[0], inside_objects_[1], inside_objects_[2],
                                       far_};
    EXPECT_EQ(Stored(out, ReadU16(cell)), std::vector<uint32_t>(all.begin(), all.begin() + expected));
  }
}

TEST_F(ZoneQueryTest, AChannelPastTheChannelTableHasNoZone) {
  // One channel record whose node is a model node carrying zone_ (entry word 1 of its parser
  // entry); the record just past the table names another zone that holds everything.
  const uint32_t animation = Allocate(0x1B4), table = Allocate(140 * 2);
  PlantU32(ObjectOf(self_), animation);
  PlantU32(animation + 0x94, table);
  PlantU32(animation + 0x98, 1);
  const auto channel_node = [this](uint32_t zone) {
    const uint32_t n = Allocate(128), owner = Allocate(8), entry = Allocate(16);
    PlantU32(n + 0, 8);
    PlantU32(n + 4, owner);
    PlantU32(n + 36, identity_);
    PlantU32(owner + 4, entry);
    PlantU32(entry + 4, zone);
    return n;
  };
  PlantU32(table, channel_node(zone_));
  const uint32_t wide = Allocate(44);
  PlantU32(table + 140, channel_node(wide));
  for (uint32_t node : inside_objects_)
    inside_.insert({wide, node});
  EXPECT_EQ(Find(16, false, 1, 0).size(), 4u);  // channel 0
  EXPECT_EQ(Find(16, false, 1, 1), std::vector<uint32_t>{});  // past the table's count
  EXPECT_EQ(Find(16, false, 1, 255), std::vector<uint32_t>{});
}


TEST_F(ZoneQueryTest, TheTouchCollectorKeepsApartTheFlaggedTypeAndFlaggedSlotRecords) {
  // Type flag word (descriptor +0x20) bit 0x08 and the slot record's 0x40 flag test.
  std::set<uint32_t> flagged_records;
  RegisterDouble(kTestTargetFlag40, [&](component::TargetRef r) {
    return flagged_records.count(r.address()) != 0 ? 0x40u : 0u;
  });
  const auto type_flag = [this](uint32_t node, bool on) {
    PlantU32(ReadU32(ObjectOf(node) + 4) + 0x20, on ? 0x08 : 0);
  };
  struct Case {
    const char* name;
    bool self_type, self_record, other_type, other_record;
    bool collected;
  } cases[] = {
      {"no flags", false, false, false, false, true},
      {"own type flag, other's record flagged", true, false, false, true, false},
      {"own record flagged, other's type flag", false, true, true, false, false},
      {"both type flags only", true, false, true, false, true},
      {"both records flagged only", false, true, false, true, true},
  };
  const uint32_t other = inside_objects_[0];
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    flagged_records.clear();
    type_flag(self_, c.self_type);
    type_flag(other, c.other_type);
    if (c.self_record) flagged_records.insert(Slots(self_));
    if (c.other_record) flagged_records.insert(Slots(other));
    const std::vector<uint32_t> found = Find(16, true);
    EXPECT_EQ(std::count(found.begin(), found.end(), other), c.collected ? 1 : 0);
    EXPECT_EQ(found.size(), c.collected ? 4u : 3u);
  }
}

TEST_F(ZoneQueryTest, ObjectZoneQueriesFindTheSlotZoneAndTestIt) {
  // Slot zones counted from 1 (mode 0); B's own kind-2 zone is touched by A's touch zone.
  const uint32_t b = inside_objects_[1];
  const uint32_t b_zone = ReadU32(ReadU32(ReadU32(Slots(b) + 0x04)) + 4);
  struct Case {
    const char* name;
    uint8_t index_a, index_b;
    bool placed_b;
    uint8_t zone_touches, zones_touch;
  } cases[] = {
      {"slot 1 of each", 1, 1, true, 1, 1},
      {"index 0 asks for slot 255: no zone", 0, 1, true, 0, 0},
      {"slot 2 of A holds none", 2, 1, true, 0, 0},
      {"slot 2 of B holds none", 1, 2, true, 1, 0},
      {"B not zone-testable", 1, 1, false, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlantU8(ReadU32(ObjectOf(b) + 4) + 0x29, c.placed_b ? 0x04 : 0);
    EXPECT_EQ(kObjectZoneTouchesObject(self_, 0, c.index_a, b, 0), c.zone_touches);
    EXPECT_EQ(kObjectZonesTouch(self_, 0, c.index_a, b, 0, c.index_b), c.zones_touch);
  }
  touching_.erase({touch_zone_, b_zone});
  EXPECT_EQ(kObjectZonesTouch(self_, 0, 1, b, 0, 1), 0u);
}

TEST_F(ZoneQueryTest, ObjectInAnyZoneOfTestsTheChannelZonesThenTheCoreZoneList) {
  // The holder's kind-0 list holds zone_ (slot 0, active); a second holder has only a core zone
  // list (+156 of its object core, elements +0 node, +4 second node, +8 next) naming a kind-8
  // node whose parser entry's word 1 is the zone.
  const uint32_t b = inside_objects_[2];
  const uint32_t holder = Object(), core = Allocate(0x1B4);
  PlantU32(ObjectOf(holder), core);
  const auto zone_node = [this](uint32_t kind, uint32_t zone) {
    const uint32_t n = Allocate(128), owner = Allocate(8), entry = Allocate(16);
    PlantU32(n + 0, kind);
    PlantU32(n + 4, owner);
    PlantU32(n + 36, identity_);
    PlantU32(owner + 4, entry);
    PlantU32(entry + 4, zone);
    return n;
  };
  const uint32_t core_zone = Allocate(44), second_zone = Allocate(44);
  const uint32_t e2 = Allocate(12), e1 = Allocate(12);
  PlantU32(core + 156, e1);
  PlantU32(e1 + 0, zone_node(1, core_zone));         // first element: kind 1 carries no zone
  PlantU32(e1 + 4, zone_node(8, second_zone));       // its second node is not read
  PlantU32(e1 + 8, e2);
  PlantU32(e2 + 0, zone_node(1, 0));
  PlantU32(e2 + 4, zone_node(16, core_zone));        // a later element's second node
  struct Case {
    const char* name;
    uint32_t holder;
    std::vector<std::pair<uint32_t, uint32_t>> inside;
    uint32_t expected;
  } cases[] = {
      {"the channel zone holds B", self_, {{zone_, b}}, 1},
      {"the channel zone does not hold B", self_, {}, 0},
      {"the core list's later second node", holder, {{core_zone, b}}, 1},
      {"the first element's second node is not read", holder, {{second_zone, b}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    inside_.clear();
    for (const auto& pair : c.inside)
      inside_.insert(pair);
    EXPECT_EQ(kObjectInAnyZoneOf(c.holder, b), c.expected);
  }
  inside_.insert({zone_, b});
  PlantU8(ReadU32(ObjectOf(b) + 4) + 0x29, 0);
  EXPECT_EQ(kObjectInAnyZoneOf(self_, b), 0u);  // never inside without the zone-testable flag
}

}  // namespace
}  // namespace tavo::engine::objects::test
