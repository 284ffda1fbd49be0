// The chain update on random records: any state, count, flags, points (NaN and infinities among
// them), group bytes and ring entries, with obstacles in the way. Each update ends, and nothing
// outside the chain's own record and the module's ring and words changes.
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "script_vectors_chain_update_fixture.h"

namespace tavo::test::script {
namespace {

using ChainUpdateHostileTest = ChainUpdateTest;

TEST_F(ChainUpdateHostileTest, RandomRecordsKeepTheirWritesInTheirRecord) {
  std::mt19937 random(39);
  const auto pick = [&](uint32_t n) { return static_cast<uint32_t>(random() % n); };
  const auto coordinate = [&]() -> float {
    switch (pick(12)) {
      case 0:
        return std::numeric_limits<float>::quiet_NaN();
      case 1:
        return std::numeric_limits<float>::infinity();
      case 2:
        return 1e-30f;
      case 3:
        return 0.0f;
      default:
        return static_cast<float>(pick(2000)) / 100.0f - 10.0f;
    }
  };
  // Guards: the words before the module's flags and ring, the record after the chain's, the
  // module's words past the table.
  const uint32_t before = kSecondFlag - 256;
  const uint32_t after = Slot(1);
  const uint32_t globals = kTable + 8 * kStride;  // effect table and fallback vector
  for (uint32_t round = 0; round < 150; ++round) {
    boxes_.clear();
    for (uint32_t b = pick(3); b > 0; --b) {
      const P3 lo{coordinate(), coordinate(), coordinate()};
      boxes_.push_back({lo, {lo.x + 3, lo.y + 3, lo.z + 3}, pick(2) ? 0x777u : kTargetNode});
    }
    std::vector<P3> points(100);
    for (P3& p : points)
      p = {coordinate(), coordinate(), coordinate()};
    const uint32_t chain = PlantChain(0, points, pick(7));
    PlantU8(chain, static_cast<uint8_t>(pick(3) == 0 ? 0xFF : pick(4)));
    PlantU8(chain + 28, static_cast<uint8_t>(pick(256)));
    PlantU32(chain + 20, pick(2));
    PlantU32(chain + 36, pick(3) == 0 ? 1 : 0);
    PlantFloat(chain + 40, coordinate() * 20);
    PlantFloat(chain + 44, coordinate());
    PlantU8(chain + 5252, static_cast<uint8_t>(pick(4) == 0));
    PlantU32(chain + 5256, pick(3) == 0 ? 0 : 0xFFFFFFFF);
    PlantU32(chain + 5260, pick(3) == 0 ? 0 : 0xFFFFFFFF);
    for (uint32_t i = 0; i < 100; ++i) {
      PlantP(Point(chain, i) + 12, {coordinate(), coordinate(), coordinate()});
      PlantP(Point(chain, i) + 24, {coordinate(), coordinate(), coordinate()});
    }
    for (uint32_t k = 0; k < 1000; ++k) {
      PlantEvent(k, {static_cast<uint8_t>(pick(5) == 0 ? 0xFF : pick(4)), 100 + pick(10),
                     pick(4) == 0 ? kEndMark : pick(3), static_cast<uint8_t>(pick(256)),
                     W(coordinate()), W(coordinate()), W(coordinate())});
    }
    PlantU16(kRingIndex, static_cast<uint16_t>(pick(65536)));
    PlantU16(kReadIndex, static_cast<uint16_t>(pick(65536)));
    const std::vector<uint8_t> guard_before = ReadBytes(before, 256);
    const std::vector<uint8_t> guard_after = ReadBytes(after, kStride);
    const std::vector<uint8_t> guard_globals = ReadBytes(globals, 28);
    for (uint32_t frame = 0; frame < 6; ++frame) {
      PlantU32(kClock, 1000 + 16 * (frame + 1) + pick(3));
      vec::kFnUpdateChain(kOwner, kNodes, kResult);
      ASSERT_EQ(ReadU32(kResult + 12), 6u) << round;
      ASSERT_LE(ReadU32(kResult), 5u) << round;
    }
    ASSERT_EQ(ReadBytes(before, 256), guard_before) << round;
    ASSERT_EQ(ReadBytes(after, kStride), guard_after) << round;
    ASSERT_EQ(ReadBytes(globals, 28), guard_globals) << round;
  }
}

}  // namespace
}  // namespace tavo::test::script
