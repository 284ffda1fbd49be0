// The crease search: its early answers, the crease found on a repeated touched edge that faces the
// move, the lip case that moves the floor's point, and the floors it discards.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "motion_camera_contacts_test_fixture.h"

namespace tavo::test {
namespace {

using namespace camera_contacts;

namespace camera = motion::camera;

constexpr uint32_t kCounter = 0x829A3E40;
constexpr uint32_t kDisplacement = 0x82C3BDE0;

class ContactCreaseTest : public ContactsTest {
 protected:
  void SetUp() override {
    ContactsTest::SetUp();
    PlantU32(kCounter, 5);
  }
  uint32_t Find(int32_t count) { return camera::kFilterBodyContacts(kMotion, count, kBuffer); }
  // A floor edge contact and a wall edge contact on one touched edge (recorded both ways), a floor
  // on an edge sharing a corner with it, and a floor far away.
  void PlantCrease() {
    PlantList({{.normal = {0, 0, 1}, .point = {0.5f, 0, 0}, .kind = 7, .second = {0.25f, -1, 0}},
               {.normal = {1, 0, 0}, .point = {0, 0, 0}, .kind = 8, .second = {1, 0, 0}},
               {.normal = {0, 0, 1}, .kind = 7},
               {.normal = {0, 0, 1}, .kind = 7}});
    PlantEdge(0, {0, 0, 0}, {1, 0, 0}, 0);
    PlantEdge(1, {1, 0, 0}, {0, 0, 0}, 1);
    PlantEdge(2, {1, 0, 0}, {1, 1, 0}, 2);
    PlantEdge(3, {5, 5, 0}, {6, 5, 0}, 3);
    SetEdgeCount(4);
  }
};

TEST_F(ContactCreaseTest, AnEmptyListOnlyCountsTheCall) {
  EXPECT_EQ(Find(0), 0u);
  EXPECT_EQ(ReadU32(kCounter), 6u);
}

TEST_F(ContactCreaseTest, ASingleFloorEdgeResetsTheCounterAPlainFloorDoesNot) {
  Plant(0, {.kind = 8});
  EXPECT_EQ(Find(1), 0u);
  EXPECT_EQ(ReadU32(kCounter), 0u);
  Plant(0, {});
  EXPECT_EQ(Find(1), 0u);
  EXPECT_EQ(ReadU32(kCounter), 1u);
}

TEST_F(ContactCreaseTest, AStationaryMoveWithAFacingEdgeFindsTheCreaseAndDropsTheFloorsOnIt) {
  PlantCrease();
  EXPECT_EQ(Find(4), 1u);
  EXPECT_EQ(ReadU32(kCounter), 0u);
  EXPECT_TRUE(Discarded(0));
  EXPECT_FALSE(Discarded(1));
  EXPECT_TRUE(Discarded(2)) << "shares a corner with the crease edge";
  EXPECT_FALSE(Discarded(3));
}

TEST_F(ContactCreaseTest, APlainFloorInAListBelowCapacityEndsTheSearch) {
  PlantCrease();
  Plant(4, {.normal = {0, 0, 1}});
  EXPECT_EQ(Find(5), 0u);
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(Discarded(i));
  // A full list goes on to the edges whatever it holds.
  PlantU32(0x828748B4, 5);
  EXPECT_EQ(Find(5), 1u);
}

TEST_F(ContactCreaseTest, TheMoveDecidesBetweenCreaseAndLip) {
  const struct {
    V3 displacement;
    bool crease;
  } cases[] = {{{1, 0, 0}, true}, {{0, 0, 1}, false}, {{-1, 0, 0}, false}, {{-0.0f, 0, 0}, true}};
  for (const auto& c : cases) {
    PlantCrease();
    PlantVector(kDisplacement, c.displacement);
    EXPECT_EQ(Find(4), c.crease ? 1u : 0u) << c.displacement;
    EXPECT_EQ(Discarded(0), c.crease);
    // The lip: the floor's point moves onto its second point's x and y.
    EXPECT_EQ(ReadVector(At(0) + 16), c.crease ? (V3{0.5f, 0, 0}) : (V3{0.25f, -1, 0}));
  }
}

TEST_F(ContactCreaseTest, EdgeContactsThatDoNotFaceTheMoveMakeNoCrease) {
  const struct {
    const char* what;
    TestContact edge;
  } cases[] = {
      {"low edge kind", {.normal = {1, 0, 0}, .kind = 7, .second = {1, 0, 0}}},
      {"a floor", {.normal = {0.5f, 0, 0.8f}, .kind = 8, .second = {1, 0, 0}}},
      {"vertical normal", {.normal = {0, 0, -1}, .kind = 8, .second = {1, 0, 0}}},
      {"second point behind", {.normal = {1, 0, 0}, .kind = 8, .second = {-1, 0, 0}}},
      {"on a passable surface",
       {.normal = {1, 0, 0}, .element_a = Element(0x8), .kind = 8, .second = {1, 0, 0}}},
  };
  for (const auto& c : cases) {
    PlantCrease();
    Plant(1, c.edge);
    EXPECT_EQ(Find(4), 0u) << c.what;
    EXPECT_FALSE(Discarded(0)) << c.what;
  }
}

TEST_F(ContactCreaseTest, ContactsWithoutFlagBitsNeverStartASearch) {
  PlantCrease();
  PlantU32(At(0) + 40, 0);
  EXPECT_EQ(Find(4), 0u);
}

TEST_F(ContactCreaseTest, EdgeIndicesOutsideTheListAndTooManyEdgesAreBounded) {
  PlantCrease();
  PlantEdge(1, {1, 0, 0}, {0, 0, 0}, 4);
  EXPECT_EQ(Find(4), 0u) << "edge 1 names a contact past the count";
  PlantEdge(1, {1, 0, 0}, {0, 0, 0}, -1);
  EXPECT_EQ(Find(4), 0u);
  PlantCrease();
  SetEdgeCount(100000);
  EXPECT_EQ(Find(4), 1u);
}

TEST_F(ContactCreaseTest, OptionBit100DiscardsContactsOnSurfacesMarked10And8) {
  PlantU32(kMotion + 12, 0x101);
  PlantList({{.normal = {1, 0, 0}, .element_b = Element(0x18)},
             {.normal = {1, 0, 0}, .element_b = Element(0x10)}});
  Find(2);
  EXPECT_TRUE(Discarded(0));
  EXPECT_FALSE(Discarded(1));
}

}  // namespace
}  // namespace tavo::test
