// The file-copy worker on hostile input: joined paths at the 256-byte limit of its buffers, texts
// without a terminator, forged handle words, and transfers that were started but end with an
// error. Nothing outside a buffer may change, no handle may stay open and no half copy may stay.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/guest/atomic.h>
#include <vdkruntime/files/file_system.h>
#include <vdkruntime/kernel/exports_objects.h>
#include <vdkruntime/kernel/handles.h>
#include <vdkruntime/kernel/status.h>

#include "engine/game/game_api.h"
#include "engine_game_file_copy_fixture.h"
#include "frontend/movie/movie_api.h"

namespace {

namespace game = tavo::engine::game;
namespace kernel = vdk::kernel;

using namespace tavo::engine::game::test;

constexpr uint32_t kDeviceError = 0xC0000185;

void NoSleep(uint32_t) {}

// Runs every transfer at once, but the transfer with the number given does not run: its record
// reports a device error instead (reads are the odd transfers of a copy, writes the even ones).
class FailingIoExecutor final : public vdk::files::IoExecutor {
 public:
  void Submit(std::function<void()> job) override {
    const int number = ++submitted_;
    if (number == fail_at_) {
      const uint32_t record = number % 2 == 1 ? kReadRecord : kWriteRecord;
      vdk::guest::StoreRelease(vdk::guest::At<vdk::be_u32>(record), kDeviceError);
      return;
    }
    job();
  }
  int fail_at_ = 0;

 private:
  std::atomic<int> submitted_{0};
};

class EngineLoadingReviewTest : public EngineFileCopyFixture {
 protected:
  void SetUp() override {
    FilesTest::SetUp();
    executor_ = std::make_shared<FailingIoExecutor>();
    SetUpCopies(executor_, &NoSleep);
  }

  std::shared_ptr<FailingIoExecutor> executor_;
};

TEST_F(EngineLoadingReviewTest, ATransferEndingInAnErrorDropsThatFileAndItsHandles) {
  struct Case {
    int fail_at;  // 0: none fails
    uint32_t result;
  };
  // 5000 bytes: read 1, write 2, read 3, write 4, read 5, write 6.
  const Case cases[] = {{0, 1}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {6, 0}};
  for (const Case c : cases) {
    SCOPED_TRACE(c.fail_at);
    executor_ = std::make_shared<FailingIoExecutor>();
    executor_->fail_at_ = c.fail_at;
    vdk::files::FileSystem::Get().SetIoExecutor(executor_);
    tree_.Write("game/big.bin", Bytes(5000));
    std::filesystem::remove(tree_ / "cache/utility/big.bin");

    EXPECT_EQ(game::kCopyFileChunked(Str("d:\\big.bin"), Str("z:\\big.bin")), c.result);

    if (c.result == 1) {
      EXPECT_EQ(tree_.Read("cache/utility/big.bin"), Bytes(5000));
    } else {
      EXPECT_FALSE(tree_.Exists("cache/utility/big.bin"));
    }
    ExpectNoCopyHandles();
  }
}

TEST_F(EngineLoadingReviewTest, JoinedPathsOfUpTo255CharactersAreCopiedLongerOnesSkipped) {
  // "d:\one\" is 7 characters: a name of 248 makes a 255-character path, 249 one of 256.
  const std::string fits(248, 'f');
  const std::string too_long(249, 'g');
  tree_.Write("game/one/" + fits, Bytes(10));
  tree_.Write("game/one/" + too_long, Bytes(10));
  // A subfolder whose search pattern ("d:\one\" + name + "\*") would need 256 characters.
  const std::string folder(247, 'h');
  tree_.Write("game/one/" + folder + "/x", Bytes(10));

  EXPECT_EQ(game::kCopyFolderToCache(Str("d:\\one\\")), 0u);

  EXPECT_EQ(tree_.Read("cache/utility/one/" + fits), Bytes(10));
  EXPECT_FALSE(tree_.Exists("cache/utility/one/" + too_long));
  EXPECT_FALSE(tree_.Exists("cache/utility/one/" + folder + "/x"));
  ExpectNoCopyHandles();
}

TEST_F(EngineLoadingReviewTest, ASourceFolderWithoutATerminatorCopiesNothing) {
  tree_.Write("game/one/a.bin", Bytes(10));
  tree_.Write("game/one/" + std::string(248, 'x') + "/b.bin", Bytes(10));
  tree_.Write("cache/utility/one/old.bin", "");
  // 256 characters and no terminator inside the 256-byte buffer.
  const std::string text = "d:\\one\\" + std::string(249, 'x');
  const uint32_t source = Alloc(300);
  PlantString(source, text + "tail");

  EXPECT_EQ(game::kCopyFolderToCache(source), 0u);

  EXPECT_EQ(ReadString(source, 300), text + "tail");
  // Neither the path cut to 255 characters nor anything else was made or copied.
  EXPECT_FALSE(tree_.Exists("cache/utility/one/" + std::string(248, 'x')));
  EXPECT_FALSE(tree_.Exists("cache/utility/one/a.bin"));
  ExpectNoCopyHandles();
}

TEST_F(EngineLoadingReviewTest, TheFilterLowersOnlyAToZInsideTheSourceBuffer) {
  tree_.Write("game/@az[keep.bin", "1");
  PlantU32(kFilterFlag, 1);
  const uint32_t source = Str("d:\\@AZ[KEEP.bin");
  EXPECT_EQ(game::kFileNeedsCopy(source, Str("z:\\@az[keep.bin")), 1u);
  EXPECT_EQ(ReadString(source), "d:\\@az[keep.bin");

  // A source with no terminator in its 256 bytes is not copied and not lowered.
  const uint32_t endless = Alloc(300);
  const std::string upper = "D:\\" + std::string(260, 'K');
  PlantString(endless, upper);
  EXPECT_EQ(game::kFileNeedsCopy(endless, Str("z:\\k")), 0u);
  EXPECT_EQ(ReadString(endless, 300), upper);
  EXPECT_EQ(kernel::HandleTable::Get().size(), handles_before_);
}

TEST_F(EngineLoadingReviewTest, AStopWithForgedWordsEndsAtOnceAndClearsThem) {
  struct Case {
    const char* what;
    uint32_t worker, source, destination, read_event, write_event;
  };
  const Case cases[] = {
      {"no such thread", 0x0BADF00D, 0, 0, 0, 0},
      {"no such files", 0, 0x0BADF00D, 0xFFFFFFFF, 0, 0},
      {"no such events", 0x12345678, 0, 0, 0x0BADF00D, 0x7FFFFFF0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlantU32(kWorkerHandle, c.worker);
    PlantU32(kSourceHandle, c.source);
    PlantU32(kDestinationHandle, c.destination);
    PlantU32(kReadRecord + 16, c.read_event);
    PlantU32(kWriteRecord + 16, c.write_event);

    game::kControlFileCopyWorker(2);

    EXPECT_EQ(ReadU32(kWorkerHandle), 0u);
    EXPECT_EQ(ReadU32(kStopRequest), c.worker != 0 ? 1u : 0u);
    PlantU32(kStopRequest, 0);
    ExpectNoCopyHandles();
  }
}

TEST_F(EngineLoadingReviewTest, APartialPathWithoutATerminatorDeletesNothingAndStaysInItsField) {
  tree_.Write("cache/utility/" + std::string(200, 'x'), "half");
  // The path field runs from 0x82C07DA4 to the write record at 0x82C07EC0: fill it all.
  const uint32_t field = kWriteRecord - kPartialPath;
  PlantString(kPartialPath, "z:\\" + std::string(field - 3, 'x'));
  PlantU32(kWriteRecord, 0x11223344);  // the write record's status word, just past the field
  PlantU32(kWriteRecord + 4, 0x55667788);
  PlantU32(kPartialFlag, 1);

  game::kControlFileCopyWorker(2);

  EXPECT_EQ(ReadU32(kPartialFlag), 0u);
  EXPECT_EQ(ReadU32(kWriteRecord), 0x11223344u);
  EXPECT_EQ(ReadU32(kWriteRecord + 4), 0x55667788u);
  EXPECT_TRUE(tree_.Exists("cache/utility/" + std::string(200, 'x')));
  EXPECT_EQ(kernel::HandleTable::Get().size(), handles_before_);
}

TEST_F(EngineLoadingReviewTest, ADataPathWithoutATerminatorIsLoweredWithinItsBufferOnly) {
  PlantMarkers();
  // 300 capitals: the lowering stops at the 256-byte buffer's end; no marker, no worker.
  PlantDataPath(std::string(300, 'Q'));

  game::kControlFileCopyWorker(1);

  EXPECT_EQ(ReadString(kDataPath, 256), std::string(256, 'q'));
  EXPECT_EQ(ReadString(kDataPath + 256, 100), std::string(44, 'Q'));
  EXPECT_EQ(ReadU32(kWorkerHandle), 0u);
  EXPECT_EQ(kernel::HandleTable::Get().size(), handles_before_);
}

TEST_F(EngineLoadingReviewTest, TheWorkerWalksTheSixFoldersInOrderTheLastThreeFiltered) {
  std::mutex mutex;
  std::vector<std::string> deleted;  // one per folder, in the order of the walk
  RegisterDouble(tavo::resource::level::kDeleteFileOnWritableDrive, [&](uint32_t path) {
    std::lock_guard lock(mutex);
    deleted.push_back(ReadString(path, 256));
    return vdk::files::DeleteFileA(path);
  });
  PlantMarkers();
  const char* names[6] = {"aa", "bb", "cc", "dd", "ee", "ff"};
  PlantSourceFolders({"d:\\aa\\", "d:\\bb\\", "d:\\cc\\", "d:\\dd\\", "d:\\ee\\", "d:\\ff\\"});
  for (int i = 0; i < 6; ++i) {
    const std::string folder = names[i];
    tree_.Write("game/" + folder + "/plain.bin", Bytes(7));
    tree_.Write("game/" + folder + "/keep.bin", Bytes(9));
    tree_.Write("cache/utility/" + folder + "/keep.bin", "old");  // another size: deleted first
  }
  PlantDataPath("d:\\tstmark\\");

  game::kControlFileCopyWorker(1);
  const uint32_t worker = ReadU32(kWorkerHandle);
  ASSERT_NE(worker, 0u);
  ASSERT_EQ(kernel::WaitForSingleObject(worker, 30000), 0u);
  game::kControlFileCopyWorker(2);

  {
    std::lock_guard lock(mutex);
    EXPECT_EQ(deleted, (std::vector<std::string>{"Z:\\aa\\keep.bin", "Z:\\bb\\keep.bin",
                                                 "Z:\\cc\\keep.bin", "Z:\\dd\\keep.bin",
                                                 "Z:\\ee\\keep.bin", "Z:\\ff\\keep.bin"}));
  }
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(names[i]);
    const std::string folder = names[i];
    EXPECT_EQ(tree_.Read("cache/utility/" + folder + "/keep.bin"), Bytes(9));
    EXPECT_EQ(tree_.Exists("cache/utility/" + folder + "/plain.bin"), i < 3);
  }
  EXPECT_EQ(ReadU32(kFilterFlag), 0u);
  EXPECT_EQ(ReadU32(kWorkerHandle), 0u);
  ExpectNoCopyHandles();
}

}  // namespace
