// The texture dump of one memory channel: the two files on the writable drive, the records of the
// channel's textures in list order with their data padded to 4096-byte blocks, and nothing written
// off the writable drive or through a file that did not open.
#include <cstdint>
#include <filesystem>
#include <string>

#include <vdkruntime/files/path_mapper.h>
#include <vdkruntime/graphics/texture_layout.h>
#include <vdkruntime/graphics/textures.h>

#include "render/geometry/geometry_api.h"
#include "render_geometry_texture_pack_fixture.h"

namespace tavo::render::geometry::test {
namespace {

// The size of one .tpi record: four big-endian words of 4 bytes, then a name field of 260 bytes,
// 16 + 260 = 276. Records follow the file's leading count word, so record r starts at 4 + 276 * r.
constexpr uint32_t kRecord = 276;

// Dumped leaves the record's loaded byte at zero, as NewTexture made it. The tests rely on this:
// the byte turns 1 when a dump has handled the record and stays 0 when the dump was refused.
class TextureDumpTest : public TexturePackTest {
 protected:
  // A listed record with a linear 32-bit texture of width x height texels, one level, whose
  // bytes count up from seed.
  uint32_t Dumped(uint32_t entry, uint32_t channel, const std::string& name, uint16_t width,
                  uint16_t height, uint8_t seed) {
    const uint32_t t = NewTexture(name, 8888, width, height);
    const uint32_t gpu = vdk::graphics::CreateTexture(width, height, 1, 1, 0,
                                                      vdk::graphics::kFormatArgb8Linear, 0, 3);
    EXPECT_NE(gpu, 0u);
    // The size comes from the layout, not from width * height * 4, so any row padding would be
    // filled and compared as well.
    const uint32_t bytes = vdk::graphics::LayoutOf(gpu)->base_size;
    const uint32_t level = vdk::graphics::LevelAddress(gpu, 0);
    // The cast wraps the pattern every 256 bytes: with seed 3, byte 253 is 0 again.
    for (uint32_t i = 0; i < bytes; ++i)
      PlantU8(level + i, static_cast<uint8_t>(seed + i));
    PlantU32(t + kTextureAt, gpu);
    List(entry, channel, t);
    return t;
  }
};

// The channel number is appended to the given name, so town and 2 give town2. A d: path ends up on
// the utility drive, which the host tree shows as cache/utility. Both files are created even when
// nothing matches.
TEST_F(TextureDumpTest, AChannelWithoutTexturesGivesACountOfZeroAndNoData) {
  Dumped(0, 4, "other", 32, 32, 0);
  DumpChannelTextures(Str("d:\\town"), 2);
  EXPECT_EQ(ReadHost("cache/utility/town2.tpi"), (Bytes{0, 0, 0, 0}));
  EXPECT_TRUE(HostExists("cache/utility/town2.tpd"));
  EXPECT_TRUE(ReadHost("cache/utility/town2.tpd").empty());
}

// The records sit in entries 0 and 5 with another channel's record between them, so the dump has
// to skip what does not match and still keep list order.
TEST_F(TextureDumpTest, EachTexturesDataStartsOnA4096ByteBlock) {
  // 32 x 47 texels of 4 bytes, rows of 128 bytes: 6016 bytes, then 2176 filler bytes.
  const uint32_t a = Dumped(0, 6, "first", 32, 47, 3);
  Dumped(1, 2, "other channel", 32, 32, 0);
  const uint32_t b = Dumped(5, 6, "second", 32, 8, 9);  // 1024 bytes
  // Clears only the current height; the source height stays 47, which is what the dump has to
  // restore.
  PlantU16(a + kHeightAt, 0);
  DumpChannelTextures(Str("d:\\town"), 6);

  const Bytes directory = ReadHost("cache/utility/town6.tpi");
  ASSERT_EQ(directory.size(), 4 + 2 * kRecord);
  EXPECT_EQ(GetU32(directory, 0), 2u);
  // Each row is base size, base offset, mip size, mip offset. Without mips the last word is the
  // unpadded end of the base data: 0 + 6016, and 8192 + 1024 = 9216. Only the next base offset is
  // rounded up, from 6016 to 8192.
  const uint32_t expected[2][4] = {{6016, 0, 0, 6016}, {1024, 8192, 0, 9216}};
  for (uint32_t r = 0; r < 2; ++r) {
    for (uint32_t f = 0; f < 4; ++f)
      EXPECT_EQ(GetU32(directory, 4 + r * kRecord + 4 * f), expected[r][f]) << r << " " << f;
  }
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&directory[4 + kRecord + 16])), "second");
  const Bytes data = ReadHost("cache/utility/town6.tpd");
  // The last texture is padded too: its 1024 bytes take a whole 4096-byte block.
  ASSERT_EQ(data.size(), 8192u + 4096u);
  for (uint32_t i = 0; i < 6016; ++i)
    ASSERT_EQ(data[i], static_cast<uint8_t>(3 + i)) << i;
  for (uint32_t i = 0; i < 1024; ++i)
    ASSERT_EQ(data[8192 + i], static_cast<uint8_t>(9 + i)) << i;
  EXPECT_EQ(ReadU8(a + kLoadedAt), 1u);
  EXPECT_EQ(ReadU8(b + kLoadedAt), 1u);
  EXPECT_EQ(ReadU16(a + kHeightAt), 47u) << "the source size becomes the size";
  EXPECT_EQ(allocs_, frees_);
}

TEST_F(TextureDumpTest, NothingIsWrittenOffTheWritableDrive) {
  const uint32_t t = Dumped(0, 2, "t", 32, 8, 0);
  // The last path names the right drive but climbs out of its root, so checking the drive letter
  // alone would not be enough.
  for (const char* name : {"game:\\town", "c:\\town", "town", "update:\\town", "d:\\..\\town"}) {
    SCOPED_TRACE(name);
    DumpChannelTextures(Str(name), 2);
    EXPECT_EQ(ReadU8(t + kLoadedAt), 0u);
  }
  // Walks the whole temporary tree, so a file that landed under an unexpected root fails the test
  // too. Folders do not count.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(tree_.top()))
    EXPECT_FALSE(entry.is_regular_file()) << entry.path();
}

TEST_F(TextureDumpTest, NoPathWritesNothing) {
  const uint32_t t = Dumped(0, 2, "t", 32, 8, 0);
  DumpChannelTextures(0, 2);
  WriteTexturePack(0);
  EXPECT_EQ(ReadU8(t + kLoadedAt), 0u);
  for (const auto& entry : std::filesystem::recursive_directory_iterator(tree_.top()))
    EXPECT_FALSE(entry.is_regular_file()) << entry.path();
}

TEST_F(TextureDumpTest, AWritableDriveOtherThanTheUtilityDriveIsRefused) {
  const uint32_t t = Dumped(0, 2, "t", 32, 8, 0);
  // The mount has to succeed, or the refusal below could come from an unknown drive and prove
  // nothing.
  ASSERT_EQ(
      vdk::files::FileSystem::Get().mapper()->MountContent("save", tree_ / "user/save", false),
      vdk::files::kStatusSuccess);
  DumpChannelTextures(Str("save:\\town"), 2);
  WriteTexturePack(Str("save:\\town"));
  EXPECT_EQ(ReadU8(t + kLoadedAt), 0u);
  for (const auto& entry : std::filesystem::recursive_directory_iterator(tree_.top()))
    EXPECT_FALSE(entry.is_regular_file()) << entry.path();
}

TEST_F(TextureDumpTest, NothingIsWrittenThroughAFileThatDidNotOpen) {
  const uint32_t t = Dumped(0, 2, "t", 32, 8, 0);
  // A directory with the descriptor's name makes opening that file fail while the drive itself is
  // fine.
  std::filesystem::create_directories(tree_ / "cache/utility/town2.tpi");  // a folder in the way
  DumpChannelTextures(Str("z:\\town"), 2);
  EXPECT_EQ(ReadU8(t + kLoadedAt), 0u);
  // Either outcome is accepted, so the test does not fix which of the two files is opened first,
  // only that no data gets through.
  EXPECT_TRUE(!HostExists("cache/utility/town2.tpd") ||
              ReadHost("cache/utility/town2.tpd").empty());
  DumpChannelTextures(Str("z:\\missing\\town"), 2);  // no such folder
  EXPECT_EQ(ReadU8(t + kLoadedAt), 0u);
}

}  // namespace
}  // namespace tavo::render::geometry::test
