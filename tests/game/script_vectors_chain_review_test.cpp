// The chain routines on hostile records: random bytes in every slot (counts past the 100 points,
// indices past the count, group bytes, NaN positions, a ring index past the ring) and random
// arguments change nothing outside the chain they are given, the ring and the module's result
// globals, and always return; the loop test on random links answers what an endless walk would.
#include <cstdint>
#include <random>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "script/vectors/vectors_api.h"
#include "script_builtins_call_fixture.h"

namespace tavo::test::script {
namespace {

namespace vec = tavo::script::vectors;

constexpr uint32_t kTable = 0x82C73CA0;
constexpr uint32_t kStride = 5304;
constexpr uint32_t kRingIndex = 0x82C6CF20;
constexpr uint32_t kRingGlobalsEnd = 0x82C6CF40;  // the ring starts here
// Guest data on either side of the module's own: nothing may write there.
constexpr uint32_t kBeforeGlobals = 0x82C6CE00;
constexpr uint32_t kBeforeGlobalsSize = 0x110;     // up to the gate flags at 0x82C6CF10
constexpr uint32_t kSpareGlobals = 0x82C6CF24;      // between the effect id and the ring
constexpr uint32_t kAfterFallback = 0x82C7E27C;
constexpr uint32_t kAfterFallbackSize = 0x1000;
constexpr uint32_t kVectors = 0x82946000;

constexpr uint32_t Slot(uint32_t n) {
  return kTable + kStride * n;
}

class ChainReviewTest : public BuiltinCallTest {
 protected:
  void SetUp() override {
    BuiltinCallTest::SetUp();
    PlantFloat(0x82005388, 1.0f);
    PlantFloat(0x8200538C, 2.0f);
    PlantFloat(0x820056A8, 0.5f);
    PlantFloat(0x82005DBC, -1.0f);
    PlantFloat(0x82009390, 1.5f);
    PlantFloat(0x82009990, 0.25f);
    PlantDouble(0x820151B0, 0.5);
    PlantFloat(0x82009C2C, 100.0f);
    PlantDouble(0x820036A8, 64.0);
    PlantDouble(0x820151C0, 32.0);
    PlantFloat(0x82005DCC, 7.5f);
    RegisterDouble<void(int32_t, uint32_t, uint32_t, int32_t, float)>(
        0x821949C0, [](int32_t, uint32_t, uint32_t, int32_t, float) {});
    RegisterDouble<void(uint32_t, uint16_t)>(0x8226EE18, [](uint32_t, uint16_t) {});
  }

  std::vector<uint8_t> RandomBytes(std::mt19937& rng, size_t n) {
    std::vector<uint8_t> bytes(n);
    for (uint8_t& b : bytes) b = static_cast<uint8_t>(rng());
    return bytes;
  }
};

TEST_F(ChainReviewTest, HostileRecordsKeepEveryWriteInsideTheirChainAndTheRing) {
  std::mt19937 rng(39);
  for (uint32_t round = 0; round < 3000; ++round) {
    SCOPED_TRACE(round);
    PlantBytes(kTable, RandomBytes(rng, kStride * 8));
    PlantU16(kRingIndex, static_cast<uint16_t>(rng()));
    PlantU32(0x82C6CF10, rng() & 1);
    PlantU32(0x82C6CF14, rng() & 1);
    PlantBytes(kBeforeGlobals, RandomBytes(rng, kBeforeGlobalsSize));
    PlantBytes(kSpareGlobals, RandomBytes(rng, kRingGlobalsEnd - kSpareGlobals));
    PlantBytes(kAfterFallback, RandomBytes(rng, kAfterFallbackSize));
    PlantBytes(kVectors, RandomBytes(rng, 48));
    const uint32_t n = rng() % 8;
    const uint32_t chain = Slot(n);
    const std::vector<uint8_t> table_before = ReadBytes(kTable, kStride * 8);
    const std::vector<uint8_t> before = ReadBytes(kBeforeGlobals, kBeforeGlobalsSize);
    const std::vector<uint8_t> spare = ReadBytes(kSpareGlobals, kRingGlobalsEnd - kSpareGlobals);
    const std::vector<uint8_t> after = ReadBytes(kAfterFallback, kAfterFallbackSize);
    const uint16_t index_before = ReadU16(kRingIndex);
    const uint32_t small = rng() % 260;
    switch (rng() % 10) {
      case 0:
        vec::kInsertChainPoint(chain, kVectors, kVectors + 12, kVectors + 24,
                               (rng() & 1) ? small : rng());
        break;
      case 1:
        vec::kRemoveChainPoints(chain, static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng()));
        break;
      case 2:
        vec::kCutChainSelfContacts(chain);
        break;
      case 3:
        vec::kMeasureChainSegmentGap(chain, static_cast<uint16_t>((rng() & 1) ? small : rng()),
                                     static_cast<uint16_t>(rng()));
        break;
      case 4:
        vec::kSetChainState(chain, rng() % 6, 1);
        break;
      case 5:
        vec::kRecordChainEvent(chain, 100 + rng() % 8, rng(), kVectors, 1.0f);
        break;
      case 6:
        vec::kIsChainLoopClosed(chain);
        break;
      case 7:
        vec::kResetChainPointMotion(chain);
        break;
      case 8:
        vec::kWrapChainSegments(chain);
        break;
      default:
        vec::AdvancePathProgress(chain);
        break;
    }
    const std::vector<uint8_t> table_after = ReadBytes(kTable, kStride * 8);
    for (uint32_t k = 0; k < 8; ++k) {
      if (k == n) continue;
      ASSERT_TRUE(std::equal(table_before.begin() + kStride * k,
                             table_before.begin() + kStride * (k + 1),
                             table_after.begin() + kStride * k))
          << "slot " << k;
    }
    ASSERT_EQ(ReadBytes(kBeforeGlobals, kBeforeGlobalsSize), before);
    ASSERT_EQ(ReadBytes(kSpareGlobals, kRingGlobalsEnd - kSpareGlobals), spare);
    ASSERT_EQ(ReadBytes(kAfterFallback, kAfterFallbackSize), after);
    const uint16_t index_after = ReadU16(kRingIndex);
    if (index_after != index_before) {
      ASSERT_LT(index_after, 1000u);
    }
  }
}

// The target of the first chain in use from the key, read from the planted records.
uint32_t TargetOf(const std::vector<std::pair<uint32_t, uint32_t>>& links,
                  const std::vector<uint8_t>& groups, uint32_t key) {
  if (key == 0) return 0;
  for (uint32_t k = 0; k < links.size(); ++k) {
    if (groups[k] < 128 && links[k].first == key) return links[k].second;
  }
  return 0;
}

TEST_F(ChainReviewTest, LoopTestOnRandomLinksAnswersAsTheEndlessWalk) {
  std::mt19937 rng(116);
  for (uint32_t round = 0; round < 2000; ++round) {
    std::vector<std::pair<uint32_t, uint32_t>> links(8);
    std::vector<uint8_t> groups(8);
    const uint32_t keys = 2 + rng() % 8;  // few keys: many loops, many through the source
    for (uint32_t k = 0; k < 8; ++k) {
      links[k] = {rng() % (keys + 1), rng() % (keys + 1)};
      groups[k] = (rng() % 5 == 0) ? static_cast<uint8_t>(0x80 + rng() % 0x80) : uint8_t(k);
      PlantU8(Slot(k), groups[k]);
      PlantU32(Slot(k) + 12, links[k].first);
      PlantU32(Slot(k) + 16, links[k].second);
    }
    for (uint32_t k = 0; k < 8; ++k) {
      // The walk as written, stopped only when a key comes round a second time (it never
      // would come back to the source after that).
      const uint32_t source = links[k].first;
      uint32_t expected = 0;
      std::set<uint32_t> seen;
      for (uint32_t key = source;;) {
        const uint32_t next = TargetOf(links, groups, key);
        if (next == 0) break;
        if (next == source) {
          expected = 1;
          break;
        }
        if (!seen.insert(next).second) break;
        key = next;
      }
      EXPECT_EQ(vec::kIsChainLoopClosed(Slot(k)), expected) << "round " << round << " slot " << k;
    }
  }
}

// Segments that are neither perpendicular nor met at their middles: A from (0,0,0) to (4,0,0),
// B from (-2,-3,1) to (2,1,1). Their closest points are A at a quarter, (1,0,0), and B at three
// quarters, (1,0,1): a squared gap of 1 (with the cross term s t b of 3 in it), midpoint (1,0,0.5).
TEST_F(ChainReviewTest, SegmentGapOfSkewSegmentsMetOffTheirMiddles) {
  const uint32_t chain = Slot(1);
  PlantU8(chain + 28, 4);
  const float points[4][3] = {{0, 0, 0}, {4, 0, 0}, {-2, -3, 1}, {2, 1, 1}};
  for (uint32_t i = 0; i < 4; ++i) {
    PlantVector(chain + 52 + 52 * i, points[i][0], points[i][1], points[i][2]);
  }
  vec::kMeasureChainSegmentGap(chain, 0, 2);
  EXPECT_EQ(ReadFloat(0x82B3CB54), 1.0f);
  EXPECT_EQ(ReadFloat(0x82B3CB58), 1.0f);
  EXPECT_EQ(ReadFloat(0x82B3CB5C), 0.0f);
  EXPECT_EQ(ReadFloat(0x82B3CB60), 0.5f);
  vec::kMeasureChainSegmentGap(chain, 2, 0);  // the same pair the other way round
  EXPECT_EQ(ReadFloat(0x82B3CB54), 1.0f);
  EXPECT_EQ(ReadFloat(0x82B3CB60), 0.5f);
}

// A segment index past the record's 100 points measures as apart, whatever lies beyond them: here
// the bytes where point 200 would lie (in the next record) cross segment 0.
TEST_F(ChainReviewTest, SegmentPastTheRecordsPointsMeasuresAsApart) {
  const uint32_t chain = Slot(0);
  PlantU8(chain + 28, 100);
  PlantVector(chain + 52, 0, 0, 0);
  PlantVector(chain + 52 + 52, 2, 0, 0);
  PlantVector(chain + 52 + 52 * 200, 1, -1, 1);
  PlantVector(chain + 52 + 52 * 201, 1, 1, 1);
  PlantVector(0x82B3CB58, 7, 7, 7);
  for (const auto& [first, second] : {std::pair<uint16_t, uint16_t>{0, 200}, {200, 0}, {0, 99}}) {
    PlantFloat(0x82B3CB54, 5.0f);
    vec::kMeasureChainSegmentGap(chain, first, second);
    EXPECT_EQ(ReadFloat(0x82B3CB54), -1.0f) << first << " " << second;
    EXPECT_EQ(ReadFloat(0x82B3CB58), 7.0f);
  }
}

}  // namespace
}  // namespace tavo::test::script
