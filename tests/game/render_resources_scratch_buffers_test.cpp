// The render-target scratch buffers: the set made for the device (its textures and surfaces, the
// tiles surface B takes), parts A and B lent to one user at a time, texture C, the redirection of
// rendering into surface A and back, and the operations without a set.
#include <cstdint>

#include <gtest/gtest.h>

#include <vdkruntime/graphics/device.h>
#include <vdkruntime/graphics/resource.h>
#include <vdkruntime/graphics/textures.h>
#include <vdkruntime/heap/allocation.h>

#include "render/resources/device_objects_api.h"
#include "runtime/graphics_fixture.h"

namespace tavo::render::resources::test {
namespace {

namespace g = vdk::graphics;

constexpr uint32_t kDeviceCell = 0x829A45D0;
constexpr uint32_t kFrameSurface = 0x82B82040 + 8;  // the render device globals' back buffer
constexpr uint32_t kTileCursor = 0x82B82040 + 12;
constexpr uint32_t kScratchCell = 0x82B82400 + 8;
// The set's words: device, texture A, texture B, surface A, surface B, saved target, saved depth,
// texture C, then the two in-use bytes.
constexpr uint32_t kTextureA = 4, kTextureB = 8, kSurfaceA = 12, kSurfaceB = 16;
constexpr uint32_t kSavedTarget = 20, kSavedDepth = 24, kTextureC = 28;
constexpr uint32_t kPartAInUse = 32, kPartBInUse = 33;
constexpr uint32_t kOutSurface = 0x38000200, kOutTexture = 0x38000204;
constexpr uint32_t kDescription = 0x38000300;

uint32_t Count(uint32_t resource) {
  g::AddRef(resource);
  return g::Release(resource);
}

class ScratchBuffersTest : public GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    InstallRegisteredFunctions();
  }
  void TearDown() override {
    DestroyScratchBuffers();
    if (back_buffer_ != 0) g::Release(back_buffer_);
    GraphicsTest::TearDown();
  }

  // A device of the size, its back buffer counted once more as the renderer core keeps it, and
  // the set made for it.
  uint32_t MakeSet(uint32_t width = 1280, uint32_t height = 720, uint32_t first_tile = 720) {
    device_ = CreateDevice(width, height);
    PlantU32(kDeviceCell, device_);
    EXPECT_EQ(g::GetBackBuffer(device_, 0, 0, kOut), 0u);
    back_buffer_ = ReadU32(kOut);
    PlantU32(kFrameSurface, back_buffer_);
    PlantU32(kTileCursor, first_tile);
    CreateScratchBuffers();
    const uint32_t set = ReadU32(kScratchCell);
    EXPECT_NE(set, 0u);
    back_buffer_ = 0;  // the set's destruction releases the core's reference
    return set;
  }

  // Width, height and format of a texture's level 0 or of a surface.
  struct Size {
    uint32_t width, height, format;
  };
  Size TextureSize(uint32_t texture) {
    EXPECT_EQ(g::GetLevelDesc(texture, 0, kDescription), 0u);
    return {ReadU32(kDescription + 24), ReadU32(kDescription + 28), ReadU32(kDescription)};
  }
  Size SurfaceSize(uint32_t surface) {
    EXPECT_EQ(g::GetSurfaceDesc(surface, kDescription), 0u);
    return {ReadU32(kDescription + 24), ReadU32(kDescription + 28), ReadU32(kDescription)};
  }

  void Acquire(bool part_a, uint32_t surface_out, uint32_t texture_out) {
    PlantU32(kOutSurface, 0xDDDDDDDD);
    PlantU32(kOutTexture, 0xDDDDDDDD);
    if (part_a)
      AcquireScratchBufferA(surface_out, texture_out);
    else
      AcquireScratchBufferB(surface_out, texture_out);
  }

  uint32_t device_ = 0;
  uint32_t back_buffer_ = 0;
};

TEST_F(ScratchBuffersTest, TheSetHoldsTexturesAtFullAndHalfSizeAndPlacesSurfaceBInTileMemory) {
  struct Case {
    uint32_t width, height;
    uint32_t tiles;  // 4 x 80 x columns x rows / 5120 for the half-size surface B
  };
  // 640 x 360: 8 columns, 368 rows; 512 x 300: 7 columns, 304 rows.
  const Case cases[] = {{1280, 720, 184}, {1024, 600, 133}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    const uint32_t set = MakeSet(c.width, c.height, 720);
    EXPECT_EQ(ReadU32(set), device_);
    EXPECT_EQ(ReadU32(set + kSurfaceA), ReadU32(kFrameSurface));
    const Size a = TextureSize(ReadU32(set + kTextureA));
    const Size b = TextureSize(ReadU32(set + kTextureB));
    const Size tc = TextureSize(ReadU32(set + kTextureC));
    const Size sb = SurfaceSize(ReadU32(set + kSurfaceB));
    EXPECT_EQ(a.width, c.width);
    EXPECT_EQ(a.height, c.height);
    EXPECT_EQ(tc.width, c.width);
    EXPECT_EQ(tc.height, c.height);
    EXPECT_EQ(b.width, c.width / 2);
    EXPECT_EQ(b.height, c.height / 2);
    EXPECT_EQ(sb.width, c.width / 2);
    EXPECT_EQ(sb.height, c.height / 2);
    EXPECT_EQ(a.format, kArgb8);
    EXPECT_EQ(sb.format, kArgb8);
    EXPECT_EQ(ReadU32(kTileCursor), 720u + c.tiles);
    EXPECT_EQ(ReadU8(set + kPartAInUse), 0u);
    EXPECT_EQ(ReadU8(set + kPartBInUse), 0u);
    DestroyScratchBuffers();
    EXPECT_EQ(ReadU32(kScratchCell), 0u);
  }
}

TEST_F(ScratchBuffersTest, SurfaceBTakesTwiceTheTilesInAnEightBytePixelFormat) {
  // The back buffer's format as its description gives it (planted in its header): 640 x 360 of
  // 8 bytes a pixel take 8 x 80 x 8 x 368 / 5120 = 368 tiles. Textures and surface B of a format
  // the device cannot make are stored as they come (0).
  struct Case {
    uint32_t low_bits, tiles;
  };
  for (const Case c : {Case{0x15, 368}, Case{0x20, 368}, Case{0x25, 368}, Case{0x06, 184}}) {
    SCOPED_TRACE(c.low_bits);
    device_ = CreateDevice();
    PlantU32(kDeviceCell, device_);
    ASSERT_EQ(g::GetBackBuffer(device_, 0, 0, kOut), 0u);
    const uint32_t back_buffer = ReadU32(kOut);
    PlantU32(kFrameSurface, back_buffer);
    PlantU32(kTileCursor, 720);
    const uint32_t format = ReadU32(back_buffer + 16);
    PlantU32(back_buffer + 16, (format & ~0x3Fu) | c.low_bits);
    CreateScratchBuffers();
    PlantU32(back_buffer + 16, format);
    EXPECT_EQ(ReadU32(kTileCursor), 720u + c.tiles);
    DestroyScratchBuffers();  // releases the core's reference to the back buffer
  }
}

TEST_F(ScratchBuffersTest, EachPartIsLentToOneUserAtATime) {
  const uint32_t set = MakeSet();
  struct Part {
    bool a;
    uint32_t in_use, surface, texture;
  };
  for (const Part& p : {Part{true, kPartAInUse, kSurfaceA, kTextureA},
                        Part{false, kPartBInUse, kSurfaceB, kTextureB}}) {
    SCOPED_TRACE(p.a ? "A" : "B");
    Acquire(p.a, kOutSurface, kOutTexture);
    EXPECT_EQ(ReadU8(set + p.in_use), 1u);
    EXPECT_EQ(ReadU32(kOutSurface), ReadU32(set + p.surface));
    EXPECT_EQ(ReadU32(kOutTexture), ReadU32(set + p.texture));
    // Lent out: a second acquisition gets nothing and the part stays lent.
    Acquire(p.a, kOutSurface, kOutTexture);
    EXPECT_EQ(ReadU32(kOutSurface), 0u);
    EXPECT_EQ(ReadU32(kOutTexture), 0u);
    EXPECT_EQ(ReadU8(set + p.in_use), 1u);
  }
  // The parts are independent: freeing A leaves B lent, and a free part released stays free.
  ReleaseScratchBufferA();
  EXPECT_EQ(ReadU8(set + kPartAInUse), 0u);
  EXPECT_EQ(ReadU8(set + kPartBInUse), 1u);
  ReleaseScratchBufferB();
  ReleaseScratchBufferB();
  EXPECT_EQ(ReadU8(set + kPartBInUse), 0u);
  // A null surface out-pointer still lends the part and writes the texture.
  Acquire(false, 0, kOutTexture);
  EXPECT_EQ(ReadU8(set + kPartBInUse), 1u);
  EXPECT_EQ(ReadU32(kOutSurface), 0xDDDDDDDDu);
  EXPECT_EQ(ReadU32(kOutTexture), ReadU32(set + kTextureB));
  Acquire(true, kOutSurface, 0);
  EXPECT_EQ(ReadU32(kOutSurface), ReadU32(set + kSurfaceA));
  EXPECT_EQ(ReadU32(kOutTexture), 0xDDDDDDDDu);
  // Texture C is not lent: it is handed out every time.
  PlantU32(kOutTexture, 0);
  GetScratchTextureC(kOutTexture);
  EXPECT_EQ(ReadU32(kOutTexture), ReadU32(set + kTextureC));
  GetScratchTextureC(0);
}

TEST_F(ScratchBuffersTest, TargetARedirectsRenderingAndPutsTheSavedSurfacesBack) {
  const uint32_t set = MakeSet();
  const uint32_t target = g::CreateRenderTarget(320, 200, kArgb8, 0, 0);
  const uint32_t depth = g::CreateDepthStencilSurface(320, 200, kD24S8, 0, 0);
  ASSERT_NE(target, 0u);
  ASSERT_NE(depth, 0u);
  g::SetRenderTarget(device_, 0, target);
  g::SetDepthStencilSurface(device_, depth);
  const uint32_t target_count = Count(target), depth_count = Count(depth);
  BeginScratchTargetA();
  EXPECT_EQ(ReadU32(set + kSavedTarget), target);
  EXPECT_EQ(ReadU32(set + kSavedDepth), depth);
  EXPECT_EQ(Count(target), target_count + 1);  // the saved references are counted
  g::Clear(device_, 0, 0, 0x3F, 0, 1.0f, 0, 0);
  const g::FrameLog* log = g::DeviceLog(device_);
  ASSERT_NE(log, nullptr);
  ASSERT_EQ(log->clears.size(), 1u);
  EXPECT_EQ(log->clears[0].render_targets[0], ReadU32(set + kSurfaceA));
  EXPECT_EQ(log->clears[0].depth_stencil, depth);
  EndScratchTargetA();
  g::Clear(device_, 0, 0, 0x3F, 0, 1.0f, 0, 0);
  ASSERT_EQ(log->clears.size(), 2u);
  EXPECT_EQ(log->clears[1].render_targets[0], target);
  EXPECT_EQ(log->clears[1].depth_stencil, depth);
  EXPECT_EQ(Count(target), target_count);
  EXPECT_EQ(Count(depth), depth_count);
  g::SetRenderTarget(device_, 0, 0);
  g::SetDepthStencilSurface(device_, 0);
  g::Release(target);
  g::Release(depth);
}

TEST_F(ScratchBuffersTest, WithoutASetNothingIsLentAndNothingIsTouched) {
  PlantU32(kScratchCell, 0);
  for (const bool a : {true, false}) {
    Acquire(a, kOutSurface, kOutTexture);
    EXPECT_EQ(ReadU32(kOutSurface), 0u);
    EXPECT_EQ(ReadU32(kOutTexture), 0u);
  }
  PlantU32(kOutTexture, 0xDDDDDDDD);
  GetScratchTextureC(kOutTexture);
  EXPECT_EQ(ReadU32(kOutTexture), 0u);
  ReleaseScratchBufferA();
  ReleaseScratchBufferB();
  BeginScratchTargetA();
  EndScratchTargetA();
  EXPECT_EQ(ReadU32(kScratchCell), 0u);
}

TEST_F(ScratchBuffersTest, TheDeletingDestructorFreesTheSetOnlyWithFlagBitZero) {
  const uint32_t set = MakeSet();
  const uint32_t texture_a = ReadU32(set + kTextureA);
  const uint32_t texture_c = ReadU32(set + kTextureC);
  g::AddRef(texture_a);
  g::AddRef(texture_c);
  PlantU32(kScratchCell, 0);
  EXPECT_EQ(DeleteScratchBufferSet(vdk::GuestPtr<ScratchBufferSet>(set), 2), set);
  EXPECT_EQ(g::Release(texture_a), 0u);  // the set's own reference went with the destructor
  EXPECT_EQ(g::Release(texture_c), 0u);
  EXPECT_EQ(vdk::crt::MemSize(set), 36u);  // flags 2: the storage is kept
  vdk::crt::OperatorDelete(set);
}

}  // namespace
}  // namespace tavo::render::resources::test
