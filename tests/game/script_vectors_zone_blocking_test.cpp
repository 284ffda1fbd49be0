// The blocking test over zones: equal points, the grid snap, the zone of the node and of the first
// source with their neighbours (shared neighbours tested once, a negative count not walked), the
// zone objects by group, and hostile lists (cycles, huge counts) walked to a bound.
#include <cstdint>
#include <vector>

#include "script/vectors/vectors_api.h"
#include "script_vectors_behaviour_fixture.h"

namespace tavo::test::script {
namespace {

namespace vectors = ::tavo::script::vectors;

constexpr uint32_t kArena = 0x82910000;

class ZoneTest : public BehaviourTest {
 protected:
  void SetUp() override {
    BehaviourTest::SetUp();
    PlantFloat(0x82005DA8, 1.0f);  // grid scale
    PlantFloat(0x82005DA0, 1.0f);  // grid cell
    RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t)>(
        0x822FAAF8, [this](uint32_t start, uint32_t dir, uint32_t item) {
          tested_.push_back(item);
          starts_.push_back(Vec(start));
          dirs_.push_back(Vec(dir));
          return item == hit_ ? 1u : 0u;
        });
    node_ = MakePlaced(7);
    source_ = MakePlaced(7);
    PlantU32(kCtx + 28, node_);
    PlantVec(kScratch, {0, 0, 0});
    PlantVec(kScratch + 16, {4, 0, 0});
    PlantU8(kGeometryFlag, 1);
  }
  uint32_t Take(uint32_t bytes) {
    const uint32_t at = next_;
    next_ += (bytes + 15) & ~15u;
    return at;
  }
  // A scene node with a place record, an owner of the group and a zone word.
  uint32_t MakePlaced(uint8_t group) {
    const uint32_t node = Take(64), place = Take(64), owner = Take(96), word = Take(16);
    PlantU32(node + 4, place);
    PlantU32(place + 20, owner);
    PlantU8(owner + 65, group);
    PlantU32(place + 32, word);
    return node;
  }
  void PutInZone(uint32_t node, uint32_t zone) { PlantU32(ReadU32(ReadU32(node + 4) + 32), zone); }
  uint32_t MakeZone() {
    const uint32_t zone = Take(16), data = Take(64);
    PlantU32(zone + 4, data);
    return zone;
  }
  // A list of entries (item, next) for the items.
  uint32_t MakeList(const std::vector<uint32_t>& items) {
    uint32_t first = 0;
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
      const uint32_t entry = Take(8);
      PlantU32(entry, *it);
      PlantU32(entry + 4, first);
      first = entry;
    }
    return first;
  }
  void SetNeighbours(uint32_t zone, const std::vector<uint32_t>& items, int32_t count) {
    const uint32_t data = ReadU32(zone + 4);
    PlantU32(data + 48, MakeList(items));
    PlantU32(data + 56, static_cast<uint32_t>(count));
  }
  uint32_t Blocked() {
    tested_.clear();
    starts_.clear();
    dirs_.clear();
    return vectors::kIsSegmentBlocked(kCtx, kScratch, kScratch + 16, 0);
  }
  uint32_t next_ = kArena;
  uint32_t node_ = 0, source_ = 0, hit_ = 0xFFFFFFFF;
  std::vector<uint32_t> tested_;
  std::vector<V3> starts_, dirs_;
};

TEST_F(ZoneTest, SharedNeighboursAreTestedOnceAndEachZoneOnce) {
  const uint32_t za = MakeZone(), zn = MakeZone(), z1 = MakeZone(), z2 = MakeZone(),
                 z3 = MakeZone();
  PutInZone(node_, zn);
  PutInZone(source_, za);
  PlantU32(kSaved + 104, source_);
  PlantU16(kSaved + 114, 0x0010);  // no zone objects
  SetNeighbours(za, {z1, z2, zn}, 3);
  SetNeighbours(zn, {z2, z3, za}, 3);
  EXPECT_EQ(Blocked(), 0u);
  EXPECT_EQ(tested_, (std::vector<uint32_t>{za, zn, z1, z2, z3}));
  // The first hit answers at once.
  hit_ = z2;
  EXPECT_EQ(Blocked(), 1u);
  EXPECT_EQ(tested_, (std::vector<uint32_t>{za, zn, z1, z2}));
  // Without a source both zones are the node's: tested once, its neighbours, no second walk.
  hit_ = 0xFFFFFFFF;
  PlantU32(kSaved + 104, 0);
  EXPECT_EQ(Blocked(), 0u);
  EXPECT_EQ(tested_, (std::vector<uint32_t>{zn, z2, z3, za}));
  // A negative or zero count walks nothing; a count past the list stops at its end.
  SetNeighbours(zn, {z1, z2}, -1);
  EXPECT_EQ(Blocked(), 0u);
  EXPECT_EQ(tested_, (std::vector<uint32_t>{zn}));
  SetNeighbours(zn, {z1, z2}, 1000);
  EXPECT_EQ(Blocked(), 0u);
  EXPECT_EQ(tested_, (std::vector<uint32_t>{zn, z1, z2}));
  // The geometry test off and objects off: nothing is tested.
  PlantU8(kGeometryFlag, 0);
  EXPECT_EQ(Blocked(), 0u);
  EXPECT_TRUE(tested_.empty());
}

TEST_F(ZoneTest, EqualPointsAnswerClearAndOthersSnapToTheGrid) {
  const uint32_t zn = MakeZone();
  PutInZone(node_, zn);
  PlantU16(kSaved + 114, 0x0010);
  PlantVec(kScratch + 16, {0, 0, 0});
  EXPECT_EQ(Blocked(), 0u);
  EXPECT_TRUE(tested_.empty());
  // Coordinates truncated toward zero; points in one cell still test, with a zero direction.
  PlantVec(kScratch, {1.7f, -2.5f, 3.0f});
  PlantVec(kScratch + 16, {4.2f, -2.9f, 3.5f});
  EXPECT_EQ(Blocked(), 0u);
  ASSERT_EQ(tested_.size(), 1u);
  EXPECT_EQ(starts_[0].x, 1.0f);
  EXPECT_EQ(starts_[0].y, -2.0f);
  EXPECT_EQ(starts_[0].z, 3.0f);
  EXPECT_EQ(dirs_[0].x, 3.0f);
  EXPECT_EQ(dirs_[0].y, 0.0f);
  EXPECT_EQ(dirs_[0].z, 0.0f);
}

TEST_F(ZoneTest, ZoneObjectsOfTheGroupOrOfEveryGroupWithGeometryAreTested) {
  const uint32_t zn = MakeZone();
  PutInZone(node_, zn);
  PlantU8(kGeometryFlag, 0);
  // Entries: same group; other group; other group tested for every group; same group without
  // geometry.
  const auto make_entry = [&](uint8_t group, uint32_t kind_bits, uint32_t geometry) {
    const uint32_t entry = Take(32), item = Take(32), owner = Take(96), kind = Take(48);
    PlantU32(entry + 4, item);
    PlantU32(entry + 16, geometry);
    PlantU32(item + 20, owner);
    PlantU8(owner + 65, group);
    PlantU32(item + 4, kind);
    PlantU32(kind + 32, kind_bits);
    return entry;
  };
  const uint32_t e1 = make_entry(7, 0, 1), e2 = make_entry(8, 0, 1),
                 e3 = make_entry(8, 0x02000000, 1), e4 = make_entry(7, 0, 0);
  PlantU32(ReadU32(zn + 4), MakeList({e1, e2, e3, e4}));
  EXPECT_EQ(Blocked(), 0u);
  EXPECT_EQ(tested_, (std::vector<uint32_t>{e1, e3}));
  EXPECT_EQ(dirs_[0].x, 4.0f);
  hit_ = e1;
  EXPECT_EQ(Blocked(), 1u);
  EXPECT_EQ(tested_, (std::vector<uint32_t>{e1}));
  // The saved block's flag switches the objects off.
  PlantU16(kSaved + 114, 0x0010);
  EXPECT_EQ(Blocked(), 0u);
  EXPECT_TRUE(tested_.empty());
}

// A node whose object has no collision set (its place's word +20 is 0) is in no group: of the zone's
// objects only those tested for every group are tested, and no group byte is read through 0.
TEST_F(ZoneTest, AnObjectWithoutACollisionSetTestsOnlyTheObjectsOfEveryGroup) {
  const uint32_t zn = MakeZone();
  PutInZone(node_, zn);
  PlantU8(kGeometryFlag, 0);
  PlantU32(ReadU32(node_ + 4) + 20, 0);
  // The objects: one of group 0 (the byte a read through the missing record would find in zeroed
  // memory), one of another group, one of that group tested for every group.
  const auto make_entry = [&](uint8_t group, uint32_t kind_bits) {
    const uint32_t entry = Take(32), item = Take(32), owner = Take(96), kind = Take(48);
    PlantU32(entry + 4, item);
    PlantU32(entry + 16, 1);
    PlantU32(item + 20, owner);
    PlantU8(owner + 65, group);
    PlantU32(item + 4, kind);
    PlantU32(kind + 32, kind_bits);
    return entry;
  };
  const uint32_t e1 = make_entry(0, 0), e2 = make_entry(7, 0), e3 = make_entry(7, 0x02000000);
  PlantU32(ReadU32(zn + 4), MakeList({e1, e2, e3}));
  EXPECT_EQ(Blocked(), 0u);
  EXPECT_EQ(tested_, (std::vector<uint32_t>{e3}));
}

TEST_F(ZoneTest, CyclicListsAndHugeCountsEndAtTheBound) {
  const uint32_t zn = MakeZone(), z1 = MakeZone();
  PutInZone(node_, zn);
  PlantU16(kSaved + 114, 0x0010);
  // A neighbour list whose only entry links to itself, with the largest count.
  const uint32_t entry = Take(8);
  PlantU32(entry, z1);
  PlantU32(entry + 4, entry);
  PlantU32(ReadU32(zn + 4) + 48, entry);
  PlantU32(ReadU32(zn + 4) + 56, 0x7FFFFFFF);
  EXPECT_EQ(Blocked(), 0u);
  EXPECT_EQ(tested_.size(), 1u + vectors::kMaxZoneWalk);
  EXPECT_EQ(vectors::kZoneListContains(zn, 0x12345678), 0u);
  EXPECT_EQ(vectors::kZoneListContains(zn, z1), 1u);
  // An object list that links to itself.
  PlantU16(kSaved + 114, 0);
  PlantU8(kGeometryFlag, 0);
  PlantU32(ReadU32(zn + 4) + 56, 0);
  const uint32_t object = Take(32), item = Take(32), owner = Take(96), list = Take(8);
  PlantU32(object + 4, item);
  PlantU32(object + 16, 1);
  PlantU32(item + 20, owner);
  PlantU8(owner + 65, 7);
  PlantU32(list, object);
  PlantU32(list + 4, list);
  PlantU32(ReadU32(zn + 4), list);
  EXPECT_EQ(Blocked(), 0u);
  EXPECT_EQ(tested_.size(), vectors::kMaxZoneWalk);
  // A node without a place record, and zones of 0: nothing to test.
  PlantU32(kCtx + 28, 0);
  EXPECT_EQ(Blocked(), 0u);
  EXPECT_TRUE(tested_.empty());
}

}  // namespace
}  // namespace tavo::test::script
