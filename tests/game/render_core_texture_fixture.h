// Shared fixture of the renderer core's texture tests: the image front end's fixture (checking
// heap behind the engine allocator, the utility drive, recorded error reports) with the texture
// directory "z:", the data path "game:\data", the alternate channel mode, the spatial module's
// error number, an empty render allocation list and render channel 2.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/game/game_api.h"
#include "frontend/movie/movie_api.h"
#include "render/core/core_api.h"
#include "render/passes/passes_api.h"
#include "resource_image_fixture.h"
#include "support/dds_file_builder.h"

namespace tavo::render::core::test {

using resource::image::test::Bytes;

inline constexpr uint32_t kRenderChannel = 0x82C420F4;
inline constexpr uint32_t kListChannels = 0x82C3C400;
inline constexpr uint32_t kListResources = 0x82C3D420;
inline constexpr uint32_t kFreeMarker = 0xC0DE0005;
inline constexpr uint32_t kSpatialModuleByte = 0x8283DD94;
inline constexpr uint8_t kSpatialModule = 0x33;

// Record fields at their literal offsets.
inline constexpr uint32_t kFormatAt = 0, kLoadedAt = 4, kKindAt = 5, kPixelsAt = 8,
                          kTextureAt = 16, kFlagsAt = 20, kHeightAt = 24, kWidthAt = 26,
                          kFullHeightAt = 28, kFullWidthAt = 30, kLevelsAt = 52, kUsageAt = 73,
                          kNameAt = 74;

class TextureTest : public resource::image::test::ImageTest {
 protected:
  void SetUp() override {
    ImageTest::SetUp();
    directory_ = Str("z:");
    data_path_ = Str("game:\\data");
    RegisterDouble(passes::kGetRenderScratchBuffer, [this] { return directory_; });
    RegisterDouble(frontend::movie::kGetDataPathBuffer, [this] { return data_path_; });
    RegisterDouble(engine::game::kGetAltChannelMode, [this] { return alt_mode_; });
    PlantU8(kSpatialModuleByte, kSpatialModule);
    for (uint32_t i = 0; i < 1024; ++i) {
      PlantU32(kListChannels + 4 * i, kFreeMarker);
      PlantU32(kListResources + 4 * i, 0);
    }
    PlantU32(kRenderChannel, 2);
  }

  // A DDS file of the utility drive: the header of the code and a few bytes of blocks.
  void WriteDds(const std::string& name, uint32_t width, uint32_t height, const char* code) {
    Bytes file = tavo::test::DdsHeader(width, height, code);
    tavo::test::AppendCounting(file, 64);
    WriteFile(name, file);
  }

  // The records of the entries in use, in index order, with their channels.
  std::vector<std::pair<uint32_t, uint32_t>> Listed() const {
    std::vector<std::pair<uint32_t, uint32_t>> listed;
    for (uint32_t i = 0; i < 1024; ++i) {
      if (ReadU32(kListChannels + 4 * i) != kFreeMarker)
        listed.push_back({ReadU32(kListChannels + 4 * i), ReadU32(kListResources + 4 * i)});
    }
    return listed;
  }

  // Errors raised under the spatial module with code 6.
  size_t SizeReports() const {
    size_t n = 0;
    for (const auto& e : raised_)
      n += e.module == kSpatialModule && e.code == 6 && e.fatal_below == 4 && e.context == 0;
    return n;
  }

  uint32_t directory_ = 0;
  uint32_t data_path_ = 0;
  uint32_t alt_mode_ = 0;
};

}  // namespace tavo::render::core::test
