// The contact list: order by fraction with the key tolerance deciding by normal.x, duplicate
// merging for kinds 7 and 8, the material filter, the full list, the segments and their indices,
// and counts from outside the list's room.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "render/collision/collision_api.h"
#include "resource/shared/shared_api.h"
#include "support/guest_test.h"
#include "support/log_capture.h"

namespace tavo::render::collision {
namespace {

// Literal layout: list base 0x8283D630, count 0x8283D634, capacity 0x828748B4, storage
// 0x82C8A860 (104-byte records: +0 fraction, +4 normal, +16 point, +28 element_a, +32 element_b,
// +36 owner, +40 flags, +44 code, +46 kind, +48 push_out, +60 edge_vector, +72 second_point, +84 value),
// current query 0x82B3CC18, segments 0x82C89B80 (28 bytes), their count 0x82B3CC14.
constexpr uint32_t kBase = 0x8283D630, kCount = 0x8283D634, kCapacity = 0x828748B4;
constexpr uint32_t kStorage = 0x82C8A860, kQueryWord = 0x82B3CC18;
constexpr uint32_t kSegments = 0x82C89B80, kSegmentCount = 0x82B3CC14;
constexpr uint32_t kPlaneTolerance = 0x82005DA0, kPositionTolerance = 0x820093A0,
                   kKeyTolerance = 0x82009450;
constexpr uint32_t kVectors = 0x82600000;  // a, b, c, d, e at 16-byte steps
constexpr uint32_t kQuery = 0x82600100, kQueryStart = 0x82600120, kOut = 0x82600140;
// Surfaces (+4 material) and materials (+2 flags).
constexpr uint32_t kPlainSurface = 0x82600200, kNeedsPartner = 0x82600210, kPartner = 0x82600220,
                   kNoMaterial = 0x82600230;
constexpr uint32_t kPlainMaterial = 0x82600300, kNeedsPartnerMaterial = 0x82600310,
                   kPartnerMaterial = 0x82600320;
constexpr uint32_t kOwner = 0x82601000;

class ContactListTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    PlantFloat(kPlaneTolerance, 0.01f);
    PlantFloat(kPositionTolerance, 0.01f);
    PlantFloat(kKeyTolerance, 0.001f);
    PlantU32(kCapacity, 75);
    PlantU32(kBase, kStorage);
    PlantU32(kCount, 0);
    PlantU32(kSegmentCount, 0);
    PlantU32(kQueryWord, kQuery);
    PlantU32(kQuery, kQueryStart);
    PlantVector(kQuery + 4, 1, 2, 3);
    PlantVector(kQueryStart, 10, 20, 30);
    PlantU32(kPlainSurface + 4, kPlainMaterial);
    PlantU32(kNeedsPartner + 4, kNeedsPartnerMaterial);
    PlantU32(kPartner + 4, kPartnerMaterial);
    PlantU32(kNoMaterial + 4, 0xFFFFFFFF);
    PlantU16(kPlainMaterial + 2, 0x0004);
    PlantU16(kNeedsPartnerMaterial + 2, 0x0008);
    PlantU16(kPartnerMaterial + 2, 0x0004);
    RegisterDouble(resource::shared::kGetMaterialFlags, [this](resource::shared::MaterialPtr m) {
      flag_reads_.push_back(m.address());
      return static_cast<uint16_t>(ReadU16(m.address() + 2));
    });
  }
  void PlantVector(uint32_t at, float x, float y, float z) {
    PlantFloat(at, x);
    PlantFloat(at + 4, y);
    PlantFloat(at + 8, z);
  }
  // Files a hit whose normal is (ax, 0, 0) and point (0, by, 0).
  void Add(float key, float ax, uint16_t kind, uint32_t owner = kOwner, float by = 0,
           uint32_t surface_a = kPlainSurface, uint32_t surface_b = kPlainSurface) {
    PlantVector(kVectors, ax, 0, 0);
    PlantVector(kVectors + 16, 0, by, 0);
    PlantVector(kVectors + 32, 7, 8, 9);
    PlantVector(kVectors + 48, 4, 5, 6);
    PlantVector(kVectors + 64, 1, 1, 1);
    kAddContact(key, kVectors + 32, kVectors + 16, kVectors, surface_a, surface_b, 0x12345, kind,
                owner, 0xFFFF8001, kVectors + 48, 2.5f, kVectors + 64);
  }
  // 75 records of keys 1 to 75 at the storage, and 999 in the storage's last record.
  void PlantSeventyFiveRecords() {
    for (uint32_t i = 0; i < 75; ++i)
      PlantFloat(kStorage + 104 * i, 1.0f + static_cast<float>(i));
    PlantFloat(kStorage + 104 * 75, 999.0f);
    PlantU32(kCount, 75);
  }
  float Key(uint32_t i) const { return ReadFloat(kStorage + 104 * i); }
  float AX(uint32_t i) const { return ReadFloat(kStorage + 104 * i + 4); }
  uint32_t Count() const { return ReadU32(kCount); }
  int32_t SegmentIndex(uint32_t s) const {
    return static_cast<int32_t>(ReadU32(kSegments + 28 * s + 24));
  }
  std::vector<uint32_t> flag_reads_;
};

TEST_F(ContactListTest, RecordFields) {
  PlantU32(kStorage + 88, 0xAAAAAAAA);
  Add(1.0f, 3.0f, 1, kOwner, 4.0f);
  const uint32_t r = kStorage;
  EXPECT_EQ(ReadFloat(r + 0), 1.0f);
  EXPECT_EQ(ReadFloat(r + 4), 3.0f);
  EXPECT_EQ(ReadFloat(r + 20), 4.0f);
  EXPECT_EQ(ReadU32(r + 28), kPlainSurface);
  EXPECT_EQ(ReadU32(r + 32), kPlainSurface);
  EXPECT_EQ(ReadU32(r + 36), kOwner);
  EXPECT_EQ(ReadU32(r + 40), 0xFFFF8001u);  // low 16 bits sign-extended
  EXPECT_EQ(ReadU16(r + 44), 0x2345);
  EXPECT_EQ(ReadU16(r + 46), 1);
  EXPECT_EQ(ReadFloat(r + 48), 7.0f);
  EXPECT_EQ(ReadFloat(r + 68), 6.0f);
  EXPECT_EQ(ReadFloat(r + 72), 1.0f);
  EXPECT_EQ(ReadFloat(r + 84), 2.5f);
  EXPECT_EQ(ReadU32(r + 88), 0xAAAAAAAAu);
  EXPECT_EQ(Count(), 1u);
  EXPECT_EQ(ReadU32(kSegmentCount), 0u);  // kind 1 gets no segment
  EXPECT_EQ(kGetContactList(kOut), 1u);
  EXPECT_EQ(ReadU32(kOut), kStorage);
}

TEST_F(ContactListTest, OrderByKeyAndByPositionWithinTheKeyTolerance) {
  Add(1.0f, 0.0f, 1);
  Add(0.5f, 5.0f, 1);
  Add(0.5005f, 6.0f, 1);  // within 0.001 of 0.5, larger x: after it
  Add(0.4995f, 4.0f, 1);  // within the tolerance, smaller x: before it
  ASSERT_EQ(Count(), 4u);
  EXPECT_EQ(AX(0), 4.0f);
  EXPECT_EQ(AX(1), 5.0f);
  EXPECT_EQ(AX(2), 6.0f);
  EXPECT_EQ(Key(3), 1.0f);
}

TEST_F(ContactListTest, SphereAndBoxDuplicatesMergeOtherKindsDoNot) {
  struct Case {
    uint16_t kind;
    uint32_t second_owner;
    float second_key, second_by;
    uint32_t count, flags_of_first, segments;
  };
  const Case cases[] = {
      {7, kOwner, 1.0f, 0.0f, 1, 0x8003, 1},      // merged: bit 1 set, no second segment
      {8, kOwner, 1.005f, 0.005f, 1, 0x8003, 1},  // within both tolerances
      {7, kOwner + 4, 1.0f, 0.0f, 2, 0x8001, 2},  // another owner
      {7, kOwner, 1.02f, 0.0f, 2, 0x8001, 2},     // key beyond the plane tolerance
      {8, kOwner, 1.0f, 0.02f, 2, 0x8001, 2},     // point beyond the position tolerance
      {1, kOwner, 1.0f, 0.0f, 2, 0x8001, 0},      // kind 1 never merges
  };
  for (const Case& c : cases) {
    PlantU32(kCount, 0);
    PlantU32(kSegmentCount, 0);
    Add(1.0f, 0.0f, c.kind);
    Add(c.second_key, 0.0f, c.kind, c.second_owner, c.second_by);
    EXPECT_EQ(Count(), c.count) << c.kind;
    EXPECT_EQ(ReadU32(kStorage + 40) & 0xFFFF, c.flags_of_first) << c.kind;
    EXPECT_EQ(ReadU32(kSegmentCount), c.segments) << c.kind;
  }
}

TEST_F(ContactListTest, SegmentsFollowTheirContactsWhenOneIsInsertedBefore) {
  Add(1.0f, 0.0f, 7);
  EXPECT_EQ(ReadU32(kSegmentCount), 1u);
  EXPECT_EQ(ReadFloat(kSegments), 10.0f);
  EXPECT_EQ(ReadFloat(kSegments + 12), 11.0f);
  EXPECT_EQ(ReadFloat(kSegments + 20), 33.0f);
  EXPECT_EQ(SegmentIndex(0), 0);
  PlantU32(kSegments + 28 + 24, 3);
  PlantU32(kSegmentCount, 2);
  Add(0.25f, 1.0f, 8);  // index 0: the segments' contacts 0 and 3 become 1 and 4, then the new
  EXPECT_EQ(SegmentIndex(0), 1);
  EXPECT_EQ(SegmentIndex(1), 4);
  EXPECT_EQ(SegmentIndex(2), 0);
  EXPECT_EQ(kGetContactSegmentCount(), 3);
  kGetContactSegment(2, kOut, kOut + 12, kOut + 24);
  EXPECT_EQ(ReadFloat(kOut + 4), 20.0f);
  EXPECT_EQ(ReadFloat(kOut + 16), 22.0f);
  EXPECT_EQ(ReadU32(kOut + 24), 0u);
  kResetCollisionGlobalWord();
  EXPECT_EQ(kGetContactSegmentCount(), 0);
}

TEST_F(ContactListTest, TheFiftyFirstSegmentIsRefused) {
  PlantU32(kSegmentCount, 49);
  EXPECT_EQ(kAddContactSegment(9), 49);
  EXPECT_EQ(kAddContactSegment(9), 0);
  EXPECT_EQ(ReadU32(kSegmentCount), 50u);
}

TEST_F(ContactListTest, AFullListDropsWhatSortsLast) {
  PlantSeventyFiveRecords();
  Add(500.0f, 0.0f, 7);  // larger than every key: dropped
  EXPECT_EQ(Count(), 75u);
  EXPECT_EQ(Key(74), 75.0f);
  Add(0.5f, 0.0f, 7);  // filed first, the last record lost, no segment
  EXPECT_EQ(Count(), 75u);
  EXPECT_EQ(Key(0), 0.5f);
  EXPECT_EQ(Key(1), 1.0f);
  EXPECT_EQ(Key(74), 74.0f);
  EXPECT_EQ(Key(75), 999.0f);
  EXPECT_EQ(ReadU32(kSegmentCount), 0u);
}

TEST_F(ContactListTest, AMoveThatWouldReachTheStorageEndDropsTheLastRecord) {
  // A capacity above 75: the 75 records at the storage move up by one only as far as the
  // storage's last record, which keeps what it held; the count still grows.
  PlantU32(kCapacity, 80);
  PlantSeventyFiveRecords();
  Add(0.5f, 0.0f, 7);
  EXPECT_EQ(Count(), 76u);
  EXPECT_EQ(Key(0), 0.5f);
  EXPECT_EQ(Key(1), 1.0f);
  EXPECT_EQ(Key(74), 74.0f);
  EXPECT_EQ(Key(75), 999.0f);
  EXPECT_EQ(ReadU32(kSegmentCount), 1u);
  EXPECT_EQ(SegmentIndex(0), 0);
}

TEST_F(ContactListTest, CountsOutsideTheRoomAreTakenAsTheRoom) {
  for (const uint32_t capacity : {75u, 200u}) {  // 200: the storage's 76 records bound it
    PlantU32(kCapacity, capacity);
    PlantU32(kCount, 5000);
    PlantFloat(kStorage + 104 * 76, 777.0f);  // past the storage
    tavo::test::LogCapture capture;
    Add(0.5f, 0.0f, 1);
    EXPECT_TRUE(capture.Contains("outside the list's room")) << capacity;
    EXPECT_EQ(Count(), 5000u) << capacity;  // full: the count stays
    EXPECT_EQ(ReadFloat(kStorage + 104 * 76), 777.0f) << capacity;
  }
  PlantU32(kCapacity, 75);
  PlantU32(kCount, 0xFFFFFFFD);  // -3: an empty list
  Add(0.5f, 0.0f, 1);
  EXPECT_EQ(Count(), 1u);
  EXPECT_EQ(Key(0), 0.5f);
}

TEST_F(ContactListTest, MaterialFilter) {
  struct Case {
    uint32_t surface_a, surface_b;
    uint32_t filed;
    size_t flag_reads;
  };
  const Case cases[] = {
      {kNeedsPartner, kPlainSurface, 1, 2},  // B's material has flag 4
      {kNeedsPartner, kNoMaterial, 0, 1},    // B without a material
      {kNeedsPartner, 0, 0, 1},              // no surface B
      {kPlainSurface, kNoMaterial, 1, 1},    // A's material lacks flag 8
      {kNoMaterial, kNeedsPartner, 1, 0},    // A without a material: no flags read
      {0, kNeedsPartner, 1, 0},              // no surface A
  };
  PlantU16(kPlainMaterial + 2, 0x0004);
  for (const Case& c : cases) {
    PlantU32(kCount, 0);
    flag_reads_.clear();
    Add(1.0f, 0.0f, 1, kOwner, 0.0f, c.surface_a, c.surface_b);
    EXPECT_EQ(Count(), c.filed) << c.surface_a << " " << c.surface_b;
    EXPECT_EQ(flag_reads_.size(), c.flag_reads) << c.surface_a << " " << c.surface_b;
  }
  PlantU16(kPartnerMaterial + 2, 0x0002);
  PlantU32(kCount, 0);
  Add(1.0f, 0.0f, 1, kOwner, 0.0f, kNeedsPartner, kPartner);  // B's material lacks flag 4
  EXPECT_EQ(Count(), 0u);
}

TEST_F(ContactListTest, ASegmentIndexPastTheSegmentsCopiesNothing) {
  tavo::test::LogCapture capture;
  PlantU32(kOut + 24, 0x55555555);
  kGetContactSegment(50, kOut, kOut + 12, kOut + 24);
  kGetContactSegment(-1, kOut, kOut + 12, kOut + 24);
  EXPECT_EQ(ReadU32(kOut + 24), 0x55555555u);
  EXPECT_TRUE(capture.Contains("outside the 50 segments"));
}

}  // namespace
}  // namespace tavo::render::collision
