// The merge of two contact lists in fraction order and the touched-edge comparisons.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "motion_camera_contacts_test_fixture.h"

namespace tavo::test {
namespace {

using namespace camera_contacts;

namespace camera = motion::camera;
using engine::transform::Vector3;

// List A's count goes in and comes out through kCountWord, while list B's is passed by value.
// Results are read back from kBuffer, where the merge leaves them.
class ContactListsTest : public ContactsTest {
 protected:
  // Merges list B (kOther) into list A (kBuffer, its count in kCountWord); the result's fractions.
  std::vector<float> Merge(int32_t count_a, int32_t count_b) {
    PlantU32(kCountWord, static_cast<uint32_t>(count_a));
    camera::MergeContactLists(kCountWord, kBuffer, count_b, kOther);
    std::vector<float> out;
    const int32_t n = static_cast<int32_t>(ReadU32(kCountWord));
    // The limit of 200 is the number of records kBuffer has room for, so a wrong count gives a
    // failed comparison and not a read beyond the buffer.
    for (int32_t i = 0; i < n && i < 200; ++i) out.push_back(ReadFloat(At(i)));
    return out;
  }
  // The edge comparison takes its points by reference, so they have to be planted in guest memory
  // before this is called.
  const Vector3& Point(uint32_t at) { return vdk::guest::At<Vector3>(at); }
};

TEST_F(ContactListsTest, AnEmptyFirstListTakesTheSecondWithoutItsDiscardedRecords) {
  PlantList({{.fraction = 0.1f, .kind = 99}, {.fraction = 0.2f}, {.fraction = 0.3f, .kind = 99},
             {.fraction = 0.4f}},
            kOther);
  // Records 0 and 2 carry kind 99, the discard mark, so two of the four are copied.
  EXPECT_EQ(Merge(0, 4), (std::vector<float>{0.2f, 0.4f}));
  EXPECT_EQ(Kind(0, kOther), 99u) << "list B is unchanged";
}

TEST_F(ContactListsTest, TheMergeKeepsFractionOrderWithTheFirstListFirstAtEqualFractions) {
  // The x of each point names the list a record came from, which is the only way to tell the two
  // records at 0.2 apart. The discarded 0.6 and 0.1 would otherwise land inside and at the head of
  // the result.
  PlantList({{.fraction = 0.2f, .point = {1, 0, 0}}, {.fraction = 0.5f, .point = {1, 0, 0}},
             {.fraction = 0.6f, .kind = 99}});
  PlantList({{.fraction = 0.1f, .kind = 99}, {.fraction = 0.2f, .point = {2, 0, 0}},
             {.fraction = 0.3f}, {.fraction = 0.9f}},
            kOther);
  EXPECT_EQ(Merge(3, 4), (std::vector<float>{0.2f, 0.2f, 0.3f, 0.5f, 0.9f}));
  EXPECT_EQ(ReadFloat(At(0) + 16), 1.0f);
  EXPECT_EQ(ReadFloat(At(1) + 16), 2.0f);
}

TEST_F(ContactListsTest, TwoFullListsKeepThe75SmallestFractions) {
  // List A holds 0, 2, ... 148 and list B holds 1, 3, ... 149. The result 0 to 74 takes 38 records
  // from A and 37 from B, so the merge has to stop midway through both.
  for (int i = 0; i < 75; ++i) {
    Plant(i, {.fraction = static_cast<float>(2 * i), .point = {1, 0, 0}});
    Plant(i, {.fraction = static_cast<float>(2 * i + 1), .point = {2, 0, 0}}, kOther);
  }
  const std::vector<float> merged = Merge(75, 75);
  ASSERT_EQ(merged.size(), 75u);
  for (int i = 0; i < 75; ++i) EXPECT_EQ(merged[i], static_cast<float>(i));
}

TEST_F(ContactListsTest, CountsPastTheCapacityReadOnly75RecordsOfEachList) {
  for (int i = 0; i < 76; ++i) Plant(i, {.fraction = 1.0f}, kOther);
  // The 76th record gets the smallest fraction, so reading it would put a 0 at the front. The
  // count of -7 makes list A empty.
  Plant(75, {.fraction = 0.0f}, kOther);
  const std::vector<float> merged = Merge(-7, 100000);
  EXPECT_EQ(merged, std::vector<float>(75, 1.0f));
}

TEST_F(ContactListsTest, AnEdgeIsTheSameAsItselfReversedAndNotAsAnotherEdge) {
  PlantEdge(0, {0, 0, 0}, {1, 0, 0}, 0);
  PlantVector(kVector, {1, 0, 0});
  PlantVector(kVector + 12, {0, 0, 0});
  PlantVector(kVector + 24, {0, 1, 0});
  EXPECT_EQ(camera::IsSameContactEdge(0, Point(kVector + 12), Point(kVector)), 1u);
  EXPECT_EQ(camera::IsSameContactEdge(0, Point(kVector), Point(kVector + 12)), 1u);
  // One end matches here and the other does not, which is not enough for the same edge.
  EXPECT_EQ(camera::IsSameContactEdge(0, Point(kVector + 12), Point(kVector + 24)), 0u);
}

TEST_F(ContactListsTest, ADifferenceOfExactlyTheToleranceCountsAsDifferent) {
  // 0.25 and 0.125 are exact in binary, so the difference equals the tolerance without rounding.
  // The comparison is strict: 0.25 is different, 0.125 is the same.
  PlantFloat(0x82005DA0, 0.25f);
  PlantEdge(0, {0, 0, 0}, {1, 0, 0}, 0);
  PlantVector(kVector, {0, 0, 0.25f});
  PlantVector(kVector + 12, {1, 0, 0});
  PlantVector(kVector + 24, {0, 0, 0.125f});
  EXPECT_EQ(camera::IsSameContactEdge(0, Point(kVector), Point(kVector + 12)), 0u);
  EXPECT_EQ(camera::IsSameContactEdge(0, Point(kVector + 24), Point(kVector + 12)), 1u);
}

TEST_F(ContactListsTest, EdgesTouchingAtOneCornerShareAnEndpointParallelOnesDoNot) {
  PlantEdge(0, {0, 0, 0}, {1, 0, 0}, 0);
  PlantEdge(1, {1, 0, 0}, {1, 1, 0}, 0);
  // The gap of 0.01 is a hundred times the fixture's tolerance of 1e-4. Edge 3 then touches edge 0
  // with its second end, so both ends must be compared.
  PlantEdge(2, {0, 0.01f, 0}, {1, 0.01f, 0}, 0);
  PlantEdge(3, {5, 5, 5}, {0, 0, 0}, 0);
  EXPECT_EQ(camera::ContactEdgesShareEndpoint(0, 1), 1u);
  EXPECT_EQ(camera::ContactEdgesShareEndpoint(1, 0), 1u);
  EXPECT_EQ(camera::ContactEdgesShareEndpoint(0, 2), 0u);
  EXPECT_EQ(camera::ContactEdgesShareEndpoint(0, 3), 1u);
}

}  // namespace
}  // namespace tavo::test
