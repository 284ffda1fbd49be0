// Collision item points from scripts: the n-th item of list kind 1, 2 or 0 of the target (by the
// handler's index), its point (kind 7: the first vertex; kind 8: the first element's first
// vertex) or centre (kind 8: the midpoint of the element's two vertices), the result untouched
// (point) or zero (centre) without an item; numbers outside 1 to the list's length name no item;
// unserved indices report error 39 and still consume the argument; the single item's point.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "script/typed_values/typed_values_api.h"
#include "script_builtins_call_fixture.h"

namespace tavo::test::script {
namespace {

namespace tv = ::tavo::script::typed_values;

inline constexpr uint32_t kPointHandler = 0x822547D0;
inline constexpr uint32_t kCentreHandler = 0x822545A8;
inline constexpr uint32_t kListCount = 0x8212C5A0;
inline constexpr uint32_t kListItem = 0x8212C3F8;
inline constexpr uint32_t kPartIndexPair = 0x8228A078;
inline constexpr uint32_t kVertex = 0x8228ACC8;
inline constexpr uint32_t kPointItemVertex = 0x8228AF58;

inline constexpr uint32_t kItem7 = 0x82960000;  // kind 7: +8 vertices, +12 kind record
inline constexpr uint32_t kItem8 = 0x82960100;  // kind 8
inline constexpr uint32_t kItem9 = 0x82960200;  // another kind
inline constexpr uint32_t kKind7 = 0x82960300;
inline constexpr uint32_t kKind8 = 0x82960310;
inline constexpr uint32_t kKind9 = 0x82960320;
inline constexpr uint32_t kVertices = 0x82960400;
inline constexpr uint32_t kOtherTarget = 0x82961000;
inline constexpr uint32_t kPointOut = 0x82962000;
inline constexpr uint32_t kUntouched = 0x0BADF00D;

class CollisionItemPointsTest : public BuiltinCallTest {
 protected:
  void SetUp() override {
    BuiltinCallTest::SetUp();
    PlantFloat(0x820056A8, 0.5f);
    PlantU32(kItem7 + 8, kVertices);
    PlantU32(kItem7 + 12, kKind7);
    PlantU16(kKind7, 7);
    PlantU32(kItem8 + 12, kKind8);
    PlantU16(kKind8, 8);
    PlantU32(kItem9 + 12, kKind9);
    PlantU16(kKind9, 9);
    PlantVector(kVertices, 1, 2, 3);
    // Each list holds three items: kinds 7, 8 and 9 at positions 0, 1, 2.
    RegisterDouble<int32_t(uint8_t, uint32_t)>(kListCount, [this](uint8_t kind, uint32_t node) {
      Add("count " + N(kind) + " " + N(node == target_));
      return 3;
    });
    RegisterDouble<uint32_t(uint8_t, uint16_t, uint32_t)>(
        kListItem, [this](uint8_t kind, uint16_t position, uint32_t node) {
          Add("item " + N(kind) + " " + N(position) + " " + N(node == target_));
          static constexpr uint32_t kItems[3] = {kItem7, kItem8, kItem9};
          return position < 3 ? kItems[position] : 0x7FFF0000u;
        });
    RegisterDouble<void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        kPartIndexPair,
        [this](uint32_t item, uint32_t part, uint32_t element, uint32_t a, uint32_t b) {
          EXPECT_EQ(item, kItem8);
          EXPECT_EQ(part + element, 0u);
          PlantU16(a, 2);
          PlantU16(b, 5);
        });
    // Vertex i of the mesh: (i, 10 i, 100 i).
    RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
        kVertex, [this](uint32_t, uint32_t out, uint32_t i) {
          PlantVector(out, static_cast<float>(i), 10.0f * i, 100.0f * i);
        });
  }

  // Calls the handler at the index with the item number; answers the result's words and type.
  std::vector<uint32_t> Call(uint32_t handler, uint32_t index, int32_t n, uint8_t flag = 0) {
    for (uint32_t i = 0; i < 4; ++i)
      PlantU32(kValue + 4 * i, kUntouched);
    const uint32_t next = CallFunction(index, handler, {IntArg(n)}, flag);
    EXPECT_EQ(next, AfterArgs(1));
    return {ReadU32(kValue), ReadU32(kValue + 4), ReadU32(kValue + 8), ReadU32(kValue + 12)};
  }
  static std::vector<uint32_t> Vector(float x, float y, float z) {
    return {std::bit_cast<uint32_t>(x), std::bit_cast<uint32_t>(y), std::bit_cast<uint32_t>(z), 21};
  }

  uint32_t target_ = kOwner;
};

const std::vector<uint32_t> kUntouchedResult(4, kUntouched);

struct Case {
  const char* name;
  uint32_t handler, index;
  int32_t n;
  std::vector<uint32_t> result;
  std::vector<std::string> log;
  std::vector<uint16_t> errors;
};

TEST_F(CollisionItemPointsTest, ItemPointsByIndexAndNumber) {
  const std::vector<Case> cases = {
      {"point of kind 7, list 1",
       kPointHandler,
       248,
       1,
       Vector(1, 2, 3),
       {"count 1 1", "item 1 0 1"},
       {}},
      {"point of kind 8, list 2",
       kPointHandler,
       249,
       2,
       Vector(2, 20, 200),
       {"count 2 1", "item 2 1 1"},
       {}},
      {"point of another kind, list 0",
       kPointHandler,
       250,
       3,
       kUntouchedResult,
       {"count 0 1", "item 0 2 1"},
       {}},
      {"point, number 0", kPointHandler, 248, 0, kUntouchedResult, {"count 1 1"}, {}},
      {"point, number past the list", kPointHandler, 248, 4, kUntouchedResult, {"count 1 1"}, {}},
      {"point, negative number", kPointHandler, 249, -1, kUntouchedResult, {"count 2 1"}, {}},
      {"point, unserved index", kPointHandler, 251, 1, kUntouchedResult, {}, {39}},
      {"centre of kind 7, list 1",
       kCentreHandler,
       251,
       1,
       Vector(1, 2, 3),
       {"count 1 1", "item 1 0 1"},
       {}},
      {"centre of kind 8, list 2",
       kCentreHandler,
       252,
       2,
       Vector(3.5f, 35, 350),
       {"count 2 1", "item 2 1 1"},
       {}},
      {"centre of another kind, list 0",
       kCentreHandler,
       253,
       3,
       Vector(0, 0, 0),
       {"count 0 1", "item 0 2 1"},
       {}},
      {"centre, number past the list",
       kCentreHandler,
       253,
       65537,
       Vector(0, 0, 0),
       {"count 0 1"},
       {}},
      {"centre, number 0", kCentreHandler, 251, 0, Vector(0, 0, 0), {"count 1 1"}, {}},
      {"centre, unserved index", kCentreHandler, 250, 1, kUntouchedResult, {}, {39}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log_.clear();
    const size_t reported = errors().size();
    EXPECT_EQ(Call(c.handler, c.index, c.n), c.result);
    EXPECT_EQ(log_, c.log);
    EXPECT_EQ(std::vector<uint16_t>(errors().begin() + static_cast<std::ptrdiff_t>(reported),
                                    errors().end()),
              c.errors);
  }
}

// A pending target from an object-reference prefix is taken by an entry whose flag byte is set;
// with flag 0 the handler acts on the owner and leaves the target pending.
TEST_F(CollisionItemPointsTest, TargetResolution) {
  PlantU32(kPendingTargetWord, kOtherTarget);
  target_ = kOtherTarget;
  EXPECT_EQ(Call(kPointHandler, 248, 1, 1), Vector(1, 2, 3));
  EXPECT_EQ(log_, (std::vector<std::string>{"count 1 1", "item 1 0 1"}));
  EXPECT_EQ(ReadU32(kPendingTargetWord), 0u);
  log_.clear();
  PlantU32(kPendingTargetWord, kOtherTarget);
  target_ = kOwner;
  EXPECT_EQ(Call(kCentreHandler, 252, 2, 0), Vector(3.5f, 35, 350));
  EXPECT_EQ(log_, (std::vector<std::string>{"count 2 1", "item 2 1 1"}));
  EXPECT_EQ(ReadU32(kPendingTargetWord), kOtherTarget);
}

TEST_F(CollisionItemPointsTest, SingleItemPoint) {
  RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
      kPointItemVertex, [this](uint32_t out, uint32_t scratch, uint32_t item) {
        EXPECT_NE(scratch, 0u);
        EXPECT_EQ(item, kItem7);
        PlantVector(out, 4, 5, 6);
      });
  PlantU32(kPointOut, kUntouched);
  EXPECT_EQ(tv::kGetCollisionItemPoint(kItem9, kPointOut), 0u);
  EXPECT_EQ(ReadU32(kPointOut), kUntouched);
  EXPECT_EQ(tv::kGetCollisionItemPoint(kItem7, kPointOut), 1u);
  EXPECT_EQ(ReadFloat(kPointOut + 4), 5.0f);
  EXPECT_EQ(tv::kGetCollisionItemPoint(kItem8, kPointOut), 1u);
  EXPECT_EQ(ReadFloat(kPointOut), 3.5f);
  EXPECT_EQ(ReadFloat(kPointOut + 4), 35.0f);
  EXPECT_EQ(ReadFloat(kPointOut + 8), 350.0f);
}

}  // namespace
}  // namespace tavo::test::script
