// The trace built-ins (one trace per segment, mode and frame for each family; the option word in
// force only during its query; the loading screen's skip), the trace query's variable outputs,
// and the nearest point offset.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "engine/objects/lists/engine_lists_records.h"
#include "resource/shared/shared_api.h"
#include "script/queries/queries_api.h"
#include "script_queries_level_fixture.h"

namespace tavo::test::script {
namespace {

namespace q = ::tavo::script::queries;

// Calls the trace and nearest-point built-ins by function index over a level of one volume, then
// checks the script value, the shared trace words in guest memory and what the fixture counted.
// The fixture lays a segment from x 1 to x 9 through an object at x 4 and a wall at x 8, so the
// trace mode decides which of them is hit. One volume lookup goes with one trace run, so an
// unchanged count means the answer came from the cache. The nearest point tests use no level
// geometry and compare offsets first by value, then by bit pattern.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

class TraceBuiltinsTest : public PlantedLevelTest {
 protected:
  // The order matters: the wall's hit needs the node that PlantGrid creates, and WriteLevel comes
  // after AddObject so that the written level includes the object.
  void SetUp() override {
    PlantedLevelTest::SetUp();
    PlantGrid(1);
    hits_[volumes_[0].node] = {{8, 5, 5}, volumes_[0].node, {-1, 0, 0}, 0x77};
    object_ = AddObject(0, {4, 5, 5}, 0, 0);
    WriteLevel();
    start_ = PlantVector(kConstants, 1, 5, 5);
    end_ = PlantVector(kConstants + 16, 9, 5, 5);
  }
  // The index picks what is answered from the trace: 285 the hit point, 286 the normal, 287 the
  // hit object. The trace itself depends on the segment and the mode, which is why different
  // indexes can share one.
  uint32_t Query(uint32_t index, uint32_t mode) {
    return CallFunction(index, q::kFnSegmentTraceQuery.kAddress,
                        {VectorArg(start_), VectorArg(end_), IntArg(static_cast<int32_t>(mode))});
  }
  uint32_t HitPoint(uint32_t option, uint32_t second) {
    return CallFunction(
        300, q::kFuncSegmentHitPoint.kAddress,
        {VectorArg(start_), VectorArg(end_), IntArg(static_cast<int32_t>(option)),
         IntArg(static_cast<int32_t>(second))});
  }
  int object_ = 0;
  // Guest addresses of the segment's ends. Tests move an end by planting new coordinates at the
  // same address, so the arguments passed stay the same.
  uint32_t start_ = 0, end_ = 0;
};

TEST_F(TraceBuiltinsTest, QueriesOfOneSegmentInOneFrameShareATrace) {
  PlantU32(level::kEngineClock, 40);
  PlantU32(level::kGeometrySkipMask, 5);
  EXPECT_EQ(Query(285, 7), AfterArgs(3));
  EXPECT_EQ(ValueType(), 21u);
  EXPECT_EQ(ValueFloat(0), 4.0f);  // the object at x 4, nearer than the wall at 8
  EXPECT_EQ(volume_lookups_, 1);
  // The planted 5 is replaced: the query sets the geometry skip mask itself and leaves 64 there
  // when it returns.
  EXPECT_EQ(ReadU32(level::kGeometrySkipMask), 64u);
  EXPECT_EQ(ReadU32(level::kCacheStamp), 40u);
  EXPECT_EQ(ReadU32(level::kCacheOwner), 2u);
  Query(286, 7);
  EXPECT_EQ(ValueType(), 21u);
  EXPECT_EQ(ValueFloat(1), 1.0f);
  Query(287, 7);
  EXPECT_EQ(ValueType(), 11u);
  EXPECT_EQ(ValueWord(0), objects_[object_].object);
  EXPECT_EQ(volume_lookups_, 1);

  PlantU32(level::kEngineClock, 41);
  Query(285, 7);
  EXPECT_EQ(volume_lookups_, 2) << "the next frame";
  Query(285, 0);
  EXPECT_EQ(volume_lookups_, 3) << "another mode";
  // Only the owner word changes; no other trace is run. The segment, mode and frame still match,
  // so the owner alone must force the new trace.
  PlantU32(level::kCacheOwner, 1);
  Query(285, 0);
  EXPECT_EQ(volume_lookups_, 4) << "a trace of the other family in between";
  // The argument still names the same address, so a cache that compared addresses instead of
  // coordinates would wrongly answer from the old trace.
  PlantVector(end_, 9, 5, 5.5f);
  Query(285, 0);
  EXPECT_EQ(volume_lookups_, 5) << "a moved end";
  PlantVector(start_, kNaN, 5, 5);
  Query(285, 0);
  // The repeat is the point: NaN compares unequal even to itself, so the start just stored never
  // matches and both calls trace, taking the count from 5 to 7.
  Query(285, 0);
  EXPECT_EQ(volume_lookups_, 7) << "a NaN start differs every time";
}

TEST_F(TraceBuiltinsTest, TheHitObjectOfALevelNodeOrOfNothingIsZero) {
  Query(287, 0);  // geometry only: the wall, a level node
  EXPECT_EQ(ReadU32(level::kHitNode), volumes_[0].node);
  EXPECT_EQ(ValueType(), 11u);
  EXPECT_EQ(ValueWord(0), 0u);
  PlantVector(end_, 2, 5, 5);  // too short to reach anything
  Query(287, 7);
  EXPECT_EQ(ValueWord(0), 0u);
  // Any other index answers the mode argument it read.
  Query(288, 7);
  EXPECT_EQ(ValueWord(0), 7u);
}

TEST_F(TraceBuiltinsTest, TheHitPointFamilyCachesAndKeepsTheOptionWordToItsQuery) {
  PlantU32(level::kEngineClock, 3);
  PlantU32(level::kOptionWord, 0);
  EXPECT_EQ(HitPoint(7, 0x55), AfterArgs(4));
  EXPECT_EQ(ValueType(), 21u);
  EXPECT_EQ(ValueFloat(0), 4.0f);
  EXPECT_EQ(ReadU32(level::kCacheOwner), 1u);
  // Without this check the loop below would pass even if no option word had been recorded at all.
  ASSERT_FALSE(options_seen_.empty());
  for (uint32_t seen : options_seen_) EXPECT_EQ(seen, 0x55u);
  EXPECT_EQ(ReadU32(level::kOptionWord), 0u);
  EXPECT_EQ(ReadFloat(level::kSegmentEnd), 9.0f);
  HitPoint(7, 0x55);
  EXPECT_EQ(volume_lookups_, 1);
  HitPoint(8, 0x55);
  EXPECT_EQ(volume_lookups_, 2);
  // A trace query in between belongs to the other family.
  Query(285, 8);
  HitPoint(8, 0x55);
  // The trace query made lookup 3 and this call lookup 4. Both use mode 8 on the same segment in
  // the same frame, so only the family tells them apart.
  EXPECT_EQ(volume_lookups_, 4);
}

TEST_F(TraceBuiltinsTest, DuringTheLoadingScreenTheHitPointSkipsItsOptionsAndContinuesAfterThem) {
  loading_ = 1;
  PlantU32(level::kGeometrySkipMask, 5);
  PlantVector(kConstants + 32, 0, 0, 0);
  EXPECT_EQ(HitPoint(7, 0x55), AfterArgs(4));
  EXPECT_EQ(volume_lookups_, 0);
  EXPECT_EQ(ValueType(), 21u);
  EXPECT_EQ(ReadU32(level::kGeometrySkipMask), 64u);
  EXPECT_EQ(ReadU32(level::kTraceMode), 0u);  // the option word was never read
}

TEST_F(TraceBuiltinsTest, TheSegmentQueryWritesFlagsPointNormalAndObject) {
  struct Store {
    uint32_t number, holder, word0, type;
  };
  std::vector<Store> stores;
  // The value is read out during the call, so each entry keeps what was passed at that moment even
  // if the same address is written again for the next variable. The type is the word at +12.
  RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
      0x822687A0, [&](uint32_t number, uint32_t, uint32_t holder, uint32_t value) {
        stores.push_back({number, holder, ReadU32(value), ReadU32(value + 12)});
        return 1u;
      });
  // Derives the flags from the material's own address, so the expected number shows which material
  // was asked about: the wall's 0x77 gives flags 0x77.
  RegisterDouble(resource::shared::kGetMaterialFlags,
                 [](resource::shared::MaterialPtr m) -> uint16_t {
                   return static_cast<uint16_t>(m.address() & 0xFFFF);
                 });
  // Arguments 3 to 6 are the numbers of the variables that receive flags, point, normal and
  // object, in that order.
  const auto query = [&] {
    stores.clear();
    return CallFunction(301, q::kFuncSegmentQuery.kAddress,
                        {VectorArg(start_), VectorArg(end_), IntArg(7), IntArg(3), IntArg(4),
                         IntArg(5), IntArg(6)});
  };
  EXPECT_EQ(query(), AfterArgs(7));
  EXPECT_EQ(ValueType(), 6u);
  EXPECT_EQ(ValueWord(0), 1u);
  ASSERT_EQ(stores.size(), 4u);
  const uint32_t material = hits_[objects_[object_].node].material;
  EXPECT_EQ(stores[0].number, 3u);
  EXPECT_EQ(stores[0].word0, material & 0xFFFF);
  EXPECT_EQ(stores[0].type, 26u);
  EXPECT_EQ(stores[1].type, 21u);
  EXPECT_EQ(std::bit_cast<float>(stores[1].word0), 4.0f);
  EXPECT_EQ(stores[2].number, 5u);
  EXPECT_EQ(stores[3].number, 6u);
  EXPECT_EQ(stores[3].word0, objects_[object_].object);
  EXPECT_EQ(stores[3].type, 11u);
  EXPECT_EQ(stores[0].holder, kHolder);
  EXPECT_EQ(ReadU32(level::kGeometrySkipMask), 64u);

  // Geometry only: the wall, a level node, is hit: the answer is 1, the object 0.
  stores.clear();
  EXPECT_EQ(CallFunction(301, q::kFuncSegmentQuery.kAddress,
                         {VectorArg(start_), VectorArg(end_), IntArg(0), IntArg(3), IntArg(4),
                          IntArg(5), IntArg(6)}),
            AfterArgs(7));
  EXPECT_EQ(ValueWord(0), 1u);
  ASSERT_EQ(stores.size(), 4u);
  EXPECT_EQ(stores[0].word0, 0x77u);
  EXPECT_EQ(stores[3].word0, 0u);
  EXPECT_EQ(stores[3].type, 11u);

  PlantVector(end_, 2, 5, 5);  // no hit: flags 0, object 0, answer 0
  query();
  EXPECT_EQ(ValueWord(0), 0u);
  // A miss still stores all four variables, so none keeps its value from an earlier hit.
  ASSERT_EQ(stores.size(), 4u);
  EXPECT_EQ(stores[0].word0, 0u);
  EXPECT_EQ(stores[3].word0, 0u);
}

// ---- The nearest point offset ----------------------------------------------------------------------

TEST_F(TraceBuiltinsTest, TheNearestPointOffsetOfALineAndOfASegment) {
  // For 260, p2 is a point on the line and p3 its direction; for 261, p2 and p3 are the segment's
  // ends. The result leads from p1 to the nearest point: from (7, 1, 0) to the segment's end (4,
  // 0, 0) it is (-3, -1, 0).
  struct Case {
    uint32_t index;
    float p1[3], p2[3], p3[3];
    float want[3];
  };
  const Case cases[] = {
      {260, {0, 5, 0}, {0, 0, 0}, {2, 0, 0}, {0, -5, 0}},
      {260, {3, 4, 5}, {1, 1, 1}, {0, 0, 0}, {0, 0, 0}},   // no direction: the zero vector
      {261, {-3, 1, 0}, {0, 0, 0}, {4, 0, 0}, {3, -1, 0}},  // before the start
      {261, {7, 1, 0}, {0, 0, 0}, {4, 0, 0}, {-3, -1, 0}},  // beyond the end
      {261, {2, 1, 0}, {0, 0, 0}, {4, 0, 0}, {0, -1, 0}},   // inside
      {261, {2, 1, 3}, {1, 1, 1}, {1, 1, 1}, {-1, 0, -2}},  // an empty segment: P2 - P1
  };
  for (const Case& c : cases) {
    const uint32_t a = PlantVector(kConstants, c.p1[0], c.p1[1], c.p1[2]);
    const uint32_t b = PlantVector(kConstants + 16, c.p2[0], c.p2[1], c.p2[2]);
    const uint32_t d = PlantVector(kConstants + 32, c.p3[0], c.p3[1], c.p3[2]);
    EXPECT_EQ(CallFunction(c.index, q::kFuncNearestPointOffset.kAddress,
                           {VectorArg(a), VectorArg(b), VectorArg(d)}),
              AfterArgs(3));
    EXPECT_EQ(ValueType(), 21u);
    // Exact comparison works because the lengths used, 2 and 4, have exact reciprocals in binary.
    // It treats 0 and -0 as equal.
    for (uint32_t k = 0; k < 3; ++k) EXPECT_EQ(ValueFloat(k), c.want[k]) << c.index << " " << k;
  }
  EXPECT_TRUE(errors().empty());
  // A marker that shows the rejected index writes no answer, although the call still steps past
  // its three arguments.
  PlantU32(kValue, 0xDEADBEEF);
  EXPECT_EQ(CallFunction(262, q::kFuncNearestPointOffset.kAddress,
                         {VectorArg(kConstants), VectorArg(kConstants), VectorArg(kConstants)}),
            AfterArgs(3));
  EXPECT_EQ(errors(), (std::vector<uint16_t>{39}));
  EXPECT_EQ(ValueWord(0), 0xDEADBEEFu);
}

// Bit for bit: the squares and dot products accumulated with fused multiply-adds in the stated
// order, every other step rounded to single precision on its own. The inputs are chosen so that
// unfused sums give other bits.
TEST_F(TraceBuiltinsTest, TheNearestPointOffsetRoundsAsStated) {
  struct F3 {
    float x, y, z;
  };
  // Computes n * (n . d) - d, where n is the unit direction and d leads from p2 to p1. The fused
  // flag changes only the accumulated sums.
  const auto line = [](F3 p1, F3 p2, F3 p3, bool fused) {
    const auto madd = [fused](float a, float b, float c) {
      return fused ? std::fma(a, b, c) : a * b + c;
    };
    const F3 d{p1.x - p2.x, p1.y - p2.y, p1.z - p2.z};
    float q = p3.x * p3.x;
    q = madd(p3.y, p3.y, q);
    q = madd(p3.z, p3.z, q);
    const float s = 1.0f / std::sqrt(q);
    const F3 n{s * p3.x, s * p3.y, s * p3.z};
    float t = n.x * d.x;
    t = madd(n.y, d.y, t);
    t = madd(n.z, d.z, t);
    // Each product must be rounded before the subtraction. A build that contracts these
    // expressions into fused operations would change the expected bits.
    return F3{n.x * t - d.x, n.y * t - d.y, n.z * t - d.z};
  };
  const auto segment = [](F3 p1, F3 p2, F3 p3, bool fused) {
    const auto madd = [fused](float a, float b, float c) {
      return fused ? std::fma(a, b, c) : a * b + c;
    };
    const F3 d{p1.x - p2.x, p1.y - p2.y, p1.z - p2.z};
    const F3 e{p3.x - p2.x, p3.y - p2.y, p3.z - p2.z};
    // Unlike the line's sum of squares, this one is unfused in both variants, so they can differ
    // only through the dot product t.
    const float length = std::sqrt((e.x * e.x + e.y * e.y) + e.z * e.z);
    const float s = 1.0f / length;
    const F3 u{s * e.x, s * e.y, s * e.z};
    float t = d.x * u.x;
    t = madd(u.y, d.y, t);
    t = madd(u.z, d.z, t);
    return F3{u.x * t - d.x, u.y * t - d.y, u.z * t - d.z};
  };
  const F3 p1{0.1f, 0.7f, 0.3f}, p2{0.3f, -0.2f, 1.1f}, p3{1.37f, 0.7f, -0.4f};
  // The segment model has no clamping, so p1 must project between the ends. Here the dot product
  // is about 11.6 against a squared length of about 39.9, or 0.29 of the way along.
  const F3 q1{1.7f, 0.35f, -0.9f}, q2{0.15f, 0.2f, 0.1f}, q3{5.74f, 1.1f, -2.7f};
  struct Case {
    uint32_t index;
    F3 a, b, c;
    F3 want, unfused;
  };
  const Case cases[] = {
      {260, p1, p2, p3, line(p1, p2, p3, true), line(p1, p2, p3, false)},
      {261, q1, q2, q3, segment(q1, q2, q3, true), segment(q1, q2, q3, false)},
  };
  for (const Case& c : cases) {
    // The case tells the two apart.
    ASSERT_TRUE(c.want.x != c.unfused.x || c.want.y != c.unfused.y || c.want.z != c.unfused.z)
        << c.index;
    const uint32_t a = PlantVector(kConstants, c.a.x, c.a.y, c.a.z);
    const uint32_t b = PlantVector(kConstants + 16, c.b.x, c.b.y, c.b.z);
    const uint32_t d = PlantVector(kConstants + 32, c.c.x, c.c.y, c.c.z);
    CallFunction(c.index, q::kFuncNearestPointOffset.kAddress,
                 {VectorArg(a), VectorArg(b), VectorArg(d)});
    // Comparing words instead of floats also catches a wrong sign of zero, and reports a
    // difference of one last bit.
    EXPECT_EQ(ValueWord(0), std::bit_cast<uint32_t>(c.want.x)) << c.index;
    EXPECT_EQ(ValueWord(1), std::bit_cast<uint32_t>(c.want.y)) << c.index;
    EXPECT_EQ(ValueWord(2), std::bit_cast<uint32_t>(c.want.z)) << c.index;
  }
}

}  // namespace
}  // namespace tavo::test::script
