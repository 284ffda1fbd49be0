// A moving object's contacts against its volume: a planted volume with two neighbours, objects
// (one of a higher rank), an attachment and a geometry node, collided through the real mesh-pair
// test into the real contact list, read back as the caller reads the array; the bounds test's
// cases.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "engine/helpers/helpers_api.h"
#include "engine/transform/transform_api.h"
#include "render_collision_mesh_fixture.h"

namespace tavo::engine::helpers {
namespace {

constexpr uint32_t kContacts = 0x82C8A860;  // the contact storage
// Transforms 0x60 bytes apart. Place() uses +0x54 to +0x5F of each for its offset, right up to the
// start of the next one.
constexpr uint32_t kStart = 0x82390000, kEnd = kStart + 0x60, kStill = kStart + 0xC0;

// The tests build a volume's lists out of nodes, hand kCollectObjectContacts the moving node with
// its start and end transforms, and read the contacts from kContacts. The moving mesh is a sphere
// of radius 0.5 and every other mesh is the same box from -1 to 1, so the owner word is what tells
// the contacts apart.
class ObjectContactsTest : public CollisionMeshTest {
 protected:
  void SetUp() override {
    CollisionMeshTest::SetUp();
    PlantFloat(0x8200538C, 2.0f);
    PlantFloat(0x82005DA0, 0.01f);
    PlantFloat(0x82005DBC, -1.0f);
    PlantFloat(0x820093A0, 0.01f);  // the contact list's position tolerance
    PlantFloat(0x82009450, 1.0e-4f);
    PlantU32(0x828748B4, 76);  // the contact list's capacity
    // Two recognisable words that must reappear at +88 and +92 of every contact.
    PlantU32(0x82BA1A5C, 0x11111111);
    PlantU32(0x82BA1A60, 0x22222222);
    const uint32_t engine_record = Take(8);
    PlantU32(0x82C06820, engine_record);  // its +4, the main object's node: none of these
    const PlantedMesh moving = PlantMesh({{0, 0, 0}}, 1);
    PlantSpherePart(moving, 0, {{0, 0.5f}});
    moving_mesh_ = moving.mesh;
    const PlantedMesh box = PlantMesh({{-1, -1, -1}, {1, 1, 1}}, 1);
    PlantBoxPart(box, 0, {{0, 1}});
    box_mesh_ = box.mesh;
    // The two builders differ in the kind they are called with: 1 for the moving object, 3 for the
    // others.
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(0x8212E0F0, [this](uint32_t kind, uint32_t) {
      EXPECT_EQ(kind, 1u);
      return moving_mesh_;
    });
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(0x8212E100, [this](uint32_t kind, uint32_t node) {
      EXPECT_EQ(kind, 3u);
      // Records which objects got as far as having a mesh built, which shows the outcome of the
      // rank and bounds checks even where no contact results.
      others_built_.push_back(node);
      return box_mesh_;
    });
    Place(kStill, {0, 0, 0});
  }
  // Starts from identity each time, so a transform can be placed again without adding up offsets.
  void Place(uint32_t at, std::vector<float> offset) {
    transform::kSetTransformIdentity(transform::TransformPtr(at));
    PlantFloat(at + 0x54, offset[0]);
    PlantFloat(at + 0x58, offset[1]);
    PlantFloat(at + 0x5C, offset[2]);
    transform::kTranslateTransform(transform::TransformPtr(at), transform::Vector3Ptr(at + 0x54));
  }
  // Every node rests at kStill, the origin. The moving object's position comes from the kStart and
  // kEnd arguments instead.
  uint32_t Node(uint32_t type, uint32_t owner) {
    const uint32_t node = Take(128);
    PlantU32(node + 0x00, type);
    PlantU32(node + 0x04, owner);
    PlantU32(node + 0x24, kStill);
    return node;
  }
  // A game object's node: descriptor (collidable), optionally a target-state component of the
  // rank, an animation component for attachments, a volume component.
  uint32_t ObjectNode(bool target, uint8_t rank = 0, uint32_t volume = 0) {
    const uint32_t object = Take(44), descriptor = Take(0x40), animation = Take(0xA0);
    PlantU32(object + 0x00, animation);
    PlantU32(object + 0x04, descriptor);
    PlantU8(descriptor + 0x29, 0x04);
    if (target) {
      const uint32_t slots = Take(112);
      PlantU32(slots + 0x08, 1);
      PlantU8(slots + 0x41, rank);
      PlantU32(object + 0x14, slots);
    }
    if (volume != 0) {
      const uint32_t component = Take(28);
      PlantU32(component, volume);
      PlantU32(object + 0x20, component);
    }
    return Node(2, object);
  }
  // Builds the list from the back, so the next cell's address is known when a cell is written. An
  // empty list gives 0, and the loop never runs.
  uint32_t Cells(const std::vector<uint32_t>& items) {
    uint32_t next = 0;
    for (size_t i = items.size(); i-- > 0;) {
      const uint32_t cell = Take(8);
      PlantU32(cell, items[i]);
      PlantU32(cell + 4, next);
      next = cell;
    }
    return next;
  }
  // The neighbour count at +0x38 has to agree with the length of the list at +0x30, which is why
  // both come from the same vector.
  uint32_t Volume(const std::vector<uint32_t>& objects, const std::vector<uint32_t>& neighbours) {
    const uint32_t descriptor = Take(0x198);
    PlantU32(descriptor + 0x00, Cells(objects));
    PlantU32(descriptor + 0x30, Cells(neighbours));
    PlantU32(descriptor + 0x38, static_cast<uint32_t>(neighbours.size()));
    return Node(0, descriptor);
  }
  // The box mesh sits three pointers deep here, but only two deep in AttachmentNode(), as the two
  // node types reach their mesh differently.
  uint32_t GeometryNode() {
    const uint32_t r0 = Take(4), r1 = Take(8), r2 = Take(16);
    PlantU32(r0, r1);
    PlantU32(r1 + 4, r2);
    PlantU32(r2 + 0x0C, box_mesh_);
    return Node(0x20, r0);
  }
  uint32_t AttachmentNode() {
    const uint32_t q0 = Take(8), q1 = Take(16);
    PlantU32(q0 + 4, q1);
    PlantU32(q1 + 0x0C, box_mesh_);
    return Node(8, q0);
  }
  // Goes from node to object to animation component and writes the list head at +0x9C. A second
  // call for the same node would replace the first attachment.
  void Attach(uint32_t node, uint32_t attached) {
    const uint32_t cell = Take(12);
    PlantU32(cell + 4, attached);
    PlantU32(ReadU32(ReadU32(node + 4)) + 0x9C, cell);
  }
  // The node must have been made with a non-zero volume, since this writes through the component
  // pointer at +0x20.
  void SetVolume(uint32_t node, uint32_t volume) {
    PlantU32(ReadU32(ReadU32(node + 4) + 0x20), volume);
  }
  uint32_t Bound(float radius) {
    const uint32_t sphere = Take(16);
    PlantFloat(sphere + 12, radius);
    return sphere;
  }

  uint32_t moving_mesh_ = 0, box_mesh_ = 0;
  std::vector<uint32_t> others_built_;
};

TEST_F(ObjectContactsTest, AVolumeWithNeighboursObjectsAnAttachmentAndANodeTree) {
  // The 1 is a placeholder that gets the volume component created. The real volume lists this node
  // and so can only be built after it; SetVolume() then fills it in.
  const uint32_t moving = ObjectNode(true, 3, 1);
  const uint32_t near = ObjectNode(true, 2), plain = ObjectNode(false);
  // Against the moving object's rank 3, the equal rank collides and the higher rank 4 is left out.
  const uint32_t beside = ObjectNode(true, 3), above = ObjectNode(true, 4);
  const uint32_t attached = AttachmentNode();
  Attach(near, attached);
  const uint32_t second = Volume({beside}, {}), third = Volume({above}, {});
  const uint32_t volume = Volume({moving, near, plain}, {second, third});
  const uint32_t geometry = GeometryNode();
  PlantU32(volume + 0x08, geometry);
  SetVolume(moving, volume);
  PlantU32(moving + 0x38, Bound(1.0f));
  // The sphere's lowest point is at 1.25 - 0.5 = 0.75, so it reaches 0.25 into the box's top face.
  // Start equals end: there is no motion.
  Place(kStart, {0, 0, 1.25f});
  Place(kEnd, {0, 0, 1.25f});

  for (const bool with_bound : {true, false}) {
    SCOPED_TRACE(with_bound);
    if (!with_bound) PlantU32(moving + 0x38, 0);  // a moving node without a bound record
    const int32_t n = kCollectObjectContacts(kContacts, moving, kStart, kEnd);
    // Again 4 and not 8 in the second pass, so each call starts the list afresh. The assertion
    // stops the test before contacts that do not exist are read.
    ASSERT_EQ(n, 4);
    EXPECT_EQ(ReadU32(0x8283D634), 4u);
    // Each contact (104 bytes): resting on the top face at (0, 0, 1), the owner word at +36, the
    // flag word (+40) 2 for another object's contacts and 1 for static geometry, the presets.
    const std::vector<uint32_t> owners = {near, attached, beside, geometry};
    for (int k = 0; k < 4; ++k) {
      const uint32_t c = kContacts + 104 * k;
      EXPECT_EQ(ReadU32(c + 36), owners[k]) << k;
      EXPECT_EQ(ReadU32(c + 40), owners[k] == geometry ? 1u : 2u) << k;
      EXPECT_EQ(ReadU16(c + 46), 4u) << k;  // a box contact
      EXPECT_EQ(ReadFloat(c + 0), -1.0f) << k;
      EXPECT_EQ(ReadFloat(c + 16 + 8), 1.0f) << k;  // the point's z
      EXPECT_EQ(ReadU32(c + 88), 0x11111111u) << k;
      EXPECT_EQ(ReadU32(c + 92), 0x22222222u) << k;
    }
    // The attachment and the geometry node bring their own meshes and so do not pass through the
    // builder.
    EXPECT_EQ(others_built_, (std::vector<uint32_t>{near, beside}));
    others_built_.clear();
  }
}

TEST_F(ObjectContactsTest, TheBoundGrowsOverTheMotionForTheTestsAndIsPutBack) {
  const uint32_t moving = ObjectNode(true, 3, 1);
  const uint32_t other = ObjectNode(true, 0);
  const uint32_t volume = Volume({moving, other}, {});
  SetVolume(moving, volume);
  const uint32_t bound = Bound(1.0f);
  PlantU32(moving + 0x38, bound);
  // Moving by (3, 4, 0): radius 1 + 5 reaches the other's sphere 6.5 away with radius 0.6.
  const uint32_t far = Bound(0.6f);
  // Measured from the end position (3, 4, 0) the distance is 6.5. The grown radius gives 6 + 0.6 =
  // 6.6, which reaches it; the ungrown one gives 1.6 and would not.
  PlantFloat(far + 0, 3.0f + 6.5f);
  PlantFloat(far + 4, 4.0f);
  PlantU32(other + 0x38, far);
  Place(kStart, {0, 0, 0});
  Place(kEnd, {3, 4, 0});
  kCollectObjectContacts(kContacts, moving, kStart, kEnd);
  EXPECT_EQ(others_built_, (std::vector<uint32_t>{other}));
  // The growth is written into the node's own record, so leaving it there would enlarge the bound
  // with every move.
  EXPECT_EQ(ReadFloat(bound + 12), 1.0f);
  // The box of a box bound grows on the side it moves to.
  others_built_.clear();
  PlantU32(moving + 0x30, 0x10);
  for (int k = 0; k < 6; ++k) PlantFloat(bound + 4 * k, k < 3 ? -1.0f : 1.0f);
  Place(kEnd, {2, -1, 0});
  kCollectObjectContacts(kContacts, moving, kStart, kEnd);
  for (int k = 0; k < 6; ++k) EXPECT_EQ(ReadFloat(bound + 4 * k), k < 3 ? -1.0f : 1.0f) << k;
}

// Being held takes both the byte planted here and the double answering 1.
TEST_F(ObjectContactsTest, AHeldObjectWithAStateRecordCollectsNothing) {
  const uint32_t moving = ObjectNode(true, 3, 1);
  SetVolume(moving, Volume({moving}, {}));
  PlantU8(0x82C06095, 1);
  RegisterDouble<uint32_t(uint32_t)>(0x8211DA18, [](uint32_t) { return 1u; });
  // A leftover value in the first contact's flag word. It has to be cleared even though nothing is
  // collected, so a reader of the array finds no old contact.
  PlantU32(kContacts + 40, 7);
  EXPECT_EQ(kCollectObjectContacts(kContacts, moving, kStart, kEnd), 0);
  EXPECT_EQ(ReadU32(kContacts + 40), 0u);
}

// ---- The bounds test

class BoundsOverlapTest : public ObjectContactsTest {};

// The two tests treat touching differently. Spheres of radius 1 at distance 2 overlap, as 2 <= 1 +
// 1 counts, while a sphere at x = 2 lies exactly its radius from the box face at 1 and does not.
TEST_F(BoundsOverlapTest, SpheresAndBoxesAgainstTheirHandComputedAnswers) {
  const uint32_t x = Bound(1.0f), y = Bound(1.0f), box = Take(24);
  for (int k = 0; k < 6; ++k) PlantFloat(box + 4 * k, k < 3 ? -1.0f : 1.0f);
  struct Case {
    const char* name;
    std::vector<float> x_at;
    uint32_t y_volume;
    bool y_box, y_unscaled;
    uint8_t expected;
  };
  const std::vector<Case> cases = {
      {"spheres touching", {2, 0, 0}, y, false, false, 1},
      {"spheres apart", {2.5f, 0, 0}, y, false, false, 0},
      {"sphere touching a box face", {2, 0, 0}, box, true, false, 0},
      {"sphere into a box", {1.5f, 0, 0}, box, true, false, 1},
      {"no volume", {0, 0, 0}, 0, false, false, 0},
      {"no box", {0, 0, 0}, 0, true, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Place(kEnd, c.x_at);
    EXPECT_EQ(kCollisionBoundsOverlap(x, kEnd, c.y_volume, kStill, c.y_unscaled, 0, c.y_box),
              c.expected);
  }
  // A missing first volume answers 0 just like a missing second one.
  EXPECT_EQ(kCollisionBoundsOverlap(0, kEnd, y, kStill, 0, 0, 0), 0);
}

}  // namespace
}  // namespace tavo::engine::helpers
