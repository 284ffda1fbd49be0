// The save package end to end on a temporary user data folder: the file's bytes, the device's
// free blocks and the space check, finding by file name among the first 100 listed, loading with
// its refusals, the previous save kept byte for byte when a write or the commit fails, names the
// content record cannot hold, and the storage worker's finds on a second guest thread.
#include <sys/stat.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/files/file_system.h>
#include <vdkruntime/guest_thread_scope.h>
#include <vdkruntime/kernel/exports_time.h>
#include <vdkruntime/system/content.h>

#include "engine/game/game_api.h"
#include "engine/game/pause/pause_api.h"
#include "frontend/menus/menus_api.h"
#include "frontend/menus/storage_api.h"
#include "frontend/services/save_content_api.h"
#include "frontend/services/signin_api.h"
#include "game/frontend_heap_allocator_fixture.h"
#include "platform/files_temp_tree.h"
#include "script/input/controls_api.h"

namespace {

namespace services = tavo::frontend::services;
namespace sys = vdk::system;

// Offsets of the placed records (save_content_records.h).
constexpr uint32_t kState = 0x82B63000;
constexpr uint32_t kShortfall = kState + 1044;
// The front end's storage state: the chosen device, the save it found missing, its answer that
// saving is declined, the pending save error bits and the saving notice; and its dialog state's
// last error value and name.
constexpr uint32_t kStorage = 0x82B69000;
constexpr uint32_t kNoticeMinimum = kStorage + 8;
constexpr uint32_t kChosenDevice = kStorage + 16;
constexpr uint32_t kContentMissing = kStorage + 20;
constexpr uint32_t kSavingDeclined = kStorage + 21;
constexpr uint32_t kErrorBits = kStorage + 24;
constexpr uint32_t kNoticeBits = kStorage + 32;
constexpr uint32_t kErrorValue = kStorage + 0x150;
constexpr uint32_t kErrorName = kStorage + 0x158;
constexpr uint32_t kCaptured = 0x82B63548;
// Scratch guest memory of the tests.
constexpr uint32_t kName = 0x82A00000;
constexpr uint32_t kPath = 0x82A00200;
constexpr uint32_t kData = 0x82A00400;
constexpr uint32_t kBuffer = 0x82A02000;
constexpr uint32_t kWorkerName = 0x82A04000;
constexpr uint32_t kWide = 0x82A05000;
constexpr uint32_t kNarrow = 0x82A05400;
constexpr uint32_t kPicture = 0x82A10000;

class SaveContentTest : public tavo::test::HeapAllocatorTest {
 protected:
  void SetUp() override {
    HeapAllocatorTest::SetUp();
    RegisterDouble(tavo::script::input::kPollInput, [](uint32_t) {});
    RegisterDouble(tavo::engine::game::kIsGamePaused, [this]() -> uint8_t { return paused_; });
    RegisterDouble(tavo::engine::game::kPauseGame, [this]() {
      paused_ = 1;
      ++pauses_;
    });
    sys::ResetContentForTesting();
    vdk::files::FileSystem::Get().Configure(tree_.Roots());
    services::SignInConsole console;
    console.get_signin_state = [this](uint32_t) { return signed_in_; };
    services::SetSignInConsole(std::move(console));
    PlantU32(kChosenDevice, sys::kSaveDeviceId);  // the front end chose the device
    SetFreeBytes(100ull << 16);
  }
  void TearDown() override {
    services::SetSignInConsole({});
    sys::ResetContentForTesting();
    vdk::files::FileSystem::Get().Configure({});
    HeapAllocatorTest::TearDown();
  }
  void SetFreeBytes(uint64_t free_bytes) {
    sys::SetDeviceSpaceForTesting(sys::DeviceSpace{1ull << 36, free_bytes});
  }
  // Writes the bytes as the package of that file name (no path given).
  bool Write(const std::string& name, const std::string& bytes) {
    PlantString(kName, name);
    PlantBytes(kData, std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    return services::WriteSaveGameContent(kData, static_cast<uint32_t>(bytes.size()), kName, 0);
  }
  bool Load(const std::string& name, uint32_t capacity, uint32_t check = 1) {
    PlantString(kName, name);
    services::BuildSaveContentPath(kPath, kName);
    return services::LoadSaveGameContent(kBuffer, capacity, kPath, check);
  }
  bool Find(const std::string& name) {
    PlantString(kName, name);
    return services::FindSaveGameContent(kPath, kName);
  }
  std::string Package(const std::string& name) const {
    return tree_.Read("user/content/saves/" + name + "/" + name);
  }
  void PlantPackage(const std::string& name, const std::string& bytes) {
    tree_.Write("user/content/saves/" + name + "/" + name, bytes);
  }
  // The save errors reported since the last call, and the game's pause taken back.
  uint32_t TakeErrors() {
    const uint32_t bits = ReadU32(kErrorBits);
    PlantU32(kErrorBits, 0);
    paused_ = 0;
    return bits;
  }
  void FillBuffer(uint8_t value, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i)
      PlantU8(kBuffer + i, value);
  }

  tavo::test::TempTree tree_;
  uint32_t signed_in_ = 1;
  uint8_t paused_ = 0;
  int pauses_ = 0;
};

std::string Header(uint32_t size) {
  return std::string("AAAA") + static_cast<char>(size >> 24) + static_cast<char>(size >> 16) +
         static_cast<char>(size >> 8) + static_cast<char>(size);
}

TEST_F(SaveContentTest, TheFileIsTheMagicTheBigEndianSizeAndThePayload) {
  ASSERT_TRUE(Write("SAVE0", "hello save"));
  EXPECT_EQ(Package("SAVE0"), std::string("AAAA\0\0\0\x0Ahello save", 18));
  EXPECT_TRUE(Find("SAVE0"));
  EXPECT_EQ(TakeErrors(), 0u);
  EXPECT_EQ(ReadString(kPath, 260), "save:\\SAVE0");
  FillBuffer(0xEE, 16);
  ASSERT_TRUE(Load("SAVE0", 10));
  EXPECT_EQ(ReadString(kBuffer, 10), "hello save");
  EXPECT_EQ(ReadU8(kBuffer + 10), 0xEE);
  // The display name is the name given; the file name of the path the package's.
  PlantString(kName, "Display");
  PlantString(kPath, "save:\\FILE1");
  PlantBytes(kData, std::vector<uint8_t>{1, 2, 3});
  ASSERT_TRUE(services::WriteSaveGameContent(kData, 3, kName, kPath));
  EXPECT_EQ(tree_.Read("user/content/saves/FILE1/FILE1"),
            std::string("AAAA\0\0\0\x03\x01\x02\x03", 11));
}

TEST_F(SaveContentTest, FreeBlocksAndTheSpaceCheck) {
  struct Case {
    const char* what;
    uint64_t free_bytes;
    uint32_t capped;
    uint64_t uncapped;
  };
  const std::vector<Case> cases = {
      {"none", 0, 0, 0},
      {"one block less one byte", 0xFFFF, 0, 0},
      {"exactly 50001 blocks", 0xC351FFFF, 50001, 50001},
      {"more than 50001 blocks", 0xC3520000, 50001, 50002},
      {"far more", 1ull << 40, 50001, 1ull << 24},
  };
  for (const Case& c : cases) {
    SetFreeBytes(c.free_bytes);
    EXPECT_EQ(services::GetSaveDeviceFreeBlocks(), c.capped) << c.what;
    vdk::guest::StackLocal<vdk::be_u64> blocks;
    ASSERT_TRUE(services::QuerySaveDeviceFreeBlocks(vdk::GuestPtr<vdk::be_u64>{blocks.address()}))
        << c.what;
    EXPECT_EQ(static_cast<uint64_t>(*blocks), c.uncapped) << c.what;
  }
  SetFreeBytes(3ull << 16);
  EXPECT_TRUE(services::HasSaveSpace(3));
  EXPECT_EQ(TakeErrors(), 0u);
  // Too little: save error 8 with its value (missing, required), the game paused.
  SetFreeBytes(2ull << 16);
  EXPECT_FALSE(services::HasSaveSpace(3));
  EXPECT_EQ(pauses_, 1);
  EXPECT_EQ(TakeErrors(), 8u);
  EXPECT_EQ(ReadU32(kShortfall), 1u);
  EXPECT_EQ(ReadU32(kShortfall + 4), 3u);
  EXPECT_EQ(ReadU32(kErrorValue), 1u);
  EXPECT_EQ(ReadU32(kErrorValue + 4), 3u);
  // Without a device: 0 blocks, the out cell untouched, no space and no message.
  PlantU32(kChosenDevice, 0);
  EXPECT_EQ(services::GetSaveDeviceFreeBlocks(), 0u);
  vdk::guest::StackLocal<vdk::be_u64> untouched;
  *untouched = 77;
  EXPECT_FALSE(
      services::QuerySaveDeviceFreeBlocks(vdk::GuestPtr<vdk::be_u64>{untouched.address()}));
  EXPECT_EQ(static_cast<uint64_t>(*untouched), 77u);
  EXPECT_FALSE(services::HasSaveSpace(0));
  EXPECT_EQ(TakeErrors(), 0u);
}

TEST_F(SaveContentTest, OnlyTheFirstHundredListedAreFoundAndCaseCounts) {
  for (int i = 0; i <= 100; ++i) {
    char name[8];
    std::snprintf(name, sizeof(name), "c%03d", i);
    PlantPackage(name, Header(0));
  }
  EXPECT_TRUE(Find("c000"));
  EXPECT_TRUE(Find("c099"));
  EXPECT_FALSE(Find("c100"));  // the 101st
  EXPECT_FALSE(Find("C000"));
  EXPECT_FALSE(Find("c00"));
  PlantString(kName, "c050");
  EXPECT_TRUE(services::SaveGameContentExists(kName));
  EXPECT_TRUE(services::FindSaveGameContent(0, kName));
  EXPECT_TRUE(services::FindSaveGameContentEx(kPath, 0, kName));
  EXPECT_EQ(TakeErrors(), 0u);
}

TEST_F(SaveContentTest, LoadRefusals) {
  struct Case {
    const char* what;
    std::string bytes;  // the file; empty: no package
    uint32_t capacity;
    bool loaded;
    uint32_t errors;  // 1: save error 1 with the file name
  };
  const std::vector<Case> cases = {
      {"whole", Header(4) + "abcd", 4, true, 0},
      {"a stored size one over the capacity", Header(5) + "abcde", 4, false, 1},
      {"a wrong magic", std::string("AAAB") + Header(4).substr(4) + "abcd", 4, false, 1},
      {"a payload shorter than its size", Header(4) + "ab", 4, false, 1},
      {"a header cut short", "AAAA", 4, false, 1},
      {"an empty payload", Header(0), 4, true, 0},
  };
  for (const Case& c : cases) {
    sys::ResetContentForTesting();
    SetFreeBytes(100ull << 16);
    PlantPackage("LOAD", c.bytes);
    FillBuffer(0xEE, 8);
    PlantString(kErrorName, "");
    EXPECT_EQ(Load("LOAD", c.capacity), c.loaded) << c.what;
    EXPECT_EQ(TakeErrors(), c.errors) << c.what;
    EXPECT_EQ(ReadString(kErrorName, 24), c.errors != 0 ? "LOAD" : "") << c.what;
    if (!c.loaded) {
      for (uint32_t i = 0; i < 8; ++i)
        EXPECT_EQ(ReadU8(kBuffer + i), 0xEE) << c.what;
    }
  }
  // A missing package with the content check: false, no message.
  EXPECT_FALSE(Load("MISSING", 4));
  EXPECT_EQ(TakeErrors(), 0u);
}

// A buffer whose payload would run past the end of guest memory is refused like a stored size
// over the capacity: save error 1, and the bytes it has are untouched.
TEST_F(SaveContentTest, ABufferAtTheEndOfGuestMemoryTakesNoPayloadPastIt) {
  constexpr uint32_t kPageEnd = 0x70001000;
  Commit(kPageEnd - 0x1000, 0x1000);
  constexpr uint32_t kLastTwo = kPageEnd - 2;
  PlantU8(kLastTwo, 0xEE);
  PlantU8(kLastTwo + 1, 0xEE);
  PlantPackage("EDGE", Header(4) + "abcd");
  PlantString(kName, "EDGE");
  services::BuildSaveContentPath(kPath, kName);
  EXPECT_FALSE(services::LoadSaveGameContent(kLastTwo, 4, kPath, 1));
  EXPECT_EQ(TakeErrors(), 1u);
  EXPECT_EQ(ReadU8(kLastTwo), 0xEE);
  EXPECT_EQ(ReadU8(kLastTwo + 1), 0xEE);
}

TEST_F(SaveContentTest, WithoutAUsableDeviceNothingIsReadOrWritten) {
  PlantPackage("SAVE0", Header(2) + "ok");
  struct Case {
    const char* what;
    uint32_t device;
    uint8_t declined;
  };
  for (const Case c : {Case{"no device", 0, 0}, Case{"saving declined", 1, 1}}) {
    PlantU32(kChosenDevice, c.device);
    PlantU8(kSavingDeclined, c.declined);
    FillBuffer(0xEE, 4);
    EXPECT_FALSE(Load("SAVE0", 4)) << c.what;  // an unread buffer is no load
    EXPECT_EQ(ReadU8(kBuffer), 0xEE) << c.what;
    EXPECT_FALSE(services::ProbeSaveGameContent(kPath)) << c.what;
    EXPECT_FALSE(Find("SAVE0")) << c.what;
    EXPECT_TRUE(Write("SAVE1", "x")) << c.what;  // true, nothing written
    EXPECT_FALSE(tree_.Exists("user/content/saves/SAVE1")) << c.what;
    EXPECT_EQ(TakeErrors(), 0u) << c.what;
  }
}

TEST_F(SaveContentTest, AWriteWithNoSignedInUserCreatesNothing) {
  signed_in_ = 0;
  EXPECT_TRUE(Write("SAVE0", "x"));
  EXPECT_FALSE(tree_.Exists("user/content/saves/SAVE0"));
  EXPECT_EQ(TakeErrors(), 0u);
}

// The front end found the save missing; the first good write clears that.
TEST_F(SaveContentTest, TheFirstGoodWriteClearsTheMissingSave) {
  PlantU8(kContentMissing, 1);
  sys::SetContentFailureForTesting(
      [](sys::ContentStep step, uint32_t) { return step == sys::ContentStep::kFileWrite; });
  EXPECT_FALSE(Write("SAVE0", "x"));
  EXPECT_EQ(ReadU8(kContentMissing), 1u);
  sys::SetContentFailureForTesting(nullptr);
  EXPECT_TRUE(Write("SAVE0", "x"));
  EXPECT_EQ(ReadU8(kContentMissing), 0u);
}

TEST_F(SaveContentTest, TheSaveNoticeStartsWhileRequested) {
  EXPECT_EQ(services::SetSaveNoticeRequest(5), 5u);
  EXPECT_EQ(services::GetSaveNoticeRequest(), 5u);
  // The front end's saving notice: its bit, at least 1200 ms in counter ticks, the game paused.
  ASSERT_TRUE(Write("SAVE0", "x"));
  EXPECT_EQ(ReadU32(kNoticeBits), 1u);
  EXPECT_EQ(ReadU64(kNoticeMinimum), vdk::kernel::KeQueryPerformanceFrequency() * 1200 / 1000);
  EXPECT_EQ(pauses_, 1);
  PlantU32(kNoticeBits, 0);
  services::SetSaveNoticeRequest(0);
  ASSERT_TRUE(Write("SAVE0", "x"));
  EXPECT_EQ(ReadU32(kNoticeBits), 0u);
}

// A failure at each write of the save and each step of its commit: save error 64, false, and the
// previous save byte for byte.
TEST_F(SaveContentTest, AFailedWriteOrCommitKeepsThePreviousSave) {
  ASSERT_TRUE(Write("SAVE0", "previous save"));
  const std::string before = Package("SAVE0");
  struct Case {
    const char* what;
    sys::ContentStep step;
    uint32_t index;
  };
  const std::vector<Case> cases = {
      {"the header write", sys::ContentStep::kFileWrite, 0},
      {"the payload write", sys::ContentStep::kFileWrite, 1},
      {"the copy into the stage", sys::ContentStep::kStageCopy, 0},
      {"the sync of the stage", sys::ContentStep::kStageSync, 0},
      {"moving the previous save aside", sys::ContentStep::kSwapAside, 0},
      {"moving the new save in", sys::ContentStep::kSwapIn, 0},
  };
  for (const Case& c : cases) {
    sys::SetContentFailureForTesting(
        [&](sys::ContentStep step, uint32_t index) { return step == c.step && index == c.index; });
    PlantString(kErrorName, "");
    EXPECT_FALSE(Write("SAVE0", "a new save that never lands")) << c.what;
    sys::SetContentFailureForTesting(nullptr);
    EXPECT_EQ(TakeErrors(), 64u) << c.what;
    EXPECT_EQ(ReadString(kErrorName, 24), "SAVE0") << c.what;
    EXPECT_EQ(Package("SAVE0"), before) << c.what;
    EXPECT_TRUE(sys::MountedContentRoots().empty()) << c.what;
    ASSERT_TRUE(Load("SAVE0", 64)) << c.what;
    EXPECT_EQ(ReadString(kBuffer, 13), "previous save") << c.what;
  }
}

TEST_F(SaveContentTest, ACrashDuringTheCommitOrAnAbandonedStageKeepsThePreviousSave) {
  ASSERT_TRUE(Write("SAVE0", "previous save"));
  const std::string before = Package("SAVE0");
  sys::SetContentFailureForTesting(
      [](sys::ContentStep step, uint32_t) { return step == sys::ContentStep::kCrashAfterAside; });
  Write("SAVE0", "cut short");
  sys::ResetContentForTesting();  // the next run
  EXPECT_TRUE(Find("SAVE0"));
  EXPECT_EQ(Package("SAVE0"), before);
  // A package opened for writing and never closed (the run ended).
  PlantString(kName, "save");
  vdk::guest::StackLocal<sys::XContentData> record;
  record->device_id = 1;
  record->content_type = 1;
  vdk::guest::WriteString(record.address() + 264, "SAVE0", 42);
  ASSERT_EQ(sys::XamContentCreateEx(0, kName, vdk::GuestPtr<sys::XContentData>{record.address()}, 2,
                                    {}, {}, 0, 0, {}),
            0u);
  tree_.Write("user/content/stage/SAVE0/SAVE0", "half written");
  sys::ResetContentForTesting();
  ASSERT_TRUE(Load("SAVE0", 64));
  EXPECT_EQ(ReadString(kBuffer, 13), "previous save");
  EXPECT_FALSE(tree_.Exists("user/content/stage/SAVE0"));
}

// A replacing write cut at each of its stages, by a failure the run goes on from or by a stop
// of the run: the next start finds one whole save of that name, the previous one while the cut
// came before the new one was in place and the new one after, and no stage or set-aside folder
// is left to be offered.
TEST_F(SaveContentTest, AReplacingWriteCutAtEveryStageLeavesOneWholeSave) {
  struct Case {
    const char* what;
    sys::ContentStep step;
    uint32_t index;
    bool written;   // what the write answers (a stopped run's answer is not read)
    bool replaced;  // the new save is the one found after the restart
  };
  const std::vector<Case> cases = {
      {"making the stage", sys::ContentStep::kStageCreate, 0, false, false},
      {"the copy into the stage", sys::ContentStep::kStageCopy, 0, false, false},
      {"the header write", sys::ContentStep::kFileWrite, 0, false, false},
      {"the payload write", sys::ContentStep::kFileWrite, 1, false, false},
      {"the stage's flush before the swap", sys::ContentStep::kStageSync, 0, false, false},
      {"moving the previous save aside", sys::ContentStep::kSwapAside, 0, false, false},
      {"a stop with the previous save aside", sys::ContentStep::kCrashAfterAside, 0, false, false},
      {"moving the new save in", sys::ContentStep::kSwapIn, 0, false, false},
      {"a stop with the new save in", sys::ContentStep::kCrashAfterSwapIn, 0, false, true},
      {"removing the previous save", sys::ContentStep::kAsideRemove, 0, true, true},
  };
  const std::string previous = Header(13) + "previous save";
  const std::string next = Header(10) + "a new save";
  for (const Case& c : cases) {
    sys::ResetContentForTesting();
    ASSERT_TRUE(Write("SAVE0", "previous save")) << c.what;
    ASSERT_EQ(Package("SAVE0"), previous) << c.what;
    TakeErrors();
    sys::SetContentFailureForTesting(
        [&](sys::ContentStep step, uint32_t index) { return step == c.step && index == c.index; });
    const bool written = Write("SAVE0", "a new save");
    sys::SetContentFailureForTesting(nullptr);
    if (c.step != sys::ContentStep::kCrashAfterAside &&
        c.step != sys::ContentStep::kCrashAfterSwapIn) {
      EXPECT_EQ(written, c.written) << c.what;
      EXPECT_EQ(TakeErrors(), c.written ? 0u : 64u) << c.what;
    }
    sys::ResetContentForTesting();  // the next start
    EXPECT_TRUE(Find("SAVE0")) << c.what;
    EXPECT_EQ(Package("SAVE0"), c.replaced ? next : previous) << c.what;
    FillBuffer(0, 16);
    ASSERT_TRUE(Load("SAVE0", 64)) << c.what;
    EXPECT_EQ(ReadString(kBuffer, 13), c.replaced ? "a new save" : "previous save") << c.what;
    EXPECT_FALSE(tree_.Exists("user/content/stage/SAVE0")) << c.what;
    EXPECT_FALSE(tree_.Exists("user/content/aside/SAVE0")) << c.what;
    EXPECT_TRUE(sys::MountedContentRoots().empty()) << c.what;
  }
}

TEST_F(SaveContentTest, NamesTheContentRecordCannotHoldAreRefused) {
  struct Case {
    const char* what;
    std::string name;  // the display name; without a path also the file name
    std::string path;  // empty: none given
    bool written;
    std::string error_name;  // of the refusal, as the error keeps it (23 characters)
  };
  const std::string f41(41, 'f');
  const std::vector<Case> cases = {
      {"a file name of 41 characters", f41, "", true, ""},
      {"a file name of 42 characters", f41 + "g", "", false, std::string(23, 'f')},
      {"a display name of 127 characters", std::string(127, 'd'), "save:\\SHORT", true, ""},
      {"a display name of 128 characters", std::string(128, 'd'), "save:\\SHORT", false, "SHORT"},
  };
  for (const Case& c : cases) {
    PlantString(kName, c.name);
    if (!c.path.empty()) PlantString(kPath, c.path);
    PlantBytes(kData, std::vector<uint8_t>{'x'});
    PlantString(kErrorName, "");
    EXPECT_EQ(services::WriteSaveGameContent(kData, 1, kName, c.path.empty() ? 0 : kPath),
              c.written)
        << c.what;
    EXPECT_EQ(TakeErrors(), c.written ? 0u : 64u) << c.what;
    EXPECT_EQ(ReadString(kErrorName, 24), c.error_name) << c.what;
  }
  // The long file name is never cut into the 41-character one: that package holds its own write.
  EXPECT_TRUE(tree_.Exists("user/content/saves/" + f41));
  EXPECT_FALSE(tree_.Exists("user/content/saves/" + f41 + "g"));
  EXPECT_EQ(tree_.Read("user/content/saves/SHORT/SHORT"), std::string("AAAA\0\0\0\x01x", 9));
}

TEST_F(SaveContentTest, ProbeLoadsIntoABlockOfItsOwn) {
  ASSERT_TRUE(Write("SAVE0", "probe me"));
  PlantString(kName, "SAVE0");
  services::BuildSaveContentPath(kPath, kName);
  EXPECT_TRUE(services::ProbeSaveGameContent(kPath));
  EXPECT_EQ(engine_frees_, 1);
  PlantPackage("BIG", Header(4097) + std::string(4097, 'b'));
  PlantString(kName, "BIG");
  services::BuildSaveContentPath(kPath, kName);
  EXPECT_FALSE(services::ProbeSaveGameContent(kPath));
  EXPECT_EQ(engine_frees_, 2);
}

// A full disk does not keep a save from loading or being counted: with every copy, sync and swap
// of the content layer failing, the save reads whole, counts, and its folder is never replaced.
TEST_F(SaveContentTest, ALoadOnAFullDiskReadsTheSaveAndRewritesNothing) {
  ASSERT_TRUE(Write("SAVE0", "saved bytes"));
  const auto folder = tree_ / "user/content/saves/SAVE0";
  struct stat before {};
  ASSERT_EQ(::stat(folder.c_str(), &before), 0);
  sys::SetContentFailureForTesting([](sys::ContentStep, uint32_t) { return true; });
  PlantString(kErrorName, "");
  ASSERT_TRUE(Load("SAVE0", 64));
  EXPECT_EQ(ReadString(kBuffer, 11), "saved bytes");
  EXPECT_EQ(TakeErrors(), 0u);
  EXPECT_EQ(tavo::frontend::menus::CountSaveContents(), 1u);
  sys::SetContentFailureForTesting(nullptr);
  struct stat after {};
  ASSERT_EQ(::stat(folder.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(Package("SAVE0"), Header(11) + "saved bytes");
  EXPECT_TRUE(sys::MountedContentRoots().empty());
}

// A save the listing holds that will not open is a failed read the player is told of (error 1
// with its name), through the front end's load too; only a missing save is silent.
TEST_F(SaveContentTest, AListedSaveThatWillNotOpenIsReported) {
  ASSERT_TRUE(Write("SAVE0", "saved bytes"));
  // Another content holds the root, so the save's open is refused.
  constexpr uint32_t kOther = kPicture;
  for (uint32_t i = 0; i < 308; ++i) PlantU8(kOther + i, 0);
  PlantU32(kOther, sys::kSaveDeviceId);
  PlantU32(kOther + 4, sys::kContentTypeSavedGame);
  PlantString(kOther + 264, "OTHER");
  PlantString(kWorkerName, "save");
  ASSERT_EQ(sys::XamContentCreateEx(0, kWorkerName, vdk::GuestPtr<sys::XContentData>{kOther},
                                    sys::kContentCreateAlways, vdk::GuestPtr<vdk::be_u32>{0},
                                    vdk::GuestPtr<vdk::be_u32>{0}, 0, 0,
                                    vdk::GuestPtr<vdk::files::XOverlapped>{0}),
            0u);
  PlantString(kErrorName, "");
  EXPECT_FALSE(Load("SAVE0", 64));
  EXPECT_EQ(TakeErrors(), 1u);
  EXPECT_EQ(ReadString(kErrorName, 24), "SAVE0");
  PlantString(kName, "SAVE0");
  EXPECT_EQ(tavo::frontend::menus::kLoadGameFromStorage(kName), 0);
  EXPECT_EQ(TakeErrors(), 1u);
  EXPECT_FALSE(Load("MISSING", 64));
  EXPECT_EQ(TakeErrors(), 0u);
  EXPECT_EQ(sys::XamContentClose(kWorkerName, vdk::GuestPtr<vdk::files::XOverlapped>{0}), 0u);
}

TEST_F(SaveContentTest, ThePictureIsAPackageOfItsOwn) {
  // A 64 x 64 frame at 4 bits per texel: 2048 bytes.
  for (uint32_t i = 0; i < 2048; ++i)
    PlantU8(kPicture + i, static_cast<uint8_t>(i * 7));
  PlantU32(kCaptured, kPicture);
  PlantU32(kCaptured + 4, 64);
  PlantU32(kCaptured + 8, 64);
  PlantString(kName, "SAVE0");
  services::SaveScreenPictureForSave(kName);
  EXPECT_EQ(services::GetSaveNoticeRequest(), 0u);
  EXPECT_EQ(ReadU32(kNoticeBits), 1u);
  const std::string bytes = tree_.Read("user/content/saves/#SAVE0/#SAVE0");
  ASSERT_EQ(bytes.size(), 8u + 2048u);
  EXPECT_EQ(bytes.substr(0, 8), Header(2048));
  EXPECT_EQ(static_cast<uint8_t>(bytes[8 + 5]), 35u);
  ASSERT_TRUE(Load("#SAVE0", 0x20000));
  EXPECT_EQ(ReadU8(kBuffer + 100), static_cast<uint8_t>(700));
  // Without a captured frame nothing is written.
  PlantU32(kCaptured, 0);
  PlantString(kName, "SAVE1");
  services::SaveScreenPicture(kName);
  EXPECT_FALSE(tree_.Exists("user/content/saves/#SAVE1"));
}

TEST_F(SaveContentTest, TextConversions) {
  PlantString(kName, "Save 1");
  for (uint32_t i = 0; i < 16; ++i)
    PlantU16(kWide + 2 * i, 0xFFFF);
  EXPECT_TRUE(services::AnsiToWide(kWide, kName));
  EXPECT_EQ(ReadU16(kWide), 'S');
  EXPECT_EQ(ReadU16(kWide + 10), '1');
  EXPECT_EQ(ReadU16(kWide + 12), 0xFFFF);  // no terminator written
  PlantU16(kWide + 12, 0);
  for (uint32_t i = 0; i < 16; ++i)
    PlantU8(kNarrow + i, 0xEE);
  EXPECT_TRUE(services::WideToAnsi(kNarrow, 16, kWide));
  EXPECT_EQ(ReadString(kNarrow, 6), "Save 1");
}

// The storage worker finds the save on its own guest thread while the main thread rewrites it:
// every find sees the package (the swap is never seen half done).
TEST_F(SaveContentTest, TheStorageWorkerFindsTheSaveDuringWrites) {
  ASSERT_TRUE(Write("SAVE0", "first"));
  PlantString(kWorkerName, "SAVE0");
  std::atomic<bool> stop{false};
  std::atomic<int> finds{0};
  std::atomic<int> misses{0};
  std::thread worker([&] {
    vdk::runtime::GuestThreadScope guest;
    ASSERT_TRUE(guest.ok());
    while (!stop.load()) {
      if (services::FindSaveGameContent(0, kWorkerName)) {
        ++finds;
      } else {
        ++misses;
      }
      services::GetSaveDeviceFreeBlocks();
    }
  });
  for (int i = 0; i < 20; ++i) {
    EXPECT_TRUE(Write("SAVE0", "write " + std::to_string(i)));
  }
  while (finds.load() + misses.load() < 5)
    std::this_thread::yield();
  stop = true;
  worker.join();
  EXPECT_EQ(misses.load(), 0);
  EXPECT_GT(finds.load(), 0);
  ASSERT_TRUE(Load("SAVE0", 64));
  EXPECT_EQ(ReadString(kBuffer, 8), "write 19");
}

}  // namespace

// The content names a start leaves empty are written on first use, each on its own: with the
// root's name there but not the path's format (another thread's first use half done), a path
// is still the root, a colon, a backslash and the file name.
TEST_F(SaveContentTest, APathIsWholeWhenOnlyTheRootsNameIsThere) {
  constexpr uint32_t kRootName = 0x82B63000 + 0x560;  // the save content globals + 0x560
  constexpr uint32_t kPathFormat = kRootName + 0x10;
  for (uint32_t i = 0; i < 0x40; ++i) PlantU8(kRootName + i, 0);
  PlantString(kRootName, "save");
  PlantString(kName, "slot");
  services::BuildSaveContentPath(kPath, kName);
  EXPECT_EQ(ReadString(kPath, 64), "save:\\slot");
  EXPECT_EQ(ReadString(kPathFormat, 16), "%s:\\%s");
}
