// The spot steps: the corrected spot (held, sourceless and hold-flag cases compute it once), the
// alternate spot under the preferred block (initial or saved settings) and the retargeting step's
// branches (doubles of the rig routines at their addresses).
#include <cstdint>
#include <string>
#include <vector>

#include "script/vectors/vectors_api.h"
#include "script_vectors_behaviour_fixture.h"

namespace tavo::test::script {
namespace {

namespace vectors = ::tavo::script::vectors;

constexpr uint32_t kAlternate = 0x82C7E280;

class SpotStepsTest : public BehaviourTest {
 protected:
  void SetUp() override {
    BehaviourTest::SetUp();
    // The spot computation and the pitch test as doubles that count their calls and leave a mark.
    RegisterDouble<void(uint32_t)>(0x82269EB8, [this](uint32_t context) {
      ++spots_;
      spot_blocks_.push_back(ReadU32(context + 12));
      PlantVec(context + 44, {static_cast<float>(spots_), 2, 3});
    });
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(0x82269CE0, [this](uint32_t context, uint32_t p) {
      EXPECT_EQ(p, context + 44);
      ++tests_;
      return answer_;
    });
  }
  int spots_ = 0;
  int tests_ = 0;
  uint32_t answer_ = 0x100;  // low byte 0: no recomputation
  std::vector<uint32_t> spot_blocks_;
};

TEST_F(SpotStepsTest, TheSpotIsCorrectedOnceUnlessHeldSourcelessOrHolding) {
  struct Case {
    uint8_t flags116;
    uint32_t source;
    uint8_t hold;
    uint32_t answer;
    int want_spots, want_tests;
  };
  const Case cases[] = {
      {0x00, kNodeA, 0, 0x001, 2, 1},  // corrected: computed again
      {0x00, kNodeA, 0, 0x100, 1, 1},  // only the low byte counts
      {0x02, kNodeA, 0, 0x001, 1, 0},  // held
      {0x00, 0, 0, 0x001, 1, 0},       // no source
      {0x00, kNodeA, 1, 0x001, 1, 0},  // the hold flag
  };
  for (const Case& k : cases) {
    spots_ = tests_ = 0;
    PlantU8(kRecord + 116, k.flags116);
    PlantU32(kSaved + 104, k.source);
    PlantU8(kHoldFlag, k.hold);
    answer_ = k.answer;
    vectors::kUpdateContextSpot(kCtx);
    EXPECT_EQ(spots_, k.want_spots) << int{k.flags116} << " " << k.source << " " << int{k.hold};
    EXPECT_EQ(tests_, k.want_tests);
    // The rig's name reaches the same routine.
    spots_ = tests_ = 0;
    vectors::kRunRigUpdateStep(kCtx);
    EXPECT_EQ(spots_, k.want_spots);
  }
}

TEST_F(SpotStepsTest, TheAlternateSpotUsesThePreferredBlockAndLeavesTheContextAlone) {
  for (uint32_t i = 0; i < 124; i += 4) {
    PlantU32(kSaved + i, 0x1000 + i);
    PlantU32(kInitial + i, 0x2000 + i);
  }
  PlantU16(kSaved + 114, 0x0001);
  PlantU16(kInitial + 114, 0x0002);
  PlantVec(kCtx + 44, {7, 7, 7});
  struct Case {
    uint8_t flags117;
    uint32_t want_base;
    uint16_t want_flags;
  };
  const Case cases[] = {{0x00, 0x1000, 0x0041}, {0x02, 0x2000, 0x0042}};
  for (const Case& k : cases) {
    PlantU8(kRecord + 117, k.flags117);
    spots_ = 0;
    spot_blocks_.clear();
    vectors::kComputeAlternateSpot(kCtx);
    EXPECT_EQ(spot_blocks_, (std::vector<uint32_t>{kAlternate}));
    ExpectVec(kCtx + 56, {1, 2, 3}, 0);
    ExpectVec(kCtx + 44, {7, 7, 7}, 0);  // the real spot untouched
    EXPECT_EQ(ReadU32(kCtx + 12), kSaved);
    for (uint32_t i = 0; i < 112; i += 4) {
      // +24 and +28 always come from the saved block.
      const uint32_t base = (i == 24 || i == 28) ? 0x1000 : k.want_base;
      EXPECT_EQ(ReadU32(kAlternate + i), base + i) << i;
    }
    EXPECT_EQ(ReadU16(kAlternate + 114), k.want_flags);
    EXPECT_EQ(ReadU32(kSaved + 0), 0x1000u);  // the saved block untouched
    EXPECT_EQ(ReadU16(kSaved + 114), 0x0001);
  }
  // The rig's name reaches the same routine.
  spot_blocks_.clear();
  vectors::kPrepareRigSettings(kCtx);
  EXPECT_EQ(spot_blocks_.size(), 1u);
}

TEST_F(SpotStepsTest, RetargetingTakesTheMarkTheOrbitOrClearsTheState) {
  std::vector<std::string> log;
  uint32_t can = 0;
  RegisterDouble<uint32_t(uint32_t, uint32_t)>(0x8226C578, [&](uint32_t context, uint32_t p) {
    EXPECT_EQ(p, context + 44);
    log.push_back("can");
    return can;
  });
  RegisterDouble<void(uint32_t)>(0x8226A878, [&](uint32_t) { log.push_back("mark"); });
  RegisterDouble<void(uint32_t)>(0x8226ACA0, [&](uint32_t) { log.push_back("orbit"); });
  using Log = std::vector<std::string>;
  struct Case {
    uint8_t flags116, flags117;
    uint16_t flags_b;
    uint32_t source, can;
    uint8_t permission;
    Log want;
    uint8_t want117, want118;
  };
  const Case cases[] = {
      {0x02, 0x08, 0, kNodeA, 0, 1, {}, 0x08, 5},                // held
      {0, 0x08, 0x2000, kNodeA, 0, 1, {}, 0x08, 5},              // retargeting off
      {0, 0x08, 0, 0, 0, 1, {}, 0x08, 5},                        // no source
      {0, 0x08, 0, kNodeA, 0, 1, {"can", "mark"}, 0x08, 5},      // the mark pending
      {0, 0x08, 0, kNodeA, 1, 1, {"can", "orbit"}, 0, 5},        // cleared by the test: orbit
      {0, 0x08, 0, kNodeA, 0x100, 1, {"can", "mark"}, 0x08, 5},  // only the low byte counts
      {0, 0, 0, kNodeA, 0, 0, {"can"}, 0, 0},                    // no permission
      {0, 0, 0x0004, kNodeA, 0, 1, {"can"}, 0, 0},               // no orbit retarget
  };
  for (const Case& k : cases) {
    log.clear();
    can = k.can;
    PlantU8(kRecord + 116, k.flags116);
    PlantU8(kRecord + 117, k.flags117);
    PlantU8(kRecord + 118, 5);
    PlantU16(kSaved + 114, k.flags_b);
    PlantU32(kSaved + 104, k.source);
    PlantU8(kCtx + 116, k.permission);
    vectors::kUpdateRetargeting(kCtx);
    EXPECT_EQ(log, k.want) << int{k.flags117} << " " << k.can;
    EXPECT_EQ(ReadU8(kRecord + 117), k.want117);
    EXPECT_EQ(ReadU8(kRecord + 118), k.want118);
  }
}

}  // namespace
}  // namespace tavo::test::script
