// Hostile data for the support code and the placement commands: node links, global transforms,
// motion records and status pointers that lead outside guest memory, and links that loop. Nothing
// may crash, and what the data cannot give is treated as absent.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "motion/camera/camera_api.h"
#include "motion/camera/support/support_api.h"
#include "motion_camera_support_fixture.h"

namespace tavo::test {
namespace {

namespace camera = motion::camera;

// Never committed by the fixture.
constexpr uint32_t kNowhere = 0x9F000000;
// A region the test commits: what lies past its end is not guest memory.
constexpr uint32_t kEdgeRegion = 0x90000000;
constexpr uint32_t kEdgeRegionSize = 0x10000;
constexpr uint32_t kEdge = kEdgeRegion + kEdgeRegionSize;

class SupportHostileTest : public SupportTest {
 public:
  void Put(uint32_t address, uint32_t value) { PlantU32(address, value); }

 protected:
  void SetUp() override {
    SupportTest::SetUp();
    Commit(kEdgeRegion, kEdgeRegionSize);
  }
};

TEST_F(SupportHostileTest, HeightAboveASupportOutsideMemoryIsTheHeightItself) {
  for (const bool node_outside : {true, false}) {
    SCOPED_TRACE(node_outside ? "support node outside" : "its global transform outside");
    if (node_outside) {
      PlantU32(kRecord + 636, kNowhere);
    } else {
      PlantU32(Node(4) + 36, kNowhere);
      PlantU32(kRecord + 636, Node(4));
    }
    camera::kSetHeightAboveSupport(kRecord, 2.5f);
    EXPECT_EQ(ReadFloat(kRecord + 484), 2.5f);
  }
}

TEST_F(SupportHostileTest, PlacingWithAGlobalTransformOutsideMemoryStillPlacesTheRecord) {
  PlantU32(Node(2) + 36, kNowhere);
  PlantVector(kVector, 1.0f, 2.0f, 3.0f);
  camera::kPlaceObjectAt(kRecord, Node(2), kVector);
  EXPECT_EQ(Translation(kCurrent), (V3{1.0f, 2.0f, 3.0f}));
  EXPECT_EQ(Translation(kPrevious), (V3{1.0f, 2.0f, 3.0f}));
}

TEST_F(SupportHostileTest, PlacingANodeOutsideMemoryPlacesTheRecordOnly) {
  PlantVector(kVector, 1.0f, 2.0f, 3.0f);
  camera::kPlaceObjectAt(kRecord, kNowhere, kVector);
  EXPECT_EQ(Translation(kCurrent), (V3{1.0f, 2.0f, 3.0f}));
  EXPECT_TRUE(derived_.empty());
}

// Each case breaks the carrier's child list in one way; the well-formed child (node 3, a moving
// object) is carried only where the walk can still reach it.
struct BrokenChildren {
  std::string name;
  std::function<void(SupportHostileTest&)> plant;
  bool carried;
};

class CarryHostileTest : public SupportHostileTest,
                         public ::testing::WithParamInterface<BrokenChildren> {};

TEST_P(CarryHostileTest, AWalkOverBrokenLinksEndsWithoutHarm) {
  constexpr uint32_t kCarrier = 0x82440000;
  constexpr uint32_t kChild = 0x82441000;
  for (const uint32_t record : {kCarrier, kChild}) {
    for (uint32_t t : {record + 120, record + 204}) PlantIdentity(t);
    PlantU32(record + 4, kDescriptor);
    PlantU32(record + 12, kFull);
    PlantVector(record + 72, 1.0f, 1.0f, 1.0f);
  }
  PlantU32(kCarrier + 204, 2);
  PlantTranslation(kCarrier + 204, 0.0f, 0.0f, 1.0f);  // the carrier rose by 1
  GiveRecord(3, kChild);
  Link(Node(1), Node(3));
  GetParam().plant(*this);
  camera::kCarryChildObjects(kCarrier, Node(1), kStartFrame, kStartInverse);
  EXPECT_EQ(Translation(kChild + 204).z, GetParam().carried ? 1.0f : 0.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CarryHostileTest,
    ::testing::Values(
        BrokenChildren{"FirstChildOutside",
                       [](SupportHostileTest& fx) { fx.Put(Node(1) + 8, kNowhere); }, false},
        BrokenChildren{"NextSiblingOutside",
                       [](SupportHostileTest& fx) { fx.Put(Node(3) + 20, kNowhere); }, true},
        BrokenChildren{"ChildRecordOutside",
                       [](SupportHostileTest& fx) {
                         fx.Put(kObjects + 0x40 * 3 + 0x20, kNowhere);
                       },
                       false},
        BrokenChildren{"ChildRecordEndsInsideItsFields",
                       [](SupportHostileTest& fx) {
                         fx.Put(kObjects + 0x40 * 3 + 0x20, kEdge - 200);
                       },
                       false},
        BrokenChildren{"ChildGlobalTransformOutside",
                       [](SupportHostileTest& fx) { fx.Put(Node(3) + 36, kNowhere); }, true},
        BrokenChildren{"SiblingLoop",
                       [](SupportHostileTest& fx) { fx.Put(Node(3) + 20, Node(3)); }, true}),
    [](const auto& row) { return row.param.name; });

TEST_F(SupportHostileTest, AttachingToASupportOutsideMemoryLinksNothing) {
  Link(Node(1), Node(2));
  camera::kAttachObjectToSupport(kRecord, Node(2), kNowhere);
  camera::kAttachObjectToSupport(kRecord, kNowhere, Node(4));
  EXPECT_EQ(Children(Node(1)), std::vector<uint32_t>{Node(2)});
  EXPECT_TRUE(Children(Node(4)).empty());
}

TEST_F(SupportHostileTest, ParentLinksThatLoopDoNotHangTheAttachment) {
  Link(Node(1), Node(2));
  PlantU32(Node(4) + 28, Node(5));
  PlantU32(Node(5) + 28, Node(4));  // the support's ancestors loop
  camera::kAttachObjectToSupport(kRecord, Node(2), Node(4));
  EXPECT_EQ(ReadU32(kRecord + 636), Node(4));
}

// A status pointer of 0 or outside memory under the status bit: nothing is read or written.
class FacingHostileTest : public SupportHostileTest,
                          public ::testing::WithParamInterface<uint32_t> {};

TEST_P(FacingHostileTest, AStatusThatIsNotThereIsNotConverted) {
  GiveRecord(2, kRecord);
  PlantU32(kRecord + 12, kFull | 0x4000);
  PlantU32(kRecord + 328, GetParam());
  camera::kConvertFacingToTurn(Node(2));
  EXPECT_EQ(ReadU32(kRecord + 12), kFull | 0x4000u);
}

INSTANTIATE_TEST_SUITE_P(Pointers, FacingHostileTest,
                         ::testing::Values(0u, kNowhere, kEdge - 16));

TEST_F(SupportHostileTest, ANodeWhoseRecordIsOutsideMemoryIsNotConverted) {
  GiveRecord(2, kNowhere);
  camera::kConvertFacingToTurn(Node(2));
  SUCCEED();
}

}  // namespace
}  // namespace tavo::test
