// DDS files: accepted kinds and their level chains, every refusal, and level copies in the
// console's byte order with their bounds.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/graphics/dds.h>

#include "support/dds_file_builder.h"

namespace {

namespace gfx = vdk::graphics;

using tavo::test::AppendCounting;
using tavo::test::DdsHeader;
using tavo::test::DdsRgb32Header;
using tavo::test::PutLittle32;

TEST(GraphicsDds, AcceptedKindsAndTheirLevels) {
  const struct {
    const char* name;
    std::vector<uint8_t> header;
    size_t data;
    gfx::DdsKind kind;
    uint32_t format;
    uint32_t levels;
    uint32_t level0_row_bytes, level0_rows;
    uint32_t last_offset, last_size;
  } cases[] = {
      // 8 x 8 DXT1: 2 x 2 blocks of 8 bytes.
      {"dxt1", DdsHeader(8, 8, "DXT1"), 32, gfx::DdsKind::kDxt1, 0x1A200052, 1, 16, 2, 128, 32},
      // 16 x 8 DXT5, five levels: 4x2, 2x1, 1x1, 1x1, 1x1 blocks of 16 bytes.
      {"dxt5 chain", DdsHeader(16, 8, "DXT5", 5), 128 + 32 + 16 * 3, gfx::DdsKind::kDxt5,
       0x1A200054, 5, 64, 2, 128 + 128 + 32 + 16 + 16, 16},
      // 5 x 3 DXT1 rounds up to 2 x 1 blocks.
      {"dxt1 odd", DdsHeader(5, 3, "DXT1"), 16, gfx::DdsKind::kDxt1, 0x1A200052, 1, 16, 1, 128, 16},
      // A level count of 0 with the flag set is one level.
      {"count 0", DdsHeader(4, 4, "DXT1", 0), 8, gfx::DdsKind::kDxt1, 0x1A200052, 1, 8, 1, 128, 8},
      {"argb", DdsRgb32Header(4, 2, true), 32, gfx::DdsKind::kArgb8, 0x18280086, 1, 16, 2, 128, 32},
      {"xrgb", DdsRgb32Header(3, 1, false), 12, gfx::DdsKind::kXrgb8, 0x28280086, 1, 12, 1, 128,
       12},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> file = c.header;
    AppendCounting(file, c.data);
    gfx::DdsError error = gfx::DdsError::kTooShort;
    const auto image = gfx::ParseDds(file, &error);
    ASSERT_TRUE(image.has_value()) << c.name;
    EXPECT_EQ(error, gfx::DdsError::kNone) << c.name;
    EXPECT_EQ(image->kind, c.kind) << c.name;
    EXPECT_EQ(gfx::DdsTextureFormat(image->kind), c.format) << c.name;
    EXPECT_EQ(image->levels, c.levels) << c.name;
    EXPECT_EQ(image->level[0].row_bytes, c.level0_row_bytes) << c.name;
    EXPECT_EQ(image->level[0].rows, c.level0_rows) << c.name;
    EXPECT_EQ(image->level[c.levels - 1].offset, c.last_offset) << c.name;
    EXPECT_EQ(image->level[c.levels - 1].size, c.last_size) << c.name;
    // One byte less and the last level no longer fits.
    file.pop_back();
    EXPECT_FALSE(gfx::ParseDds(file, &error).has_value()) << c.name;
    EXPECT_EQ(error, gfx::DdsError::kTruncated) << c.name;
  }
}

TEST(GraphicsDds, Refusals) {
  const auto with = [](std::vector<uint8_t> file, size_t offset, uint32_t value) {
    PutLittle32(file, offset, value);
    AppendCounting(file, 64);
    return file;
  };
  const std::vector<uint8_t> dxt1 = DdsHeader(4, 4, "DXT1");
  std::vector<uint8_t> argb_wrong_mask = DdsRgb32Header(4, 4, true);
  PutLittle32(argb_wrong_mask, 92, 0x000000FF);
  std::vector<uint8_t> rgb24 = DdsRgb32Header(4, 4, false);
  PutLittle32(rgb24, 88, 24);
  const struct {
    const char* name;
    std::vector<uint8_t> file;
    gfx::DdsError error;
  } cases[] = {
      {"empty", {}, gfx::DdsError::kTooShort},
      {"127 bytes", std::vector<uint8_t>(dxt1.begin(), dxt1.end() - 1), gfx::DdsError::kTooShort},
      {"magic", with(dxt1, 0, 0x20534443), gfx::DdsError::kBadMagic},
      {"header size", with(dxt1, 4, 120), gfx::DdsError::kBadHeader},
      {"format size", with(dxt1, 76, 24), gfx::DdsError::kBadHeader},
      {"dxt3", with(DdsHeader(4, 4, "DXT3"), 0, 0x20534444), gfx::DdsError::kUnsupported},
      {"extended header", with(DdsHeader(4, 4, "DX10"), 0, 0x20534444),
       gfx::DdsError::kUnsupported},
      {"cube map", with(dxt1, 112, 0xFE00), gfx::DdsError::kUnsupported},
      {"volume", with(with(dxt1, 8, 0x801007), 24, 4), gfx::DdsError::kUnsupported},
      {"mask", with(argb_wrong_mask, 0, 0x20534444), gfx::DdsError::kUnsupported},
      {"24 bits", with(rgb24, 0, 0x20534444), gfx::DdsError::kUnsupported},
      {"width 0", with(dxt1, 16, 0), gfx::DdsError::kBadSize},
      {"height 8193", with(dxt1, 12, 8193), gfx::DdsError::kBadSize},
      {"width 2^32-1", with(dxt1, 16, 0xFFFFFFFF), gfx::DdsError::kBadSize},
      {"4 levels of 4x4", with(DdsHeader(4, 4, "DXT1", 4), 0, 0x20534444),
       gfx::DdsError::kBadLevels},
      {"huge count", with(DdsHeader(4, 4, "DXT1", 0xFFFFFFFF), 0, 0x20534444),
       gfx::DdsError::kBadLevels},
      // 8192 x 8192 DXT5 says 64 MB of blocks; the file has 64 bytes.
      {"8192 square", with(DdsHeader(8192, 8192, "DXT5", 14), 0, 0x20534444),
       gfx::DdsError::kTruncated},
  };
  for (const auto& c : cases) {
    gfx::DdsError error = gfx::DdsError::kNone;
    EXPECT_FALSE(gfx::ParseDds(c.file, &error).has_value()) << c.name;
    EXPECT_EQ(error, c.error) << c.name;
  }
}

TEST(GraphicsDds, LevelCopySwapsWordsIntoMemoryOrder) {
  // One DXT1 block: colours 0x1234 and 0xABCD, then the index word 0x33221100, little-endian.
  std::vector<uint8_t> dxt = DdsHeader(4, 4, "DXT1");
  for (uint8_t b : {0x34, 0x12, 0xCD, 0xAB, 0x00, 0x11, 0x22, 0x33})
    dxt.push_back(b);
  const auto image = gfx::ParseDds(dxt);
  ASSERT_TRUE(image.has_value());
  std::vector<uint8_t> out(8, 0xEE);
  ASSERT_TRUE(gfx::CopyDdsLevel(*image, 0, dxt, out, 8));
  EXPECT_EQ(out, (std::vector<uint8_t>{0x12, 0x34, 0xAB, 0xCD, 0x11, 0x00, 0x33, 0x22}));

  // Two ARGB texels B, G, R, A in the file become big-endian words A R G B.
  std::vector<uint8_t> argb = DdsRgb32Header(1, 2, true);
  for (uint8_t b : {0x01, 0x02, 0x03, 0xFF, 0x10, 0x20, 0x30, 0x80})
    argb.push_back(b);
  const auto colour = gfx::ParseDds(argb);
  ASSERT_TRUE(colour.has_value());
  // Rows 8 bytes apart: the gap stays as it was, the last row needs only its 4 bytes.
  std::vector<uint8_t> rows(12, 0xEE);
  ASSERT_TRUE(gfx::CopyDdsLevel(*colour, 0, argb, rows, 8));
  EXPECT_EQ(rows, (std::vector<uint8_t>{0xFF, 0x03, 0x02, 0x01, 0xEE, 0xEE, 0xEE, 0xEE, 0x80, 0x30,
                                        0x20, 0x10}));
}

TEST(GraphicsDds, LevelCopyBounds) {
  std::vector<uint8_t> file = DdsHeader(8, 8, "DXT1", 2);
  AppendCounting(file, 32 + 8);
  const auto image = gfx::ParseDds(file);
  ASSERT_TRUE(image.has_value());
  std::vector<uint8_t> out(64, 0xEE);
  const std::vector<uint8_t> untouched(64, 0xEE);
  const struct {
    const char* name;
    uint32_t level;
    uint32_t pitch;
    size_t size;
    bool accepted;
  } cases[] = {
      {"tight", 0, 16, 32, true},
      {"padded", 0, 32, 48, true},
      {"one byte short", 0, 16, 31, false},
      {"padded one short", 0, 32, 47, false},
      {"pitch below the row", 0, 15, 64, false},
      {"level 1", 1, 8, 8, true},
      {"no level 2", 2, 8, 64, false},
      {"level far past", 0xFFFFFFFF, 8, 64, false},
  };
  for (const auto& c : cases) {
    std::fill(out.begin(), out.end(), 0xEE);
    EXPECT_EQ(
        gfx::CopyDdsLevel(*image, c.level, file, std::span<uint8_t>(out.data(), c.size), c.pitch),
        c.accepted)
        << c.name;
    if (!c.accepted) {
      EXPECT_EQ(out, untouched) << c.name;
    }
  }
  // A file shorter than the image says (a description kept from another file).
  const std::vector<uint8_t> cut(file.begin(), file.end() - 9);
  EXPECT_FALSE(gfx::CopyDdsLevel(*image, 1, cut, out, 8));
}

}  // namespace
