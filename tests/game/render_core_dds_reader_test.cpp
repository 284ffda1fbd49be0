// The DDS header reader: DXT1 and DXT5 files described, another code refused with the record's
// sizes unchanged, a wrong magic and a missing file accepted with sizes 0 and reported, a
// truncated file, sizes that are no power of two, and sizes over 65,535 refused.
#include "render_core_texture_fixture.h"

namespace tavo::render::core::test {
namespace {

using resources::TextureRecord;

class DdsReaderTest : public TextureTest {
 protected:
  void SetUp() override {
    TextureTest::SetUp();
    record_ = Block(Bytes(336, 0));
    PlantU16(record_ + kHeightAt, 7);
    PlantU16(record_ + kWidthAt, 9);
  }
  uint32_t Read(const std::string& name, uint32_t flags = 0x1000) {
    raised_.clear();
    return ReadDdsTexture(vdk::GuestPtr<TextureRecord>(record_), Str(name), flags);
  }
  uint32_t record_ = 0;
};

TEST_F(DdsReaderTest, CompressedFilesAreDescribed) {
  struct Case {
    uint32_t width, height;
    const char* code;
    uint32_t format, flags;
    size_t reports;
  };
  const Case cases[] = {
      {256, 128, "DXT5", 8888, 0x1000 | 0x8, 0},
      {256, 128, "DXT1", 888, 0x1000, 0},
      {64, 1024, "DXT1", 888, 0x1000, 0},
      {300, 300, "DXT5", 8888, 0x1000 | 0x8, 1},
  };
  for (const Case& c : cases) {
    WriteDds("t.dds", c.width, c.height, c.code);
    EXPECT_EQ(Read("t.dds"), 1u) << c.code;
    EXPECT_EQ(ReadU32(record_ + kFormatAt), c.format);
    EXPECT_EQ(ReadU32(record_ + kFlagsAt), c.flags);
    EXPECT_EQ(ReadU16(record_ + kHeightAt), c.height);
    EXPECT_EQ(ReadU16(record_ + kFullHeightAt), c.height);
    EXPECT_EQ(ReadU16(record_ + kWidthAt), c.width);
    EXPECT_EQ(ReadU16(record_ + kFullWidthAt), c.width);
    EXPECT_EQ(ReadString(record_ + kNameAt), "t.dds");
    EXPECT_EQ(SizeReports(), c.reports) << c.width;
  }
}

TEST_F(DdsReaderTest, AnotherCodeIsRefusedAndTheFileClosed) {
  WriteDds("t.dds", 256, 128, "DXT3");
  EXPECT_EQ(Read("t.dds"), 0u);
  EXPECT_EQ(ReadU16(record_ + kHeightAt), 7);
  EXPECT_EQ(ReadU16(record_ + kWidthAt), 9);
  EXPECT_TRUE(raised_.empty());
  // Every FILE record went back to the heap (the checking heap counts them at the end too).
}

TEST_F(DdsReaderTest, WrongMagicAndMissingFileGiveSizesZero) {
  Bytes file = tavo::test::DdsHeader(256, 256, "DXT1");
  file[3] = 'X';
  WriteFile("m.dds", file);
  EXPECT_EQ(Read("m.dds", 0x1020), 1u);
  EXPECT_EQ(ReadU16(record_ + kHeightAt), 0);
  EXPECT_EQ(ReadU16(record_ + kWidthAt), 0);
  EXPECT_EQ(ReadU32(record_ + kFlagsAt), 0x1020u);
  ASSERT_EQ(SizeReports(), 2u);  // the magic with the path, then the size
  EXPECT_EQ(raised_[0].message, "z:\\m.dds");
  EXPECT_EQ(raised_[1].message, "m.dds");

  EXPECT_EQ(Read("absent.dds"), 1u);
  EXPECT_EQ(ReadU16(record_ + kHeightAt), 0);
  EXPECT_EQ(ReadU32(record_ + kFlagsAt) & 0x88, 0u);
  EXPECT_EQ(SizeReports(), 1u);  // the size only
}

TEST_F(DdsReaderTest, TruncatedFiles) {
  const Bytes whole = tavo::test::DdsHeader(128, 128, "DXT5");
  struct Case {
    size_t bytes;
    uint32_t result;
    size_t reports;
  };
  // Up to the code the header holds zeros: no known code. Without the whole magic: reported.
  for (const Case c : {Case{0, 1, 2}, Case{2, 1, 2}, Case{20, 0, 0}, Case{86, 0, 0},
                       Case{88, 1, 0}}) {
    WriteFile("t.dds", Bytes(whole.begin(), whole.begin() + static_cast<long>(c.bytes)));
    EXPECT_EQ(Read("t.dds"), c.result) << c.bytes;
    EXPECT_EQ(SizeReports(), c.reports) << c.bytes;
  }
  EXPECT_EQ(ReadU32(record_ + kFormatAt), 8888u);
}

TEST_F(DdsReaderTest, SizesOver65535AreRefused) {
  for (const auto& [width, height] :
       {std::pair{65536u, 16u}, std::pair{16u, 70000u}, std::pair{0xFFFFFFFFu, 1u}}) {
    WriteDds("t.dds", width, height, "DXT1");
    EXPECT_EQ(Read("t.dds"), 0u) << width << " x " << height;
    EXPECT_EQ(ReadU16(record_ + kHeightAt), 7);
    EXPECT_EQ(ReadU16(record_ + kWidthAt), 9);
  }
  WriteDds("t.dds", 65535, 1, "DXT1");
  EXPECT_EQ(Read("t.dds"), 1u);
  EXPECT_EQ(ReadU16(record_ + kWidthAt), 65535);
}

TEST_F(DdsReaderTest, APathLongerThanTheBufferCountsAsAbsent) {
  const std::string name(300, 'a');
  WriteDds("t.dds", 64, 64, "DXT1");
  EXPECT_EQ(Read(name + ".dds"), 1u);
  EXPECT_EQ(ReadU16(record_ + kHeightAt), 0);
}

}  // namespace
}  // namespace tavo::render::core::test
