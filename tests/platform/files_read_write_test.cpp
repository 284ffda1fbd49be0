// Synchronous transfers, the file pointer, sizes and the end of a file.
#include <string>

#include <gtest/gtest.h>

#include <vdkruntime/files/exports_files.h>

#include "files_fixture.h"

namespace {

using namespace vdk::files;
using tavo::test::FilesTest;
using vdk::be_s32;
using vdk::be_s64;
using vdk::be_u32;
using vdk::GuestPtr;
// Drives one handle at a time through transfers without an overlapped record, which use and move
// the handle's file pointer. The fixture's Write and Read put their buffers in guest scratch
// memory and hand back host values. Tests then compare the guest's view with the bytes on the host
// disk, so a wrong pointer or size shows on both sides.
constexpr uint32_t kInvalid = vdk::kernel::kInvalidHandleValue;

class ReadWriteTest : public FilesTest {
 protected:
  // The null overlapped record makes the transfer start at the file pointer. Each call takes new
  // scratch memory that is not given back during the test, so long loops would use up the region.
  uint32_t Write(uint32_t handle, std::string_view text) {
    const uint32_t buffer = Str(text);
    const uint32_t done = Alloc(4);
    EXPECT_EQ(WriteFile(handle, buffer, static_cast<uint32_t>(text.size()), GuestPtr<be_u32>(done),
                        GuestPtr<Overlapped>()),
              1u);
    return ReadU32(done);
  }
  // Reads up to length bytes; the text read, or nothing when the read failed.
  std::optional<std::string> Read(uint32_t handle, uint32_t length) {
    const uint32_t buffer = Alloc(length);
    const uint32_t done = Alloc(4);
    if (ReadFile(handle, buffer, length, GuestPtr<be_u32>(done), GuestPtr<Overlapped>()) == 0) {
      return std::nullopt;
    }
    // The buffer is cut to the count the call reported, so a short read gives a short string.
    return ReadString(buffer, ReadU32(done));
  }
};

TEST_F(ReadWriteTest, WritesReadBackThroughTheFilePointer) {
  const uint32_t h = Open("z:\\rw.bin", kGenericRead | kGenericWrite, kCreateAlways);
  ASSERT_NE(h, kInvalid);
  EXPECT_EQ(Write(h, "hello world"), 11u);
  EXPECT_EQ(tree_.Read("cache/utility/rw.bin"), "hello world");

  EXPECT_EQ(SetFilePointer(h, 6, GuestPtr<be_s32>(), kFileBegin), 6u);
  EXPECT_EQ(Read(h, 5), "world");
  // 11 - 5 = 6, and the next call goes back by 6 to 0. The call returns the new position.
  EXPECT_EQ(SetFilePointer(h, -5, GuestPtr<be_s32>(), kFileEnd), 6u);
  EXPECT_EQ(SetFilePointer(h, -6, GuestPtr<be_s32>(), kFileCurrent), 0u);
  EXPECT_EQ(Read(h, 5), "hello");
  // The pointer is at 5, so the target would be -95. The move is refused and the pointer stays
  // put.
  EXPECT_EQ(SetFilePointer(h, -100, GuestPtr<be_s32>(), kFileCurrent), kInvalidSetFilePointer);
  EXPECT_EQ(LastError(), kErrorNegativeSeek);

  // A 64-bit move through the high word.
  const uint32_t high = Alloc(4);
  PlantU32(high, 1);
  // High word 1 and low word 0 give position 0x100000000. Only the low word is returned, so a
  // valid result can look like a failure; callers tell them apart by the last error, which must be
  // cleared from the refused seek above.
  EXPECT_EQ(SetFilePointer(h, 0, GuestPtr<be_s32>(high), kFileBegin), 0u);
  EXPECT_EQ(ReadU32(high), 1u);
  EXPECT_EQ(LastError(), kErrorSuccess);
}

TEST_F(ReadWriteTest, ReadingPastTheEndFailsWithError38) {
  tree_.Write("game/settings.ini", "ab");
  const uint32_t h = Open("d:\\SETTINGS.INI", kGenericRead, kOpenExisting, 0, kFileShareRead);
  ASSERT_NE(h, kInvalid);
  // One byte at a time, as the settings reader does.
  EXPECT_EQ(Read(h, 1), "a");
  EXPECT_EQ(Read(h, 1), "b");
  // At the end, the read fails. Desktop Windows would report success with 0 bytes here, so code
  // that loops until an error depends on this.
  EXPECT_EQ(Read(h, 1), std::nullopt);
  EXPECT_EQ(LastError(), kErrorHandleEof);
  // A longer read than what is left delivers the rest.
  EXPECT_EQ(SetFilePointer(h, 1, GuestPtr<be_s32>(), kFileBegin), 1u);
  EXPECT_EQ(Read(h, 100), "b");
}

TEST_F(ReadWriteTest, SizeAndEndOfFileTruncateAndExtend) {
  const uint32_t h = Open("z:\\size.bin", kGenericRead | kGenericWrite, kCreateAlways);
  ASSERT_NE(h, kInvalid);
  Write(h, "0123456789");
  const uint32_t high = Alloc(4);
  // Alloc gives zeroed memory, so the word is filled with ones to prove that the call writes the
  // high half.
  PlantU32(high, 0xFFFFFFFF);
  EXPECT_EQ(GetFileSize(h, GuestPtr<be_u32>(high)), 10u);
  EXPECT_EQ(ReadU32(high), 0u);

  // Pre-size to a whole sector, then cut back, as the background copy does.
  EXPECT_EQ(SetFilePointer(h, 2048, GuestPtr<be_s32>(), kFileBegin), 2048u);
  // Moving the pointer past the end changes no size by itself; this call sets the end to the
  // pointer, first growing the file from 10 to 2048 bytes and later cutting it to 4.
  EXPECT_EQ(SetEndOfFile(h), 1u);
  EXPECT_EQ(GetFileSize(h, GuestPtr<be_u32>()), 2048u);
  EXPECT_EQ(SetFilePointer(h, 4, GuestPtr<be_s32>(), kFileBegin), 4u);
  EXPECT_EQ(SetEndOfFile(h), 1u);
  const uint32_t size = Alloc(8);
  EXPECT_EQ(GetFileSizeEx(h, GuestPtr<be_s64>(size)), 1u);
  EXPECT_EQ(ReadU64(size), 4u);
  EXPECT_EQ(tree_.Read("cache/utility/size.bin"), "0123");
}

TEST_F(ReadWriteTest, AccessRightsLimitTransfers) {
  tree_.Write("cache/utility/r.bin", "data");
  const uint32_t reader = Open("z:\\r.bin", kGenericRead, kOpenExisting, 0, kFileShareRead);
  const uint32_t buffer = Str("xx");
  EXPECT_EQ(WriteFile(reader, buffer, 2, GuestPtr<be_u32>(), GuestPtr<Overlapped>()), 0u);
  EXPECT_EQ(LastError(), kErrorAccessDenied);
  EXPECT_EQ(SetEndOfFile(reader), 0u);
  EXPECT_EQ(tree_.Read("cache/utility/r.bin"), "data");
}

TEST_F(ReadWriteTest, StaleHandlesFailWithInvalidHandle) {
  const uint32_t h = Open("z:\\gone.bin", kGenericWrite, kCreateAlways);
  ASSERT_TRUE(Close(h));
  // The closed handle must fail by its own check, with no stream position or size read from it.
  EXPECT_EQ(Read(h, 1), std::nullopt);
  EXPECT_EQ(LastError(), kErrorInvalidHandle);
  EXPECT_EQ(GetFileSize(h, GuestPtr<be_u32>()), kInvalidFileSize);
  EXPECT_EQ(LastError(), kErrorInvalidHandle);
}

TEST_F(ReadWriteTest, KernelInformationClassesQueryAndSetPositionAndSize) {
  const uint32_t h = Open("z:\\info.bin", kGenericRead | kGenericWrite, kCreateAlways);
  Write(h, "abcdef");
  const uint32_t io = Alloc(sizeof(IoStatusBlock));
  const uint32_t info = Alloc(64);

  ASSERT_EQ(NtQueryInformationFile(h, GuestPtr<IoStatusBlock>(io), info, 64,
                                   kFileStandardInformationClass),
            kStatusSuccess);
  EXPECT_EQ(ReadU64(info + 8), 6u);  // end of file
  EXPECT_EQ(ReadU8(info + 21), 0u);  // not a directory
  // The second word counts the bytes filled in, which is the record's size and not the 64 bytes
  // offered.
  EXPECT_EQ(ReadU32(io + 4), sizeof(FileStandardInformation));

  ASSERT_EQ(NtQueryInformationFile(h, GuestPtr<IoStatusBlock>(io), info, 64,
                                   kFilePositionInformationClass),
            kStatusSuccess);
  EXPECT_EQ(ReadU64(info), 6u);

  PlantU64(info, 2);
  ASSERT_EQ(
      NtSetInformationFile(h, GuestPtr<IoStatusBlock>(io), info, 8, kFileEndOfFileInformationClass),
      kStatusSuccess);
  EXPECT_EQ(tree_.Read("cache/utility/info.bin"), "ab");
  // Cutting the file to 2 bytes left the pointer to be set separately; from 1, a read of 10 bytes
  // finds only "b".
  PlantU64(info, 1);
  ASSERT_EQ(
      NtSetInformationFile(h, GuestPtr<IoStatusBlock>(io), info, 8, kFilePositionInformationClass),
      kStatusSuccess);
  EXPECT_EQ(Read(h, 10), "b");

  EXPECT_EQ(NtQueryInformationFile(h, GuestPtr<IoStatusBlock>(io), info, 4,
                                   kFileStandardInformationClass),
            kStatusInfoLengthMismatch);
  // The buffer is large enough, so the unknown class alone causes the refusal.
  EXPECT_EQ(NtQueryInformationFile(h, GuestPtr<IoStatusBlock>(io), info, 64, 99),
            kStatusInvalidInfoClass);
}

}  // namespace
