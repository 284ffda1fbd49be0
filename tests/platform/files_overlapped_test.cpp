// Overlapped transfers: pending (status 259, error 997) until the I/O executor completes them,
// then the status block holds the result and the event is signalled.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include <vdkruntime/files/exports_files.h>

#include "files_fixture.h"

namespace {

using namespace vdk::files;
using tavo::test::FilesTest;
using tavo::test::ManualIoExecutor;
using vdk::be_s64;
using vdk::be_u32;
using vdk::GuestPtr;
// Starts transfers on the utility drive while the fixture's executor only queues their jobs, so a
// test can look at the record and event before and after RunAll. SetUp installs that executor
// after the base has configured the file system, and the base's TearDown removes it again. One
// test drops the executor to use the default worker, and the last one fills in its record by hand
// with no file involved.
constexpr uint32_t kInvalid = vdk::kernel::kInvalidHandleValue;

class OverlappedTest : public FilesTest {
 protected:
  void SetUp() override {
    FilesTest::SetUp();
    executor_ = std::make_shared<ManualIoExecutor>();
    FileSystem::Get().SetIoExecutor(executor_);
    // 5004 bytes: offsets 0 to 4999 hold 'a' and "tail" sits at 5000 to 5003, which the offsets
    // below rely on.
    tree_.Write("cache/utility/src.bin", std::string(5000, 'a').append("tail"));
  }

  // A zeroed overlapped record at the offset, with a new manual-reset event.
  uint32_t NewOverlapped(uint32_t offset, uint32_t* event) {
    // Alloc zeroes the record, so the high half of the offset at byte 12 stays 0.
    const uint32_t record = Alloc(sizeof(Overlapped));
    *event = NewEvent();
    PlantU32(record + 8, offset);
    PlantU32(record + 16, *event);
    return record;
  }

  std::shared_ptr<ManualIoExecutor> executor_;
};

TEST_F(OverlappedTest, AReadIsPendingUntilItCompletesThenTheEventIsSignalled) {
  const uint32_t h =
      Open("z:\\src.bin", kGenericRead, kOpenExisting,
           kFileFlagOverlapped | kFileFlagNoBuffering | kFileFlagSequentialScan, kFileShareRead);
  ASSERT_NE(h, kInvalid);
  uint32_t event = 0;
  const uint32_t ov = NewOverlapped(4096, &event);
  const uint32_t buffer = Alloc(2048);
  const uint32_t done = Alloc(4);

  EXPECT_EQ(ReadFile(h, buffer, 2048, GuestPtr<be_u32>(done), GuestPtr<Overlapped>(ov)), 0u);
  EXPECT_EQ(LastError(), kErrorIoPending);
  EXPECT_EQ(ReadU32(ov), 259u);
  EXPECT_FALSE(EventSignalled(event));
  // The last argument 0 means do not wait. Waiting here would hang, since the queued job runs only
  // when this same thread calls RunAll.
  EXPECT_EQ(GetOverlappedResult(h, GuestPtr<Overlapped>(ov), GuestPtr<be_u32>(done), 0), 0u);
  EXPECT_EQ(LastError(), kErrorIoIncomplete);
  EXPECT_EQ(executor_->pending(), 1u);

  executor_->RunAll();
  EXPECT_EQ(ReadU32(ov), kStatusSuccess);
  EXPECT_EQ(ReadU32(ov + 4), 908u);  // 5004 - 4096 bytes were left
  EXPECT_TRUE(EventSignalled(event));
  // File offset 4096 lands at the start of the buffer, so offset 5000 lands at 904.
  EXPECT_EQ(ReadString(buffer + 904, 4), "tail");
  EXPECT_EQ(GetOverlappedResult(h, GuestPtr<Overlapped>(ov), GuestPtr<be_u32>(done), 0), 1u);
  EXPECT_EQ(ReadU32(done), 908u);
}

TEST_F(OverlappedTest, AWriteCompletesAtItsOffsetAndAReadPastTheEndReportsError38) {
  const uint32_t h = Open("z:\\dst.bin", kGenericRead | kGenericWrite, kCreateAlways,
                          kFileFlagOverlapped, kFileShareWrite);
  ASSERT_NE(h, kInvalid);
  uint32_t event = 0;
  // Offset 2 in an empty file leaves a gap of two bytes, which must read back as zeros.
  const uint32_t ov = NewOverlapped(2, &event);
  const uint32_t data = Str("xyz");
  EXPECT_EQ(WriteFile(h, data, 3, GuestPtr<be_u32>(), GuestPtr<Overlapped>(ov)), 0u);
  EXPECT_EQ(LastError(), kErrorIoPending);
  executor_->RunAll();
  EXPECT_EQ(ReadU32(ov + 4), 3u);
  EXPECT_EQ(tree_.Read("cache/utility/dst.bin"), std::string("\0\0xyz", 5));

  const uint32_t past = NewOverlapped(100, &event);
  const uint32_t buffer = Alloc(16);
  EXPECT_EQ(ReadFile(h, buffer, 16, GuestPtr<be_u32>(), GuestPtr<Overlapped>(past)), 0u);
  executor_->RunAll();
  const uint32_t done = Alloc(4);
  // ReadFile returned 0 for pending as well, so the end of the file shows only here. The wait
  // returns at once because the job has already run.
  EXPECT_EQ(GetOverlappedResult(h, GuestPtr<Overlapped>(past), GuestPtr<be_u32>(done), 1), 0u);
  EXPECT_EQ(LastError(), kErrorHandleEof);
  EXPECT_EQ(ReadU32(done), 0u);
}

TEST_F(OverlappedTest, NtReadFileReturnsPendingAndNeedsAnOffset) {
  const uint32_t h =
      Open("z:\\src.bin", kGenericRead, kOpenExisting, kFileFlagOverlapped, kFileShareRead);
  const uint32_t io = Alloc(sizeof(IoStatusBlock));
  const uint32_t buffer = Alloc(16);
  // An overlapped handle has no current position to fall back on, so a null offset is refused
  // before anything is queued.
  EXPECT_EQ(NtReadFile(h, 0, 0, 0, GuestPtr<IoStatusBlock>(io), buffer, 16, GuestPtr<be_s64>()),
            kStatusInvalidParameter);
  const uint32_t offset = Alloc(8);
  PlantU64(offset, 5000);
  EXPECT_EQ(
      NtReadFile(h, 0, 0, 0, GuestPtr<IoStatusBlock>(io), buffer, 16, GuestPtr<be_s64>(offset)),
      kStatusPending);
  EXPECT_EQ(ReadU32(io), kStatusPending);
  executor_->RunAll();
  EXPECT_EQ(ReadU32(io), kStatusSuccess);
  EXPECT_EQ(ReadU32(io + 4), 4u);
  EXPECT_EQ(ReadString(buffer, 4), "tail");
}

TEST_F(OverlappedTest, TheDefaultWorkerCompletesAWaitedRead) {
  FileSystem::Get().SetIoExecutor(nullptr);
  const uint32_t h =
      Open("z:\\src.bin", kGenericRead, kOpenExisting, kFileFlagOverlapped, kFileShareRead);
  uint32_t event = 0;
  const uint32_t ov = NewOverlapped(0, &event);
  const uint32_t buffer = Alloc(2048);
  const uint32_t done = Alloc(4);
  const uint32_t started =
      ReadFile(h, buffer, 2048, GuestPtr<be_u32>(done), GuestPtr<Overlapped>(ov));
  // Pending is expected even if the worker has already finished. The status word and the event are
  // not checked at this point, as their state depends on timing.
  EXPECT_EQ(started, 0u);
  EXPECT_EQ(LastError(), kErrorIoPending);
  EXPECT_EQ(GetOverlappedResult(h, GuestPtr<Overlapped>(ov), GuestPtr<be_u32>(done), 1), 1u);
  EXPECT_EQ(ReadU32(done), 2048u);
  EXPECT_TRUE(EventSignalled(event));
}

TEST_F(OverlappedTest, TheSystemLibraryRecordReportsItsResultOnceComplete) {
  const uint32_t record = Alloc(sizeof(XOverlapped));
  PlantU32(record, kErrorIoPending);
  const uint32_t result = Alloc(4);
  EXPECT_EQ(XGetOverlappedResult(GuestPtr<XOverlapped>(record), GuestPtr<be_u32>(result), 0),
            kErrorIoIncomplete);
  PlantU32(record + 4, 7);
  PlantU32(record, kErrorSuccess);
  // The record has no event, so the wait must return on the first word alone, which is no longer
  // pending.
  EXPECT_EQ(XGetOverlappedResult(GuestPtr<XOverlapped>(record), GuestPtr<be_u32>(result), 1),
            kErrorSuccess);
  EXPECT_EQ(ReadU32(result), 7u);
}

}  // namespace
