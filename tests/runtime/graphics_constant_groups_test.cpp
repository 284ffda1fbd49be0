// Shader constant uploads mark every group of four registers they touch, from the group of the
// first register to that of the last, in both banks.
#include <cstdint>

#include <gtest/gtest.h>

#include <vdkruntime/graphics/device.h>

#include "runtime/graphics_fixture.h"

namespace g = vdk::graphics;

namespace {

using namespace graphics_record;

using ConstantGroupTest = GraphicsTest;

TEST_F(ConstantGroupTest, AnUploadMarksEachGroupItTouches) {
  const uint32_t device = CreateDevice();
  struct Case {
    uint32_t start, count;
    uint64_t mask;  // group n is bit 63 - n
  };
  const Case cases[] = {
      {0, 16, 0xF000000000000000},   // c0..c15: groups 0 to 3
      {4, 8, 0x6000000000000000},    // c4..c11: groups 1 and 2
      {3, 2, 0xC000000000000000},    // c3 and c4 straddle groups 0 and 1
      {9, 11, 0x3800000000000000},   // c9..c19: groups 2 to 4
      {252, 4, 0x0000000000000001},  // the last group
      {0, 256, 0xFFFFFFFFFFFFFFFF},  // every register
  };
  for (uint32_t i = 0; i < 256 * 4; ++i)
    PlantFloat(kData + 4 * i, static_cast<float>(i));
  for (const Case& c : cases) {
    g::FlushPendingState(device);
    g::SetVertexShaderConstantF(device, c.start, kData, c.count);
    EXPECT_EQ(ReadU64(device + kVertexPending), c.mask) << c.start << " " << c.count;
    g::SetPixelShaderConstantF(device, c.start, kData, c.count);
    EXPECT_EQ(ReadU64(device + kPixelPending), c.mask) << c.start << " " << c.count;
    // The last register of the range holds the last four floats given.
    EXPECT_EQ(ReadFloat(device + kVertexConstants + 16 * (c.start + c.count - 1) + 12),
              static_cast<float>(4 * c.count - 1));
  }
}

}  // namespace
