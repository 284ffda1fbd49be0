// The data set's level textures read back by the level's texture loader (one file each from the
// texture directory): the files' headers at their literal bytes, the textures' size, format and
// first texels in the console's byte order, and a file cut short or missing left for the next
// pass.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/graphics/resource.h>
#include <vdkruntime/graphics/textures.h>

#include "engine/game/game_api.h"
#include "process/game_data/asset_texture.h"
#include "render/passes/passes_api.h"
#include "render/resources/texture_lookup_api.h"
#include "render_geometry_texture_pack_fixture.h"

namespace tavo::render::resources::test {
namespace {

namespace data = ::tavo::test::game_data;
using geometry::test::Bytes;

// A texture file is built by the game-data writer, placed in a temporary host tree, loaded by
// LoadLevelTextures and read back from texture memory. The loader finds its work through listed
// records: a test lists one that waits for its texture, runs a pass, then looks at the record's
// loaded byte and texture pointer. Doubles supply the level name and texture directory the loader
// asks for. The header and level-number tests use the writer alone.
constexpr uint32_t kTextureWords = 0x82CDD910;  // load count, mode, pack switch, loose, busy
constexpr uint32_t kLoadCount = kTextureWords;
constexpr uint32_t kPackLoaded = 0x82CDEC00;
constexpr uint32_t kDevicePointer = 0x829A45D0;
constexpr uint32_t kLoadedAt = 4, kTextureAt = 16, kHeightAt = 24, kWidthAt = 26;

// The file's numbers are little-endian while ReadU32 reads guest words big-endian, so header
// fields are put together by hand: bytes 7C 00 00 00 give 124. The caller must make sure that four
// bytes exist at the offset.
uint32_t Little32(const Bytes& file, size_t at) {
  return uint32_t{file[at]} | uint32_t{file[at + 1]} << 8 | uint32_t{file[at + 2]} << 16 |
         uint32_t{file[at + 3]} << 24;
}

class LevelAssetTexturesTest : public geometry::test::TexturePackTest {
 protected:
  void SetUp() override {
    TexturePackTest::SetUp();
    // This guest directory corresponds to game/tex in the host tree, where the tests write their
    // files.
    directory_ = Str("d:\\tex\\");
    level_ = Str("level1");
    RegisterDouble(engine::game::kGetCurrentLevelName, [this] { return level_; });
    RegisterDouble(passes::kGetRenderScratchBuffer, [this] { return directory_; });
    // Eight words are cleared, starting with the load count, so each test begins with no loads
    // counted.
    for (uint32_t w = 0; w < 32; w += 4)
      PlantU32(kTextureWords + w, 0);
    PlantU32(kPackLoaded, 0);
    PlantU32(kDevicePointer, 0);
  }
  // A listed record waiting for its texture: current size 1 x 1, full size as given.
  uint32_t Waiting(uint32_t entry, const std::string& name, uint16_t width, uint16_t height) {
    // The record is created with its full size, then its current height and width are overwritten
    // with 1, height first in memory.
    const uint32_t r = NewTexture(name, 0, width, height);
    PlantU16(r + kHeightAt, 1);
    PlantU16(r + kWidthAt, 1);
    List(entry, 4, r);
    return r;
  }
  // Both signs are required: a set byte without a texture, or a texture without the byte, does not
  // count as loaded.
  bool Loaded(uint32_t record) const {
    return ReadU8(record + kLoadedAt) == 1 && ReadU32(record + kTextureAt) != 0;
  }

  uint32_t directory_ = 0;
  uint32_t level_ = 0;
};

struct Expected {
  uint32_t level;
  uint32_t width, height;
  uint32_t format;
  const char* code;             // the header's four-character code ("" for 32-bit colour)
  Bytes first_texels;           // level 0's first bytes in texture memory
};

// Eight bytes are one compressed 4 x 4 block for level 1 but two whole texels for level 2.
const Expected kLevels[] = {
    {1, 64, 64, 0x1A200052, "DXT1", {0x07, 0xE0, 0x00, 0x1F, 0, 0, 0, 0}},
    {2, 32, 32, 0x18280086, "", {0xFF, 0x20, 0x40, 0xC0, 0xFF, 0x20, 0x40, 0xC0}},
};

TEST_F(LevelAssetTexturesTest, TheFilesHeadersHoldTheSizeAndPixelFormat) {
  for (const Expected& e : kLevels) {
    SCOPED_TRACE(e.level);
    const data::TextureAsset t = data::BuildLevelTexture(e.level);
    // The header is 128 bytes, a 4-byte mark and the 124 bytes counted by the size field. Stopping
    // here on a shorter file protects the fixed-offset reads below.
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
      // This compression takes half a byte per texel: 128 + 2048 = 2176 bytes.
      EXPECT_EQ(t.file.size(), 128u + 64 * 64 / 2);
    } else {
      EXPECT_EQ(Little32(t.file, 80), 0x41u) << "32-bit colour with alpha";
      EXPECT_EQ(Little32(t.file, 88), 32u);
      EXPECT_EQ(Little32(t.file, 104), 0xFF000000u);
      // Four bytes per texel give 128 + 4096 = 4224 bytes.
      EXPECT_EQ(t.file.size(), 128u + 32 * 32 * 4);
    }
    EXPECT_EQ(t.width, e.width);
    EXPECT_EQ(t.height, e.height);
    EXPECT_EQ(t.format, e.format);
  }
}

TEST_F(LevelAssetTexturesTest, TheLoaderGivesEachLevelsTextureItsSizeAndFormat) {
  for (const Expected& e : kLevels) {
    SCOPED_TRACE(e.level);
    const std::string name = "level" + std::to_string(e.level) + ".dds";
    data::TextureAsset written;
    ASSERT_TRUE(data::WriteLevelTexture(tree_ / ("game/tex/" + name), e.level, &written));
    const uint32_t record = Waiting(e.level, name, static_cast<uint16_t>(e.width),
                                    static_cast<uint16_t>(e.height));
    // Starting again from 0 makes the count cover this level's pass alone.
    PlantU32(kLoadCount, 0);
    LoadLevelTextures();
    EXPECT_EQ(ReadU32(kLoadCount), 1u);
    ASSERT_TRUE(Loaded(record));
    const uint32_t texture = ReadU32(record + kTextureAt);
    EXPECT_EQ(vdk::graphics::GetLevelCount(texture), 1u);
    // The description takes 32 bytes, with the format in the first word and width and height in
    // the last two.
    const uint32_t description = Block(Bytes(32, 0));
    ASSERT_EQ(vdk::graphics::GetLevelDesc(texture, 0, description), 0u);
    EXPECT_EQ(ReadU32(description + 0), e.format);
    EXPECT_EQ(ReadU32(description + 24), e.width);
    EXPECT_EQ(ReadU32(description + 28), e.height);
    // The comparison is with texture memory and not the file, so it also covers the byte order the
    // loader leaves behind.
    EXPECT_EQ(ReadBytes(vdk::graphics::LevelAddress(texture, 0), 8), e.first_texels);
    // Releasing the texture, clearing the record and freeing its entry leave the next level's
    // record as the single one waiting, so its count is 1 again.
    vdk::graphics::Release(texture);
    PlantU32(record + kTextureAt, 0);
    PlantU8(record + kLoadedAt, 0);
    List(e.level, geometry::test::kFreeMarker, 0);  // the entry free again
  }
}

TEST_F(LevelAssetTexturesTest, AFileCutShortOrMissingStaysWaitingForTheNextPass) {
  const data::TextureAsset t = data::BuildLevelTexture(1);
  // Dropping the last byte leaves 2175 of 2176, the smallest possible cut, with the header intact.
  WriteHost("game/tex/cut.dds", Bytes(t.file.begin(), t.file.end() - 1));
  const uint32_t cut = Waiting(0, "cut.dds", 64, 64);
  const uint32_t missing = Waiting(1, "level2.dds", 32, 32);
  LoadLevelTextures();
  // The count is 2 although neither texture loaded, so it counts attempts and not successes.
  EXPECT_EQ(ReadU32(kLoadCount), 2u);
  EXPECT_FALSE(Loaded(cut));
  EXPECT_FALSE(Loaded(missing));
  // Written whole, both load on the next pass.
  ASSERT_TRUE(data::WriteLevelTexture(tree_ / "game/tex/cut.dds", 1));
  ASSERT_TRUE(data::WriteLevelTexture(tree_ / "game/tex/level2.dds", 2));
  // Nothing is listed again: the failed pass must have left both records in a state the loader
  // picks up.
  LoadLevelTextures();
  EXPECT_TRUE(Loaded(cut));
  EXPECT_TRUE(Loaded(missing));
  for (const uint32_t r : {cut, missing}) vdk::graphics::Release(ReadU32(r + kTextureAt));
}

TEST_F(LevelAssetTexturesTest, OtherLevelNumbersGiveNoFile) {
  // 0 and 3 lie directly either side of the valid levels 1 and 2, and the last value has just its
  // top bit set.
  for (const uint32_t level : {0u, 3u, 0x80000000u}) {
    EXPECT_TRUE(data::BuildLevelTexture(level).file.empty()) << level;
    EXPECT_FALSE(data::WriteLevelTexture(tree_ / "game/tex/none.dds", level)) << level;
  }
  // A refused level must not leave even an empty file behind.
  EXPECT_FALSE(HostExists("game/tex/none.dds"));
}

}  // namespace
}  // namespace tavo::render::resources::test
