// A level's textures: from a pack written for the level (the pack switch set), from one file each
// through the graphics layer (the pack missing or not selected), the source folder redirected to
// the DDS folder, failures retried by the next pass; the variant packs and their partners; the
// unloads by channel and of the whole pack, and the samplers' textures unbound; the data set's
// level textures read back.
#include <cstdint>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include <vdkruntime/graphics/device.h>
#include <vdkruntime/graphics/resource.h>
#include <vdkruntime/graphics/texture_layout.h>
#include <vdkruntime/graphics/textures.h>

#include "engine/game/game_api.h"
#include "frontend/movie/movie_api.h"
#include "game_data/asset_texture.h"
#include "game_data/third_level.h"
#include "render/geometry/geometry_api.h"
#include "render/passes/passes_api.h"
#include "render/resources/device_objects_api.h"
#include "render/resources/texture_lookup_api.h"
#include "render_geometry_texture_pack_fixture.h"
#include "runtime/graphics_fixture.h"
#include "support/dds_file_builder.h"

namespace tavo::render::resources::test {
namespace {

using geometry::test::Bytes;
using geometry::test::kFreeMarker;
using geometry::test::kListChannels;

constexpr uint32_t kTextureWords = 0x82CDD910;  // load count, mode, pack switch, loose, busy
constexpr uint32_t kLoadCount = kTextureWords, kPackSwitch = kTextureWords + 8,
                   kLooseSwitch = kTextureWords + 12, kReleaseBusy = kTextureWords + 16;
constexpr uint32_t kPackLoaded = 0x82CDEC00;
constexpr uint32_t kDevicePointer = 0x829A45D0;
constexpr uint32_t kSamplerCache = 0x82AABB70;  // 36 bytes a sampler, the texture at +32

// TextureRecord fields.
constexpr uint32_t kLoadedAt = 4, kTextureAt = 16, kFlagsAt = 20, kHeightAt = 24, kWidthAt = 26,
                   kFullHeightAt = 28, kLevelsAt = 52, kNameAt = 74;

class LevelTexturesTest : public geometry::test::TexturePackTest {
 protected:
  void SetUp() override {
    TexturePackTest::SetUp();
    data_path_ = Str("d:");
    directory_ = Str("d:\\tex\\");
    level_ = Str("town");
    RegisterDouble(engine::game::kGetCurrentLevelName, [this] { return level_; });
    RegisterDouble(passes::kGetRenderScratchBuffer, [this] { return directory_; });
    for (uint32_t w = 0; w < 32; w += 4)
      PlantU32(kTextureWords + w, 0);
    PlantU32(kPackLoaded, 0);
    PlantU32(kDevicePointer, 0);
  }

  void SelectPacks(bool packs, bool loose = false) {
    PlantU32(kPackSwitch, packs ? 1 : 0);
    PlantU32(kLooseSwitch, loose ? 1 : 0);
  }
  // A one-level DXT1 file of the size under the read-only drive.
  void WriteDxt1(const std::string& relative, uint32_t width, uint32_t height) {
    Bytes file = tavo::test::DdsHeader(width, height, "DXT1");
    tavo::test::AppendCounting(file, width * height / 2);
    WriteHost("game/" + relative, file);
  }
  // A record waiting for its texture: current size 1 x 1, full size as given.
  uint32_t Waiting(uint32_t entry, uint32_t channel, const std::string& name, uint16_t width,
                   uint16_t height, uint32_t flags = 0) {
    const uint32_t r = NewTexture(name, 888, width, height);
    PlantU16(r + kHeightAt, 1);
    PlantU16(r + kWidthAt, 1);
    PlantU32(r + kFlagsAt, flags);
    List(entry, channel, r);
    return r;
  }
  // Writes the pack of the listed loaded records to the read-only drive at the path (without the
  // extension) and leaves every record waiting again.
  void GeneratePack(const std::string& folder, const std::string& base,
                    std::initializer_list<uint32_t> records) {
    std::filesystem::create_directories(tree_ / ("cache/utility/" + folder));
    std::filesystem::create_directories(tree_ / ("game/" + folder));
    std::string guest = "d:\\" + folder + "\\" + base;
    for (char& c : guest)
      if (c == '/') c = '\\';
    geometry::WriteTexturePack(Str(guest));
    for (const char* suffix : {".tpd", ".tpi"})
      WriteHost("game/" + folder + "/" + base + suffix,
                ReadHost("cache/utility/" + folder + "/" + base + suffix));
    std::filesystem::remove_all(tree_ / "cache/utility" / folder);
    for (const uint32_t r : records) {
      vdk::graphics::Release(ReadU32(r + kTextureAt));
      PlantU8(r + kLoadedAt, 0);
      PlantU32(r + kTextureAt, 0);
    }
  }
  // A listed record holding a 64 x 64 DXT1 texture of the pattern seed + 7i.
  uint32_t Holding(uint32_t entry, uint32_t channel, const std::string& name, uint8_t seed) {
    const uint32_t r = Waiting(entry, channel, name, 64, 64);
    const uint32_t gpu =
        vdk::graphics::CreateTexture(64, 64, 1, 1, 0, vdk::graphics::kFormatDxt1Linear, 0, 3);
    const uint32_t level0 = vdk::graphics::LevelAddress(gpu, 0);
    for (uint32_t i = 0; i < 2048; ++i)
      PlantU8(level0 + i, static_cast<uint8_t>(seed + i * 7));
    PlantU32(r + kTextureAt, gpu);
    PlantU8(r + kLoadedAt, 1);
    PlantU16(r + kHeightAt, 64);
    PlantU16(r + kWidthAt, 64);
    return r;
  }
  Bytes Pixels(uint32_t record) const {
    return ReadBytes(vdk::graphics::LevelAddress(ReadU32(record + kTextureAt), 0), 2048);
  }
  static Bytes Pattern(uint8_t seed) {
    Bytes out(2048);
    for (uint32_t i = 0; i < 2048; ++i)
      out[i] = static_cast<uint8_t>(seed + i * 7);
    return out;
  }
  bool Loaded(uint32_t record) const {
    return ReadU8(record + kLoadedAt) == 1 && ReadU32(record + kTextureAt) != 0;
  }

  uint32_t directory_ = 0;
  uint32_t level_ = 0;
};

TEST_F(LevelTexturesTest, SingleFilesLoadEveryWaitingRecordAndRetryTheFailedOnes) {
  WriteDxt1("tex/wall.dds", 64, 32);
  WriteDxt1("tex/sky/dds/a.dds", 16, 16);
  const uint32_t wall = Waiting(0, 4, "wall.dds", 64, 32);
  const uint32_t missing = Waiting(3, 2, "none.dds", 8, 8);
  const uint32_t ramp = Waiting(5, 0, "wall.dds", 64, 32, 0x20000);
  const uint32_t moved = Waiting(7, 4, "sky\\tga\\a.dds", 16, 16, 0x8000);
  const uint32_t at_start = Waiting(8, 4, "\\tga\\b.dds", 16, 16, 0x8000);
  PlantU32(kPackLoaded, 1);

  LoadLevelTextures();

  EXPECT_EQ(ReadU32(kPackLoaded), 0u);
  EXPECT_EQ(ReadU32(kLoadCount), 5u);
  EXPECT_TRUE(Loaded(wall));
  EXPECT_EQ(ReadU16(wall + kHeightAt), 32) << "the current size set to the full one";
  EXPECT_EQ(ReadU16(wall + kWidthAt), 64);
  const uint32_t description = Block(Bytes(32, 0));
  EXPECT_EQ(vdk::graphics::GetLevelDesc(ReadU32(wall + kTextureAt), 0, description), 0u);
  EXPECT_EQ(ReadU32(description + 24), 64u) << "the file's texture";
  EXPECT_NE(ReadU32(wall + kLevelsAt), 0u);
  EXPECT_FALSE(Loaded(missing));
  // Flag 0x20000 makes both heights 1 before the level count is computed.
  EXPECT_EQ(ReadU16(ramp + kHeightAt), 1);
  EXPECT_EQ(ReadU16(ramp + kFullHeightAt), 1);
  // The source folder after the first character is read from the DDS folder, typed as DDS.
  EXPECT_EQ(ReadString(moved + kNameAt), "sky\\dds\\a.dds");
  EXPECT_EQ(ReadU32(moved + kFlagsAt), 0x1000u);
  EXPECT_TRUE(Loaded(moved));
  EXPECT_EQ(ReadString(at_start + kNameAt), "\\tga\\b.dds");
  EXPECT_EQ(ReadU32(at_start + kFlagsAt), 0x8000u);

  // The next pass loads only what is still waiting.
  WriteDxt1("tex/none.dds", 8, 8);
  const uint32_t wall_texture = ReadU32(wall + kTextureAt);
  LoadLevelTextures();
  EXPECT_EQ(ReadU32(kLoadCount), 5u + 2) << "the missing one and the one at the start";
  EXPECT_TRUE(Loaded(missing));
  EXPECT_EQ(ReadU32(wall + kTextureAt), wall_texture);
}

TEST_F(LevelTexturesTest, TheLevelsPackIsHandedToTheMaterialCodeAndAMissingOneFallsBack) {
  const uint32_t a = Holding(0, 4, "a.dds", 3);
  GeneratePack("texpacks/town", "town", {a});

  SelectPacks(true);
  LoadLevelTextures();
  EXPECT_EQ(fatal_errors_, 0);
  EXPECT_EQ(ReadU32(kPackLoaded), 1u);
  ASSERT_TRUE(Loaded(a));
  EXPECT_EQ(Pixels(a), Pattern(3));
  EXPECT_EQ(ReadU32(kLoadCount), 0u) << "no single file tried";

  // The pack is dropped whole by the unload; then with no pack for the level the single files
  // are read, as they are when the loose switch is set.
  UnloadLevelTextures();
  EXPECT_FALSE(Loaded(a));
  for (const bool loose : {false, true}) {
    SCOPED_TRACE(loose);
    WriteDxt1("tex/a.dds", 64, 64);
    level_ = Str(loose ? "town" : "city");
    SelectPacks(true, loose);
    PlantU32(kLoadCount, 0);
    LoadLevelTextures();
    EXPECT_EQ(fatal_errors_, 0);
    EXPECT_EQ(ReadU32(kPackLoaded), 0u);
    EXPECT_EQ(ReadU32(kLoadCount), 1u);
    EXPECT_TRUE(Loaded(a));
    PlantU32(kReleaseBusy, 1);
    UnloadLevelTextures();
    PlantU32(kReleaseBusy, 0);
    EXPECT_FALSE(Loaded(a));
  }
}

TEST_F(LevelTexturesTest, WithoutALevelTheDefaultPackIsRead) {
  const uint32_t a = Holding(0, 4, "a.dds", 9);
  GeneratePack("texpacks", "default", {a});
  level_ = Str("");
  SelectPacks(true);
  LoadLevelTextures();
  EXPECT_EQ(ReadU32(kPackLoaded), 1u);
  ASSERT_TRUE(Loaded(a));
  EXPECT_EQ(Pixels(a), Pattern(9));
}

TEST_F(LevelTexturesTest, VariantPacksAndTheirPartners) {
  struct Case {
    const char* what;
    uint32_t asked;
    const char* folder;
    const char* base;  // the pack written, "" for none
    bool loaded;
  };
  const Case cases[] = {
      {"a variant of its own name", 2, "varpacks/town", "town2", true},
      {"no pack and no partner for variant 2", 2, "varpacks/town", "", false},
      {"the shared base name of variants 4 to 7", 5, "varpacks/town", "variant5", true},
      {"5 read from the pack of 7", 5, "varpacks/town", "variant7", true},
      {"7 read from the pack of 5", 7, "varpacks/town", "variant5", true},
      {"6 read from the pack of 4", 6, "varpacks/town", "variant4", true},
      {"no partner beyond 4 to 7", 5, "varpacks/town", "variant3", false},
      {"the low byte names the variant", 0x105, "varpacks/town", "variant5", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(tree_ / "game/varpacks");
    const uint32_t variant = c.asked & 0xFF;
    // The record of the variant's channel, and one of another channel the load leaves alone.
    const uint32_t mine = Holding(0, variant, "a.dds", 40);
    const uint32_t other = Holding(1, 3, "b.dds", 80);
    if (std::string(c.base).empty()) {
      GeneratePack("unused", "unused", {mine, other});
    } else {
      GeneratePack(c.folder, c.base, {mine, other});
    }
    PlantU32(kPackLoaded, 7);
    LoadLevelTexturePack(c.asked);
    EXPECT_EQ(fatal_errors_, 0);
    EXPECT_EQ(ReadU32(kPackLoaded), c.loaded ? 1u : 0u);
    EXPECT_EQ(Loaded(mine), c.loaded);
    if (c.loaded) {
      EXPECT_EQ(Pixels(mine), Pattern(40)) << "bound for the variant asked for";
    }
    EXPECT_FALSE(Loaded(other));
    geometry::ResetChannelPool(variant / 2);
    geometry::ResetTexturePool(variant / 2);
    List(0, kFreeMarker, 0);
    List(1, kFreeMarker, 0);
  }
}

TEST_F(LevelTexturesTest, UnloadsRunWithinAReleaseOrWithPacksSelected) {
  WriteDxt1("tex/a.dds", 16, 16);
  const uint32_t kept = Waiting(0, 0, "a.dds", 16, 16);
  const uint32_t level = Waiting(1, 4, "a.dds", 16, 16);
  const uint32_t other = Waiting(2, 2, "a.dds", 16, 16);
  LoadLevelTextures();
  ASSERT_TRUE(Loaded(kept) && Loaded(level) && Loaded(other));
  // Outside a channel release, with packs not selected, nothing is unloaded.
  UnloadLevelTextures();
  UnloadLevelTexturePack(4);
  EXPECT_TRUE(Loaded(level));
  // Without a pack the channel unload frees nothing either.
  PlantU32(kReleaseBusy, 1);
  UnloadLevelTexturePack(4);
  EXPECT_TRUE(Loaded(level));
  UnloadLevelTextures();
  EXPECT_TRUE(Loaded(kept)) << "channel 0 keeps its textures";
  EXPECT_FALSE(Loaded(level));
  EXPECT_FALSE(Loaded(other));
  EXPECT_EQ(ReadU8(level + kLoadedAt), 0);
  PlantU32(kReleaseBusy, 0);
  // The reload brings every waiting record back, whatever its channel.
  LoadLevelTextures();
  EXPECT_TRUE(Loaded(level));
  EXPECT_TRUE(Loaded(other));
}

TEST_F(LevelTexturesTest, APacksChannelUnloadDropsThatChannelsTextures) {
  const uint32_t a = Holding(0, 4, "a.dds", 5);
  const uint32_t b = Holding(1, 6, "b.dds", 6);
  GeneratePack("texpacks/town", "town", {a, b});
  SelectPacks(true);
  LoadLevelTextures();
  ASSERT_TRUE(Loaded(a) && Loaded(b));
  UnloadLevelTexturePack(0x106);
  EXPECT_TRUE(Loaded(a));
  EXPECT_FALSE(Loaded(b));
}

// The samplers' textures are unbound by an unload that runs, when there is a device.
class UnloadSamplersTest : public GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    InstallRegisteredFunctions();
    for (uint32_t w = 0; w < 32; w += 4)
      PlantU32(kTextureWords + w, 0);
    PlantU32(kPackLoaded, 0);
    ResetRenderAllocationList();
  }
  uint32_t Cached(uint32_t s) const { return ReadU32(kSamplerCache + 36 * s + 32); }
};

TEST_F(UnloadSamplersTest, SamplersZeroToThreeAreUnboundAndTheirCacheCleared) {
  const uint32_t device = CreateDevice();
  const uint32_t texture = PlantTexture(4, 4, kArgb8, 64);
  for (const bool with_device : {false, true}) {
    SCOPED_TRACE(with_device);
    PlantU32(kDevicePointer, with_device ? device : 0);
    for (uint32_t s = 0; s < 5; ++s) {
      vdk::graphics::SetTexture(device, s, s == 2 ? 0 : texture, 0x80000000u >> s);
      PlantU32(kSamplerCache + 36 * s + 32, s == 2 ? 0 : texture);
    }
    vdk::graphics::FlushPendingState(device);
    PlantU32(kPackSwitch, 1);
    UnloadLevelTextures();
    vdk::graphics::FlushPendingState(device);
    for (uint32_t s = 0; s < 5; ++s) {
      const bool unbound = with_device && s < 4;
      EXPECT_EQ(Cached(s), unbound || s == 2 ? 0u : texture) << s;
      EXPECT_EQ(vdk::graphics::GetTexture(device, s), unbound || s == 2 ? 0u : texture) << s;
    }
  }
  // Outside a release with packs not selected the samplers stay bound.
  PlantU32(kPackSwitch, 0);
  PlantU32(kSamplerCache + 32, texture);
  UnloadLevelTextures();
  EXPECT_EQ(Cached(0), texture);
}

// ---- The data set's level textures read back: the files' headers at their literal bytes, the
// textures' size, format and first texels in the console's byte order, and a file cut short or
// missing left for the next pass.

namespace game_data = ::tavo::test::game_data;

uint32_t Little32(const Bytes& file, size_t at) {
  return uint32_t{file[at]} | uint32_t{file[at + 1]} << 8 | uint32_t{file[at + 2]} << 16 |
         uint32_t{file[at + 3]} << 24;
}

struct Expected {
  uint32_t level;
  uint32_t width, height;
  uint32_t format;
  Bytes first_texels;  // level 0's first bytes in texture memory
};

const Expected kLevels[] = {
    {1, 64, 64, 0x1A200052, {0x07, 0xE0, 0x00, 0x1F, 0, 0, 0, 0}},
    {2, 32, 32, 0x18280086, {0xFF, 0x20, 0x40, 0xC0, 0xFF, 0x20, 0x40, 0xC0}},
};

TEST_F(LevelTexturesTest, TheFilesHeadersHoldTheSizeAndPixelFormat) {
  for (const Expected& e : kLevels) {
    SCOPED_TRACE(e.level);
    const game_data::TextureAsset t = game_data::BuildLevelTexture(e.level);
    ASSERT_GE(t.file.size(), 128u);
    EXPECT_EQ(Bytes(t.file.begin(), t.file.begin() + 4), (Bytes{'D', 'D', 'S', ' '}));
    EXPECT_EQ(Little32(t.file, 4), 124u);
    EXPECT_EQ(Little32(t.file, 12), e.height);
    EXPECT_EQ(Little32(t.file, 16), e.width);
    EXPECT_EQ(Little32(t.file, 28), 1u) << "one level";
    EXPECT_EQ(Little32(t.file, 76), 32u);
    if (e.level == 1) {
      EXPECT_EQ(Little32(t.file, 80), 0x4u) << "a four-character code";
      EXPECT_EQ(Bytes(t.file.begin() + 84, t.file.begin() + 88), (Bytes{'D', 'X', 'T', '1'}));
      EXPECT_EQ(t.file.size(), 128u + 64 * 64 / 2);
    } else {
      EXPECT_EQ(Little32(t.file, 80), 0x41u) << "32-bit colour with alpha";
      EXPECT_EQ(Little32(t.file, 88), 32u);
      EXPECT_EQ(Little32(t.file, 104), 0xFF000000u);
      EXPECT_EQ(t.file.size(), 128u + 32 * 32 * 4);
    }
    EXPECT_EQ(t.width, e.width);
    EXPECT_EQ(t.height, e.height);
    EXPECT_EQ(t.format, e.format);
  }
}

TEST_F(LevelTexturesTest, TheLoaderGivesEachLevelsTextureItsSizeAndFormat) {
  for (const Expected& e : kLevels) {
    SCOPED_TRACE(e.level);
    const std::string name = "level" + std::to_string(e.level) + ".dds";
    game_data::TextureAsset written;
    ASSERT_TRUE(game_data::WriteLevelTexture(tree_ / ("game/tex/" + name), e.level, &written));
    const uint32_t record = Waiting(e.level, 4, name, static_cast<uint16_t>(e.width),
                                    static_cast<uint16_t>(e.height));
    PlantU32(kLoadCount, 0);
    LoadLevelTextures();
    EXPECT_EQ(ReadU32(kLoadCount), 1u);
    ASSERT_TRUE(Loaded(record));
    const uint32_t texture = ReadU32(record + kTextureAt);
    EXPECT_EQ(vdk::graphics::GetLevelCount(texture), 1u);
    const uint32_t description = Block(Bytes(32, 0));
    ASSERT_EQ(vdk::graphics::GetLevelDesc(texture, 0, description), 0u);
    EXPECT_EQ(ReadU32(description + 0), e.format);
    EXPECT_EQ(ReadU32(description + 24), e.width);
    EXPECT_EQ(ReadU32(description + 28), e.height);
    EXPECT_EQ(ReadBytes(vdk::graphics::LevelAddress(texture, 0), 8), e.first_texels);
    vdk::graphics::Release(texture);
    PlantU32(record + kTextureAt, 0);
    PlantU8(record + kLoadedAt, 0);
    List(e.level, kFreeMarker, 0);  // the entry free again
  }
}

// The third level's texture records as its snapshot holds them (its whole guest path as the name,
// the texture directory empty as in the run): each of the four file kinds the reader takes loads
// as its linear format, at its size.
TEST_F(LevelTexturesTest, TheThirdLevelsRecordsLoadEachFileKindAtItsFormat) {
  const uint32_t kFormats[] = {0x1A200052, 0x1A200054, 0x18280086, 0x28280086};
  // The records name their files below the texture directory the renderer's start-up builds.
  directory_ = Str(game_data::kTextureDirectory);
  const std::vector<game_data::ThirdLevelMesh> meshes = game_data::ThirdLevelMeshes();
  const game_data::ThirdLevelSnapshot snapshot = game_data::BuildThirdLevelSnapshot();
  ASSERT_EQ(meshes.size(), 4u);
  std::vector<uint32_t> records;
  for (uint32_t k = 0; k < meshes.size(); ++k) {
    WriteHost("game/data/quarry/" + meshes[k].texture_file, meshes[k].texture.file);
    const auto& bytes = snapshot.snapshot.bytes.data();
    const size_t at = snapshot.textures[k];
    records.push_back(Block(Bytes(bytes.begin() + at, bytes.begin() + at + 336)));
    List(k, game_data::kThirdLevelTextureChannel, records.back());
  }
  LoadLevelTextures();
  EXPECT_EQ(ReadU32(kLoadCount), 4u);
  for (uint32_t k = 0; k < meshes.size(); ++k) {
    SCOPED_TRACE(meshes[k].texture_file);
    ASSERT_TRUE(Loaded(records[k]));
    const uint32_t texture = ReadU32(records[k] + kTextureAt);
    const uint32_t description = Block(Bytes(32, 0));
    ASSERT_EQ(vdk::graphics::GetLevelDesc(texture, 0, description), 0u);
    EXPECT_EQ(ReadU32(description + 0), kFormats[k]);
    EXPECT_EQ(ReadU32(description + 24), meshes[k].texture.width);
    EXPECT_EQ(ReadU16(records[k] + kWidthAt), meshes[k].texture.width);
    vdk::graphics::Release(texture);
  }
}

TEST_F(LevelTexturesTest, AFileCutShortOrMissingStaysWaitingForTheNextPass) {
  const game_data::TextureAsset t = game_data::BuildLevelTexture(1);
  WriteHost("game/tex/cut.dds", Bytes(t.file.begin(), t.file.end() - 1));
  const uint32_t cut = Waiting(0, 4, "cut.dds", 64, 64);
  const uint32_t missing = Waiting(1, 4, "level2.dds", 32, 32);
  LoadLevelTextures();
  EXPECT_EQ(ReadU32(kLoadCount), 2u);
  EXPECT_FALSE(Loaded(cut));
  EXPECT_FALSE(Loaded(missing));
  // Written whole, both load on the next pass.
  ASSERT_TRUE(game_data::WriteLevelTexture(tree_ / "game/tex/cut.dds", 1));
  ASSERT_TRUE(game_data::WriteLevelTexture(tree_ / "game/tex/level2.dds", 2));
  LoadLevelTextures();
  EXPECT_TRUE(Loaded(cut));
  EXPECT_TRUE(Loaded(missing));
  for (const uint32_t r : {cut, missing}) vdk::graphics::Release(ReadU32(r + kTextureAt));
}

TEST_F(LevelTexturesTest, OtherLevelNumbersGiveNoFile) {
  for (const uint32_t level : {0u, 3u, 0x80000000u}) {
    EXPECT_TRUE(game_data::BuildLevelTexture(level).file.empty()) << level;
    EXPECT_FALSE(game_data::WriteLevelTexture(tree_ / "game/tex/none.dds", level)) << level;
  }
  EXPECT_FALSE(HostExists("game/tex/none.dds"));
}

}  // namespace
}  // namespace tavo::render::resources::test
