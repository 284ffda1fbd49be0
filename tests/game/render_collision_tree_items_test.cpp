// The items of a mesh in a box, written in the leaf list format: one- and two-byte numbers, the
// long-number counter, part and element order, and the tests each kind of item takes (the
// triangle test a double, the sphere and box overlap tests the real ones).
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "render/collision/collision_api.h"
#include "render_collision_mesh_fixture.h"

namespace {

namespace collision = tavo::render::collision;

constexpr uint32_t kScratchCell = 0x82C89B4C;

class CollisionTreeItemsTest : public CollisionMeshTest {
 protected:
  static constexpr uint32_t kList = 0x82200000;
  static constexpr uint32_t kCounter = 0x82200400;
  void SetUp() override {
    CollisionMeshTest::SetUp();
    PlantU32(kScratchCell, kList);
  }
  std::vector<uint8_t> Bytes(uint32_t address, uint32_t count) {
    std::vector<uint8_t> bytes;
    for (uint32_t i = 0; i < count; ++i)
      bytes.push_back(ReadU8(address + i));
    return bytes;
  }
};

TEST_F(CollisionTreeItemsTest, NumbersTakeOneByteBelow128AndTwoFromThere) {
  struct Case {
    int16_t part, element;
    std::vector<uint8_t> bytes;
    uint16_t counter;
  };
  const Case cases[] = {
      {5, 130, {0x05, 0x80, 0x82}, 2},   {200, 3, {0x80, 0xC8, 0x03}, 2},
      {127, 128, {0x7F, 0x80, 0x80}, 2}, {32767, 0, {0xFF, 0xFF, 0x00}, 2},
      {1, 2, {0x01, 0x02}, 1},           {300, 400, {0x81, 0x2C, 0x81, 0x90}, 3},
  };
  uint16_t count = 0;
  PlantU16(kList, 0);
  for (const Case& c : cases) {
    PlantU16(kCounter, 1);
    const uint32_t at = kList + 0x100;
    const uint32_t after = collision::kAppendTreeItem(at, c.part, c.element, kCounter);
    EXPECT_EQ(after, at + c.bytes.size()) << c.part;
    EXPECT_EQ(Bytes(at, static_cast<uint32_t>(c.bytes.size())), c.bytes) << c.part;
    EXPECT_EQ(ReadU16(kCounter), c.counter) << c.part;
    EXPECT_EQ(ReadU16(kList), ++count);
  }
}

TEST_F(CollisionTreeItemsTest, ItemsInTheBoxByKindInPartAndElementOrder) {
  const PlantedMesh m = PlantMesh({{0, 0, 0},
                                   {1, 0, 0},
                                   {0, 1, 0},
                                   {10, 10, 10},
                                   {0.5f, 0.5f, 0.5f},
                                   {20, 20, 20},
                                   {21, 21, 21}},
                                  4);
  const uint32_t triangles = PlantTrianglePart(m, 0, {{0, 1, 2}, {3, 3, 3}, {0, 1, 99}},
                                               {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}});
  PlantSpherePart(m, 1, {{4, 0.25f}, {3, 1.0f}});
  PlantBoxPart(m, 3, {{5, 6}, {0, 4}});
  struct TriangleCall {
    uint32_t a, b, c, normal, out;
  };
  std::vector<TriangleCall> calls;
  RegisterDouble(collision::kIntersectTriangleBox,
                 [&](uint32_t a, uint32_t b, uint32_t c, uint32_t normal, uint32_t min, uint32_t,
                     uint32_t out) -> uint32_t {
                   calls.push_back({a, b, c, normal, out});
                   // The first triangle meets the box at the origin; callers test the low byte.
                   return a == m.vertices && ReadFloat(min) == 0.0f ? 0x101u : 0x100u;
                 });
  const uint32_t box = Take(24);
  PlantVertices(box, {{0, 0, 0}, {1, 1, 1}});
  PlantU16(kCounter, 7);
  PlantBytes(kList, std::vector<uint8_t>(16, 0xEE));

  EXPECT_EQ(collision::kCollectItemsInBox(m.mesh, 0, box, box + 12, kCounter), 3);
  EXPECT_EQ(Bytes(kList, 8), (std::vector<uint8_t>{0, 3, 0, 0, 1, 0, 3, 1}));
  EXPECT_EQ(ReadU16(kCounter), 1);
  // The third triangle names a vertex past the mesh's and is not tested.
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].a, m.vertices);
  EXPECT_EQ(calls[0].b, m.vertices + 12);
  EXPECT_EQ(calls[0].c, m.vertices + 24);
  EXPECT_EQ(calls[0].normal, ReadU32(triangles + 8));
  EXPECT_EQ(calls[0].out, 0u);
  EXPECT_EQ(calls[1].normal, ReadU32(triangles + 8) + 12);

  const uint32_t far = Take(24);
  PlantVertices(far, {{50, 50, 50}, {51, 51, 51}});
  calls.clear();
  EXPECT_EQ(collision::kCollectItemsInBox(m.mesh, 0, far, far + 12, kCounter), 0);
  EXPECT_EQ(ReadU16(kList), 0);
  EXPECT_EQ(ReadU16(kCounter), 1);
}

}  // namespace
