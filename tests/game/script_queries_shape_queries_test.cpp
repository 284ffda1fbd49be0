// Collision shape measures run from assembled calls: the list each index names and the item's
// 1-based step count, a box's extent (either corner order) and main axis (strict tests on the
// signed differences), a sphere, no shape or another kind, the world flag turning the axis by the
// owner's transform, and unserved indices. The object list and the collision shape reads are
// doubles.
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "script_builtins_call_fixture.h"

namespace tavo::test::script {
namespace {

// Runs the extent and main axis built-ins on a shape laid out in guest memory, with doubles
// answering the object list and the shape reads. SetUp registers the doubles, and they read the
// fixture's fields at the time of the call, so a test sets the kind and shape_, radius_ or the
// corners first, then calls, then reads three result floats. The list double also records each
// request in asked_, which checks the choice of list and step apart from the measure itself.
inline constexpr uint32_t kExtent = 0x82259778;
inline constexpr uint32_t kMainAxis = 0x82259920;
inline constexpr uint32_t kGetListItemValue = 0x8212C3F8;
inline constexpr uint32_t kGetMeshSphere = 0x8228AF58;
inline constexpr uint32_t kGetPartIndexPair = 0x8228A078;
inline constexpr uint32_t kGetVertex = 0x8228ACC8;

inline constexpr uint32_t kGlobal = 0x82951300;
inline constexpr uint32_t kShape = 0x82952000;  // +12 the kind array
inline constexpr uint32_t kKinds = 0x82952100;

struct V3 {
  float x, y, z;
};

class ShapeQueryTest : public BuiltinCallTest {
 protected:
  void SetUp() override {
    BuiltinCallTest::SetUp();
    PlantFloat(0x82005388, 1.0f);
    PlantU32(kOwner + 36, kGlobal);
    PlantGlobal(1, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
    PlantU32(kShape + 12, kKinds);
    // The shape is handed out at step 0 only: item 1 finds it, while a later item gets 0, the same
    // answer as no shape.
    RegisterDouble<uint32_t(uint8_t, uint16_t, uint32_t)>(
        kGetListItemValue, [this](uint8_t list, uint16_t step, uint32_t node) {
          EXPECT_EQ(node, kOwner);
          asked_.push_back({list, step});
          return step == 0 ? shape_ : 0u;
        });
    // The centre is filled with nines so that it stands out: the extent of a sphere is its radius
    // on all three axes, and a 9 in a result would mean the centre had leaked into it.
    RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
        kGetMeshSphere, [this](uint32_t centre, uint32_t radius, uint32_t mesh) {
          EXPECT_EQ(mesh, kShape);
          PlantVector(centre, 9, 9, 9);
          PlantFloat(radius, radius_);
        });
    // Indices 4 and 7 tie this double to the vertex one, which answers a_ for 4 and b_ for any
    // other index; change them together. They are written as big-endian halfwords.
    RegisterDouble<void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        kGetPartIndexPair,
        [](uint32_t mesh, uint32_t part, uint32_t element, uint32_t a, uint32_t b) {
          EXPECT_EQ(mesh, kShape);
          EXPECT_EQ(part, 0u);
          EXPECT_EQ(element, 0u);
          vdk::guest::At<vdk::be_u16>(a) = 4;
          vdk::guest::At<vdk::be_u16>(b) = 7;
        });
    RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
        kGetVertex, [this](uint32_t mesh, uint32_t out, uint32_t vertex) {
          EXPECT_EQ(mesh, kShape);
          const V3 v = vertex == 4 ? a_ : b_;
          PlantVector(out, v.x, v.y, v.z);
        });
  }
  // Rows start at +4 and lie 16 bytes apart, each three floats and a zero, so row 1 is at +20 with
  // its zero at +32. The position 5, 6, 7 at +52 would show in a turned axis if it were added.
  void PlantGlobal(uint32_t kind, V3 x, V3 y, V3 z) {
    PlantU32(kGlobal, kind);
    const V3 rows[] = {x, y, z};
    for (uint32_t r = 0; r < 3; ++r) {
      PlantVector(kGlobal + 4 + 16 * r, rows[r].x, rows[r].y, rows[r].z);
      PlantFloat(kGlobal + 16 + 16 * r, 0.0f);
    }
    PlantVector(kGlobal + 52, 5, 6, 7);
    PlantFloat(kGlobal + 64, 1.0f);
  }
  void Box(V3 a, V3 b) {
    PlantU16(kKinds, 8);
    a_ = a;
    b_ = b;
    shape_ = kShape;
  }
  V3 Result() const { return {ValueFloat(0), ValueFloat(1), ValueFloat(2)}; }
  // Exact comparison works because the expected values are small whole numbers or 2.5, which
  // floats hold without rounding; -0 also passes for 0.
  static void Expect(const V3& got, const V3& want) {
    EXPECT_EQ(got.x, want.x);
    EXPECT_EQ(got.y, want.y);
    EXPECT_EQ(got.z, want.z);
  }

  uint32_t shape_ = 0;
  float radius_ = 0.0f;
  V3 a_{}, b_{};
  std::vector<std::pair<uint8_t, uint16_t>> asked_;
};

TEST_F(ShapeQueryTest, EachIndexNamesItsListAndTheItemIsOneBased) {
  Box({0, 0, 0}, {1, 2, 3});
  for (uint32_t index : {254u, 255u, 256u})
    CallFunction(index, kMainAxis, {IntArg(1), IntArg(0)});
  for (uint32_t index : {257u, 258u, 259u})
    CallFunction(index, kExtent, {IntArg(1)});
  CallFunction(257, kExtent, {IntArg(3)});
  // Item 0 less one wraps in 16 bits to step 0xFFFF, the step item 65536 would have.
  CallFunction(257, kExtent, {IntArg(0)});  // item 65536
  EXPECT_EQ(asked_, (std::vector<std::pair<uint8_t, uint16_t>>{
                        {1, 0}, {2, 0}, {0, 0}, {1, 0}, {2, 0}, {0, 0}, {1, 2}, {1, 0xFFFF}}));
  EXPECT_TRUE(errors().empty());
}

TEST_F(ShapeQueryTest, ExtentsAndMainAxes) {
  struct Case {
    V3 a, b;
    V3 extent, axis;
  };
  // The axis follows b - a with its signs kept. Row one gives 2, -4, 5, so z wins; with the
  // corners swapped it is -2, 4, -5 and y wins, though the extent stays 2, 4, 5.
  const Case cases[] = {
      {{1, 5, 2}, {3, 1, 7}, {2, 4, 5}, {0, 0, 1}},
      {{3, 1, 7}, {1, 5, 2}, {2, 4, 5}, {0, 1, 0}},     // the extent ignores the corner order
      {{0, 0, 0}, {-1, -2, -3}, {1, 2, 3}, {1, 0, 0}},  // the largest signed difference
      {{0, 0, 0}, {1, 1, 1}, {1, 1, 1}, {0, 0, 0}},     // a cube has no main axis
      {{0, 0, 0}, {2, 2, 1}, {2, 2, 1}, {0, 0, 0}},     // nor x = y > z
      {{0, 0, 0}, {4, 1, 1}, {4, 1, 1}, {1, 0, 0}},
  };
  for (const Case& c : cases) {
    Box(c.a, c.b);
    EXPECT_EQ(CallFunction(257, kExtent, {IntArg(1)}), AfterArgs(1));
    EXPECT_EQ(ValueType(), 21u);
    Expect(Result(), c.extent);
    EXPECT_EQ(CallFunction(254, kMainAxis, {IntArg(1), IntArg(0)}), AfterArgs(2));
    EXPECT_EQ(ValueType(), 21u);
    Expect(Result(), c.axis);
  }
}

TEST_F(ShapeQueryTest, SpheresOtherKindsAndNoShape) {
  PlantU16(kKinds, 7);
  shape_ = kShape;
  radius_ = 2.5f;
  CallFunction(258, kExtent, {IntArg(1)});
  Expect(Result(), {2.5f, 2.5f, 2.5f});
  CallFunction(255, kMainAxis, {IntArg(1), IntArg(0)});
  Expect(Result(), {0, 0, 0});
  PlantU16(kKinds, 3);
  CallFunction(258, kExtent, {IntArg(1)});
  Expect(Result(), {0, 0, 0});
  shape_ = 0;
  CallFunction(259, kExtent, {IntArg(1)});
  Expect(Result(), {0, 0, 0});
  EXPECT_EQ(ValueType(), 21u);
  CallFunction(256, kMainAxis, {IntArg(2), IntArg(1)});
  Expect(Result(), {0, 0, 0});
}

TEST_F(ShapeQueryTest, TheWorldFlagTurnsTheAxisByTheOwnersTransform) {
  // A quarter turn about z: x goes to y.
  PlantGlobal(5, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1});
  Box({0, 0, 0}, {4, 1, 1});
  // The unturned axis is x, as 4 exceeds 1 and 1; turned, it becomes row 0 of the transform, 0, 1,
  // 0.
  CallFunction(254, kMainAxis, {IntArg(1), IntArg(1)});
  Expect(Result(), {0, 1, 0});
  CallFunction(254, kMainAxis, {IntArg(1), IntArg(2)});  // only exactly 1 turns it
  Expect(Result(), {1, 0, 0});
}

TEST_F(ShapeQueryTest, UnservedIndicesReport) {
  Box({0, 0, 0}, {4, 1, 1});
  // The arguments are still consumed, but error 39 comes without the object list being asked.
  EXPECT_EQ(CallFunction(260, kExtent, {IntArg(1)}), AfterArgs(1));
  EXPECT_EQ(CallFunction(253, kMainAxis, {IntArg(1), IntArg(1)}), AfterArgs(2));
  EXPECT_EQ(errors(), (std::vector<uint16_t>{39, 39}));
  EXPECT_TRUE(asked_.empty());
}

}  // namespace
}  // namespace tavo::test::script
