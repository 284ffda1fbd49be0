// Loading console images into guest memory: what loads, what is refused with which status and
// line, and that hostile files never crash or allocate for their size fields.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <support/guest_test.h>
#include <support/log_capture.h>

#include <vdkruntime/image/image_loader.h>

#include "image_builder.h"

namespace {

namespace image = vdk::image;
namespace xex = vdk::image::xex;
using tavo::test::LogCapture;
using tavo::test::StoreBe32;
using tavo::test::XexImageBuilder;

const std::vector<uint8_t> kEntryCode = {0x38, 0x60, 0x00, 0x2A, 0x4E, 0x80, 0x00, 0x20};

XexImageBuilder SampleImage() {
  XexImageBuilder b;
  b.contents.push_back({0x82001000, kEntryCode});
  b.contents.push_back({0x82003FF0, {0xDE, 0xAD, 0xBE, 0xEF}});
  b.imports.push_back(
      {"xboxkrnl.exe", 0x20000000, {{0x82002000, 0x00000010}, {0x82002010, 0x01000010}}});
  b.imports.push_back({"xam.xex", 0x20000001, {{0x82002020, 0x01010123}}});
  return b;
}

class ImageLoaderTest : public GuestTest {
 protected:
  image::LoadResult Load(const std::vector<uint8_t>& bytes) {
    return image::LoadImage(memory(), std::span<const uint8_t>(bytes));
  }
};

TEST_F(ImageLoaderTest, PlacesTheStoredImageAndRecordsTheEntryPoint) {
  auto built = SampleImage().Build();
  auto result = Load(built.bytes);
  ASSERT_EQ(result.status, image::kStatusSuccess);
  EXPECT_EQ(result.entry_point, 0x82001000u);
  EXPECT_EQ(result.image_base, 0x82000000u);
  EXPECT_EQ(result.image_size, 0x4000u);
  EXPECT_EQ(result.original_pe_name, "default.pe");
  EXPECT_EQ(ReadBytes(0x82001000, kEntryCode.size()), kEntryCode);
  EXPECT_EQ(ReadU32(0x82003FF0), 0xDEADBEEFu);
  EXPECT_EQ(ReadU16(0x82000000), 0x4D5Au);  // "MZ" as stored
}

TEST_F(ImageLoaderTest, RecordsImportLibrariesAndTheirRecordsUnbound) {
  auto result = Load(SampleImage().Build().bytes);
  ASSERT_EQ(result.status, image::kStatusSuccess);
  ASSERT_EQ(result.imports.size(), 2u);
  EXPECT_EQ(result.imports[0].name, "xboxkrnl.exe");
  EXPECT_EQ(result.imports[1].name, "xam.xex");
  ASSERT_EQ(result.imports[0].records.size(), 2u);
  const auto& variable = result.imports[0].records[0];
  const auto& thunk = result.imports[0].records[1];
  EXPECT_EQ(variable.address, 0x82002000u);
  EXPECT_EQ(variable.kind, xex::kImportKindVariable);
  EXPECT_EQ(variable.ordinal, 0x10);
  EXPECT_EQ(thunk.kind, xex::kImportKindThunk);
  ASSERT_EQ(result.imports[1].records.size(), 1u);
  EXPECT_EQ(result.imports[1].records[0].library_index, 1);
  EXPECT_EQ(result.imports[1].records[0].ordinal, 0x123);
  // Nothing is bound: the thunk still holds its record word.
  EXPECT_EQ(ReadU32(0x82002010), 0x01000010u);
}

TEST_F(ImageLoaderTest, TakesTheBaseFromTheSecurityInfoWithoutTheBaseHeader) {
  XexImageBuilder b = SampleImage();
  b.write_image_base_header = false;
  auto result = Load(b.Build().bytes);
  ASSERT_EQ(result.status, image::kStatusSuccess);
  EXPECT_EQ(result.image_base, 0x82000000u);
}

TEST_F(ImageLoaderTest, RefusesAnImageOutsideTheRequiredRegion) {
  LogCapture log;
  auto bytes = SampleImage().Build().bytes;
  image::LoadOptions options{.region_base = 0x82000000, .region_size = 0x2000};
  auto result = image::LoadImage(memory(), std::span<const uint8_t>(bytes), options);
  EXPECT_EQ(result.status, image::kStatusConflictingAddresses);
  EXPECT_TRUE(log.Contains("is outside the range 82000000-82001FFF"));
}

struct UnsupportedCase {
  const char* name;
  uint16_t encryption;
  uint16_t compression;
  uint32_t module_flags;
  const char* line;
};

class ImageUnsupportedTest : public ImageLoaderTest,
                             public ::testing::WithParamInterface<UnsupportedCase> {};

TEST_P(ImageUnsupportedTest, RefusesWithNotSupportedAndNamesTheFeature) {
  LogCapture log;
  XexImageBuilder b = SampleImage();
  b.encryption = GetParam().encryption;
  b.compression = GetParam().compression;
  b.module_flags = GetParam().module_flags;
  auto result = Load(b.Build().bytes);
  EXPECT_EQ(result.status, image::kStatusNotSupported);
  EXPECT_TRUE(image::IsLoadFailure(result.status));
  EXPECT_TRUE(log.Contains(GetParam().line)) << GetParam().line;
  EXPECT_EQ(ReadU32(0x82003FF0), 0u) << "nothing copied";
}

INSTANTIATE_TEST_SUITE_P(
    Features, ImageUnsupportedTest,
    ::testing::Values(
        // Basic and normal compression and encryption load (image_decoding_test.cpp); a delta
        // image patches another image and does not.
        UnsupportedCase{"DeltaCompression", 0, xex::kCompressionDelta, xex::kModuleTitle,
                        "unsupported compression 'delta': a delta image patches another image"},
        UnsupportedCase{"EncryptedDelta", xex::kEncryptionNormal, xex::kCompressionDelta,
                        xex::kModuleTitle, "unsupported compression 'delta'"},
        UnsupportedCase{"Patch", 0, 0, xex::kModuleTitle | xex::kModulePatchDelta,
                        "patch images are not supported"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(ImageLoaderTest, RefusesEveryTruncationOfAValidImage) {
  auto bytes = SampleImage().Build().bytes;
  tavo::test::ScopedLogLevel quiet(vdk::RegisterLogCategory("image"), spdlog::level::off);
  for (size_t length = 0; length < bytes.size(); ++length) {
    std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(length));
    auto result = Load(cut);
    ASSERT_TRUE(image::IsLoadFailure(result.status)) << "length " << length;
  }
}

// A field of a valid image overwritten with a hostile value.
struct CorruptCase {
  const char* name;
  size_t XexImageBuilder::Layout::*field;
  size_t delta;  // added to the field's file offset
  uint32_t value;
  uint32_t status;
  const char* line;
};

class ImageCorruptTest : public ImageLoaderTest,
                         public ::testing::WithParamInterface<CorruptCase> {};

TEST_P(ImageCorruptTest, RefusesWithAStatusAndALine) {
  LogCapture log;
  auto built = SampleImage().Build();
  StoreBe32(built.bytes, built.layout.*GetParam().field + GetParam().delta, GetParam().value);
  auto result = Load(built.bytes);
  EXPECT_EQ(result.status, GetParam().status);
  EXPECT_TRUE(log.Contains(GetParam().line)) << GetParam().line;
}

using Layout = XexImageBuilder::Layout;
INSTANTIATE_TEST_SUITE_P(
    Fields, ImageCorruptTest,
    ::testing::Values(
        CorruptCase{"WrongMagic", &Layout::magic, 0, 0x58455831, image::kStatusInvalidImageFormat,
                    "magic is 58455831, not XEX2"},
        CorruptCase{"HugeOptionalCount", &Layout::optional_count, 0, 0xFFFFFFFF,
                    image::kStatusFileCorruptError, "optional headers leave the file"},
        CorruptCase{"PeDataBeyondFile", &Layout::pe_data_offset, 0, 0x7FFFFFF0,
                    image::kStatusFileCorruptError, "image data offset 0x7ffffff0 is outside"},
        CorruptCase{"PeDataInsideTable", &Layout::pe_data_offset, 0, 4,
                    image::kStatusFileCorruptError, "image data offset 0x4 is outside"},
        CorruptCase{"SecurityBeyondFile", &Layout::security_offset, 0, 0xFFFFFFF0,
                    image::kStatusFileCorruptError, "security info at 0xfffffff0 leaves the file"},
        CorruptCase{"FormatBlockSizeHuge", &Layout::file_format_info, 0, 0xFFFFFFFF,
                    image::kStatusFileCorruptError, "header 000003FF"},
        CorruptCase{"EntryOutsideImage", &Layout::entry_point_value, 0, 0x82004000,
                    image::kStatusFileCorruptError,
                    "entry point 82004000 is not a word-aligned address in the image"},
        CorruptCase{"EntryMisaligned", &Layout::entry_point_value, 0, 0x82001002,
                    image::kStatusFileCorruptError,
                    "entry point 82001002 is not a word-aligned address in the image"},
        CorruptCase{"HugeImageSize", &Layout::security_info,
                    offsetof(xex::SecurityInfo, image_size), 0xFFFFFFF0,
                    image::kStatusFileCorruptError, "leaves the guest space"},
        CorruptCase{"ImageSizeBeyondStoredData", &Layout::security_info,
                    offsetof(xex::SecurityInfo, image_size), 0x0FFFFFFF,
                    image::kStatusFileCorruptError, "image data truncated"},
        CorruptCase{"ImportNameTableHuge", &Layout::import_block,
                    offsetof(xex::ImportLibrariesHeader, string_table_size), 0x7FFFFFFF,
                    image::kStatusFileCorruptError, "import name table"},
        CorruptCase{"ImportLibraryCountHuge", &Layout::import_block,
                    offsetof(xex::ImportLibrariesHeader, library_count), 0xFFFFFFFF,
                    image::kStatusFileCorruptError, "import library 2 of 4294967295"},
        CorruptCase{"NoPeHeader", &Layout::pe_data, 0, 0, image::kStatusInvalidImageFormat,
                    "no PE header"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(ImageLoaderTest, RefusesMoreOptionalHeadersThanAnImageHas) {
  LogCapture log;
  auto bytes = SampleImage().Build().bytes;
  bytes.resize(bytes.size() + 40000);  // room for the table, so that only the count is wrong
  StoreBe32(bytes, SampleImage().Build().layout.optional_count, 4097);
  EXPECT_EQ(Load(bytes).status, image::kStatusFileCorruptError);
  EXPECT_TRUE(log.Contains("4097 optional headers, more than 4096"));
}

TEST_F(ImageLoaderTest, RefusesAHugeImageSizeWithoutCommittingIt) {
  auto built = SampleImage().Build();
  StoreBe32(built.bytes, built.layout.security_info + offsetof(xex::SecurityInfo, image_size),
            0x0E000000);
  auto result = Load(built.bytes);
  EXPECT_EQ(result.status, image::kStatusFileCorruptError);
  // The range past the fixture's own image region stays uncommitted.
  uint8_t byte = 0;
  EXPECT_FALSE(vdk::memory::TryReadGuest(base(), 0x8F000000, &byte, 1));
}

class ImageFileTest : public ImageLoaderTest {
 protected:
  void SetUp() override {
    ImageLoaderTest::SetUp();
    dir_ = std::filesystem::temp_directory_path() /
           ("image_loader_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    std::filesystem::remove_all(dir_);
    ImageLoaderTest::TearDown();
  }
  std::filesystem::path dir_;
};

TEST_F(ImageFileTest, LoadsFromAHostFile) {
  auto bytes = SampleImage().Build().bytes;
  auto path = dir_ / "default.xex";
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  auto result = image::LoadImage(memory(), path);
  ASSERT_EQ(result.status, image::kStatusSuccess);
  EXPECT_EQ(ReadBytes(0x82001000, kEntryCode.size()), kEntryCode);
}

TEST_F(ImageFileTest, RefusesAMissingFileAndADirectory) {
  EXPECT_EQ(image::LoadImage(memory(), dir_ / "absent.xex").status, image::kStatusNoSuchFile);
  std::filesystem::create_directory(dir_ / "default.xex");
  EXPECT_EQ(image::LoadImage(memory(), dir_ / "default.xex").status,
            image::kStatusFileIsADirectory);
}

// Bytes this thread has read through read calls so far (the kernel's count).
uint64_t ThreadBytesRead() {
  std::ifstream io("/proc/thread-self/io");
  std::string name;
  uint64_t value = 0;
  while (io >> name >> value) {
    if (name == "rchar:") return value;
  }
  ADD_FAILURE() << "no rchar in /proc/thread-self/io";
  return 0;
}

// A file of `size` bytes that starts with `head` (the rest reads as zeros and takes no disk).
void WriteSparse(const std::filesystem::path& path, const std::vector<uint8_t>& head,
                 uint64_t size) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(head.data()), static_cast<std::streamsize>(head.size()));
  std::filesystem::resize_file(path, size);
}

// A 511 MB file was read whole before its magic was checked; the header comes first, and then
// only the ranges the header names.
TEST_F(ImageFileTest, ReadsOnlyTheHeaderAndTheRangesItNames) {
  constexpr uint64_t kLarge = uint64_t{511} << 20;
  constexpr uint64_t kSlack = 64 << 10;  // the reads of /proc and anything else on the way
  auto bytes = SampleImage().Build().bytes;
  std::vector<uint8_t> wrong_magic = bytes;
  StoreBe32(wrong_magic, 0, 0x4D5A9000);
  WriteSparse(dir_ / "wrong.xex", wrong_magic, kLarge);
  WriteSparse(dir_ / "padded.xex", bytes, kLarge);
  {
    const uint64_t before = ThreadBytesRead();
    EXPECT_EQ(image::LoadImage(memory(), dir_ / "wrong.xex").status,
              image::kStatusInvalidImageFormat);
    EXPECT_LT(ThreadBytesRead() - before, kSlack);
  }
  {
    const uint64_t before = ThreadBytesRead();
    auto result = image::LoadImage(memory(), dir_ / "padded.xex");
    ASSERT_EQ(result.status, image::kStatusSuccess);
    EXPECT_LT(ThreadBytesRead() - before, bytes.size() + kSlack);
    EXPECT_EQ(ReadBytes(0x82001000, kEntryCode.size()), kEntryCode);
  }
}

// Every field the file reader takes a range from is checked against the file's size first.
TEST_F(ImageFileTest, RefusesHostileFieldsOfAFileAsItRefusesThemInMemory) {
  tavo::test::ScopedLogLevel quiet(vdk::RegisterLogCategory("image"), spdlog::level::off);
  const auto built = SampleImage().Build();
  const XexImageBuilder::Layout& at = built.layout;
  struct Case {
    const char* name;
    size_t offset;
    uint32_t value;
  };
  const Case cases[] = {
      {"optional count", at.optional_count, 0xFFFFFFFF},
      {"image data offset", at.pe_data_offset, 0xFFFFFFF0},
      {"security info offset", at.security_offset, 0xFFFFFFF0},
      {"format block size", at.file_format_info, 0xFFFFFFFF},
      {"image size", at.security_info + offsetof(xex::SecurityInfo, image_size), 0x0FFFFFFF},
      {"import name table",
       at.import_block + offsetof(xex::ImportLibrariesHeader, string_table_size), 0x7FFFFFFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> bytes = built.bytes;
    StoreBe32(bytes, c.offset, c.value);
    const auto path = dir_ / "hostile.xex";
    WriteSparse(path, bytes, bytes.size());
    EXPECT_EQ(image::LoadImage(memory(), path).status, Load(bytes).status);
  }
  for (size_t length = 0; length < built.bytes.size(); length += 97) {
    SCOPED_TRACE(length);
    const std::vector<uint8_t> cut(built.bytes.begin(),
                                   built.bytes.begin() + static_cast<ptrdiff_t>(length));
    const auto path = dir_ / "cut.xex";
    WriteSparse(path, cut, cut.size());
    EXPECT_EQ(image::LoadImage(memory(), path).status, Load(cut).status);
  }
}

}  // namespace
