// The draw-time flush settles both render states of a pending pair (one pending bit covers two
// codes), whether a setter marked the pair or the game wrote the value and the bit itself.
#include <cstdint>

#include <gtest/gtest.h>

#include <vdkruntime/graphics/device.h>
#include <vdkruntime/graphics/log_replay.h>

#include "runtime/graphics_fixture.h"

namespace g = vdk::graphics;

namespace {

using namespace graphics_record;

using StatePairTest = GraphicsTest;

// A render state as the device's last recorded draw saw it.
uint32_t LastDrawRenderState(uint32_t device, uint32_t code) {
  const g::FrameLog& log = *g::DeviceLog(device);
  return g::LogReplay(log).At(log.draws.size() - 1).state.render_states[code / 4];
}

TEST_F(StatePairTest, BothCodesOfAPendingPairReachTheNextDraw) {
  const uint32_t device = CreateDevice();
  g::DrawVertices(device, 4, 0, 3);  // settles the bring-up state
  struct Case {
    uint32_t code;        // a state code
    uint32_t value;       // a value it keeps whole
    uint32_t pending_hi;  // the pair's bit in the first word of the mask
  };
  const Case cases[] = {
      {4, 0, 0x80000000},             // depth write, second of the pair 0 and 4
      {76, 1, 0x00400000},            // fill mode, second of 72 and 76
      {84, 0x5, 0x00200000},          // colour writes of target 1, second of 80 and 84
      {200, 0xCAFEF00D, 0x00000040},  // an unnamed code, first of 200 and 204
      {204, 0x0BADBEEF, 0x00000040},  // its pair's second
  };
  for (const Case& c : cases) {
    // Once by the setter, once as the game does it: the value into the record, then the bit.
    g::SetRenderState(device, c.code, c.value);
    g::DrawVertices(device, 4, 0, 3);
    EXPECT_EQ(LastDrawRenderState(device, c.code), c.value) << c.code;

    PlantU32(device + kRenderValues + c.code, c.value ^ 1);
    PlantU32(device + kRenderPending, c.pending_hi);
    g::DrawVertices(device, 4, 0, 3);
    EXPECT_EQ(LastDrawRenderState(device, c.code), c.value ^ 1) << c.code;
    EXPECT_EQ(ReadU64(device + kRenderPending), 0u) << c.code;
  }
}

// Cull mode 0 draws every face, 2 and 6 cull one winding each: both windings stay apart.
TEST_F(StatePairTest, TheCullModeKeepsBothWindings) {
  const uint32_t device = CreateDevice();
  for (const uint32_t mode : {0u, 2u, 6u}) {
    g::SetRenderState(device, 72, mode);
    EXPECT_EQ(g::GetRenderState(device, 72), mode);
    g::DrawVertices(device, 4, 0, 3);
    EXPECT_EQ(LastDrawRenderState(device, 72), mode);
  }
}

}  // namespace
