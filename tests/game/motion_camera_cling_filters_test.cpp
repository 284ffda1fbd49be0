// The contact-list filters: facing and plane tests and the wall-cling probe's filter, on contact
// fixtures with discarded records, NaN normals and
// counts past the buffer's 75 records.
#include <cmath>
#include <cstdint>
#include <limits>

#include "motion_camera_cling_fixture.h"

namespace tavo::test {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

using ClingFilterTest = ClingTest;

TEST_F(ClingFilterTest, NonFacingContactsAreDiscardedUnlessBothElementsAreExempt) {
  const uint32_t exempt_a = Element(0x4000), exempt_b = Element(0x4000);
  struct Case {
    Vec normal, edge;
    uint32_t a, b;
    uint16_t kind_before, kind_after;
  } cases[] = {
      {{1, 0, 0}, {-1, 0, 0}, 0, 0, 0, 0},               // faces against its edge vector
      {{1, 0, 0}, {0, 1, 0}, 0, 0, 0, 99},               // perpendicular: 0 > -tolerance
      {{1, 0, 0}, {-0.0005f, 1, 0}, 0, 0, 0, 99},        // within the tolerance
      {{1, 0, 0}, {1, 0, 0}, exempt_a, exempt_b, 7, 7},  // exempt: never looked at
      {{1, 0, 0}, {1, 0, 0}, exempt_a, 0, 0, 99},        // one exempt element is not enough
      {{1, 0, 0}, {1, 0, 0}, 0, 0, 99, 99},              // already discarded
      {{kNaN, 0, 0}, {1, 0, 0}, 0, 0, 0, 0},             // NaN: not greater, stays
  };
  int k = 0;
  for (const Case& c : cases) {
    PlantContact(k++, {.normal = c.normal,
                       .kind = c.kind_before,
                       .element_b = c.b,
                       .element_a = c.a,
                       .edge = c.edge});
  }
  camera::kDiscardNonFacingContacts(k, kBuffer);
  for (int i = 0; i < k; ++i)
    EXPECT_EQ(Kind(i), cases[i].kind_after) << "case " << i;
}

TEST_F(ClingFilterTest, FiltersStopAtSeventyFiveRecordsWhateverTheCount) {
  for (int k = 0; k < 80; ++k)
    PlantContact(k, {.normal = {1, 0, 0}, .edge = {1, 0, 0}});
  camera::kDiscardNonFacingContacts(1000, kBuffer);
  EXPECT_EQ(Kind(74), 99);
  EXPECT_EQ(Kind(75), 0);
  EXPECT_EQ(Kind(79), 0);
  camera::kDiscardNonFacingContacts(-3, kBuffer + 75 * kStride);
  EXPECT_EQ(Kind(75), 0);
}

TEST_F(ClingFilterTest, ListsOutsideGuestMemoryAreNotWalked) {
  PlantVector(kVectors, {1, 0, 0});
  for (const uint32_t first : {0u, 0x90000000u, 0xFFFFFF00u}) {
    camera::kDiscardNonFacingContacts(5, first);
    camera::kDiscardContactsBehindPlane(5, first, first);
    camera::kFilterWallClingContacts(5, first, kRecord, kVectors);
  }
  PlantContact(0, {.normal = {1, 0, 0}});
  camera::kDiscardContactsBehindPlane(1, kBuffer, 0);  // no reference record
  EXPECT_EQ(Kind(0), 0);
}

TEST_F(ClingFilterTest, ContactsBehindTheReferencePlaneAreDiscarded) {
  // The reference plane z = 0 facing up.
  PlantContact(0, {.normal = {0, 0, 1}, .point = {0, 0, 0}});
  PlantContact(1, {.normal = {1, 0, 0}, .point = {5, 5, kBehind}});         // exactly K9: stays
  PlantContact(2, {.normal = {1, 0, 0}, .point = {0, 0, 0.005f}});          // below K9
  PlantContact(3, {.normal = {1, 0, 0}, .point = {0, 0, -1}, .kind = 99});  // not examined
  PlantContact(4, {.normal = {1, 0, 0}, .point = {0, 0, 2}});
  PlantContact(5, {.normal = {1, 0, 0}, .point = {0, 0, kNaN}});  // NaN: not below
  camera::kDiscardContactsBehindPlane(6, kBuffer, At(0));
  EXPECT_EQ(Kind(0), 0);
  EXPECT_EQ(Kind(1), 0);
  EXPECT_EQ(Kind(2), 99);
  EXPECT_EQ(Kind(3), 99);
  EXPECT_EQ(Kind(4), 0);
  EXPECT_EQ(Kind(5), 0);
}

TEST_F(ClingFilterTest, AListOfOnlyTheReferenceRecordIsLeftAlone) {
  PlantContact(0, {.normal = {0, 0, 1}, .point = {0, 0, 1}});
  camera::kDiscardContactsBehindPlane(1, kBuffer, At(0));
  EXPECT_EQ(Kind(0), 0);
}

TEST_F(ClingFilterTest, WallClingFilterTestsFacingThenDirection) {
  // The body's Y axis is (0, 1, 0) (identity current transform); direction of the move +x.
  PlantVector(kVectors, {1, 0, 0});
  const uint32_t cling = Element(0x0040);
  const uint32_t excluded = Element(0x0040 | 0x8000);
  struct Case {
    Vec normal;
    uint32_t b;
    uint16_t after;
  } cases[] = {
      {{0, 1, 0}, cling, 0},            // wall-cling surface facing the Y axis
      {{0, 0.7f, 0.714f}, cling, 99},   // below F2 = 0.8
      {{0, 0.7f, 0.714f}, 0, 0},        // ordinary surface: F1 = 0.5 is enough, dir . n = 0
      {{1, 0, 0}, 0, 99},               // perpendicular to Y: discarded before the direction
      {{0.6f, 0.8f, 0}, 0, 99},         // faces Y enough but the move runs into it: 0.6 > EPS
      {{-0.6f, 0.8f, 0}, 0, 0},         // the move leaves it
      {{0.6f, 0.8f, 0}, excluded, 99},  // 0x8000: not a cling surface, tested as ordinary
      {{0, 1, 0}, ElementWithMaterialWord(0), 0},           // a zero material word: no material
      {{0, 1, 0}, ElementWithMaterialWord(0xFFFFFFFF), 0},  // no material
      {{kNaN, kNaN, kNaN}, cling, 0},                       // NaN facing: not below F2
      {{0, 0.8f, 0.6f}, cling, 0},                          // facing exactly F2: kept
      {{0, 0.5f, 0.866f}, 0, 0},                            // facing exactly F1: kept
  };
  int k = 0;
  for (const Case& c : cases)
    PlantContact(k++, {.normal = c.normal, .element_b = c.b});
  camera::kFilterWallClingContacts(k, kBuffer, kRecord, kVectors);
  for (int i = 0; i < k; ++i)
    EXPECT_EQ(Kind(i), cases[i].after) << "case " << i;
}

}  // namespace
}  // namespace tavo::test
