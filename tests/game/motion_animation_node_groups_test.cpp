// Node groups: creation, the registry that grows by one slot, members added, found and removed
// (the last for a position past the count; none past the capacity; never below zero), groups moved, placed and restored
// member by member, bounded walks over hostile counts; and the per-frame node move log.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "motion/animation/animation_api.h"
#include "support/guest_test.h"

namespace tavo::test {
namespace {

namespace animation = motion::animation;

// The registry is an array of group addresses described by three words: the slots allocated, the
// slots in use and the address of the array. kNewCapacity stands apart from these: it is the word
// a newly made group copies into its own capacity at +92.
constexpr uint32_t kRegistryCapacity = 0x82C07D60;
constexpr uint32_t kRegistryCount = 0x82C07D64;
constexpr uint32_t kNewCapacity = 0x82C07D68;
constexpr uint32_t kRegistryArray = 0x82C07D6C;

// A group: +0 lead, +4 transform, +88 count, +92 capacity, +96 members, +100 kinds, +104
// transforms (84 bytes each), +108 modes.
constexpr uint32_t kGroup = 0x82400000;
// The three word arrays lie 0x100 bytes apart, so each has room for 64 entries before it runs into
// the next. The transforms have 0x1000 bytes up to kLead, which is 48 entries of 84 bytes.
constexpr uint32_t kMembers = 0x82400100;
constexpr uint32_t kKinds = 0x82400200;
constexpr uint32_t kModes = 0x82400300;
constexpr uint32_t kTransforms = 0x82401000;
constexpr uint32_t kLead = 0x82402000;
constexpr uint32_t kVector = 0x82403000;

// The fixture replaces the guest's allocation and release routines with recording doubles, so the
// tests can check the sizes asked for, the blocks released and their order as well as the memory
// left behind.
class NodeGroupTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    PlantFloat(0x82005388, 1.0f);
    PlantFloat(0x82005390, 0.0f);
    // Blocks are handed out upwards and spaced in steps of 0x100, so requests of 4, 8 and 12 bytes
    // give 0x82600000, 0x82600100 and 0x82600200, while 420 bytes take up 0x200. The block is not
    // cleared here, so a zero found in a planted block was written by the code under test.
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(0x82189610, [this](uint32_t size, uint32_t ch) {
      const uint32_t block = next_block_;
      next_block_ += (size + 0xFF) & ~0xFFu;
      // The size is logged as requested, before rounding, so the tests can compare exact byte
      // counts.
      allocations_.push_back(size);
      EXPECT_EQ(ch, 0u);
      return block;
    });
    // The release routine is given the address of the cell that holds the pointer, not the block
    // itself. The block has to be read before the cell is zeroed, or the log would hold zeros.
    RegisterDouble<void(uint32_t, uint32_t)>(0x82189958, [this](uint32_t cell, uint32_t) {
      freed_.push_back(ReadU32(cell));
      PlantU32(cell, 0);
    });
  }
  // Count members of the kinds, member i at address 0x82500000 + 0x100 i, transform i with
  // translation (i, 10 i, 100 i) and mode 2.
  void PlantGroup(std::vector<uint32_t> kinds) {
    // The header is written afresh on each call, so a test can plant the group again after an
    // operation has changed it. Array words past the new count keep whatever they held before.
    PlantU32(kGroup, kLead);
    PlantU32(kGroup + 88, static_cast<uint32_t>(kinds.size()));
    PlantU32(kGroup + 92, 8);
    PlantU32(kGroup + 96, kMembers);
    PlantU32(kGroup + 100, kKinds);
    PlantU32(kGroup + 104, kTransforms);
    PlantU32(kGroup + 108, kModes);
    PlantU32(kGroup + 4, 2);        // the group transform: translation only
    // The group's transform starts at +4 and its translation is 52 bytes into it, so +56 is the x
    // of the lead's position.
    PlantFloat(kGroup + 56, 7.0f);  // the lead's recorded position
    for (uint32_t i = 0; i < kinds.size(); ++i) {
      PlantU32(kMembers + 4 * i, Member(i));
      PlantU32(kKinds + 4 * i, kinds[i]);
      PlantU32(kModes + 4 * i, 2);
      PlantU32(kTransforms + 84 * i, 2);
      // The three components differ by member: member 2 gets (2, 20, 200). One component read back
      // from a slot is therefore enough to tell which member's transform ended up there.
      PlantFloat(kTransforms + 84 * i + 52, static_cast<float>(i));
      PlantFloat(kTransforms + 84 * i + 56, 10.0f * i);
      PlantFloat(kTransforms + 84 * i + 60, 100.0f * i);
    }
  }
  // Members are 0x100 bytes apart, which leaves room inside each for the record that
  // MakeObjectMember puts at +0x40.
  static uint32_t Member(uint32_t i) { return 0x82500000 + 0x100 * i; }
  // A game-object member: its +4 record's +12 word is its node.
  void MakeObjectMember(uint32_t i, uint32_t node) {
    // The record lies inside the member's own block, so the node word is at member + 0x4C. Passing
    // 0 as the node makes an object that has none.
    PlantU32(Member(i) + 4, Member(i) + 0x40);
    PlantU32(Member(i) + 0x40 + 12, node);
  }
  // The routine at the address is replaced by one that records its two arguments and moves
  // nothing, so a test sees which routine each member was sent to and in what order. Arguments are
  // logged in decimal relative to 0x82400000: kLead reads 8192, kVector 12288 and Member(0)
  // 1048576.
  void LogMover(uint32_t address, const char* name) {
    RegisterDouble<void(uint32_t, uint32_t)>(address, [this, name](uint32_t what, uint32_t arg) {
      calls_.push_back(std::string(name) + " " + std::to_string(what - 0x82400000) + " " +
                       std::to_string(arg - 0x82400000));
    });
  }
  // Allocated blocks start above the planted group and its arrays, so an address of 0x82600000 or
  // more shows that an array came from the allocator.
  uint32_t next_block_ = 0x82600000;
  std::vector<uint32_t> allocations_;
  std::vector<uint32_t> freed_;
  std::vector<std::string> calls_;
};

TEST_F(NodeGroupTest, ANewGroupIsEmptyWithTheIdentityAndTheDefaultCapacity) {
  PlantU32(kNewCapacity, 6);
  // The block is filled with a pattern first, so the zeros checked below must have been written by
  // the creation routine. The loop covers all 112 bytes, up to the last word at +108.
  for (uint32_t k = 0; k < 112; k += 4) PlantU32(0x82600000 + k, 0xEEEEEEEE);
  const uint32_t group = animation::kNewNodeGroup();
  EXPECT_EQ(group, 0x82600000u);
  EXPECT_EQ(allocations_, std::vector<uint32_t>{112});
  for (uint32_t offset : {0u, 88u, 96u, 100u, 104u}) EXPECT_EQ(ReadU32(group + offset), 0u);
  EXPECT_EQ(ReadU32(group + 4), 1u);           // identity kind
  // The matrix begins one word after the transform's kind, at group + 8. The next diagonal element
  // is five floats further on, hence the + 20 below.
  EXPECT_EQ(ReadFloat(group + 4 + 4), 1.0f);   // [0][0]
  EXPECT_EQ(ReadFloat(group + 8 + 20), 1.0f);  // [1][1]
  EXPECT_EQ(ReadU32(group + 92), 6u);
}

TEST_F(NodeGroupTest, RegisteringGrowsTheRegistryByOneSlotReleasingTheOldArray) {
  for (uint32_t g = 1; g <= 4; ++g) animation::kRegisterNodeGroup(0x82700000 + g);
  // Each registration finds the array full and asks for one more word than before. The first has
  // no old array to release, so four allocations go with three releases.
  EXPECT_EQ(allocations_, (std::vector<uint32_t>{4, 8, 12, 16}));
  EXPECT_EQ(freed_, (std::vector<uint32_t>{0x82600000, 0x82600100, 0x82600200}));
  EXPECT_EQ(ReadU32(kRegistryCount), 4u);
  EXPECT_EQ(ReadU32(kRegistryCapacity), 4u);
  const uint32_t array = ReadU32(kRegistryArray);
  // The entries keep their order of registration through all the copies into larger arrays.
  for (uint32_t g = 1; g <= 4; ++g) EXPECT_EQ(ReadU32(array + 4 * (g - 1)), 0x82700000 + g);
  // Room left: no allocation.
  PlantU32(kRegistryCapacity, 5);
  // Four slots of five are in use, so the address goes straight into the fifth, at array + 16. The
  // array was asked for as 16 bytes, but the double spaces blocks 0x100 apart, so that word
  // overlaps no other block.
  animation::kRegisterNodeGroup(0x82700005);
  EXPECT_EQ(allocations_.size(), 4u);
  EXPECT_EQ(ReadU32(array + 16), 0x82700005u);
}

TEST_F(NodeGroupTest, GroupsAreFoundByTheirLeadAndRemovedFromTheRegistry) {
  PlantGroup({1});
  // The lookup compares the word at +0 of each registered record, so this second group needs no
  // more than its lead.
  PlantU32(0x82404000, kLead + 8);  // another group with another lead
  PlantU32(0x82405000, kGroup);
  PlantU32(0x82405004, 0x82404000);
  PlantU32(kRegistryArray, 0x82405000);
  PlantU32(kRegistryCount, 2);
  EXPECT_EQ(animation::kFindNodeGroup(kLead), kGroup);
  EXPECT_EQ(animation::kFindRegisteredRecord(kLead + 8), 0x82404000u);
  EXPECT_EQ(animation::kFindNodeGroup(0x82999999), 0u);
  // This question takes the address of the group itself, while the lookups above and the removal
  // below take the lead.
  EXPECT_TRUE(animation::IsRegisteredNodeGroup(kGroup));
  animation::RemoveRegisteredRecord(kLead);
  EXPECT_EQ(ReadU32(kRegistryCount), 1u);
  // The later entry moves down into the gap and the slot it leaves is cleared, so the used part of
  // the array has no holes.
  EXPECT_EQ(ReadU32(0x82405000), 0x82404000u);
  EXPECT_EQ(ReadU32(0x82405004), 0u);
  animation::RemoveRegisteredRecord(kLead + 8);  // the only one left
  EXPECT_EQ(ReadU32(kRegistryCount), 0u);
  EXPECT_EQ(ReadU32(0x82405000), 0u);
}

TEST_F(NodeGroupTest, AHostileRegistryCountIsWalkedOnlyToTheBound) {
  PlantU32(kRegistryArray, 0x82800000);
  // Followed literally, this count would span about 16 GB of words, more than a 32-bit address
  // space holds. The lookups must stop at a bound of their own and report that nothing was found.
  PlantU32(kRegistryCount, 0xFFFFFFFF);
  EXPECT_EQ(animation::kFindNodeGroup(kLead), 0u);
  EXPECT_FALSE(animation::IsRegisteredNodeGroup(kGroup));
}

// Positions count from 1, while members_after holds the original numbers from 0: removing position
// 1 of {0, 1, 2} leaves {1, 2}. Position 0 names no member, and a position past the count removes
// the last one.
struct RemoveCase {
  const char* name;
  uint32_t position;
  uint32_t count_after;
  std::vector<uint32_t> members_after;  // member numbers in order
};

TEST_F(NodeGroupTest, RemovingAMemberMovesTheLaterOnesDown) {
  const RemoveCase cases[] = {
      {"the first", 1, 2, {1, 2}},
      {"none for 0", 0, 3, {0, 1, 2}},
      {"the last for 4", 4, 2, {0, 1}},
      {"the last for 5", 5, 2, {0, 1}},
      {"the last far past the count", 0xFFFFFFFF, 2, {0, 1}},
      {"the last", 3, 2, {0, 1}},
  };
  for (const RemoveCase& c : cases) {
    // Removal shifts the arrays in place, so each case needs the three members planted again.
    PlantGroup({1, 2, 3});
    animation::kRemoveNodeGroupMember(kGroup, c.position);
    ASSERT_EQ(ReadU32(kGroup + 88), c.count_after) << c.name;
    for (uint32_t i = 0; i < c.members_after.size(); ++i) {
      const uint32_t was = c.members_after[i];
      // Address, kind and transform are checked together because they live in parallel arrays: a
      // shift that skipped one of them would pair a member with its neighbour's data.
      EXPECT_EQ(ReadU32(kMembers + 4 * i), Member(was)) << c.name;
      EXPECT_EQ(ReadU32(kKinds + 4 * i), was + 1) << c.name;
      EXPECT_EQ(ReadFloat(kTransforms + 84 * i + 56), 10.0f * was) << c.name;
    }
  }
}

TEST_F(NodeGroupTest, RemovingFromAnEmptyGroupKeepsTheCountAtZero) {
  PlantGroup({});
  // The rule that a position past the count removes the last member must not apply here: taking
  // one from an unsigned count of 0 would give 0xFFFFFFFF.
  animation::kRemoveNodeGroupItem(kGroup, 1);
  EXPECT_EQ(ReadU32(kGroup + 88), 0u);
}

TEST_F(NodeGroupTest, AGroupCountingMoreMembersThanItsArraysHoldIsNotShifted) {
  PlantGroup({1, 2, 3});
  PlantU32(kGroup + 92, 2);           // the arrays hold two members
  PlantU32(kKinds + 4 * 3, 0x5EED);  // the word after the third kind
  // At four bytes a word this count comes to 0x100000000 bytes, which wraps to 0 in 32 bits, so a
  // size check done after the multiplication would not catch it. The count has to be compared with
  // the capacity itself.
  PlantU32(kGroup + 88, 0x40000000);
  animation::kRemoveNodeGroupMember(kGroup, 1);
  // The removal is refused as a whole: the count is not lowered and no array entry moves.
  EXPECT_EQ(ReadU32(kGroup + 88), 0x40000000u);
  EXPECT_EQ(ReadU32(kMembers), Member(0));
  EXPECT_EQ(ReadU32(kKinds + 4 * 2), 3u);
  EXPECT_EQ(ReadU32(kKinds + 4 * 3), 0x5EEDu);
}

// The group as a keyed transform table: a copy has the header, the base transform and arrays of
// its own made for the capacity, holding the entries in use.
TEST_F(NodeGroupTest, ACopyOfAKeyedTableHasArraysOfItsOwnForTheCapacity) {
  constexpr uint32_t kCopy = 0x82410000;
  PlantGroup({1, 2, 3});
  PlantU32(kGroup + 92, 5);
  // The modes are made different from one another, as the uniform 2 of PlantGroup would not show
  // entries copied in the wrong order.
  for (uint32_t i = 0; i < 3; ++i) PlantU32(kModes + 4 * i, 1 + i);
  for (uint32_t k = 0; k < 112; k += 4) PlantU32(kCopy + k, 0xEEEEEEEE);
  animation::CopyKeyedTransformTable(kCopy, kGroup);
  EXPECT_EQ(ReadU32(kCopy), kLead);
  // Bytes 4 to 87 are the 84-byte base transform, compared word by word so that its kind and all
  // its floats are covered.
  for (uint32_t k = 4; k < 88; k += 4) EXPECT_EQ(ReadU32(kCopy + k), ReadU32(kGroup + k)) << k;
  EXPECT_EQ(ReadU32(kCopy + 88), 3u);
  EXPECT_EQ(ReadU32(kCopy + 92), 5u);
  // The sizes are sorted because the order of the four allocations does not matter here. They
  // follow the capacity of 5 and not the count of 3: 5 * 4 = 20 bytes for each word array and 5 *
  // 84 = 420 for the transforms.
  std::vector<uint32_t> sizes = allocations_;
  std::sort(sizes.begin(), sizes.end());
  EXPECT_EQ(sizes, (std::vector<uint32_t>{20, 20, 20, 5 * 84}));
  const uint32_t members = ReadU32(kCopy + 96), kinds = ReadU32(kCopy + 100);
  const uint32_t transforms = ReadU32(kCopy + 104), modes = ReadU32(kCopy + 108);
  for (uint32_t array : {members, kinds, transforms, modes}) EXPECT_GE(array, 0x82600000u);
  for (uint32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(ReadU32(members + 4 * i), Member(i)) << i;
    EXPECT_EQ(ReadU32(kinds + 4 * i), i + 1) << i;
    EXPECT_EQ(ReadU32(modes + 4 * i), i + 1) << i;
    for (uint32_t k = 0; k < 84; k += 4)
      EXPECT_EQ(ReadU32(transforms + 84 * i + k), ReadU32(kTransforms + 84 * i + k)) << i;
  }
  // The words that filled the destination beforehand are not released as if they were arrays, and
  // the source keeps its own.
  EXPECT_TRUE(freed_.empty());
}

TEST_F(NodeGroupTest, ACopyOfAKeyedTableWithoutCapacityCopiesTheHeaderOnly) {
  constexpr uint32_t kCopy = 0x82410000;
  PlantGroup({});
  // The source still has non-zero array addresses, so it is the zero capacity that stops the copy
  // from allocating.
  PlantU32(kGroup + 92, 0);
  animation::CopyKeyedTransformTable(kCopy, kGroup);
  EXPECT_EQ(ReadU32(kCopy), kLead);
  EXPECT_EQ(ReadFloat(kCopy + 56), 7.0f);
  EXPECT_EQ(ReadU32(kCopy + 88), 0u);
  EXPECT_EQ(ReadU32(kCopy + 92), 0u);
  EXPECT_TRUE(allocations_.empty());
}

// Destroying frees the keys, values, modes and transforms, each that is there, then the table.
TEST_F(NodeGroupTest, DestroyingAKeyedTableFreesItsArraysThenTheTable) {
  PlantGroup({1, 2});
  animation::DestroyKeyedTransformTable(kGroup);
  // The order is not that of the header: the modes at +108 go before the transforms at +104. The
  // table goes last, since the addresses of its arrays are stored in it.
  EXPECT_EQ(freed_, (std::vector<uint32_t>{kMembers, kKinds, kModes, kTransforms, kGroup}));
  freed_.clear();
  PlantGroup({1, 2});
  // An array address of 0 is skipped and not handed to the release routine, as the double would
  // have logged it as a 0.
  PlantU32(kGroup + 100, 0);  // no values
  animation::DestroyKeyedTransformTable(kGroup);
  EXPECT_EQ(freed_, (std::vector<uint32_t>{kMembers, kModes, kTransforms, kGroup}));
}

TEST_F(NodeGroupTest, MovingAGroupVisitsNoMoreMembersThanItsCapacity) {
  PlantGroup({1, 1, 1, 1});
  PlantU32(kGroup + 92, 2);
  // All four kinds are valid, so no unknown kind can end this walk early. With a count this large,
  // the capacity of 2 is what stops it.
  PlantU32(kGroup + 88, 0xFFFFFFFF);
  LogMover(0x8213AE38, "node");
  animation::kMoveNodeGroupBy(kGroup, kVector);
  EXPECT_EQ(calls_.size(), 3u);  // the lead and members 0 and 1
}

TEST_F(NodeGroupTest, MembersAreAddedOnceBelowTheCapacityOrByGrowing) {
  PlantGroup({1});
  const uint32_t transform = 0x82406000;
  PlantU32(transform, 2);
  PlantFloat(transform + 52, 42.0f);
  // Positions found count from 1, as the removal expects them.
  EXPECT_EQ(animation::kFindNodeGroupItem(kGroup, Member(0)), 1u);
  animation::kAddNodeGroupItem(kGroup, Member(0), 3, transform, 2);  // present: nothing
  EXPECT_EQ(ReadU32(kGroup + 88), 1u);
  // With one member of eight slots in use, the new one is written into the existing arrays at
  // index 1. Its transform is copied there too, as the 42 read back shows.
  animation::kAddNodeGroupItem(kGroup, 0x82407000, 3, transform, 2);
  EXPECT_EQ(ReadU32(kGroup + 88), 2u);
  EXPECT_EQ(ReadU32(kMembers + 4), 0x82407000u);
  EXPECT_EQ(ReadU32(kKinds + 4), 3u);
  EXPECT_EQ(ReadU32(kModes + 4), 2u);
  EXPECT_EQ(ReadFloat(kTransforms + 84 + 52), 42.0f);
  EXPECT_EQ(animation::kFindNodeGroupItem(kGroup, 0x82407000), 2u);
  PlantU32(kGroup + 92, 2);  // full
  // Mode 2 adds a member just while there is room, so with two of two slots taken the call changes
  // nothing. Mode 1, used further down, may enlarge the arrays.
  animation::kAddNodeGroupItem(kGroup, 0x82408000, 1, transform, 2);
  EXPECT_EQ(ReadU32(kGroup + 88), 2u);
  animation::kAddNodeGroupItem(kGroup, 0x82408000, 1, transform, 7);  // an unknown mode
  EXPECT_EQ(ReadU32(kGroup + 88), 2u);
  // The capacity rises by one, from 2 to 3. All four arrays move to new blocks with their entries,
  // so array addresses read before such a call are stale after it.
  animation::kAddNodeGroupItem(kGroup, 0x82408000, 1, transform, 1);  // grows
  EXPECT_EQ(ReadU32(kGroup + 88), 3u);
  EXPECT_EQ(ReadU32(kGroup + 92), 3u);
  const uint32_t members = ReadU32(kGroup + 96);
  EXPECT_NE(members, kMembers);
  EXPECT_EQ(ReadU32(members), Member(0));
  EXPECT_EQ(ReadU32(members + 8), 0x82408000u);
  EXPECT_EQ(ReadU32(ReadU32(kGroup + 108) + 8), 1u);
  EXPECT_EQ(ReadFloat(ReadU32(kGroup + 104) + 84 + 52), 42.0f);
  // Growth releases the old arrays in header order, with the transforms before the modes, unlike
  // the destruction of a table.
  EXPECT_EQ(freed_, (std::vector<uint32_t>{kMembers, kKinds, kTransforms, kModes}));
}

TEST_F(NodeGroupTest, AGroupWithoutArraysTakesNoMemberBelowItsCapacity) {
  PlantU32(kGroup + 92, 4);  // a new group: capacity, but no arrays
  // The count of 0 is below the capacity of 4, but mode 2 writes into arrays that already exist.
  // There are none, so nothing is stored and the count stays put.
  animation::kAddNodeGroupItem(kGroup, 0x82407000, 1, 0x82406000, 2);
  EXPECT_EQ(ReadU32(kGroup + 88), 0u);
}

TEST_F(NodeGroupTest, MovingAGroupStopsAtAMemberOfAnUnknownKind) {
  PlantGroup({1, 5, 3});
  LogMover(0x8213AE38, "node");
  LogMover(0x8213B500, "object");
  LogMover(0x8213AF10, "position");
  animation::kTranslateNodeGroup(kGroup, kVector);
  // Kind 5 ends the walk and is not just skipped: member 2 has the valid kind 3 and is still not
  // reached. The lead and member 0 were moved before the stop and are not moved back.
  EXPECT_EQ(calls_, (std::vector<std::string>{"node 8192 12288", "node 1048576 12288"}));
}

TEST_F(NodeGroupTest, MovingAGroupTakesEachKindItsWay) {
  // Kind 1 goes to the node routine and kind 3 to the position routine, both with the member's own
  // address. Kind 2 goes to the object routine with the node found through the member's record,
  // logged as 36864 for 0x82409000.
  PlantGroup({3, 2, 2, 1});
  MakeObjectMember(1, 0x82409000);
  MakeObjectMember(2, 0);  // an object without a node is passed over
  LogMover(0x8213AE38, "node");
  LogMover(0x8213B500, "object");
  LogMover(0x8213AF10, "position");
  animation::kMoveNodeGroupBy(kGroup, kVector);
  EXPECT_EQ(calls_, (std::vector<std::string>{"node 8192 12288", "position 1048576 12288",
                                              "object 36864 12288", "node 1049344 12288"}));
}

TEST_F(NodeGroupTest, PlacingAndRestoringPutEveryMemberOnItsRecordedTransform) {
  PlantGroup({1, 2, 3});
  MakeObjectMember(1, 0x82409000);
  LogMover(0x8213AC58, "node");
  LogMover(0x8213B7E0, "object");
  LogMover(0x8213ACA8, "position");
  // The object member's node has no motion cell: its global axes are set and its local
  // transform derived.
  const uint32_t object_global = 0x8240A000;
  PlantU32(0x82409000 + 36, object_global);
  PlantU32(object_global, 1);
  RegisterDouble<void(uint32_t)>(0x822F7558, [this](uint32_t node) {
    calls_.push_back("derive " + std::to_string(node - 0x82400000));
  });
  // The first float of the x row is logged, so the 1.0 expected below shows that the recorded axes
  // were passed, here those of an identity.
  RegisterDouble<void(uint32_t, uint32_t, uint32_t, uint32_t)>(
      0x8213AD78, [this](uint32_t node, uint32_t x, uint32_t, uint32_t) {
        calls_.push_back("local axes " + std::to_string(node - 0x82400000) + " " +
                         std::to_string(ReadFloat(x)));
      });
  // The work is done in two passes: the lead and all members are given their positions first, then
  // the axes are set in the same order. The position member has no entry in the second pass, since
  // it has no orientation.
  animation::kRestoreNodeGroup(kGroup);
  // The movers receive the address of the translation inside the group's own entry, so the log
  // shows which entry each member was placed from: 84 bytes further on for each member.
  const std::string t0 = std::to_string(kTransforms + 52 - 0x82400000);
  const std::string t1 = std::to_string(kTransforms + 84 + 52 - 0x82400000);
  const std::string t2 = std::to_string(kTransforms + 168 + 52 - 0x82400000);
  EXPECT_EQ(calls_, (std::vector<std::string>{
                        "node 8192 56", "node 1048576 " + t0, "object 36864 " + t1,
                        "position 1049088 " + t2, "local axes 8192 1.000000",
                        "local axes 1048576 1.000000", "derive 36864"}));
  EXPECT_EQ(ReadU32(object_global), 5u);  // axis rows set
}

TEST_F(NodeGroupTest, AHostileMemberCountEndsAtTheFirstUnknownKind) {
  PlantGroup({1});
  // The capacity is still 8 here, so the unknown kind at index 1 is reached before the bound on
  // the capacity.
  PlantU32(kGroup + 88, 0xFFFFFFFF);
  LogMover(0x8213AE38, "node");
  animation::kMoveNodeGroupBy(kGroup, kVector);
  EXPECT_EQ(calls_.size(), 2u);  // the lead and member 0; member 1's kind word is 0
}

TEST_F(NodeGroupTest, ContainsWordReadsOnlyTheFirstCountWords) {
  PlantU32(0x82406000, 5);
  PlantU32(0x82406004, 9);
  EXPECT_EQ(animation::kContainsWord(2, 0x82406000, 9), 1u);
  // The 9 is at index 1, outside a count of 1, so it must not be found.
  EXPECT_EQ(animation::kListContainsWord(1, 0x82406000, 9), 0u);
  EXPECT_EQ(animation::kContainsWord(0, 0x10, 9), 0u);   // the array is not read
  // The count is signed. Taken as unsigned, -3 would be a count of over four billion words.
  EXPECT_EQ(animation::kContainsWord(-3, 0x10, 9), 0u);
}

// ---- The move log

constexpr uint32_t kLogCount = 0x82BCD6C0;
// Move i has its vector at 12 * i here and its key at 4 * i in the array below. 150 vectors take
// 1800 bytes and end at 0x82BCDDE8, just short of the keys, so a longer log would overwrite them.
constexpr uint32_t kLogVectors = 0x82BCD6E0;
constexpr uint32_t kLogKeys = 0x82BCDE00;

TEST_F(NodeGroupTest, TheMoveLogKeeps150AndFindsTheFirstOfAKey) {
  // The keys repeat after 100 moves, so nodes 0 to 49 are logged twice. The 151st move has a key
  // of its own, which lets the test see that it was dropped.
  for (uint32_t i = 0; i < 151; ++i) {
    PlantFloat(kVector, static_cast<float>(i));
    animation::kLogNodeTranslation(i == 150 ? 0x82409999 : 0x82409000 + (i % 100), kVector);
  }
  EXPECT_EQ(ReadU8(kLogCount), 150u);
  EXPECT_EQ(ReadU32(kLogKeys + 4 * 149), 0x82409000u + 49);
  EXPECT_EQ(ReadFloat(kLogVectors + 12 * 149), 149.0f);
  const uint32_t out = 0x82406000;
  // Node 7 was logged as move 7 and again as move 107. The search runs from the start and returns
  // the older vector.
  EXPECT_EQ(animation::LookupFramePosition(0x82409000 + 7, out), 1u);
  EXPECT_EQ(ReadFloat(out), 7.0f);  // the first of two moves of that node
  EXPECT_EQ(animation::LookupFramePosition(0x82409999, out), 0u);  // the dropped 151st
  animation::ClearFramePositions();
  EXPECT_EQ(ReadU8(kLogCount), 0u);
  EXPECT_EQ(animation::LookupLoggedMove(0x82409000, out), 0u);
}

// The game-state update empties the log through its guest entry: the count byte alone is reset,
// the logged keys stay where they were.
TEST_F(NodeGroupTest, TheFrameStartEntryEmptiesTheMoveLog) {
  PlantFloat(kVector, 2.5f);
  animation::kLogNodeTranslation(0x82409010, kVector);
  animation::kLogNodeTranslation(0x82409020, kVector);
  ASSERT_EQ(ReadU8(kLogCount), 2u);
  animation::kClearFrameRecordCache();
  EXPECT_EQ(ReadU8(kLogCount), 0u);
  EXPECT_EQ(ReadU32(kLogKeys + 4), 0x82409020u);
  // The key is still in memory, but the search covers just the counted entries, so a stale one is
  // not found.
  EXPECT_EQ(animation::LookupLoggedMove(0x82409010, 0x82406000), 0u);
  animation::kLogNodeTranslation(0x82409030, kVector);
  EXPECT_EQ(ReadU32(kLogKeys), 0x82409030u);  // the next move is logged first again
  PlantU8(kLogCount, 0xFF);                   // a count past the capacity is reset too
  animation::kClearFrameRecordCache();
  EXPECT_EQ(ReadU8(kLogCount), 0u);
}

}  // namespace
}  // namespace tavo::test
