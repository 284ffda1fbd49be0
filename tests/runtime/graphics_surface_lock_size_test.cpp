// Locks of a render target whose header the game wrote with another size: the lock is refused
// when the size is one no surface is made with or differs from the size its rows were made for,
// and a write-back at unlock copies the rows' own size, whatever the header says then.
#include <cstdint>

#include <gtest/gtest.h>

#include <vdkruntime/graphics/device.h>
#include <vdkruntime/graphics/resource_locks.h>
#include <vdkruntime/graphics/textures.h>

#include "runtime/graphics_fixture.h"

namespace {

namespace g = vdk::graphics;

class SurfaceLockSizeTest : public GraphicsTest {
 protected:
  static constexpr uint32_t kLockedOut = kData;  // pitch, then the rows' address
  static constexpr uint32_t kWidthAt = 20;       // the surface header's width and height
  static constexpr uint32_t kHeightAt = 24;
  static constexpr uint32_t kLockCountAt = 12;
  uint32_t device_ = 0;

  void SetUp() override {
    GraphicsTest::SetUp();
    device_ = CreateDevice(200, 72, false);
  }

  // Locks, fills every pixel of the rows with value, unlocks.
  void FillThroughLock(uint32_t surface, uint32_t width, uint32_t height, uint32_t value) {
    ASSERT_EQ(g::LockSurfaceRect(surface, kLockedOut, 0, 0), 0u);
    const uint32_t pitch = ReadU32(kLockedOut), rows = ReadU32(kLockedOut + 4);
    for (uint32_t y = 0; y < height; ++y)
      for (uint32_t x = 0; x < width; ++x)
        PlantU32(rows + y * pitch + 4 * x, value);
    ASSERT_EQ(g::UnlockSurfaceRect(surface), 0u);
  }

  // The pixel (x, y) as a read-only lock gives it.
  uint32_t PixelThroughLock(uint32_t surface, uint32_t x, uint32_t y) {
    EXPECT_EQ(g::LockSurfaceRect(surface, kLockedOut, 0, g::lock_flag::kReadOnly), 0u);
    const uint32_t pixel = ReadU32(ReadU32(kLockedOut + 4) + y * ReadU32(kLockedOut) + 4 * x);
    EXPECT_EQ(g::UnlockSurfaceRect(surface), 0u);
    return pixel;
  }
};

TEST_F(SurfaceLockSizeTest, ALockOfAForgedSizeIsRefusedAndCountsNothing) {
  struct Case {
    const char* name;
    bool locked_before;
    uint32_t width, height;
  };
  const Case cases[] = {
      {"a width over the largest side", false, 8193, 32},
      {"a height of 0", false, 64, 0},
      {"a taller surface than its rows were made for", true, 64, 64},
      {"a narrower surface than its rows were made for", true, 32, 32},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const uint32_t surface = g::CreateTileSurface(false, 64, 32, g::kFormatArgb8, 0, 100);
    ASSERT_NE(surface, 0u);
    if (c.locked_before) FillThroughLock(surface, 64, 32, 0x01020304);
    PlantU32(surface + kWidthAt, c.width);
    PlantU32(surface + kHeightAt, c.height);
    PlantU32(kLockedOut, 0xA5A5A5A5);
    EXPECT_EQ(g::LockSurfaceRect(surface, kLockedOut, 0, 0), g::status::kInvalidCall);
    EXPECT_EQ(ReadU32(kLockedOut), 0xA5A5A5A5u);
    EXPECT_EQ(ReadU32(surface + kLockCountAt), 0u);
    PlantU32(surface + kWidthAt, 64);
    PlantU32(surface + kHeightAt, 32);
    if (c.locked_before) {
      EXPECT_EQ(PixelThroughLock(surface, 63, 31), 0x01020304u);
    }
    g::Release(surface);
  }
}

TEST_F(SurfaceLockSizeTest, AnUnlockWritesBackTheRowsOwnSize) {
  // Tiles 100 and 101 (64 x 32), and 102 after them.
  const uint32_t surface = g::CreateTileSurface(false, 64, 32, g::kFormatArgb8, 0, 100);
  const uint32_t next = g::CreateTileSurface(false, 64, 16, g::kFormatArgb8, 0, 102);
  ASSERT_NE(surface, 0u);
  ASSERT_NE(next, 0u);
  // The next surface cleared (its tiles only: it has no lock rows yet).
  g::SetRenderTarget(device_, 1, next);
  ASSERT_EQ(g::Clear(device_, 0, 0, 2, 0x11223344, 1.0f, 0, 0), 0u);
  g::SetRenderTarget(device_, 1, 0);
  ASSERT_EQ(g::LockSurfaceRect(surface, kLockedOut, 0, 0), 0u);
  const uint32_t pitch = ReadU32(kLockedOut), rows = ReadU32(kLockedOut + 4);
  PlantU32(rows + 31 * pitch + 4 * 63, 0x55667788);
  // Rows past the surface's, as a taller header would have them read from.
  PlantU32(surface + kHeightAt, 4096);
  ASSERT_EQ(g::UnlockSurfaceRect(surface), 0u);
  PlantU32(surface + kHeightAt, 32);
  EXPECT_EQ(PixelThroughLock(surface, 63, 31), 0x55667788u);
  EXPECT_EQ(PixelThroughLock(next, 0, 0), 0x11223344u);
  EXPECT_EQ(PixelThroughLock(next, 63, 15), 0x11223344u);
  g::Release(next);
  g::Release(surface);
}

}  // namespace
