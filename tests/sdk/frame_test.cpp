// Frames on the guest stack: size, alignment, back chain, and r1 restored on every way out.
#include <cstdint>
#include <stdexcept>

#include "support/guest_test.h"

namespace {

using vdk::be_u32;
using vdk::guest::StackFrame;
using vdk::guest::StackLocal;

using FrameTest = GuestTest;

struct FrameCase {
  uint32_t start_sp_offset;  // below the thread's initial r1
  uint32_t locals;
};

TEST_F(FrameTest, MovesR1DownByAtLeastTheMinimumFrameAlignedAndChained) {
  // Offsets 8 and 4 start r1 off a 16-byte boundary, and sizes 1 and 4 are not multiples of 16, so
  // the frame has to round.
  const FrameCase cases[] = {{0, 0}, {0, 1}, {0, 0x30}, {8, 4}, {4, 0x100}};
  for (const FrameCase& tc : cases) {
    const uint32_t start = thread().initial_sp() - tc.start_sp_offset;
    ctx().r1.u64 = start;
    {
      StackFrame frame(tc.locals);
      const uint32_t sp = ctx().r1.u32;
      EXPECT_EQ(frame.sp(), sp);
      EXPECT_EQ(sp % 16, 0u) << tc.locals;
      EXPECT_GE(start - sp, vdk::guest::kMinFrameSize + tc.locals) << tc.locals;
      // Rounding the size and aligning r1 can each cost up to 15 bytes, 30 together, which stays
      // under this limit.
      EXPECT_LT(start - sp, vdk::guest::kMinFrameSize + tc.locals + 32) << tc.locals;
      EXPECT_EQ(ReadU32(sp), start) << "back chain";
      EXPECT_EQ(frame.locals(), sp + vdk::guest::kMinFrameSize);
    }
    // The exact old value must come back, including a start that was not aligned.
    EXPECT_EQ(ctx().r1.u32, start);
  }
}

TEST_F(FrameTest, NestedFramesUnwindInOrder) {
  const uint32_t start = ctx().r1.u32;
  StackFrame outer(16);
  const uint32_t outer_sp = ctx().r1.u32;
  {
    StackFrame inner(16);
    EXPECT_EQ(ReadU32(ctx().r1.u32), outer_sp);
    // The stack grows down, so the inner frame's 16 bytes must end at or below the start of the
    // outer locals.
    EXPECT_GE(outer.locals(), inner.locals() + 16);
  }
  EXPECT_EQ(ctx().r1.u32, outer_sp);
  EXPECT_EQ(ReadU32(outer_sp), start);
}

TEST_F(FrameTest, RestoresR1WhenAnExceptionLeavesTheScope) {
  const uint32_t start = ctx().r1.u32;
  EXPECT_THROW(
      {
        StackFrame frame(0x40);
        StackLocal<be_u32> local;
        EXPECT_NE(ctx().r1.u32, start);
        throw std::runtime_error("leaves the frames");
      },
      std::runtime_error);
  // Unwinding destroys the local and then the frame, so r1 climbs back through both.
  EXPECT_EQ(ctx().r1.u32, start);
}

struct Locals {
  be_u32 truth;
  be_u32 count[3];
};
VDK_RECORD_SIZE(Locals, 16);

TEST_F(FrameTest, StackLocalsAreZeroFilledTypedAndAboveTheArgumentSlots) {
  // Dirty the stack first so that zero-filling shows.
  {
    // This frame ends before the StackLocal is made, so the new local lands on stack bytes that
    // were just filled with 0xAB.
    StackFrame dirty(32);
    PlantBytes(dirty.locals(), std::vector<uint8_t>(32, 0xAB));
  }
  StackLocal<Locals> locals;
  EXPECT_EQ(locals->truth, 0u);
  EXPECT_EQ(locals->count[2], 0u);
  EXPECT_EQ(locals.address(), ctx().r1.u32 + vdk::guest::kMinFrameSize);
  locals->count[1] = 0x01020304;
  // truth takes 4 bytes and count[0] another 4, which puts count[1] at offset 8.
  EXPECT_EQ(ReadU32(locals.address() + 8), 0x01020304u);
  EXPECT_EQ(locals.ptr()->count[1], 0x01020304u);
}

TEST_F(FrameTest, CalleesSeeTheLocalsAddressAndWriteThroughIt) {
  // The callee gets a plain guest address and no host pointer, so its write shows that the local
  // really lies in guest memory.
  RegisterDouble<void(uint32_t)>(0x82100300,
                                 [](uint32_t cell) { vdk::guest::At<be_u32>(cell) = 0x82ABC000; });
  StackLocal<be_u32> cell;
  vdk::guest::Call<void(uint32_t)>(0x82100300, cell.address());
  EXPECT_EQ(*cell, 0x82ABC000u);
}

}  // namespace
