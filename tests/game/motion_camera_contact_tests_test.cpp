// Floor, wall and ceiling tests by a contact normal's vertical component against the record's
// floor limit, the response factors and the owner tests, each reached through its address and
// its other name.
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include "motion/camera/contact_tests/contact_tests_api.h"
#include "support/guest_test.h"

namespace tavo::test {
namespace {

namespace camera = motion::camera;

constexpr uint32_t kMotion = 0x82400000;   // behaviourFlags +8, stateFlags +12, limit +24
constexpr uint32_t kContact = 0x82401000;  // normal +4..+12, owner +36, kind +46
constexpr uint32_t kTransform = 0x82402000;
constexpr uint32_t kNodes = 0x82403000;    // 64-byte nodes: type +0, object +4, parent +28
constexpr uint32_t kObject = 0x82404000;   // +4 the descriptor
constexpr uint32_t kDescriptor = 0x82404100;  // +32 the class flags
constexpr uint32_t kUncommitted = 0x9F000000;
constexpr uint32_t kImageStart = 0x82000000;  // the committed image region starts here
constexpr float kLimit = 0.7f;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

class ContactTestsTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    PlantFloat(0x82005388, 1.0f);
    PlantFloat(0x82005390, 0.0f);
    PlantFloat(kMotion + 24, kLimit);
  }
  camera::MotionRef Motion() const { return camera::MotionRef(kMotion); }
  camera::ContactRef Contact() const { return camera::ContactRef(kContact); }
  uint32_t Node(int k) const { return kNodes + 64 * k; }
  // The class flags a game object's node leads to (node +4 object, +4 descriptor, +32 flags).
  void GiveClassFlags(uint32_t node, uint32_t flags) {
    PlantU32(node, 2);
    PlantU32(node + 4, kObject);
    PlantU32(kObject + 4, kDescriptor);
    PlantU32(kDescriptor + 32, flags);
  }
};

struct NormalCase {
  float z;
  uint32_t floor, wall, ceiling;
};

TEST_F(ContactTestsTest, NormalTestsSplitAtTheFloorLimit) {
  const NormalCase cases[] = {
      {1.0f, 1, 0, 0},       {kLimit, 1, 0, 0},     {0.69f, 0, 1, 0},
      {0.0f, 0, 1, 0},       {-0.0f, 0, 1, 0},      {-0.69f, 0, 1, 0},
      {-kLimit, 0, 0, 0},    {-0.71f, 0, 0, 1},     {-1.0f, 0, 0, 1},
      {kNaN, 1, 0, 0},
  };
  for (const NormalCase& c : cases) {
    PlantFloat(kContact + 12, c.z);
    const uint32_t normal = kContact + 4;
    EXPECT_EQ(camera::kIsFloorContact(Motion(), normal), c.floor) << c.z;
    EXPECT_EQ(camera::kIsWallContact(Motion(), normal), c.wall) << c.z;
    EXPECT_EQ(camera::kIsCeilingContact(Motion(), Contact()), c.ceiling) << c.z;
    EXPECT_EQ(camera::IsFloorContactRecord(Motion(), Contact()), c.floor) << c.z;
    EXPECT_EQ(camera::IsWallContactRecord(Motion(), Contact()), c.wall) << c.z;
    // The other names reach the same functions.
    EXPECT_EQ(camera::kIsFloorNormal(Motion(), normal), c.floor) << c.z;
    EXPECT_EQ(camera::kIsWallNormal(Motion(), normal), c.wall) << c.z;
  }
}

TEST_F(ContactTestsTest, ReboundFactorNeedsAContactAndTheOwnFactorsBit) {
  PlantFloat(kMotion + 28, 0.25f);
  PlantFloat(kMotion + 32, 0.5f);
  PlantU32(kMotion + 8, 0x80);
  EXPECT_EQ(camera::GetReboundFactor(Motion(), kContact), 0.5f);
  EXPECT_EQ(camera::GetReboundFactor(Motion(), 0), 0.0f);
  PlantU32(kMotion + 8, 0x7F);
  EXPECT_EQ(camera::GetReboundFactor(Motion(), kContact), 0.0f);
}

TEST_F(ContactTestsTest, FindOwnerNodeWalksUpToTheGameObjectNode) {
  // Node 0 (type 5) under node 1 (type 3) under node 2 (type 2) under the root.
  PlantU32(Node(0), 5);
  PlantU32(Node(0) + 28, Node(1));
  PlantU32(Node(1), 3);
  PlantU32(Node(1) + 28, Node(2));
  PlantU32(Node(2), 2);
  EXPECT_EQ(camera::kFindOwnerNode(Node(0)), Node(2));
  EXPECT_EQ(camera::kFindOwnerNode(Node(2)), Node(2));
  EXPECT_EQ(camera::kFindGameObjectAncestor(Node(1)), Node(2));
  // A chain without a type-2 node ends at the root.
  PlantU32(Node(2), 4);
  EXPECT_EQ(camera::kFindOwnerNode(Node(0)), 0u);
  // A chain that loops gives up.
  PlantU32(Node(2) + 28, Node(0));
  EXPECT_EQ(camera::kFindOwnerNode(Node(0)), 0u);
}

// Owner words of guest data that lead outside committed guest memory: the owner tests read
// nothing there and answer as for static geometry.
TEST_F(ContactTestsTest, WildOwnerWordsReadNothingOutsideGuestMemory) {
  struct WildCase {
    const char* what;
    uint32_t node;        // the word FindOwnerNode starts from (the contact's +36)
    uint32_t type;        // its type word, when the node lies in memory
    uint32_t parent;      // its parent link
    uint32_t object;      // its +4 word
    uint32_t descriptor;  // the object's +4 word
  };
  const uint32_t at_start = kImageStart - 4;  // type word outside memory, parent link inside
  const WildCase cases[] = {
      {"node outside memory", kUncommitted, 0, 0, 0, 0},
      {"node straddling the start of memory", at_start, 0, 0, 0, 0},
      {"parent outside memory", Node(0), 5, kUncommitted, 0, 0},
      {"parent word -1", Node(0), 5, 0xFFFFFFFF, 0, 0},
      {"object outside memory", Node(0), 2, 0, kUncommitted, 0},
      {"object 0", Node(0), 2, 0, 0, 0},
      {"descriptor outside memory", Node(0), 2, 0, kObject, kUncommitted},
      {"descriptor 0", Node(0), 2, 0, kObject, 0},
  };
  for (const WildCase& c : cases) {
    if (c.node == Node(0)) {
      PlantU32(Node(0), c.type);
      PlantU32(Node(0) + 4, c.object);
      PlantU32(Node(0) + 28, c.parent);
      PlantU32(kObject + 4, c.descriptor);
    }
    PlantU32(kContact + 36, c.node);
    const uint32_t expected_owner = c.type == 2 ? c.node : 0;
    EXPECT_EQ(camera::kFindOwnerNode(c.node), expected_owner) << c.what;
    EXPECT_EQ(camera::kContactOwnerLacksFlag40(kContact), 0u) << c.what;
    EXPECT_EQ(camera::kHasOwnerClassBit31(c.node), 0u) << c.what;
  }
  // A readable chain still leads to its owner's flags after the wild cases.
  PlantU32(Node(1), 6);
  PlantU32(Node(1) + 28, Node(0));
  PlantU32(kContact + 36, Node(1));
  GiveClassFlags(Node(0), 0x80000000);
  EXPECT_EQ(camera::kContactOwnerLacksFlag40(kContact), 1u);
  EXPECT_EQ(camera::kHasOwnerClassBit31(Node(0)), 1u);
}

TEST_F(ContactTestsTest, OwnerClassBit31) {
  GiveClassFlags(Node(0), 0x80000000);
  EXPECT_EQ(camera::kHasOwnerClassBit31(Node(0)), 1u);
  EXPECT_EQ(camera::kHasObjectTypeTopFlag(Node(0)), 1u);
  EXPECT_EQ(camera::kTestObjectTypeTopFlag(Node(0)), 1u);
  GiveClassFlags(Node(0), 0x7FFFFFFF);
  EXPECT_EQ(camera::kHasOwnerClassBit31(Node(0)), 0u);
  EXPECT_EQ(camera::kTestObjectTypeTopFlag(Node(0)), 0u);
  EXPECT_EQ(camera::kHasOwnerClassBit31(0), 0u);
}

TEST_F(ContactTestsTest, ContactOwnerLacksFlag40) {
  EXPECT_EQ(camera::kContactOwnerLacksFlag40(kContact), 0u);  // static geometry
  // The contact's node is a child of the game object's node.
  PlantU32(Node(1), 6);
  PlantU32(Node(1) + 28, Node(0));
  PlantU32(kContact + 36, Node(1));
  GiveClassFlags(Node(0), 0x40);
  EXPECT_EQ(camera::kContactOwnerLacksFlag40(kContact), 0u);
  GiveClassFlags(Node(0), 0xFFFFFFBF);
  EXPECT_EQ(camera::kContactOwnerLacksFlag40(kContact), 1u);
  // No game object up the chain.
  PlantU32(Node(0), 3);
  EXPECT_EQ(camera::kContactOwnerLacksFlag40(kContact), 0u);
}

TEST_F(ContactTestsTest, FloatMagnitudeBits) {
  EXPECT_EQ(camera::FloatMagnitudeBits(-0.0f), 0u);
  EXPECT_EQ(camera::FloatMagnitudeBits(-2.0f), 0x40000000u);
  EXPECT_EQ(camera::FloatMagnitudeBits(1.5f), 0x3FC00000u);
  EXPECT_EQ(camera::FloatMagnitudeBits(-std::numeric_limits<float>::infinity()), 0x7F800000u);
}

TEST_F(ContactTestsTest, PlaceTransformAtPositionWritesTheSavedPosition) {
  PlantU32(kMotion + 12, 0x2);
  PlantFloat(kMotion + 416, 1.0f);
  PlantFloat(kMotion + 420, 2.0f);
  PlantFloat(kMotion + 424, 3.0f);
  for (uint32_t kind : {1u, 5u}) {
    PlantU32(kTransform, kind);
    PlantFloat(kTransform + 64, 0.5f);
    camera::PlaceTransformAtPosition(Motion(), vdk::GuestPtr<camera::Transform>(kTransform));
    EXPECT_EQ(ReadU32(kTransform), kind == 1 ? 2u : 5u);
    EXPECT_EQ(ReadFloat(kTransform + 52), 1.0f);
    EXPECT_EQ(ReadFloat(kTransform + 56), 2.0f);
    EXPECT_EQ(ReadFloat(kTransform + 60), 3.0f);
    EXPECT_EQ(ReadFloat(kTransform + 64), 1.0f);
  }
  // A 332-byte record has no saved position: the transform stays as it is.
  PlantU32(kMotion + 12, 0x1);
  PlantU32(kTransform, 1);
  PlantFloat(kTransform + 52, 9.0f);
  camera::PlaceTransformAtPosition(Motion(), vdk::GuestPtr<camera::Transform>(kTransform));
  EXPECT_EQ(ReadU32(kTransform), 1u);
  EXPECT_EQ(ReadFloat(kTransform + 52), 9.0f);
}

}  // namespace
}  // namespace tavo::test
