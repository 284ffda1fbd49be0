// A render target whose lock rows cannot be allocated: the lock is refused, writes nothing and
// leaves no half-made entry behind, so a later lock is refused the same way; other surfaces lock
// as before. (Under the sanitizers it also checks that nothing reads the dropped entry.)
#include <cstdint>

#include <gtest/gtest.h>

#include <vdkruntime/graphics/device.h>
#include <vdkruntime/graphics/textures.h>

#include "runtime/graphics_resource_fixture.h"

namespace {

namespace g = vdk::graphics;

constexpr uint32_t kArgbTiled = 0x18280186;
constexpr uint32_t kInvalidCall = 0x80070057;

using SurfaceLockMemoryTest = GraphicsResourceTest;

TEST_F(SurfaceLockMemoryTest, ALockWhoseRowsDoNotFitIsRefusedAndWritesNothing) {
  const uint32_t locked = GameBlock(8);
  // 8192 x 8192 pixels of 4 bytes: 256 MB of rows, more than the physical heap holds.
  const uint32_t huge = g::CreateRenderTarget(8192, 8192, kArgbTiled, 0, 0);
  ASSERT_NE(huge, 0u);
  const uint32_t blocks_before = LivePhysicalBlocks();
  for (int attempt = 0; attempt < 2; ++attempt) {
    PlantU32(locked, 0xA5A5A5A5);
    PlantU32(locked + 4, 0x5A5A5A5A);
    EXPECT_EQ(g::LockSurfaceRect(huge, locked, 0, 0), kInvalidCall) << attempt;
    EXPECT_EQ(ReadU32(locked), 0xA5A5A5A5u) << attempt;
    EXPECT_EQ(ReadU32(locked + 4), 0x5A5A5A5Au) << attempt;
    EXPECT_EQ(ReadU32(huge + 12), 0u) << attempt;  // no lock counted
    EXPECT_EQ(LivePhysicalBlocks(), blocks_before) << attempt;
  }
  const uint32_t small = g::CreateRenderTarget(64, 32, kArgbTiled, 0, 0);
  ASSERT_EQ(g::LockSurfaceRect(small, locked, 0, 0), 0u);
  EXPECT_EQ(ReadU32(locked), 256u);  // 64 pixels of 4 bytes
  EXPECT_NE(ReadU32(locked + 4), 0u);
  EXPECT_EQ(g::UnlockSurfaceRect(small), 0u);
  EXPECT_EQ(g::Release(small), 0u);
  EXPECT_EQ(g::Release(huge), 0u);
}

}  // namespace
