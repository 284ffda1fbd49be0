// The loading screen's images: an image set's rectangle and picture, the background and the bar
// loaded from the data root into their words, render target 0 set back to the frame's surface,
// the vertices' constant parts, a missing picture ending in the fatal error screen, and image set
// numbers past the five sets refused.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/files/file_system.h>
#include <vdkruntime/graphics/device.h>
#include <vdkruntime/graphics/resource.h>
#include <vdkruntime/graphics/textures.h>

#include "engine/game/game_api.h"
#include "frontend/movie/movie_api.h"
#include "platform/files_temp_tree.h"
#include "render/core/core_api.h"
#include "runtime/graphics_fixture.h"
#include "support/dds_file_builder.h"

namespace tavo::render::core::test {
namespace {

namespace g = vdk::graphics;

constexpr uint32_t kDevice = 0x829A45D0;        // the render device
constexpr uint32_t kFrameTarget = 0x82B82048;  // the device globals' frame render target
constexpr uint32_t kScreen = 0x82B88050;  // 4 vertices of 36 bytes, the rectangle, 3 textures
constexpr uint32_t kRect = kScreen + 144;
constexpr uint32_t kImage = kScreen + 160;
constexpr uint32_t kBackground = kScreen + 164;
constexpr uint32_t kBar = kScreen + 168;

class LoadingScreenTest : public GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    vdk::files::FileSystem::Get().Configure(tree_.Roots());
    InstallRegisteredFunctions();
    device_ = CreateDevice();
    PlantU32(kDevice, device_);
    target_ = g::CreateRenderTarget(64, 64, kArgb8, 0, 0);
    PlantU32(kFrameTarget, target_);
    for (uint32_t a = kScreen; a < kScreen + 172; a += 4)
      PlantU32(a, 0);
    RegisterDouble(frontend::movie::kCopyDataRootPath, [this](uint32_t buffer) {
      PlantString(buffer, "game:");
      return buffer;
    });
    RegisterDouble(engine::game::kShowFatalFileError, [this](uint32_t) { ++fatal_; });
    const std::vector<uint8_t> dds = tavo::test::DdsHeader(4, 4, "DXT1");
    std::vector<uint8_t> file = dds;
    file.resize(dds.size() + 8, 0);
    const std::string bytes(file.begin(), file.end());
    for (const char* name : {"background", "bar", "image0", "image1", "image2", "image3", "image4"})
      tree_.Write(std::string("game/loading/") + name + ".dds", bytes);
  }
  void TearDown() override {
    for (uint32_t word : {kImage, kBackground, kBar})
      if (ReadU32(word) != 0) g::Release(ReadU32(word));
    g::Release(target_);
    vdk::files::FileSystem::Get().Configure({});
    GraphicsTest::TearDown();
  }

  tavo::test::TempTree tree_;
  uint32_t device_ = 0;
  uint32_t target_ = 0;
  int fatal_ = 0;
};

TEST_F(LoadingScreenTest, AnImageSetLoadsItsPictureRectangleBackgroundAndBar) {
  LoadLoadingScreenImageSet(2);

  EXPECT_EQ(ReadFloat(kRect + 0), 320.0f);
  EXPECT_EQ(ReadFloat(kRect + 4), 160.0f);
  EXPECT_EQ(ReadFloat(kRect + 8), 640.0f);
  EXPECT_EQ(ReadFloat(kRect + 12), 320.0f);
  for (uint32_t word : {kImage, kBackground, kBar})
    EXPECT_NE(ReadU32(word), 0u) << std::hex << word;
  EXPECT_EQ(g::GetTexture(device_, 0), 0u);
  EXPECT_EQ(g::GetRenderTarget(device_, 0, kOut), 0u);
  EXPECT_EQ(ReadU32(kOut), target_);
  g::Release(ReadU32(kOut));
  // Every vertex: z, w, opaque white, and the texture corner of its position.
  const float u[4] = {0.0f, 1.0f, 1.0f, 0.0f};
  const float v[4] = {0.0f, 0.0f, 1.0f, 1.0f};
  for (uint32_t i = 0; i < 4; ++i) {
    const uint32_t vertex = kScreen + 36 * i;
    EXPECT_EQ(ReadFloat(vertex + 8), 0.0f);
    EXPECT_EQ(ReadFloat(vertex + 12), 1.0f);
    EXPECT_EQ(ReadU32(vertex + 16), 0xFFFFFFFFu);
    EXPECT_EQ(ReadFloat(vertex + 20), u[i]) << i;
    EXPECT_EQ(ReadFloat(vertex + 24), v[i]) << i;
  }
  EXPECT_EQ(fatal_, 0);
}

TEST_F(LoadingScreenTest, AMissingPictureEndsInTheFatalErrorScreen) {
  std::filesystem::remove(tree_ / "game/loading/image1.dds");

  LoadLoadingScreenImageSet(1);

  EXPECT_EQ(fatal_, 1);
  EXPECT_EQ(ReadU32(kImage), 0u);
  EXPECT_NE(ReadU32(kBackground), 0u);
  EXPECT_EQ(ReadFloat(kRect + 8), 640.0f);  // the rectangle was taken before the load
  EXPECT_EQ(ReadU32(kScreen + 16), 0u);     // no vertex written
}

TEST_F(LoadingScreenTest, SetsPastTheFiveAndANullPathChangeNothing) {
  for (const uint32_t set : {5u, 255u, 0xFFFFFFFFu}) {
    LoadLoadingScreenImageSet(set);
    EXPECT_EQ(ReadFloat(kRect + 8), 0.0f) << set;
  }
  LoadLoadingScreenTextures(0);
  for (uint32_t word : {kImage, kBackground, kBar})
    EXPECT_EQ(ReadU32(word), 0u);
  EXPECT_EQ(fatal_, 0);
}

}  // namespace
}  // namespace tavo::render::core::test
