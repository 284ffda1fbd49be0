// Motion step B on hostile record values: NaN and infinite pitch, distance and slope words a
// script may write, extreme frame steps, and NaN hit points and normals from the segment query.
// Every step answers 0 and writes nothing outside the record, its state blocks and the cells
// its slots address.
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "script/view_control/view_control_api.h"
#include "script_view_control_motion_step_b_fixture.h"

namespace tavo::test::script {
namespace {

namespace vc = ::tavo::script::view_control;

TEST_F(MotionStepBTest, HostileValuesStepWithoutTouchingTheNeighbours) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    uint32_t offset;  // record field, or 0 for none
    float value;
    uint32_t frame_step;
    float hit;  // component of every hit point and normal, 0 for no hit
  };
  const std::vector<Case> cases = {
      {460, nan, 1, 0},       {464, nan, 1, 0},          {480, inf, 1, 0},
      {468, nan, 1, 2.0f},    {460, -inf, 0x7FFFFFFFu, 0}, {0, 0, 0x80000000u, nan},
      {0, 0, 0xFFFFFFFFu, inf}, {488, nan, 1, nan},      {208, nan, 1, 1.0f},
  };
  // The neighbours: the record of slot 1 and the bytes around the state record.
  const uint32_t next = kRecord + 684;
  const std::vector<uint8_t> next_before = ReadBytes(next, 684);
  // Past the state record's 600 bytes up to its first block, and past its last block.
  const uint32_t gap = kStateRecord + 600, tail = kSavedBlock + 124;
  const std::vector<uint8_t> gap_before = ReadBytes(gap, kDefaultBlock - gap);
  const std::vector<uint8_t> tail_before = ReadBytes(tail, 0x200);
  for (const Case& c : cases) {
    if (c.offset != 0) PlantFloat(kRecord + c.offset, c.value);
    PlantU32(kFrameTicks, c.frame_step);
    PlantU32(kCellC, 90);
    PlantU32(kCellD, static_cast<uint32_t>(-90));
    for (int frame = 0; frame < 8; ++frame) {
      for (int q = 0; q < 6; ++q)
        hits_.push_back(Hit{{c.hit, c.hit, c.hit}, {c.hit, c.hit, c.hit}, 0});
      ASSERT_EQ(vc::MotionStepB(kRecord), 0u) << c.offset << " " << frame;
      hits_.clear();
    }
    EXPECT_EQ(ReadBytes(next, 684), next_before) << c.offset;
  }
  EXPECT_EQ(ReadBytes(gap, kDefaultBlock - gap), gap_before);
  EXPECT_EQ(ReadBytes(tail, 0x200), tail_before);
}

}  // namespace
}  // namespace tavo::test::script
