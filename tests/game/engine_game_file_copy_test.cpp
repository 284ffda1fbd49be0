// The background file-copy worker on a temporary tree: drive D is the game data folder, drive Z
// the utility folder of the cache. Chunked copies of 0, 4096 and 5000 bytes, the copy decision,
// the whole worker on six planted folders, and a stop or a failed read in the middle of a copy.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/guest/atomic.h>
#include <vdkruntime/files/file_system.h>
#include <vdkruntime/kernel/exports_objects.h>
#include <vdkruntime/kernel/exports_threads.h>
#include <vdkruntime/kernel/handles.h>
#include <vdkruntime/kernel/threads.h>

#include "engine/game/game_api.h"
#include "engine_game_file_copy_fixture.h"
#include "frontend/movie/movie_api.h"

namespace {

namespace game = tavo::engine::game;
namespace kernel = vdk::kernel;

using namespace tavo::engine::game::test;

// Global because the sleep replacement is a plain function pointer and cannot carry state. Atomic
// because the worker thread may count while the test thread reads.
std::atomic<int> g_long_sleeps{0};
void CountingSleep(uint32_t milliseconds) {
  // Pauses of 10 ms and more are counted but not waited out. Sleep(0) still gives other threads a
  // turn, so waiting loops make progress without slowing the tests.
  if (milliseconds >= 10) ++g_long_sleeps;
  kernel::Sleep(0);
}

// Runs every transfer at once; before the transfer with the number given, runs the hook.
class InlineIoExecutor final : public vdk::files::IoExecutor {
 public:
  // The count starts at 1 with the first transfer, so a hook_at_ of 0 matches none. A copy reads
  // before it writes: transfer 1 is its first read and transfer 2 its first write. The job has
  // finished by the time Submit returns.
  void Submit(std::function<void()> job) override {
    if (++submitted_ == hook_at_ && hook_) hook_();
    job();
  }
  int hook_at_ = 0;
  std::function<void()> hook_;

 private:
  std::atomic<int> submitted_{0};
};

class EngineLoadingFileCopyTest : public EngineFileCopyFixture {
 protected:
  // The files fixture must be up before SetUpCopies, which installs the executor and notes the
  // handle count that later checks compare with. The sleep counter is global and would otherwise
  // carry over from the test before.
  void SetUp() override {
    FilesTest::SetUp();
    executor_ = std::make_shared<InlineIoExecutor>();
    SetUpCopies(executor_, &CountingSleep);
    g_long_sleeps = 0;
  }
  // A test that ends early can leave the worker running. It is asked to stop and waited for before
  // the base TearDown, which takes away the sleep replacement and the file tree that the worker
  // uses.
  void TearDown() override {
    const uint32_t worker = ReadU32(kWorkerHandle);
    if (worker != 0) {
      PlantU32(kStopRequest, 1);
      kernel::WaitForSingleObject(worker, 30000);
      kernel::CloseHandle(worker);
    }
    EngineFileCopyFixture::TearDown();
  }

  // Plants the six source folders and a data path with the first marker.
  void PlantWorkerTexts() {
    PlantMarkers();
    PlantSourceFolders(
        {"d:\\one\\", "d:\\two\\", "d:\\thr\\", "d:\\fou\\", "d:\\fiv\\", "d:\\six\\"});
    // The marker is planted as "tstmark" and appears here in capitals, so it is found only once
    // the worker control has lowered the path.
    PlantDataPath("D:\\Games\\TSTMARK\\");
  }

  // Returns the worker's exit code: 0 after a full walk, 1 after a stop. The handle must still be
  // recorded and open, so call this before request 2, which closes it.
  uint32_t WaitForWorker() {
    const uint32_t worker = ReadU32(kWorkerHandle);
    EXPECT_NE(worker, 0u);
    // Without a worker the answer is a code that matches neither 0 nor 1, so the caller's
    // comparison fails too.
    if (worker == 0) return kernel::kStillActive;
    EXPECT_EQ(kernel::WaitForSingleObject(worker, 30000), 0u);
    return kernel::HandleTable::Get().Lookup<kernel::KernelThread>(worker)->exit_code();
  }

  std::shared_ptr<InlineIoExecutor> executor_;
};

TEST_F(EngineLoadingFileCopyTest, CopiesInChunksAndTruncatesAPaddedLastChunk) {
  struct Case {
    uint32_t size;
    uint32_t written;  // bytes written in whole chunks
  };
  // The bytes written are the size rounded up to a multiple of 2048: 4096 stays as it is, while
  // 5000 becomes 3 x 2048 = 6144. The finished file must still have the source's exact length, so
  // the padding has to be cut off.
  for (const Case c : {Case{0, 0}, Case{4096, 4096}, Case{5000, 6144}}) {
    SCOPED_TRACE(c.size);
    const std::string name = "f" + std::to_string(c.size) + ".bin";
    tree_.Write("game/one/" + name, Bytes(c.size));
    // The copy does not create the destination's folder, so it has to exist beforehand.
    ASSERT_NE(game::kEnsureDirectory(Str("z:\\one")), 0u);
    g_long_sleeps = 0;

    EXPECT_EQ(game::kCopyFileChunked(Str("d:\\one\\" + name), Str("Z:\\one\\" + name)), 1u);

    EXPECT_EQ(tree_.Read("cache/utility/one/" + name), Bytes(c.size));
    // Offset +8 of each transfer record holds the running total. The read side counts the real
    // bytes, the write side the padded ones.
    EXPECT_EQ(ReadU32(kReadRecord + 8), c.size);
    EXPECT_EQ(ReadU32(kWriteRecord + 8), c.written);
    // The path stays in place after a finished copy; it is the partial flag, checked below to be
    // 0, that tells whether a partial file exists.
    EXPECT_EQ(ReadString(kPartialPath), "Z:\\one\\" + name);
    EXPECT_EQ(g_long_sleeps.load(), 1);  // the 100 ms pause after the file
    ExpectNoCopyHandles();
  }
}

TEST_F(EngineLoadingFileCopyTest, CopiesWithTransfersThatFinishLaterOnThePlatformsIoThread) {
  // Drops the inline executor, so a transfer may still be pending when its request returns and the
  // copy has to wait for it. 9000 bytes are written as 5 x 2048 = 10240.
  vdk::files::FileSystem::Get().SetIoExecutor(nullptr);
  tree_.Write("game/late.bin", Bytes(9000));
  EXPECT_EQ(game::kCopyFileChunked(Str("d:\\late.bin"), Str("z:\\late.bin")), 1u);
  EXPECT_EQ(tree_.Read("cache/utility/late.bin"), Bytes(9000));
  EXPECT_EQ(ReadU32(kReadRecord + 8), 9000u);
  EXPECT_EQ(ReadU32(kWriteRecord + 8), 10240u);
  ExpectNoCopyHandles();
}

TEST_F(EngineLoadingFileCopyTest, AMissingSourceOrAnUnwritableDestinationCopiesNothing) {
  EXPECT_EQ(game::kCopyFileChunked(Str("d:\\none.bin"), Str("z:\\none.bin")), 0u);
  ExpectNoCopyHandles();
  tree_.Write("game/a.bin", "abc");
  // The destination's folder does not exist.
  EXPECT_EQ(game::kCopyFileChunked(Str("d:\\a.bin"), Str("z:\\no\\a.bin")), 0u);
  // Here the source could be opened and the destination could not, so this checks that the source
  // handle is closed again on the way out.
  ExpectNoCopyHandles();
}

TEST_F(EngineLoadingFileCopyTest, AReadFailingMidCopyEndsTheFileAndDeletesTheCopy) {
  tree_.Write("game/big.bin", Bytes(5000));
  // Before the first write the source shrinks to nothing: the second read meets its end.
  executor_->hook_at_ = 2;
  executor_->hook_ = [this] { std::filesystem::resize_file(tree_ / "game/big.bin", 0); };
  // A failed read must not leave a short file behind that would look like a cached copy, so the
  // answer is 0 and the destination is gone.
  EXPECT_EQ(game::kCopyFileChunked(Str("d:\\big.bin"), Str("z:\\big.bin")), 0u);
  EXPECT_FALSE(tree_.Exists("cache/utility/big.bin"));
  ExpectNoCopyHandles();
}

TEST_F(EngineLoadingFileCopyTest, DecidesWhichFilesNeedACopy) {
  // Both files have 5 bytes but different contents, and the answer below is 0: the decision
  // compares sizes, not contents. The pair after it differs, 5 bytes against 3.
  tree_.Write("game/same.bin", "12345");
  tree_.Write("cache/utility/same.bin", "abcde");
  tree_.Write("game/other.bin", "12345");
  tree_.Write("cache/utility/other.bin", "abc");
  tree_.Write("game/new.bin", "1");
  tree_.Write("game/skipped.bin", "1");
  tree_.Write("game/KEEPME.bin", "1");

  EXPECT_EQ(game::kFileNeedsCopy(Str("d:\\same.bin"), Str("z:\\same.bin")), 0u);
  EXPECT_EQ(game::kFileNeedsCopy(Str("d:\\other.bin"), Str("z:\\other.bin")), 1u);
  EXPECT_FALSE(tree_.Exists("cache/utility/other.bin"));
  // The outdated copy is removed by the decision itself, before any copying, and through the
  // delete double. It is the one deletion so far, so the matching pair was left alone.
  EXPECT_EQ(deleted_, std::vector<std::string>{"z:\\other.bin"});
  EXPECT_EQ(game::kFileNeedsCopy(Str("d:\\new.bin"), Str("z:\\new.bin")), 1u);
  // A missing source answers 0, so the caller has nothing to copy.
  EXPECT_EQ(game::kFileNeedsCopy(Str("d:\\gone.bin"), Str("z:\\gone.bin")), 0u);
  // The exclusion text, case-sensitive.
  EXPECT_EQ(game::kFileNeedsCopy(Str("d:\\skipped.bin"), Str("z:\\skipped.bin")), 0u);

  // With the filter on, the source is lowered in place first.
  PlantU32(kFilterFlag, 1);
  // The address is kept because the lowering changes this very text, which is read back below.
  // "KEEPME" matches the filter "keep" only after that.
  const uint32_t keep = Str("d:\\KEEPME.bin");
  EXPECT_EQ(game::kFileNeedsCopy(keep, Str("z:\\KEEPME.bin")), 1u);
  EXPECT_EQ(ReadString(keep), "d:\\keepme.bin");
  // The same pair needed a copy above; with the filter on, its name lacks "keep" and it is passed
  // over.
  EXPECT_EQ(game::kFileNeedsCopy(Str("d:\\new.bin"), Str("z:\\new.bin")), 0u);
  EXPECT_EQ(kernel::HandleTable::Get().size(), handles_before_);
}

TEST_F(EngineLoadingFileCopyTest, EnsuresDirectoriesAndAnswersFreeSpace) {
  EXPECT_NE(game::kEnsureDirectory(Str("z:\\made")), 0u);
  EXPECT_TRUE(tree_.Exists("cache/utility/made"));
  EXPECT_EQ(game::kEnsureDirectory(Str("z:\\made")), 1u);  // already there
  // Just the last folder of a path is created, so a missing parent makes the call fail.
  EXPECT_EQ(game::kEnsureDirectory(Str("z:\\none\\deeper")), 0u);

  EXPECT_EQ(game::kHasFreeCacheSpace(0), 1u);
  // The volume text is read again on each call, so replanting it changes the next answer.
  PlantString(0x8200518C, "q:\\");  // no such volume
  EXPECT_EQ(game::kHasFreeCacheSpace(0), 0u);
}

TEST_F(EngineLoadingFileCopyTest, TheWorkerCopiesTheSixFoldersAndOneLevelOfSubfolders) {
  PlantWorkerTexts();
  tree_.Write("game/one/a.bin", Bytes(100));
  tree_.Write("game/one/sub/b.bin", Bytes(3000));
  tree_.Write("game/one/sub/deeper/c.bin", Bytes(10));
  tree_.Write("game/one/skip_me.bin", Bytes(10));
  // "d:\one\" has 7 characters, so the joined path has 257.
  tree_.Write("game/one/" + std::string(250, 'n'), Bytes(10));  // the joined path is too long
  tree_.Write("game/two/same.bin", Bytes(20));
  // Same length as the source but filled with 'x': if the worker copied it again, the check below
  // would find the source's letters.
  tree_.Write("cache/utility/two/same.bin", std::string(20, 'x'));
  // The fourth folder is walked with the filter on, so of these two files the one with "keep" in
  // its lowered name is copied. The flag must be back at 0 when the worker ends.
  tree_.Write("game/fou/KEEP_x.bin", Bytes(30));
  tree_.Write("game/fou/other.bin", Bytes(30));

  // Request 1 lowers the data path in place, looks for the marker, then starts the thread and
  // records its handle and id.
  game::kControlFileCopyWorker(1);
  EXPECT_EQ(ReadString(kDataPath), "d:\\games\\tstmark\\");
  const uint32_t worker = ReadU32(kWorkerHandle);
  ASSERT_NE(worker, 0u);
  EXPECT_EQ(ReadU32(kThreadId),
            kernel::HandleTable::Get().Lookup<kernel::KernelThread>(worker)->id());
  EXPECT_EQ(WaitForWorker(), 0u);
  // The priority can still be read after the thread has ended because its handle stays open until
  // request 2.
  EXPECT_EQ(kernel::GetThreadPriority(worker), -2);

  EXPECT_EQ(tree_.Read("cache/utility/one/a.bin"), Bytes(100));
  EXPECT_EQ(tree_.Read("cache/utility/one/sub/b.bin"), Bytes(3000));
  EXPECT_FALSE(tree_.Exists("cache/utility/one/sub/deeper/c.bin"));
  EXPECT_FALSE(tree_.Exists("cache/utility/one/skip_me.bin"));
  EXPECT_FALSE(tree_.Exists("cache/utility/one/" + std::string(250, 'n')));
  EXPECT_EQ(tree_.Read("cache/utility/two/same.bin"), std::string(20, 'x'));
  EXPECT_EQ(tree_.Read("cache/utility/fou/KEEP_x.bin"), Bytes(30));
  EXPECT_FALSE(tree_.Exists("cache/utility/fou/other.bin"));
  // No source folder was planted for "six", yet its cache folder exists: the folder is made
  // without regard to its contents.
  EXPECT_TRUE(tree_.Exists("cache/utility/six"));
  EXPECT_EQ(ReadU32(kFilterFlag), 0u);

  // A finished worker's handle stays recorded: a second start does nothing.
  game::kControlFileCopyWorker(1);
  EXPECT_EQ(ReadU32(kWorkerHandle), worker);
  game::kControlFileCopyWorker(3);  // not a request
  EXPECT_EQ(ReadU32(kWorkerHandle), worker);
  game::kControlFileCopyWorker(2);
  EXPECT_EQ(ReadU32(kWorkerHandle), 0u);
  ExpectNoCopyHandles();
}

TEST_F(EngineLoadingFileCopyTest, WithoutAMarkerInTheDataPathNoWorkerStarts) {
  PlantWorkerTexts();
  // Replaces the path planted just above with one that holds neither marker. The path is still
  // lowered, which shows that the lowering comes before the search.
  PlantString(kDataPath, "D:\\Games\\Plain\\");
  game::kControlFileCopyWorker(1);
  EXPECT_EQ(ReadU32(kWorkerHandle), 0u);
  EXPECT_EQ(ReadString(kDataPath), "d:\\games\\plain\\");
}

TEST_F(EngineLoadingFileCopyTest, AStopMidCopyLeavesNoFileAndNoHandle) {
  PlantWorkerTexts();
  // Large enough to need several writes, so data is still left to copy when the stop arrives.
  tree_.Write("game/one/big.bin", Bytes(10000));
  // The stop arrives while the first chunk is written.
  executor_->hook_at_ = 2;
  // Setting the request from the hook ties the stop to a fixed transfer instead of to thread
  // timing.
  executor_->hook_ = [] {
    vdk::guest::StoreRelease(vdk::guest::At<vdk::be_u32>(kStopRequest), 1u);
  };
  game::kControlFileCopyWorker(1);
  EXPECT_EQ(WaitForWorker(), 1u);
  EXPECT_FALSE(tree_.Exists("cache/utility/one/big.bin"));

  // The worker has already ended by itself, but its handle stays recorded until this request
  // closes it. The stop word keeps its 1 afterwards.
  game::kControlFileCopyWorker(2);
  EXPECT_EQ(ReadU32(kWorkerHandle), 0u);
  EXPECT_EQ(ReadU32(kStopRequest), 1u);
  ExpectNoCopyHandles();
}

TEST_F(EngineLoadingFileCopyTest, AStopWithNoWorkerClosesRecordedHandlesAndDeletesThePartialFile) {
  tree_.Write("cache/utility/half.bin", "half");
  // Builds the state of an interrupted copy by hand: an open source handle, the partial flag and
  // the path of the unfinished file, with no worker recorded.
  const uint32_t source = Open("z:\\half.bin", 0x80000000, vdk::files::kOpenExisting, 0, 1);
  PlantU32(kSourceHandle, source);
  PlantU32(kPartialFlag, 1);
  PlantString(kPartialPath, "z:\\half.bin");
  // Counted after the handle above was opened, so the stop must bring the count down by exactly
  // one.
  const size_t open = kernel::HandleTable::Get().size();

  game::kControlFileCopyWorker(2);

  EXPECT_EQ(kernel::HandleTable::Get().size(), open - 1);
  EXPECT_EQ(ReadU32(kSourceHandle), 0u);
  EXPECT_EQ(ReadU32(kPartialFlag), 0u);
  EXPECT_FALSE(tree_.Exists("cache/utility/half.bin"));
}

}  // namespace
