// The segment chain (id 999): the singleton built by the factory and re-started by every request,
// the chain of segment quads (id 20) laid along the bowed path, the side end points and their
// blend, the recorded path and branch points with the spawn extras, hostile distances, the chain
// found again after every creation (moving heap), the update's marks and repeat countdown, the draw
// of segment and joint quads, and the release that forgets the handle.
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/crt/random.h>

#include "effects/behaviours/base/base_api.h"
#include "effects/behaviours/segment_chain/segment_chain_api.h"
#include "effects/classes/heap/heap_api.h"
#include "effects_behaviours_class_fixture.h"

namespace tavo::test {
namespace {

namespace bh = effects::behaviours;

constexpr uint32_t kVtable = 0x8200FC80;
constexpr uint32_t kHandleWord = 0x8288D664;
constexpr uint32_t kExtrasFlag = 0x8288B3E4;
constexpr uint32_t kExtrasWord = 0x8288B3EC;
constexpr uint32_t kExtrasFloat = 0x82C1D550;
constexpr uint32_t kReuseFlag = 0x8288D5B8;
constexpr uint32_t kInitSegmentQuad = 0x8219B678;
constexpr uint32_t kPerpendicularPair = 0x8218AD28;
constexpr uint32_t kInvertTransform = 0x8221C470;
constexpr uint32_t kComputeAxes = 0x821D3920;
constexpr uint32_t kDrawSegmentQuad = 0x821E86A0;
constexpr uint32_t kDrawCornerQuadEx = 0x821EA3F8;
constexpr uint32_t kAxisSide = 0x82B13D80;
constexpr uint32_t kAxisLength = 0x82AABD60;
// Test data outside the effect heap.
constexpr uint32_t kEnd = 0x82CC0000;
constexpr uint32_t kStart = 0x82CC0010;
constexpr uint32_t kView = 0x82CC0100;
constexpr uint32_t kCameraSlot = 0x82CC0200;
constexpr uint32_t kCamera = 0x82CC0300;
constexpr uint32_t kMaterial = 0x82CC0400;
constexpr uint32_t kExtrasMaterial = 0x82CC0500;

constexpr float kOne = 1.0f, kZero = 0.0f, kHalf = 0.5f, kCountScale = 2.0f, kBow = 0.5f;
constexpr float kBlend = 0.25f, kKeep = 0.75f, kRandomScale = 1.0f / 32768.0f;
constexpr float kLevelStep = 0.375f, kMinusOne = -1.0f, kWidth = 0.125f;

// Offsets in the object.
constexpr uint32_t kSideEnd = 0x20, kMark = 0x38, kPrevMark = 0x3C, kRecorded = 0x40;
constexpr uint32_t kQuadMaterial = 0x44, kPath = 0x48, kPoints = 0x4F8, kSegments = 0x750;
constexpr uint32_t kPointCount = 0x754, kPeriod = 0x758, kCountdown = 0x75C, kRepeating = 0x760;

struct V {
  float x, y, z;
  bool operator==(const V&) const = default;
};

struct Segment {
  V prev, next;
  uint32_t material;
  float joined;
};

struct Quad {
  std::vector<V> corners;
  std::vector<float> floats;
  uint32_t material;
};

class EffectsBehavioursSegmentChainTest : public EffectsBehavioursClassFixture {
 protected:
  void SetUp() override {
    EffectsBehavioursClassFixture::SetUp();
    PlantFloat(0x82005388, kOne);
    PlantFloat(0x82005390, kZero);
    PlantFloat(0x8200538C, kCountScale);
    PlantFloat(0x820056A8, kHalf);
    PlantFloat(0x8200F3F4, kBow);
    PlantFloat(0x8200F40C, kBlend);
    PlantFloat(0x820056A4, kKeep);
    PlantFloat(0x82009F18, kRandomScale);
    PlantFloat(0x82005DBC, kMinusOne);
    PlantFloat(0x82005D9C, kLevelStep);
    PlantFloat(0x82009990, kWidth);
    // The segment quads' table with the base class's Release, the plain Trigger, the idle Update
    // and an empty Draw: the segments the chain creates stay inert (their own start is a double).
    constexpr uint32_t kEmptyDraw = 0x82196E70;
    PlantMethodTable(0x8200FAE8, {kPlainDeletingDestructor, kBaseDestroy, kPlainTrigger,
                                  kIdleMember, kEmptyDraw});
    PlantU32(kView + 104, kCameraSlot);
    PlantU32(kCameraSlot, kCamera);
    RegisterDouble<void(uint32_t, uint32_t, uint32_t, uint32_t, float)>(
        kInitSegmentQuad,
        [this](uint32_t object, uint32_t prev, uint32_t next, uint32_t material, float value) {
          EXPECT_EQ(ReadU32(object), 0x8200FAE8u);
          segments_.push_back({ReadVector(prev), ReadVector(next), material, value});
          // The segment starts as a new object while the chain's start runs.
          EXPECT_EQ(ReadU32(kReuseFlag), 0u);
        });
    RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
        kPerpendicularPair, [this](uint32_t d, uint32_t o1, uint32_t o2) {
          perpendicular_inputs_.push_back(ReadVector(d));
          PlantVector(o1, {0.0f, 1.0f, 0.0f});
          PlantVector(o2, {0.0f, 0.0f, 1.0f});
        });
    RegisterDouble<void(uint32_t, uint32_t)>(kInvertTransform, [this](uint32_t out, uint32_t in) {
      EXPECT_EQ(in, kCamera + 4);
      inverse_ = out;
    });
    RegisterDouble<void(uint32_t, uint32_t, float, float)>(
        kComputeAxes, [this](uint32_t transform, uint32_t direction, float width, float height) {
          EXPECT_EQ(transform, inverse_);
          axes_calls_.push_back({ReadVector(direction), {width, height, 0.0f}});
          PlantVector(kAxisSide, {0.0f, 1.0f, 0.0f});
          PlantVector(kAxisLength, {0.0f, 0.0f, 1.0f});
        });
    RegisterDouble<void(uint32_t, uint32_t, uint32_t, float, uint32_t, float, float, float,
                        float)>(
        kDrawSegmentQuad, [this](uint32_t a, uint32_t b, uint32_t material, float width,
                                 uint32_t view, float f2, float f3, float f4, float f5) {
          EXPECT_EQ(view, kView);
          beams_.push_back({{ReadVector(a), ReadVector(b)}, {width, f2, f3, f4, f5}, material});
        });
    RegisterDouble<void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, float, float, float,
                        float, float, float, float, float, uint32_t)>(
        kDrawCornerQuadEx,
        [this](uint32_t view, uint32_t c0, uint32_t c1, uint32_t c2, uint32_t c3, float f1,
               float f2, float f3, float f4, float f5, float f6, float f7, float f8,
               uint32_t material) {
          EXPECT_EQ(view, kView);
          quads_.push_back({{ReadVector(c0), ReadVector(c1), ReadVector(c2), ReadVector(c3)},
                            {f1, f2, f3, f4, f5, f6, f7, f8},
                            material});
        });
  }

  void PlantVector(uint32_t at, V v) {
    PlantFloat(at, v.x);
    PlantFloat(at + 4, v.y);
    PlantFloat(at + 8, v.z);
  }
  V ReadVector(uint32_t at) const { return {ReadFloat(at), ReadFloat(at + 4), ReadFloat(at + 8)}; }
  uint32_t Chain() const { return AddressOf(ReadU32(kHandleWord)); }

  uint32_t SpawnChain(V end, V start, float side = 1.0f) {
    PlantVector(kEnd, end);
    PlantVector(kStart, start);
    return Spawn(999, kEnd, kStart, kMaterial, side);
  }
  void SetExtras(float value) {
    PlantU8(kExtrasFlag, 1);
    PlantU32(kExtrasWord, kExtrasMaterial);
    PlantFloat(kExtrasFloat, value);
  }

  std::vector<Segment> segments_;
  std::vector<V> perpendicular_inputs_;
  std::vector<std::pair<V, V>> axes_calls_;
  std::vector<Quad> beams_;
  std::vector<Quad> quads_;
  uint32_t inverse_ = 0;
};

// E = (1, 0, 2), S = (1, 0, 0): L = 2, N = 4, the side's end point 0, so A = E; inv = 0.25,
// h = 2, h2 = 4, w = 0.125; bulge 0.375, 0.5, 0.375, 0.
const V kE{1.0f, 0.0f, 2.0f};
const V kS{1.0f, 0.0f, 0.0f};
const V kPathPoints[] = {
    {1.0f, 0.0f, 0.0f}, {1.375f, 0.0f, 1.25f}, {1.5f, 0.0f, 2.0f}, {1.375f, 0.0f, 2.25f},
    {1.0f, 0.0f, 2.0f}};

TEST_F(EffectsBehavioursSegmentChainTest, FirstSpawnBuildsTheChainOfSegmentQuads) {
  const uint32_t count = ReadU32(kBehaviourCount);
  SpawnChain(kE, kS);  // the last handle the factory stored is the last segment's
  const uint32_t handle = ReadU32(kHandleWord);
  ASSERT_NE(handle, 0u);
  const uint32_t chain = Chain();
  EXPECT_EQ(ReadU32(chain), kVtable);
  EXPECT_EQ(ReadU32(chain + kMark), 1u);
  EXPECT_EQ(ReadU32(chain + kRecorded), 0u);
  EXPECT_EQ(ReadFloat(chain + kCountdown), kZero);
  EXPECT_EQ(ReadU32(chain + kRepeating), 0u);
  EXPECT_EQ(ReadU32(chain + kSegments), 4u);
  EXPECT_EQ(ReadU32(chain + kPointCount), 0u);
  EXPECT_EQ(ReadU8(chain + 0x1C), 0u);
  ASSERT_EQ(segments_.size(), 4u);
  for (size_t k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(segments_[k].prev, kPathPoints[k]);
    EXPECT_EQ(segments_[k].next, kPathPoints[k + 1]);
    EXPECT_EQ(segments_[k].material, kMaterial);
    EXPECT_EQ(segments_[k].joined, k == 0 ? 0.0f : 1.0f);
  }
  EXPECT_EQ(ReadU32(kBehaviourCount), count + 5);
  // Nothing recorded without extras.
  EXPECT_EQ(ReadVector(chain + kPath + 12), (V{0, 0, 0}));
  // Side 0 (f1 = 1.0 is not below 0): 0 * 0.75 + 0.25 * E.
  EXPECT_EQ(ReadVector(chain + kSideEnd), (V{0.25f, 0.0f, 0.5f}));
  EXPECT_EQ(ReadVector(chain + kSideEnd + 12), (V{0, 0, 0}));
}

TEST_F(EffectsBehavioursSegmentChainTest, LaterSpawnsRestartTheSameChainFromTheSidesEnd) {
  SpawnChain(kE, kS);
  const uint32_t handle = ReadU32(kHandleWord);
  const uint32_t count = ReadU32(kBehaviourCount);
  segments_.clear();
  // Side 1 (f1 below 0): its end point is still 0, so the same chain again.
  SpawnChain(kE, kS, -1.0f);
  EXPECT_EQ(ReadU32(kHandleWord), handle);
  EXPECT_EQ(ReadU32(kBehaviourCount), count + 4);  // only the segments are new
  ASSERT_EQ(segments_.size(), 4u);
  EXPECT_EQ(segments_[1].next, kPathPoints[2]);
  EXPECT_EQ(ReadVector(Chain() + kSideEnd + 12), (V{0.25f, 0.0f, 0.5f}));
  // Side 0 again: A = E - (0.25, 0, 0.5) = (0.75, 0, 1.5); the first point gets bulge 0.375.
  segments_.clear();
  SpawnChain(kE, kS, 0.0f);
  ASSERT_EQ(segments_.size(), 4u);
  EXPECT_EQ(segments_[0].next, (V{1.0f + 0.375f * 0.75f, 0.0f, 0.5f + 0.375f * 1.5f}));
  EXPECT_EQ(ReadVector(Chain() + kSideEnd),
            (V{0.25f * 0.75f + 0.25f, 0.0f, 0.5f * 0.75f + 0.5f}));
}

TEST_F(EffectsBehavioursSegmentChainTest, ZeroStartPointOnlySetsTheSidesEndPoint) {
  SpawnChain(kE, kS);
  const uint32_t chain = Chain();
  segments_.clear();
  SpawnChain({7.0f, 8.0f, 9.0f}, {0.0f, 0.0f, 0.0f}, -2.0f);
  EXPECT_TRUE(segments_.empty());
  EXPECT_EQ(ReadVector(chain + kSideEnd + 12), (V{7.0f, 8.0f, 9.0f}));  // copied, not blended
  EXPECT_EQ(ReadU32(chain + kSegments), 4u);                           // as it was
}

TEST_F(EffectsBehavioursSegmentChainTest, ExtrasRecordThePathAndTheBranchPoints) {
  SetExtras(2.0f);
  SpawnChain(kE, kS);
  PlantU8(kExtrasFlag, 0);
  const uint32_t chain = Chain();
  EXPECT_EQ(ReadU32(chain + kRecorded), 1u);
  EXPECT_EQ(ReadU32(chain + kQuadMaterial), kExtrasMaterial);
  EXPECT_EQ(ReadFloat(chain + kPeriod), 2.0f);
  EXPECT_EQ(ReadU32(chain + kRepeating), 1u);
  for (uint32_t k = 0; k <= 4; ++k) EXPECT_EQ(ReadVector(chain + kPath + 12 * k), kPathPoints[k]);

  // The draws of the walk, taken from the runtime's sequence after Srand(1).
  vdk::crt::Srand(1);
  float r[12];
  for (float& v : r) v = static_cast<float>(vdk::crt::Rand());
  const float sign_a = r[0] * kCountScale * kRandomScale - kOne > kZero ? kOne : kMinusOne;
  const float sign_b = r[1] * kCountScale * kRandomScale - kOne > kZero ? kOne : kMinusOne;
  // Every step is trunc(rand * s + 2) = 2: j = 3, then 5 > 4 ends the walk on a copy of P[3].
  ASSERT_EQ(ReadU32(chain + kPointCount), 2u);
  EXPECT_EQ(ReadVector(chain + kPoints), kPathPoints[0]);
  ASSERT_EQ(perpendicular_inputs_.size(), 1u);
  EXPECT_EQ(perpendicular_inputs_[0], (V{1.375f - 1.5f, 0.0f, 2.25f - 2.0f}));
  // Q1.c = P3.c + (r2 * ampA * s) * o1.c + (r1 * ampB * s) * o2.c; o1 = y, o2 = z.
  const V p3 = kPathPoints[3];
  const V q1 = ReadVector(chain + kPoints + 12);
  EXPECT_EQ(q1.x, p3.x);
  EXPECT_FLOAT_EQ(q1.y, p3.y + (r[6] * sign_a) * kRandomScale);
  EXPECT_FLOAT_EQ(q1.z, p3.z + (r[7] * sign_b) * kRandomScale);
  EXPECT_EQ(ReadVector(chain + kPoints + 24), p3);
}

TEST_F(EffectsBehavioursSegmentChainTest, TheWalkDrawsTwelveValues) {
  vdk::crt::Srand(1);
  std::vector<int32_t> sequence;
  for (int i = 0; i < 13; ++i) sequence.push_back(vdk::crt::Rand());
  vdk::crt::Srand(1);
  SetExtras(2.0f);
  SpawnChain(kE, kS);
  PlantU8(kExtrasFlag, 0);
  EXPECT_EQ(vdk::crt::Rand(), sequence[12]);
}

TEST_F(EffectsBehavioursSegmentChainTest, OneSegmentWithExtrasKeepsNoBranchPoints) {
  SetExtras(kZero);
  SpawnChain({1.0f, 0.0f, 0.5f}, kS);  // L = 0.5, N = 1
  PlantU8(kExtrasFlag, 0);
  const uint32_t chain = Chain();
  EXPECT_EQ(ReadU32(chain + kSegments), 1u);
  EXPECT_EQ(ReadU32(chain + kPointCount), 0u);
  EXPECT_EQ(ReadU32(chain + kRepeating), 0u);  // the extras float is 0
  EXPECT_EQ(segments_.size(), 1u);
}

struct DistanceCase {
  const char* name;
  V end;
  uint32_t segments;       // +0x750
  size_t created;          // segment quads created
};

TEST_F(EffectsBehavioursSegmentChainTest, HostileDistancesAreBounded) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const DistanceCase cases[] = {
      {"equal points", kS, 0, 0},
      {"NaN", {nan, 0.0f, 0.0f}, 0, 0},
      {"infinite", {inf, 0.0f, 0.0f}, 0xFFFFFFFFu, 2047},
      {"huge", {1e30f, 0.0f, 0.0f}, 0xFFFFFFFFu, 2047},
  };
  for (const DistanceCase& c : cases) {
    SCOPED_TRACE(c.name);
    effects::behaviours::kDestroyAllEffectBehaviours();
    segments_.clear();
    SetExtras(1.0f);
    SpawnChain(c.end, kS);
    PlantU8(kExtrasFlag, 0);
    const uint32_t chain = Chain();
    ASSERT_NE(chain, 0u);
    EXPECT_EQ(ReadU32(chain + kSegments), c.segments);
    EXPECT_EQ(segments_.size(), c.created);  // the table holds 2048, the chain one of them
    EXPECT_LE(ReadU32(chain + kPointCount), 49u);
    EXPECT_EQ(effects::classes::CheckEffectHeap(), "");
  }
  effects::behaviours::kDestroyAllEffectBehaviours();
}

// With the heap full (the table still has room) every creation is refused: the start stops asking
// after the first refusal instead of walking a count of 2^32 - 1, and still records the path the
// object holds.
TEST_F(EffectsBehavioursSegmentChainTest, HugeCountOnAFullHeapEndsAfterTheFirstRefusal) {
  SpawnChain(kE, {0.0f, 0.0f, 0.0f});  // the chain exists before the heap is filled
  const uint32_t handle = ReadU32(kHandleWord);
  ASSERT_NE(handle, 0u);
  std::vector<uint32_t> blocks;
  for (uint32_t size = 0xFFFF0; size >= 16; size /= 2) {
    for (uint32_t block; (block = effects::classes::kAllocEffectObject(size)) != 0;) {
      blocks.push_back(block);
    }
  }
  ASSERT_EQ(effects::classes::kAllocEffectObject(16), 0u);
  const float huge = 1e30f;
  const bool with_extras[] = {false, true};
  for (bool extras : with_extras) {
    SCOPED_TRACE(extras);
    segments_.clear();
    const uint32_t count = ReadU32(kBehaviourCount);
    if (extras) SetExtras(1.0f);
    SpawnChain({huge, 0.0f, 0.0f}, kS);
    PlantU8(kExtrasFlag, 0);
    EXPECT_EQ(ReadU32(kHandleWord), handle);
    EXPECT_TRUE(segments_.empty());
    EXPECT_EQ(ReadU32(kBehaviourCount), count);
    const uint32_t chain = Chain();
    EXPECT_EQ(ReadU32(chain + kSegments), 0xFFFFFFFFu);
    EXPECT_LE(ReadU32(chain + kPointCount), 49u);
    if (extras) {
      // t = 1 / (2^32) * k: the path points leave S by the bulge only.
      EXPECT_EQ(ReadVector(chain + kPath), kS);
      EXPECT_NE(ReadVector(chain + kPath + 12 * 99), (V{0, 0, 0}));
    }
  }
  for (uint32_t block : blocks) effects::classes::kFreeEffectObject(block);
  EXPECT_EQ(effects::classes::CheckEffectHeap(), "");
}

// A request without start point (address 0) only sets the side's end point; one without end point
// lays the chain toward the origin. A draw without a view draws nothing.
TEST_F(EffectsBehavioursSegmentChainTest, MissingPointsReadAsZeroAndNoViewDrawsNothing) {
  PlantVector(kEnd, {7.0f, 8.0f, 9.0f});
  Spawn(999, kEnd, 0, kMaterial, 1.0f);
  const uint32_t chain = Chain();
  ASSERT_NE(chain, 0u);
  EXPECT_TRUE(segments_.empty());
  EXPECT_EQ(ReadVector(chain + kSideEnd), (V{7.0f, 8.0f, 9.0f}));
  PlantVector(kStart, {0.0f, 0.0f, 2.0f});  // L = 2: N = 4
  Spawn(999, 0, kStart, kMaterial, 1.0f);
  EXPECT_EQ(segments_.size(), 4u);
  EXPECT_EQ(ReadU32(Chain() + kSegments), 4u);
  ASSERT_FALSE(segments_.empty());
  EXPECT_EQ(segments_.back().next, (V{0, 0, 0}));
  PlantU32(Chain() + kPointCount, 2);
  bh::kDrawSegmentChain(Chain(), 0);
  EXPECT_TRUE(quads_.empty());
}

TEST_F(EffectsBehavioursSegmentChainTest, ChainIsFoundAgainAfterEveryCreationOnAMovingHeap) {
  effects::classes::ScopedEffectHeapMoving moving;
  SetExtras(2.0f);
  SpawnChain(kE, kS);
  PlantU8(kExtrasFlag, 0);
  const uint32_t chain = Chain();
  for (uint32_t k = 0; k <= 4; ++k) EXPECT_EQ(ReadVector(chain + kPath + 12 * k), kPathPoints[k]);
  EXPECT_EQ(ReadU32(chain + kPointCount), 2u);
  EXPECT_EQ(ReadVector(chain + kSideEnd), (V{0.25f, 0.0f, 0.5f}));
  EXPECT_EQ(ReadU32(chain), kVtable);
}

TEST_F(EffectsBehavioursSegmentChainTest, ReuseModeStillCreatesNewSegments) {
  SpawnChain(kE, kS);
  const uint32_t handle = ReadU32(kHandleWord);
  PlantU32(kReuseFlag, 1);
  PlantU32(0x8288D5BC, handle);
  segments_.clear();
  SpawnChain(kE, kS);
  EXPECT_EQ(ReadU32(kReuseFlag), 1u);  // restored
  PlantU32(kReuseFlag, 0);
  EXPECT_EQ(segments_.size(), 4u);
  EXPECT_EQ(ReadU32(AddressOf(handle)), kVtable);  // the chain was not re-started as a segment
}

TEST_F(EffectsBehavioursSegmentChainTest, UpdateClearsTheMarkAndRunsTheRepeatCountdown) {
  SpawnChain(kE, kS);
  const uint32_t chain = Chain();
  bh::kUpdateSegmentChain(chain);
  EXPECT_EQ(ReadU32(chain + kPrevMark), 1u);
  EXPECT_EQ(ReadU32(chain + kMark), 0u);
  bh::kUpdateSegmentChain(chain);
  EXPECT_EQ(ReadU32(chain + kPrevMark), 0u);
  // Period 2, countdown 0.5, delta 1: -0.5 below 0 becomes 1.5.
  PlantU32(chain + kRepeating, 1);
  PlantFloat(chain + kPeriod, 2.0f);
  PlantFloat(chain + kCountdown, 0.5f);
  PlantU32(chain + kMark, 1);
  PlantFloat(kEffectFrameDelta, 1.0f);
  bh::kUpdateSegmentChain(chain);
  EXPECT_EQ(ReadFloat(chain + kCountdown), 1.5f);
  EXPECT_EQ(ReadU32(chain + kMark), 0u);
  EXPECT_EQ(ReadU32(chain + kPrevMark), 1u);
  bh::kUpdateSegmentChain(chain);
  EXPECT_EQ(ReadFloat(chain + kCountdown), 0.5f);
  // Reaching exactly 0 is not below 0: the countdown stays at 0.
  PlantFloat(chain + kCountdown, 1.0f);
  bh::kUpdateSegmentChain(chain);
  EXPECT_EQ(ReadFloat(chain + kCountdown), 0.0f);
}

// A hand-made chain of points at the factory's object.
class EffectsBehavioursSegmentChainDrawTest : public EffectsBehavioursSegmentChainTest {
 protected:
  uint32_t ChainWithPoints(const std::vector<V>& points, uint32_t count) {
    SpawnChain(kE, {0.0f, 0.0f, 0.0f});
    const uint32_t chain = Chain();
    for (size_t i = 0; i < points.size(); ++i) PlantVector(chain + kPoints + 12 * i, points[i]);
    PlantU32(chain + kPointCount, count);
    PlantU32(chain + kSegments, 1);
    PlantU32(chain + kQuadMaterial, kMaterial);
    return chain;
  }
  static std::vector<V> SegmentCorners(float mx) {
    return {{mx, -1, -1}, {mx, 1, -1}, {mx, 1, 1}, {mx, -1, 1}};
  }
};

TEST_F(EffectsBehavioursSegmentChainDrawTest, FourPointsDrawThreeSegmentsAndOneJoint) {
  const uint32_t chain = ChainWithPoints({{0, 0, 0}, {2, 0, 0}, {4, 0, 0}, {6, 0, 0}}, 4);
  bh::kDrawSegmentChain(chain, kView);
  ASSERT_EQ(quads_.size(), 4u);
  EXPECT_EQ(quads_[0].corners, SegmentCorners(1));
  EXPECT_EQ(quads_[1].corners, SegmentCorners(3));
  EXPECT_EQ(quads_[2].corners, (std::vector<V>{{3, -1, 1}, {3, 1, 1}, {5, 1, -1}, {5, -1, -1}}));
  EXPECT_EQ(quads_[3].corners, SegmentCorners(5));
  for (const Quad& q : quads_) {
    EXPECT_EQ(q.floats, (std::vector<float>{0, 0, 1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(q.material, kMaterial);
  }
  ASSERT_EQ(axes_calls_.size(), 3u);
  EXPECT_EQ(axes_calls_[0].first, (V{2, 0, 0}));
  EXPECT_EQ(axes_calls_[0].second, (V{kWidth, 1.0f, 0.0f}));  // |d| * 0.5
}

TEST_F(EffectsBehavioursSegmentChainDrawTest, EqualPointsSkipASegmentAndTheJointPairsTheLastDrawn) {
  const uint32_t chain = ChainWithPoints({{0, 0, 0}, {2, 0, 0}, {2, 0, 0}, {4, 0, 0}}, 4);
  bh::kDrawSegmentChain(chain, kView);
  ASSERT_EQ(quads_.size(), 3u);
  EXPECT_EQ(quads_[0].corners, SegmentCorners(1));
  EXPECT_EQ(quads_[1].corners, (std::vector<V>{{1, -1, 1}, {1, 1, 1}, {3, 1, -1}, {3, -1, -1}}));
  EXPECT_EQ(quads_[2].corners, SegmentCorners(3));
}

TEST_F(EffectsBehavioursSegmentChainDrawTest, TwoPointsDrawOneSegmentOnePointCountDrawsABeam) {
  uint32_t chain = ChainWithPoints({{0, 0, 0}, {2, 0, 0}}, 2);
  bh::kDrawSegmentChain(chain, kView);
  ASSERT_EQ(quads_.size(), 1u);
  EXPECT_TRUE(beams_.empty());
  quads_.clear();
  PlantU32(chain + kPointCount, 1);
  bh::kDrawSegmentChain(chain, kView);
  EXPECT_TRUE(quads_.empty());
  ASSERT_EQ(beams_.size(), 1u);
  EXPECT_EQ(beams_[0].corners, (std::vector<V>{{0, 0, 0}, {2, 0, 0}}));
  EXPECT_EQ(beams_[0].floats, (std::vector<float>{kWidth, 0, 0, 1, 1}));
  EXPECT_EQ(beams_[0].material, kMaterial);
}

struct GateCase {
  const char* name;
  uint32_t mark, prev_mark, points, segments;
  bool drawn;
};

TEST_F(EffectsBehavioursSegmentChainDrawTest, DrawnOnlyRightAfterAStartWithPoints) {
  const GateCase cases[] = {
      {"marked", 1, 0, 2, 1, true},      {"previous mark", 0, 1, 2, 1, true},
      {"no mark", 0, 0, 2, 1, false},    {"no points", 1, 1, 0, 1, false},
      {"no segments", 1, 1, 2, 0, false},
  };
  const uint32_t chain = ChainWithPoints({{0, 0, 0}, {2, 0, 0}}, 2);
  for (const GateCase& c : cases) {
    SCOPED_TRACE(c.name);
    quads_.clear();
    PlantU32(chain + kMark, c.mark);
    PlantU32(chain + kPrevMark, c.prev_mark);
    PlantU32(chain + kPointCount, c.points);
    PlantU32(chain + kSegments, c.segments);
    bh::kDrawSegmentChain(chain, kView);
    EXPECT_EQ(quads_.size(), c.drawn ? 1u : 0u);
  }
}

TEST_F(EffectsBehavioursSegmentChainDrawTest, HostilePointCountStaysInsideThePoints) {
  std::vector<V> points;
  for (int i = 0; i < 50; ++i) points.push_back({2.0f * static_cast<float>(i), 0.0f, 0.0f});
  const uint32_t chain = ChainWithPoints(points, 0xFFFFFFFF);
  bh::kDrawSegmentChain(chain, kView);
  // The 50 points the object holds: 49 segments, and a joint before each odd segment after the
  // first (segments 3, 5, ..., 49): 24 joints.
  ASSERT_EQ(quads_.size(), 49u + 24u);
  EXPECT_EQ(quads_.back().corners, SegmentCorners(97));
}

TEST_F(EffectsBehavioursSegmentChainTest, DrawnInTheFramesAfterAStartThenReleased) {
  SetExtras(2.0f);
  SpawnChain(kE, kS);
  PlantU8(kExtrasFlag, 0);
  const uint32_t handle = ReadU32(kHandleWord);
  RunFrame(kView);  // the start came before this pass's update: drawn by the previous mark
  EXPECT_FALSE(quads_.empty());
  quads_.clear();
  RunFrame(kView);
  EXPECT_TRUE(quads_.empty());
  bh::kTriggerEffectBehaviour(Chain());
  RunFrame(kView);
  EXPECT_EQ(ReadU32(kHandleWord), 0u);
  EXPECT_EQ(AddressOf(handle), 0u);
  // The next request builds a new chain.
  SpawnChain(kE, kS);
  const uint32_t second = ReadU32(kHandleWord);
  EXPECT_NE(second, 0u);
  EXPECT_NE(AddressOf(second), 0u);
  EXPECT_EQ(bh::kGetSegmentChain(), second);
  EXPECT_EQ(bh::kFinishSegmentChain(Chain()), AddressOf(second));
  EXPECT_EQ(ReadU32(kHandleWord), 0u);
  EXPECT_EQ(bh::kSetSegmentChain(second), second);
  EXPECT_EQ(ReadU32(kHandleWord), second);
}

TEST_F(EffectsBehavioursSegmentChainTest, ConstructorStoresTheTableAndTheCountdown) {
  const uint32_t scratch = 0x82CC0800;
  PlantFloat(scratch + kCountdown, 5.0f);
  EXPECT_EQ(bh::kConstructSegmentChain(scratch), scratch);
  EXPECT_EQ(ReadU32(scratch), kVtable);
  EXPECT_EQ(ReadFloat(scratch + kCountdown), kZero);
}

// A Release keeps the handle word when it names another live object (a successor built after this
// chain gave the word up) and clears it when it names this chain.
TEST_F(EffectsBehavioursSegmentChainTest, ReleaseClearsTheHandleWordOnlyWhenItNamesThisChain) {
  SpawnChain(kE, kS);
  const uint32_t own = ReadU32(kHandleWord);
  const uint32_t successor = effects::classes::kAllocEffectObject(32);
  ASSERT_NE(successor, 0u);
  PlantU32(kHandleWord, successor);
  bh::kFinishSegmentChain(AddressOf(own));
  EXPECT_EQ(ReadU32(kHandleWord), successor);
  PlantU32(kHandleWord, own);
  bh::kFinishSegmentChain(AddressOf(own));
  EXPECT_EQ(ReadU32(kHandleWord), 0u);
  effects::classes::kFreeEffectObject(successor);
}

}  // namespace
}  // namespace tavo::test
