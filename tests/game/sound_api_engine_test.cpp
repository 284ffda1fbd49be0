// The engine lock (0x82143400: try mode against a real second thread, recursion), the API
// globals' accessors (last start result 0x8283755C, pending sound id 0x82837558 through
// 0x821437D0, wildcard name 0x821436F8, the pan byte 0x828377B0 through 0x82143720, the duck
// factor 0x828377B8), the engine start once (0x82140CB0), the data path and language
// (0x821410E0: path buffer 0x82C88600, folder copy 0x82B5B100, language byte 0x82C07D58, codes
// 0x82837790, setting 0x82887F74) and the default record copy (0x82140DB0).
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include <vdkruntime/crt/exit.h>
#include <vdkruntime/guest_thread_scope.h>

#include "frontend/movie/movie_api.h"
#include "game/sound_memory_fixture.h"
#include "sound/api/sound_api.h"
#include "sound/backend/output_start_api.h"
#include "sound/playback/listeners/listener_api.h"
#include "sound/playback/listeners/listener_manager_api.h"

namespace {

namespace api = tavo::sound::api;
namespace be = tavo::sound::backend;

constexpr uint32_t kLastStartResult = 0x8283755C;
constexpr uint32_t kPendingSoundId = 0x82837558;
constexpr uint32_t kWildcardChar = 0x82CAD7B0;
constexpr uint32_t kPanEnabled = 0x828377B0;
constexpr uint32_t kDuckFactor = 0x828377B8;
constexpr uint32_t kEngineLockWord = 0x82CAE084;
constexpr uint32_t kStartedByte = 0x82B5B008;
constexpr uint32_t kOutputConfiguration = 0x82B5B010;
constexpr uint32_t kRangeDefault = 0x82B5B020;
constexpr uint32_t kFolderCopy = 0x82B5B100;
constexpr uint32_t kSoundDataPath = 0x82C88600;
constexpr uint32_t kGameLanguage = 0x82C07D58;
constexpr uint32_t kLanguageCodes = 0x82837790;
constexpr uint32_t kLanguageSetting = 0x82887F74;
constexpr uint32_t kGameDataPath = 0x82640000;
constexpr uint32_t kFolderText = 0x82641000;
constexpr uint32_t kRecord = 0x82642000;

constexpr int32_t kFixed = 0x10000;

class SoundEngineTest : public SoundMemoryTest {
 protected:
  void SetUp() override {
    SoundMemoryTest::SetUp();
    exit_routines_ = vdk::crt::ExitListSize();
    RegisterDouble(tavo::sound::playback::kGetSoundListenerManager, [this]() {
      ++managers_asked_;
      return vdk::GuestPtr<tavo::sound::playback::SoundListenerManager>(0x82643000);
    });
  }
  // The registries built on first use listed their teardown at exit: run it while their memory
  // is still there.
  void TearDown() override {
    if (vdk::crt::ExitListSize() > exit_routines_) vdk::crt::RunExitList();
    SoundMemoryTest::TearDown();
  }

  uint32_t exit_routines_ = 0;

  int managers_asked_ = 0;
};

// A second guest thread that takes the engine lock (waiting mode) and holds it until told.
class LockHolder {
 public:
  LockHolder()
      : thread_([this] {
          vdk::runtime::GuestThreadScope guest;
          if (!guest.ok()) return Signal(State::kFailed);
          api::kSoundEngineLockAcquire(0);
          Signal(State::kHolding);
          std::unique_lock lock(mu_);
          cv_.wait_for(lock, std::chrono::seconds(30), [this] { return release_; });
          lock.unlock();
          api::SoundEngineLockRelease();
          Signal(State::kReleased);
        }) {}
  ~LockHolder() {
    Release();
    thread_.join();
  }
  bool WaitHolding() { return WaitFor(State::kHolding); }
  void Release() {
    std::lock_guard lock(mu_);
    release_ = true;
    cv_.notify_all();
  }
  bool WaitReleased() { return WaitFor(State::kReleased); }

 private:
  enum class State { kStarting, kHolding, kReleased, kFailed };
  void Signal(State state) {
    std::lock_guard lock(mu_);
    state_ = state;
    cv_.notify_all();
  }
  bool WaitFor(State state) {
    std::unique_lock lock(mu_);
    return cv_.wait_for(lock, std::chrono::seconds(30), [&] {
      return state_ == state || state_ == State::kFailed;
    }) && state_ == state;
  }
  std::mutex mu_;
  std::condition_variable cv_;
  State state_ = State::kStarting;
  bool release_ = false;
  std::thread thread_;
};

TEST_F(SoundEngineTest, TheLockIsMadeOnceAndATryGivesUpWhileAnotherThreadHoldsIt) {
  EXPECT_EQ(ReadU32(kEngineLockWord), 0u);
  EXPECT_EQ(api::kSoundEngineLockAcquire(1), 1u);
  const uint32_t lock = ReadU32(kEngineLockWord);
  ASSERT_NE(lock, 0u);
  EXPECT_EQ(api::kSoundEngineLockAcquire(1), 1u);  // the holder may take it again
  EXPECT_EQ(api::kSoundEngineLockAcquire(0), 1u);
  api::SoundEngineLockRelease();
  api::SoundEngineLockRelease();
  api::SoundEngineLockRelease();
  EXPECT_EQ(ReadU32(kEngineLockWord), lock);  // kept

  {
    LockHolder other;
    ASSERT_TRUE(other.WaitHolding());
    EXPECT_EQ(api::kSoundEngineLockAcquire(1), 0u);  // at once, nothing taken
    EXPECT_EQ(api::kSoundEngineLockAcquire(1), 0u);
    other.Release();
    ASSERT_TRUE(other.WaitReleased());
  }
  EXPECT_EQ(api::kSoundEngineLockAcquire(1), 1u);  // the failed tries left nothing to release
  api::SoundEngineLockRelease();
  EXPECT_EQ(ReadU32(kEngineLockWord), lock);
}

TEST_F(SoundEngineTest, WithoutSoundMemoryTheLockIsNeverHeld) {
  RefuseSoundAlloc();
  EXPECT_EQ(api::kSoundEngineLockAcquire(1), 0u);
  EXPECT_EQ(api::kSoundEngineLockAcquire(0), 1u);
  api::SoundEngineLockRelease();
  EXPECT_EQ(ReadU32(kEngineLockWord), 0u);
}

TEST_F(SoundEngineTest, TheWordAccessorsReadAndWriteTheirWords) {
  PlantU32(kLastStartResult, 0xFFFFFFFE);
  EXPECT_EQ(api::SoundLastPlayResultAccess(0, 55), -2);
  EXPECT_EQ(ReadU32(kLastStartResult), 0xFFFFFFFEu);
  EXPECT_EQ(api::SoundLastPlayResultAccess(1, 17), 17);
  EXPECT_EQ(api::GetLastSoundStartResult(), 17);

  EXPECT_EQ(api::kSetPendingSoundId(0x1234), 0x1234u);
  EXPECT_EQ(ReadU32(kPendingSoundId), 0x1234u);
  EXPECT_EQ(api::GetPendingSoundId(), 0x1234u);

  PlantU32(0x82837554, 0xABCD);
  EXPECT_EQ(api::GetSoundEngineStateWord(), 0xABCDu);
}

TEST_F(SoundEngineTest, TheWildcardNameIsAlwaysTheSameOneCharacterName) {
  PlantU8(kWildcardChar, 'x');
  PlantU8(kWildcardChar + 1, 0);
  EXPECT_EQ(api::kSoundWildcardName(), kWildcardChar);
  EXPECT_EQ(ReadString(kWildcardChar), "*");
  PlantU8(kWildcardChar, 0xC1);
  EXPECT_EQ(api::GetSoundWildcardChar(), static_cast<int8_t>(0xC1));  // sign-extended
  EXPECT_EQ(api::kSoundWildcardName(), kWildcardChar);
  EXPECT_EQ(api::GetSoundWildcardChar(), '*');
}

TEST_F(SoundEngineTest, OnlyModeOneTurnsThePositionalStageOn) {
  struct Case {
    uint32_t mode;
    uint8_t pan;
  };
  for (const Case& c :
       {Case{1, 1}, Case{2, 0}, Case{1, 1}, Case{0, 0}, Case{0xFFFFFFFF, 0}, Case{0x101, 0}}) {
    PlantU8(kPanEnabled, 0x55);
    api::kSetSoundPositionalMode(c.mode);
    EXPECT_EQ(ReadU8(kPanEnabled), c.pan) << c.mode;
  }
  EXPECT_EQ(managers_asked_, 6);  // the listener manager is made first every time
  api::SetSoundPositionalStage(0x1202);
  EXPECT_EQ(ReadU8(kPanEnabled), 0x02);  // the low byte
}

TEST_F(SoundEngineTest, TheDuckPercentIsHeldToAHundredAndTheAmountIsNot) {
  struct Case {
    int32_t percent;
    float factor;
  };
  for (const Case& c : {Case{150, 1.0f}, Case{-5, 0.0f}, Case{50, 0.5f}, Case{100, 1.0f},
                        Case{0, 0.0f}, Case{37, static_cast<float>(37 * double{0.01f})}}) {
    api::SetSoundDuckPercent(c.percent);
    EXPECT_EQ(ReadFloat(kDuckFactor), c.factor) << c.percent;
  }
  api::SetSoundDuckAmount(250);
  EXPECT_EQ(ReadFloat(kDuckFactor), static_cast<float>(250 * double{0.01f}));
  api::SetSoundDuckAmount(0x80000000u);  // unsigned
  EXPECT_GT(ReadFloat(kDuckFactor), 0.0f);
}

TEST_F(SoundEngineTest, TheEngineStartsOnceAndSetsTheDefaultRange) {
  int starts = 0;
  RegisterDouble(be::kSoundStartOutput, [&](uint32_t settings) -> uint32_t {
    ++starts;
    EXPECT_EQ(ReadU32(settings), kOutputConfiguration);  // a copy of the settings' first word
    return 1;
  });
  // Before the start the default record is whatever the program's data holds.
  PlantU32(kRangeDefault, 0x11111111);
  PlantU32(kRangeDefault + 4, 0x22222222);
  PlantU8(kRangeDefault + 8, 9);
  api::kCopyDefaultSoundRecord(kRecord);
  EXPECT_EQ(ReadU32(kRecord), 0x11111111u);
  EXPECT_EQ(ReadU32(kRecord + 4), 0x22222222u);
  EXPECT_EQ(ReadU8(kRecord + 8), 9);

  EXPECT_EQ(api::kInitSoundEngine(0), 3u);
  EXPECT_EQ(ReadU8(kStartedByte), 1);
  EXPECT_EQ(api::kInitSoundEngine(0), 3u);
  EXPECT_EQ(starts, 1);

  PlantU32(kRecord + 8, 0xAAAAAAAA);
  api::kCopyDefaultSoundRecord(kRecord);
  EXPECT_EQ(ReadU32(kRecord), static_cast<uint32_t>(8 * kFixed));
  EXPECT_EQ(ReadU32(kRecord + 4), static_cast<uint32_t>(64 * kFixed));
  EXPECT_EQ(ReadU8(kRecord + 8), 0);
  EXPECT_EQ(ReadU8(kRecord + 9), 0xAA);  // the padding after the level is not written
  api::kCopyDefaultSoundRecord(0);       // no record: nothing written
}

class SoundDataPathTest : public SoundEngineTest {
 protected:
  void SetUp() override {
    SoundEngineTest::SetUp();
    RegisterDouble(tavo::frontend::movie::kGetDataPathBuffer, [] { return kGameDataPath; });
    PlantString(kGameDataPath, "game:\\data\\");
    for (uint32_t i = 0; i < 6; ++i)
      PlantU32(kLanguageCodes + 4 * i, 0x6C610000 + i);
  }
  void SetPath(std::string_view folder) {
    PlantString(kFolderText, folder);
    api::kSetSoundDataPathAndLanguage(kFolderText);
  }
};

TEST_F(SoundDataPathTest, ThePathIsTheDataPathAndTheSoundTextsAndTheLanguageFollowsTheGame) {
  PlantU8(kGameLanguage, 5);
  SetPath("levelsounds");
  EXPECT_EQ(ReadString(kSoundDataPath), "game:\\data\\sound\\");
  EXPECT_EQ(ReadString(kFolderCopy), "levelsounds");
  EXPECT_EQ(ReadU32(kLanguageSetting), 0x6C610005u);  // the sixth code

  PlantU8(kGameLanguage, 6);
  PlantString(kGameDataPath, "d:\\");
  SetPath("other");
  EXPECT_EQ(ReadString(kSoundDataPath), "d:\\sound\\");  // rebuilt all the same
  EXPECT_EQ(ReadU32(kLanguageSetting), 0x6C610005u);     // language unchanged
  PlantU8(kGameLanguage, 0);
  EXPECT_EQ(api::SelectSoundLanguage(), 1u);
  EXPECT_EQ(ReadU32(kLanguageSetting), 0x6C610000u);
  PlantU8(kGameLanguage, 200);
  EXPECT_EQ(api::SelectSoundLanguage(), 0u);
  EXPECT_EQ(api::GetSoundFolderName(), kFolderCopy);
}

// The copies into the 256- and 1,024-byte buffers are bounded: a long folder name is cut, a data
// path that would not fit keeps the previous one; neither writes past its buffer.
TEST_F(SoundDataPathTest, LongNamesAndPathsStayInsideTheirBuffers) {
  PlantU8(kGameLanguage, 1);
  SetPath("first");
  PlantU32(kFolderCopy + 256, 0x5A5A5A5A);
  SetPath(std::string(400, 'f'));
  EXPECT_EQ(ReadString(kFolderCopy), std::string(255, 'f'));
  EXPECT_EQ(ReadU32(kFolderCopy + 256), 0x5A5A5A5Au);

  PlantU32(kSoundDataPath + 1024, 0x5A5A5A5A);
  PlantString(kGameDataPath, std::string(1018, 'p'));  // 1,018 + "sound\" = 1,024: no room for 0
  SetPath("x");
  EXPECT_EQ(ReadString(kSoundDataPath), "game:\\data\\sound\\");
  EXPECT_EQ(ReadU32(kSoundDataPath + 1024), 0x5A5A5A5Au);
  PlantString(kGameDataPath, std::string(1017, 'p'));  // just fits
  SetPath("x");
  std::string fitted(1017, 'p');
  fitted += "sound\\";
  EXPECT_EQ(ReadString(kSoundDataPath, 2000), fitted);
  api::kSetSoundDataPathAndLanguage(0);  // no folder name: an empty one
  EXPECT_EQ(ReadString(kFolderCopy), "");
}

}  // namespace
