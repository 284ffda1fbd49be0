// Console images stored as a player's copy stores them: encrypted under the retail or the
// development key, basic- or normal-compressed. Each loads to the same memory image as its plain
// form, or is refused with its reason; cut and corrupted variants never load.
#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <support/guest_test.h>
#include <support/log_capture.h>

#include <vdkruntime/cvar/library_flags.h>
#include <vdkruntime/image/image_loader.h>

#include "image_builder.h"

namespace {

namespace image = vdk::image;
namespace xex = vdk::image::xex;
using tavo::test::LogCapture;
using tavo::test::LzxBlocks;
using tavo::test::StoreBe16;
using tavo::test::StoreBe32;
using tavo::test::XexImageBuilder;

constexpr uint16_t kNone = xex::kEncryptionNone;
constexpr uint16_t kAes = xex::kEncryptionNormal;

// The image of the plain loader tests, with a section full of code-like words.
XexImageBuilder Sample(uint16_t encryption, uint16_t compression, uint32_t size = 0x4000) {
  XexImageBuilder b;
  b.encryption = encryption;
  b.compression = compression;
  b.image_size = size;
  b.fill = true;
  b.contents.push_back({0x82001000, {0x38, 0x60, 0x00, 0x2A, 0x4E, 0x80, 0x00, 0x20}});
  b.contents.push_back({0x82002800, std::vector<uint8_t>(0x900, 0)});  // zero fill for basic
  b.imports.push_back({"xboxkrnl.exe", 0x20000000, {{0x82002000, 0x01000010}}});
  return b;
}

// Restores a key setting at the end of a test.
class ScopedSetting {
 public:
  ScopedSetting(vdk::cvar::Flag<std::string>& flag, const std::string& value)
      : flag_(flag), saved_(flag.Get()) {
    EXPECT_TRUE(flag_.Set(value).ok());
  }
  ~ScopedSetting() { flag_.Set(saved_); }

 private:
  vdk::cvar::Flag<std::string>& flag_;
  std::string saved_;
};

class ImageDecodingTest : public GuestTest {
 protected:
  image::LoadResult Load(const std::vector<uint8_t>& bytes) {
    return image::LoadImage(memory(), std::span<const uint8_t>(bytes));
  }
  // The memory image after a load, compared with the one the file stores.
  void ExpectImage(const XexImageBuilder::Built& built) {
    EXPECT_TRUE(ReadBytes(0x82000000, built.image.size()) == built.image);
  }
  void ExpectNothingLoaded(uint32_t size = 0x4000) {
    std::vector<uint8_t> bytes = ReadBytes(0x82000000, size);
    EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b == 0; }))
        << "the refused image left bytes in guest memory";
  }
};

struct Form {
  const char* name;
  uint16_t encryption;
  uint16_t compression;
  bool development_key;
  LzxBlocks blocks;
  uint32_t window;
  uint32_t size;
};

class ImageFormTest : public ImageDecodingTest, public ::testing::WithParamInterface<Form> {};

TEST_P(ImageFormTest, LoadsToTheMemoryImageOfItsPlainForm) {
  const Form& form = GetParam();
  XexImageBuilder b = Sample(form.encryption, form.compression, form.size);
  if (form.development_key) b.console_key = tavo::test::kDevelopmentConsoleKey;
  b.lzx_blocks = form.blocks;
  b.lzx_window = form.window;
  const auto built = b.Build();
  XexImageBuilder plain_builder = b;
  plain_builder.encryption = kNone;
  plain_builder.compression = xex::kCompressionNone;
  const auto plain = plain_builder.Build();
  ASSERT_EQ(built.image, plain.image);
  ASSERT_NE(built.bytes, plain.bytes);

  LogCapture log;
  auto result = Load(built.bytes);
  ASSERT_EQ(result.status, image::kStatusSuccess) << ::testing::PrintToString(log.Lines());
  EXPECT_EQ(result.entry_point, 0x82001000u);
  EXPECT_EQ(result.image_size, form.size);
  ASSERT_EQ(result.imports.size(), 1u);
  EXPECT_EQ(result.imports[0].records[0].ordinal, 0x10);
  ExpectImage(plain);
  EXPECT_TRUE(log.Contains(form.encryption == kAes ? "encryption 'normal'" : "encryption 'none'"));
}

INSTANTIATE_TEST_SUITE_P(
    Forms, ImageFormTest,
    ::testing::Values(
        Form{"EncryptedRetail", kAes, 0, false, LzxBlocks::kMixed, 0x8000, 0x4000},
        Form{"EncryptedDevelopment", kAes, 0, true, LzxBlocks::kMixed, 0x8000, 0x4000},
        Form{"Basic", kNone, xex::kCompressionBasic, false, LzxBlocks::kMixed, 0x8000, 0x4000},
        Form{"BasicEncryptedRetail", kAes, xex::kCompressionBasic, false, LzxBlocks::kMixed, 0x8000,
             0x4000},
        Form{"BasicEncryptedDevelopment", kAes, xex::kCompressionBasic, true, LzxBlocks::kMixed,
             0x8000, 0x4000},
        Form{"NormalUncompressedBlocks", kNone, xex::kCompressionNormal, false,
             LzxBlocks::kUncompressed, 0x8000, 0x4000},
        Form{"NormalVerbatim", kNone, xex::kCompressionNormal, false, LzxBlocks::kVerbatim, 0x8000,
             0x4000},
        // Several 32 KB frames and a short last one; blocks across frames, odd block lengths.
        Form{"NormalMixedFrames", kNone, xex::kCompressionNormal, false, LzxBlocks::kMixed, 0x10000,
             0x23000},
        Form{"NormalVerbatimFrames", kNone, xex::kCompressionNormal, false, LzxBlocks::kVerbatim,
             0x20000, 0x23000},
        Form{"NormalWindow2Mb", kNone, xex::kCompressionNormal, false, LzxBlocks::kVerbatim,
             0x200000, 0x23000},
        Form{"RetailForm", kAes, xex::kCompressionNormal, false, LzxBlocks::kMixed, 0x8000,
             0x23000},
        Form{"NormalEncryptedDevelopment", kAes, xex::kCompressionNormal, true,
             LzxBlocks::kVerbatim, 0x8000, 0x4000}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(ImageDecodingTest, RefusesAnImageNeitherKeyDecrypts) {
  for (uint16_t compression :
       {xex::kCompressionNone, xex::kCompressionBasic, xex::kCompressionNormal}) {
    SCOPED_TRACE(compression);
    XexImageBuilder b = Sample(kAes, compression);
    b.console_key[0] ^= 1;
    LogCapture log;
    EXPECT_EQ(Load(b.Build().bytes).status, image::kStatusInvalidImageFormat);
    EXPECT_TRUE(log.Contains("no key decrypts the encrypted image: with the retail key"));
    EXPECT_TRUE(log.Contains("; with the development key (image_development_key)"));
    ExpectNothingLoaded();
  }
}

TEST_F(ImageDecodingTest, TheKeySettingsChangeTheKeysTried) {
  XexImageBuilder b = Sample(kAes, xex::kCompressionNormal);
  b.console_key = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  const auto built = b.Build();
  {
    ScopedSetting key(vdk::cvar::Library().image_development_key,
                      "0102030405060708090a0B0C0D0E0F10");
    ASSERT_EQ(Load(built.bytes).status, image::kStatusSuccess);
    ExpectImage(built);
  }
  {
    // The retail key's setting replaces the built-in key: a retail image is no longer read.
    ScopedSetting key(vdk::cvar::Library().image_retail_key, "0102030405060708090A0B0C0D0E0F10");
    XexImageBuilder retail = Sample(kAes, xex::kCompressionNone);
    EXPECT_EQ(Load(retail.Build().bytes).status, image::kStatusInvalidImageFormat);
  }
}

TEST_F(ImageDecodingTest, AKeySettingThatIsNoKeyIsNamedButNeverShown) {
  ScopedSetting retail(vdk::cvar::Library().image_retail_key, "not-a-key-SECRETVALUE");
  LogCapture log;
  EXPECT_EQ(Load(Sample(kAes, 0).Build().bytes).status, image::kStatusInvalidImageFormat);
  EXPECT_TRUE(log.Contains("The setting image_retail_key is not 32 hexadecimal digits"));
  EXPECT_FALSE(log.Contains("SECRETVALUE"));
}

// The keys in use never reach the log, in either letter case, whatever the image.
TEST_F(ImageDecodingTest, NeverLogsAKey) {
  LogCapture log;
  ASSERT_EQ(Load(Sample(kAes, xex::kCompressionNormal).Build().bytes).status,
            image::kStatusSuccess);
  XexImageBuilder wrong = Sample(kAes, 0);
  wrong.console_key[5] ^= 0x40;
  EXPECT_NE(Load(wrong.Build().bytes).status, image::kStatusSuccess);
  for (std::string line : log.Lines()) {
    std::transform(line.begin(), line.end(), line.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    EXPECT_EQ(line.find("20B185A5"), std::string::npos) << line;
    EXPECT_EQ(line.find("20 B1 85"), std::string::npos) << line;
    EXPECT_EQ(line.find("0000000000000000"), std::string::npos) << line;
  }
}

// Every cut of a compressed or encrypted image is refused, and leaves nothing in guest memory.
TEST_F(ImageDecodingTest, RefusesEveryCutOfEachForm) {
  tavo::test::ScopedLogLevel quiet(vdk::RegisterLogCategory("image"), spdlog::level::off);
  const std::pair<uint16_t, uint16_t> forms[] = {{kAes, 0},
                                                 {kNone, xex::kCompressionBasic},
                                                 {kAes, xex::kCompressionBasic},
                                                 {kNone, xex::kCompressionNormal},
                                                 {kAes, xex::kCompressionNormal}};
  for (const auto& [encryption, compression] : forms) {
    SCOPED_TRACE(::testing::Message() << encryption << "/" << compression);
    const auto built = Sample(encryption, compression).Build();
    for (size_t length = 0; length < built.bytes.size(); ++length) {
      std::vector<uint8_t> cut(built.bytes.begin(),
                               built.bytes.begin() + static_cast<ptrdiff_t>(length));
      ASSERT_TRUE(image::IsLoadFailure(Load(cut).status)) << "length " << length;
      if (length % 256 == 0) ExpectNothingLoaded();
    }
  }
}

TEST_F(ImageDecodingTest, RefusesASecurityInfoTooShortForTheImageKey) {
  auto built = Sample(kAes, 0).Build();
  // The security info's fixed part still fits the file; its image key does not.
  const size_t at = built.bytes.size() - 0x120;
  StoreBe32(built.bytes, built.layout.security_offset, static_cast<uint32_t>(at));
  LogCapture log;
  EXPECT_EQ(Load(built.bytes).status, image::kStatusFileCorruptError);
  EXPECT_TRUE(log.Contains("is too short to hold the image key"));
}

TEST_F(ImageDecodingTest, RefusesStoredRunsBeyondTheFile) {
  auto built = Sample(kNone, xex::kCompressionBasic).Build();
  built.bytes.resize(built.bytes.size() - 1);
  LogCapture log;
  EXPECT_EQ(Load(built.bytes).status, image::kStatusFileCorruptError);
  EXPECT_TRUE(log.Contains("image data truncated: basic blocks need"));
}

TEST_F(ImageDecodingTest, RefusesACutInsideALaterBlockWithItsReason) {
  XexImageBuilder b = Sample(kNone, xex::kCompressionNormal);
  b.block_bytes = 0x400;
  auto built = b.Build();
  ASSERT_GE(built.layout.blocks.size(), 3u);
  built.bytes.resize(built.layout.blocks[2] + 10);
  LogCapture log;
  EXPECT_EQ(Load(built.bytes).status, image::kStatusFileCorruptError);
  EXPECT_TRUE(log.Contains("block 2 ("));
  EXPECT_TRUE(log.Contains("is cut"));
}

// The first block of a normal-compressed image changed and sealed again (its SHA-1 in the file
// format info made to match), so that only the walk of its chunks can refuse it: a chunk longer
// than what is left of the block, or a block that ends inside a chunk's length.
TEST_F(ImageDecodingTest, RefusesChunksThatLeaveTheirSealedBlock) {
  struct Case {
    const char* name;
    int32_t chunk_length_delta;  // added to the first chunk's length
    int32_t block_size_delta;    // added to the first block's size
    const char* line;
  };
  const Case cases[] = {
      {"chunk one byte past the block", 0, 0, "a chunk of "},
      {"block ends inside a chunk length", 0, -1, "a chunk length leaves block 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    XexImageBuilder b = Sample(kNone, xex::kCompressionNormal);
    b.block_bytes = 0x400;
    b.chunk_bytes = 0x100;
    auto built = b.Build();
    ASSERT_GE(built.layout.blocks.size(), 2u);
    const size_t block = built.layout.blocks[0];
    uint32_t size = static_cast<uint32_t>(built.layout.blocks[1] - block);
    std::vector<uint8_t>& bytes = built.bytes;
    if (c.block_size_delta == 0) {
      // The first chunk's length made to reach one byte past the block.
      const size_t length_at = block + xex::kBlockInfoSize;
      const uint32_t past = size - static_cast<uint32_t>(xex::kBlockInfoSize) - 2 + 1;
      StoreBe16(bytes, length_at, static_cast<uint16_t>(past));
    } else {
      // The block's closing zero length cut to one byte.
      size = static_cast<uint32_t>(static_cast<int64_t>(size) + c.block_size_delta);
    }
    StoreBe32(bytes, built.layout.first_block, size);
    std::array<uint8_t, 20> digest{};
    EVP_Digest(bytes.data() + block, size, digest.data(), nullptr, EVP_sha1(), nullptr);
    std::copy(digest.begin(), digest.end(), bytes.begin() + built.layout.first_block + 4);

    LogCapture log;
    EXPECT_EQ(Load(bytes).status, image::kStatusFileCorruptError);
    EXPECT_TRUE(log.Contains(c.line)) << ::testing::PrintToString(log.Lines());
    ExpectNothingLoaded();
  }
}

// A field of a compressed or encrypted image overwritten with a hostile value.
struct Corruption {
  const char* name;
  uint16_t encryption;
  uint16_t compression;
  size_t XexImageBuilder::Layout::*field;
  size_t delta;
  uint32_t value;  // stored big-endian; kFlip: the byte there is flipped
  uint32_t status;
  const char* line;
};
constexpr uint32_t kFlip = 0xF11F;

class ImageCorruptionTest : public ImageDecodingTest,
                            public ::testing::WithParamInterface<Corruption> {};

TEST_P(ImageCorruptionTest, RefusesWithItsReasonAndLoadsNothing) {
  const Corruption& c = GetParam();
  XexImageBuilder b = Sample(c.encryption, c.compression);
  b.block_bytes = 0x400;
  auto built = b.Build();
  const size_t at = built.layout.*c.field + c.delta;
  if (c.value == kFlip) {
    built.bytes.at(at) ^= 0x5A;
  } else {
    StoreBe32(built.bytes, at, c.value);
  }
  LogCapture log;
  EXPECT_EQ(Load(built.bytes).status, c.status);
  EXPECT_TRUE(log.Contains(c.line)) << c.line << "\n" << ::testing::PrintToString(log.Lines());
  ExpectNothingLoaded();
}

using Layout = XexImageBuilder::Layout;
constexpr uint16_t kBasic = xex::kCompressionBasic;
constexpr uint16_t kNormal = xex::kCompressionNormal;
constexpr uint32_t kCorrupt = image::kStatusFileCorruptError;
constexpr size_t kFormatInfoSize = 0;  // the file format info's size word
constexpr size_t kEncryptionField = offsetof(xex::FileFormatInfo, encryption_type);
constexpr size_t kSecurityImageSize = offsetof(xex::SecurityInfo, image_size);

INSTANTIATE_TEST_SUITE_P(
    Fields, ImageCorruptionTest,
    ::testing::Values(
        Corruption{"FirstBlockHash", kNone, kNormal, &Layout::first_block, 4, kFlip, kCorrupt,
                   "block 0 does not match its SHA-1"},
        Corruption{"LaterBlockByte", kNone, kNormal, &Layout::pe_data, 0x500, kFlip, kCorrupt,
                   "block 1 does not match its SHA-1"},
        // With the right key a later block's mismatch is the image's fault, not the key's.
        Corruption{"EncryptedLaterBlockByte", kAes, kNormal, &Layout::pe_data, 0x500, kFlip,
                   kCorrupt, "block 1 does not match its SHA-1"},
        Corruption{"EncryptedFirstBlockByte", kAes, kNormal, &Layout::pe_data, 0x30, kFlip,
                   image::kStatusInvalidImageFormat, "no key decrypts the encrypted image"},
        Corruption{"StoredImageKey", kAes, kNormal, &Layout::stored_key, 3, kFlip,
                   image::kStatusInvalidImageFormat, "no key decrypts the encrypted image"},
        Corruption{"FirstBlockHuge", kNone, kNormal, &Layout::first_block, 0, 0x7FFFFFF0, kCorrupt,
                   "the first block of 2147483632 bytes leaves"},
        Corruption{"FirstBlockShorterThanItsHeader", kNone, kNormal, &Layout::first_block, 0, 8,
                   kCorrupt, "block 0 of 8 bytes is shorter than its header"},
        Corruption{"WindowNotAPowerOfTwo", kNone, kNormal, &Layout::lzx_window, 0, 0x9000, kCorrupt,
                   "LZX window of 0x9000 bytes is not a power of two"},
        Corruption{"WindowAbove2Mb", kNone, kNormal, &Layout::lzx_window, 0, 0x400000, kCorrupt,
                   "LZX window of 0x400000 bytes"},
        Corruption{"ImageLargerThanTheStream", kNone, kNormal, &Layout::security_info,
                   kSecurityImageSize, 0x8000, kCorrupt, "LZX decoding failed after"},
        Corruption{"BasicDataHuge", kNone, kBasic, &Layout::basic_runs, 0, 0x7FFFFFF0, kCorrupt,
                   "basic blocks give"},
        Corruption{"BasicZeroFillHuge", kNone, kBasic, &Layout::basic_runs, 4, 0xFFFFFFF0, kCorrupt,
                   "more than the 0x4000-byte image"},
        Corruption{"BasicRecordsNotWhole", kNone, kBasic, &Layout::file_format_info,
                   kFormatInfoSize, 0x1C, kCorrupt, "holds no whole number of basic blocks"},
        Corruption{"NormalInfoTooShort", kNone, kNormal, &Layout::file_format_info, kFormatInfoSize,
                   0x10, kCorrupt, "too short for normal compression"},
        Corruption{"EncryptedImageNotWholeBlocks", kAes, 0, &Layout::security_info,
                   kSecurityImageSize, 0x3FF8, kCorrupt, "is no whole number of AES blocks"},
        Corruption{"UnknownEncryption", kNone, 0, &Layout::file_format_info, kEncryptionField,
                   0x00020000, image::kStatusNotSupported, "unsupported encryption type 2"},
        Corruption{"UnknownCompression", kNone, 0, &Layout::file_format_info, kEncryptionField,
                   0x00000007, image::kStatusNotSupported, "unsupported compression type 7"},
        Corruption{"Delta", kNone, 0, &Layout::file_format_info, kEncryptionField, 0x00000003,
                   image::kStatusNotSupported, "unsupported compression 'delta'"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
