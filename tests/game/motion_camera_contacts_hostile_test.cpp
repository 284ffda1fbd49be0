// Hostile contact lists through every routine of the pipeline: counts past the list's 75 records
// or negative, NaN and infinite normals, fractions and lengths, element and material words that
// are 0, -1 or name unmapped memory, owner chains that loop, carriers and holder links that name
// unmapped memory. Nothing may hang or crash, and nothing is written past the 75th record nor past
// the motion record's size variant.
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "motion_camera_contacts_test_fixture.h"

namespace tavo::test {
namespace {

using namespace camera_contacts;
namespace camera = motion::camera;

// Serves as an element, a material word, an owner, a parent link, a carrier and a node link, so
// each pointer that a routine may follow gets a nonzero value that a null check lets through.
constexpr uint32_t kUnmapped = 0x40000000;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

class ContactHostileTest : public ContactsTest {
 protected:
  static constexpr uint32_t kLoopNode = 0x8240D100;  // a node whose parent link is itself
  // The value only has to differ from whatever a routine might store, so that a stray write into
  // the guard record shows.
  static constexpr uint8_t kSentinel = 0xA5;

  // 75 records mixing every hostile field, then a sentinel record that must stay untouched.
  void PlantHostileList(uint32_t list) {
    // Each call takes six fresh element slots of 32 bytes. The main test calls this 96 times (4
    // records, 8 counts, 3 plants), which uses 576 slots or 0x4800 bytes from kElements on.
    const uint32_t elements[] = {0,
                                 kUnmapped,
                                 ElementWithMaterialWord(0),
                                 ElementWithMaterialWord(0xFFFFFFFF),
                                 ElementWithMaterialWord(kUnmapped),
                                 Element(0x4000),
                                 Element(0x4000 | 0x8000 | 0x40 | 0x20 | 0x1F88),
                                 Element(0x8 | 0x4 | 0x10 | 0x1)};
    const float odd[] = {kNaN, kInf, -kInf, 0.0f, -0.0f, 1.5f, -1.0f, 1e30f};
    const uint16_t kinds[] = {0, 7, 8, 99, 0xFFFF, 1};
    const uint32_t owners[] = {0, kLoopNode, kUnmapped, kNode};
    // The tables are stepped with different strides and periods so that odd values meet in
    // changing combinations. Record 0, for example, gets fraction NaN, normal {inf, 0, NaN}, a
    // null element A, an unmapped element B, owner 0, flags 8 and kind 0.
    for (int i = 0; i < 75; ++i) {
      TestContact c;
      c.fraction = odd[i % 8];
      c.normal = {odd[(i + 1) % 8], odd[(i + 3) % 8], i % 3 == 0 ? odd[i % 8] : 1.0f};
      c.point = {odd[(i + 2) % 8], 0, odd[(i + 5) % 8]};
      c.element_a = elements[i % 8];
      c.element_b = elements[(i * 3 + 1) % 8];
      c.owner = owners[i % 4];
      // The low two bits run through 0 to 3, and every fifth record also gets bit 0x8, so record 5
      // has flags 9.
      c.flags = static_cast<uint32_t>(i % 4) | (i % 5 == 0 ? 0x8u : 0u);
      c.kind = kinds[i % 6];
      c.push_out = {odd[(i + 4) % 8], 1, odd[(i + 6) % 8]};
      c.edge = {odd[(i + 7) % 8], 0, i % 2 == 0 ? 0.0f : odd[(i + 1) % 8]};
      c.second = {odd[(i + 3) % 8], 1, 0};
      c.value = odd[(i + 2) % 8];
      Plant(i, c, list);
    }
    // Index 75 is the first record past the capacity, 7800 bytes into the list. It must be planted
    // again with each list, since it is the only guard against an overrun.
    for (uint32_t k = 0; k < 104; ++k) PlantU8(At(75, list) + k, kSentinel);
  }
  bool SentinelIntact(uint32_t list) const {
    for (uint32_t k = 0; k < 104; ++k)
      if (ReadU8(At(75, list) + k) != kSentinel) return false;
    return true;
  }
};

// The state flags also select the record's size: bit 0x4 gives 808 bytes, otherwise bit 0x2 gives
// 468, otherwise it is 332. The size check at the end of the main test uses the same order.
struct HostileRecord {
  const char* what;
  uint32_t state_flags;
  uint32_t carrier;       // +636, full records only
  uint32_t node_object;   // the moving node's +4
  uint8_t stop_switch;    // the byte that makes the combination look for touched objects
};

TEST_F(ContactHostileTest, EveryRoutineStaysInsideItsRecordsWhateverTheList) {
  const HostileRecord records[] = {
      {"332-byte record", 0x1, 0, 0, 0},
      {"468-byte record, options set", 0x2 | 0x100 | 0x400000, 0, kUnmapped, 1},
      {"808-byte record, carrier unmapped", 0x2 | 0x4 | 0x400000, kUnmapped, kUnmapped, 1},
      {"808-byte record, carrier without its link", 0x2 | 0x4 | 0x400000, kNode, kNode, 1},
  };
  // These sit on both sides of the capacity and of zero. The two extremes would overflow 32 bits
  // if a routine multiplied the count by the 104-byte stride before bounding it.
  const int32_t counts[] = {1000, 76, 75, 1, 0, -5, std::numeric_limits<int32_t>::min(),
                            std::numeric_limits<int32_t>::max()};
  // The word at +28 is the parent link. A walk that only stops at a null parent would never leave
  // this node.
  PlantU32(kLoopNode, 1);
  PlantU32(kLoopNode + 28, kLoopNode);
  SetEdgeCount(1000);
  // The edge count claims 1000 edges but only eight are planted. Their contact indices alternate
  // between 100000 and -3, so neither the upper nor the lower bound check can be left out.
  for (int k = 0; k < 8; ++k) PlantEdge(k, {0, 0, 0}, {1, 0, 0}, k % 2 == 0 ? 100000 : -3);
  for (const HostileRecord& r : records) {
    for (int32_t count : counts) {
      SCOPED_TRACE(testing::Message() << r.what << ", count " << count);
      // The pattern goes in first and the fields a routine needs are planted over it. It is
      // renewed for each count, so a write in one round cannot be blamed on the next.
      for (uint32_t k = 0; k < 808; k += 4) PlantU32(kMotion + k, 0x5A5A5A5A);
      PlantU32(kMotion + 12, r.state_flags);
      PlantFloat(kMotion + 24, kLimit);
      if ((r.state_flags & 0x4) != 0) PlantU32(kMotion + 636, r.carrier);
      // kNode is the moving node in every case and also the carrier in the last one, so its links
      // at +4 and +36 are followed in both roles.
      PlantU32(kNode + 4, r.node_object);
      PlantU32(kNode + 36, kUnmapped);
      PlantU8(0x82837EFC, r.stop_switch);
      PlantHostileList(kBuffer);
      PlantHostileList(kOther);
      PlantTransform(kStart, {0, 0, kNaN});
      PlantTransform(kEnd, {kInf, 0, 0});
      PlantVector(kVector, {kNaN, 1, -kInf});

      // The routines run one after another on the same buffer without replanting, so the later
      // ones also meet records that the earlier ones have changed or discarded. The count is
      // passed on unbounded each time.
      camera::kFilterBodyContacts(kMotion, count, kBuffer);
      camera::kFilterStepContacts(count, kBuffer, kMotion);
      camera::kFilterCeilingClingContacts(count, kBuffer, kMotion, kVector);
      camera::kFilterSlideContacts(count, kBuffer, kMotion);
      camera::kDiscardFlaggedFloorContacts(count, kBuffer, kMotion);
      camera::kFinishContactRecords(count, kBuffer, kVector);
      camera::kClassifyContacts(kMotion, kNode, count, kBuffer, count);
      camera::kCombineContactMotion(kVector, kMotion, count, kBuffer, count);
      // The merge reads list A's count from guest memory and writes the new one back there, so the
      // hostile value has to be stored before the call.
      PlantU32(kCountWord, static_cast<uint32_t>(count));
      camera::MergeContactLists(kCountWord, kBuffer, count, kOther);
      EXPECT_LE(static_cast<int32_t>(ReadU32(kCountWord)), 75);
      query_.clear();
      // With query_ empty the contact query's double writes no records and only reports a count. A
      // negative count makes it report 0, while 1000 or the largest integer is returned as it
      // stands. The list planted next is therefore what the query appears to have found.
      query_count_ = count;
      PlantHostileList(kBuffer);
      camera::kCollideMovingObject(kCountWord, kBuffer, kMotion, kNode, kStart, kEnd, 0);

      EXPECT_TRUE(SentinelIntact(kBuffer));
      EXPECT_TRUE(SentinelIntact(kOther));
      // Bytes past the record's size variant are never written.
      const uint32_t size = (r.state_flags & 0x4) != 0 ? 808 : (r.state_flags & 0x2) != 0 ? 468 : 332;
      // For an 808-byte record this loop has nothing to check. For a 332-byte one it starts at
      // offset 332.
      for (uint32_t k = size; k < 808; k += 4) {
        if (k == 636) continue;
        ASSERT_EQ(ReadU32(kMotion + k), 0x5A5A5A5Au) << "offset " << k;
      }
    }
  }
}

TEST_F(ContactHostileTest, AnOwnerChainThatLoopsHasNoTouchedObjectAndStopsTheSecondPass) {
  PlantU8(0x82837EFC, 1);
  PlantU32(kLoopNode, 1);
  PlantU32(kLoopNode + 28, kLoopNode);
  // If all three push-outs were added the result would be {1, 2, 3}. Only the first contact, the
  // one with flag 1, may count.
  PlantList({{.flags = 1, .push_out = {1, 0, 0}},
             {.owner = kLoopNode, .flags = 2, .push_out = {0, 2, 0}},
             {.owner = 0, .flags = 2, .push_out = {0, 0, 3}}});
  EXPECT_EQ(camera::kCombineContactMotion(kVector, kMotion, 3, kBuffer, 3), 1u);
  EXPECT_EQ(ReadVector(kVector), (V3{1, 0, 0}));
}

TEST_F(ContactHostileTest, AnOwnerChainRunningIntoUnmappedMemoryHasNoTouchedObject) {
  PlantU8(0x82837EFC, 1);
  PlantU32(kLoopNode, 1);
  PlantU32(kLoopNode + 28, kUnmapped);
  // The first owner is itself unmapped. The second can be read, but its parent link leads to
  // unmapped memory, so the walk fails one step later.
  for (uint32_t owner : {kUnmapped, kLoopNode}) {
    SCOPED_TRACE(testing::Message() << std::hex << owner);
    PlantList({{.flags = 1, .push_out = {1, 0, 0}},
               {.owner = owner, .flags = 2, .push_out = {0, 2, 0}}});
    EXPECT_EQ(camera::kCombineContactMotion(kVector, kMotion, 2, kBuffer, 2), 1u);
    EXPECT_EQ(ReadVector(kVector), (V3{1, 0, 0}));
  }
}

}  // namespace
}  // namespace tavo::test
