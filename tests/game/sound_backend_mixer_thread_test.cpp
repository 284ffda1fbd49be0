// The mixer's pass over planted voices as a table (state and bytes, slot results) -> (state,
// slots in order, finished callback, unlinked), the batch order, the list lock around the walk
// only, unlinking at the head and in the middle, and the real mixer thread: start and stop, a
// stop requested before the first pass, a start after a stop, requests from a second guest thread
// racing its passes, and callback records replaced while the mixer calls them.
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/kernel/exports_objects.h>
#include <vdkruntime/heap/process_heap.h>
#include <vdkruntime/kernel/exports_threads.h>
#include <vdkruntime/kernel/handles.h>
#include <vdkruntime/kernel/objects_critical_section.h>

#include "game/sound_backend_mixer_fixture.h"
#include "sound/backend/mixer_thread_api.h"
#include "sound/backend/mixer_voices_api.h"

namespace {

namespace be = tavo::sound::backend;
namespace kernel = vdk::kernel;
using tavo::test::MixerVoiceTest;

constexpr uint32_t kStarting = 1, kPlaying = 2, kPausing = 4, kPaused = 8, kStopping = 16,
                   kStopped = 32;
constexpr uint32_t kCallbackCode = 0x82100500;
constexpr uint32_t kStopRequest = 0x82C80400;
constexpr uint32_t kDoneEvent = 0x82C80404;
constexpr auto kBound = std::chrono::seconds(30);

class SoundBackendMixerThreadTest : public MixerVoiceTest {
 protected:
  void SetUp() override {
    MixerVoiceTest::SetUp();
    RegisterDouble<uint32_t(uint32_t)>(kCallbackCode, [this](uint32_t voice) -> uint32_t {
      ++finished_[voice];
      return 0;
    });
  }
  uint32_t MakeVoiceWithCallback(uint32_t i) {
    const uint32_t voice = MakeVoice(i);
    be::kSoundMixerVoiceSetFinishedCallback(voice, kCallbackCode, voice);
    return voice;
  }
  std::string SlotsOf(uint32_t voice) {
    std::string slots;
    for (const SlotCall& call : Calls()) {
      if (call.voice != voice) continue;
      if (!slots.empty()) slots += ",";
      slots += std::to_string(call.slot);
    }
    return slots;
  }
  std::map<uint32_t, int> finished_;
};

struct PassCase {
  uint32_t state;
  uint8_t paused;        // +12
  uint8_t released;      // +13
  uint8_t not_pausable;  // +68
  uint32_t start_result;
  uint32_t update_result;
  uint32_t state_after;
  const char* slots;
  int finished;
  bool unlinked;
  bool word_cleared;  // +8 set to 0
};

TEST_F(SoundBackendMixerThreadTest, OnePassCarriesOutEachStatesRequest) {
  const PassCase cases[] = {
      {kStarting, 0, 0, 0, 1, 1, kPlaying, "2", 0, false, false},
      {kStarting, 0, 0, 0, 0x100, 1, kStopped, "2", 1, false, false},  // only the low byte counts
      {kStarting, 0, 1, 0, 0, 1, kStopped, "2", 1, false, false},
      {kPlaying, 0, 0, 0, 1, 1, kPlaying, "3", 0, false, false},
      {kPlaying, 1, 0, 1, 1, 1, kPlaying, "3", 0, false, false},
      {kPlaying, 0, 0, 0, 1, 0, kStopped, "3,4", 1, false, false},
      {kPlaying, 0, 1, 0, 1, 0xFF00, kStopped, "3,4", 1, false, false},
      {kPausing, 1, 0, 0, 1, 1, kPaused, "4", 0, false, false},
      {kPaused, 1, 0, 0, 1, 1, kPaused, "", 0, false, false},
      {kPaused, 1, 1, 0, 1, 1, kPaused, "", 0, false, false},
      {kStopping, 0, 0, 0, 1, 1, kStopped, "4", 0, false, true},
      {kStopping, 0, 1, 0, 1, 1, kStopped, "4", 0, false, true},
      {kStopped, 0, 0, 0, 1, 1, kStopped, "", 0, false, false},
      {kStopped, 0, 1, 0, 1, 1, kStopped, "1", 0, true, false},
      {kStopped, 1, 1, 1, 1, 1, kStopped, "1", 0, true, false},
      {3, 0, 1, 0, 1, 1, 3, "", 0, false, false},
      {64, 0, 1, 0, 1, 1, 64, "", 0, false, false},
      {0, 0, 0, 0, 1, 1, 0, "", 0, false, false},
  };
  int row = 0;
  for (const PassCase& c : cases) {
    SCOPED_TRACE("row " + std::to_string(row++));
    PlantU32(kListHead, 0);
    ClearCalls();
    finished_.clear();
    const uint32_t voice = MakeVoiceWithCallback(0);
    PlantU32(voice + 4, c.state);
    PlantU32(voice + 8, 0xAAAA5555);
    PlantU8(voice + 12, c.paused);
    PlantU8(voice + 13, c.released);
    PlantU8(voice + 68, c.not_pausable);
    start_result_ = c.start_result;
    update_result_ = c.update_result;

    be::kSoundMixerProcessVoices();

    EXPECT_EQ(State(voice), c.state_after);
    EXPECT_EQ(SlotsOf(voice), c.slots);
    EXPECT_EQ(finished_[voice], c.finished);
    EXPECT_EQ(List().empty(), c.unlinked);
    EXPECT_EQ(ReadU32(voice + 8), c.word_cleared ? 0u : 0xAAAA5555u);
    EXPECT_EQ(ReadU8(voice + 12), c.paused) << "the pass leaves the paused byte";
    // Slots 2 to 4 run with the list unlocked, the dispose slot under the lock.
    for (const SlotCall& call : Calls())
      EXPECT_EQ(call.list_locked, call.slot == 1);
  }
}

TEST_F(SoundBackendMixerThreadTest, AVoiceThatEndsIsDisposedOnTheNextPassWhenReleased) {
  const uint32_t voice = MakeVoiceWithCallback(0);
  PlantU8(voice + 13, 1);
  PlantU32(voice + 4, kStarting);
  start_result_ = 0;
  be::kSoundMixerProcessVoices();
  EXPECT_EQ(State(voice), kStopped);
  EXPECT_EQ(finished_[voice], 1);
  EXPECT_EQ(List().size(), 1u);
  be::kSoundMixerProcessVoices();
  EXPECT_TRUE(List().empty());
  EXPECT_EQ(SlotsOf(voice), "2,1");
  EXPECT_EQ(finished_[voice], 1) << "the end is reported once";
  // A Stopped voice that is not released stays, pass after pass.
  const uint32_t kept = MakeVoiceWithCallback(1);
  for (int pass = 0; pass < 3; ++pass)
    be::kSoundMixerProcessVoices();
  EXPECT_EQ(List(), std::vector<uint32_t>{kept});
  EXPECT_EQ(SlotsOf(kept), "");
}

TEST_F(SoundBackendMixerThreadTest, BatchesRunReleaseThenPauseThenStartThenUpdateOldestFirst) {
  // Built oldest first: the list holds them newest first.
  const uint32_t states[] = {kPlaying, kStarting, kStopping, kPausing,
                             kPlaying, kStarting, kStopping, kPausing};
  std::vector<uint32_t> voices;
  for (uint32_t i = 0; i < 8; ++i) {
    voices.push_back(MakeVoice(i));
    PlantU32(voices.back() + 4, states[i]);
  }
  be::kSoundMixerProcessVoices();
  std::vector<std::pair<int, uint32_t>> got;
  for (const SlotCall& call : Calls())
    got.emplace_back(call.slot, call.voice);
  const std::vector<std::pair<int, uint32_t>> want = {
      {4, voices[2]}, {4, voices[6]},  // Stopping taken to Stopped
      {4, voices[3]}, {4, voices[7]},  // Pausing taken to Paused
      {2, voices[1]}, {2, voices[5]},  // Starting taken to Playing
      {3, voices[0]}, {3, voices[4]},  // Playing
  };
  EXPECT_EQ(got, want);
}

TEST_F(SoundBackendMixerThreadTest, DisposingTheHeadOrAMiddleVoiceRelinksTheList) {
  const uint32_t a = MakeVoice(0), b = MakeVoice(1), c = MakeVoice(2), d = MakeVoice(3);
  ASSERT_EQ(List(), (std::vector<uint32_t>{d, c, b, a}));
  PlantU8(d + 13, 1);  // the head
  PlantU8(b + 13, 1);  // in the middle
  be::kSoundMixerProcessVoices();
  EXPECT_EQ(List(), (std::vector<uint32_t>{c, a}));
  EXPECT_EQ(ReadU32(kListHead), c);
  EXPECT_EQ(ReadU32(c + 40), a);
  PlantU8(a + 13, 1);  // the tail
  be::kSoundMixerProcessVoices();
  EXPECT_EQ(List(), std::vector<uint32_t>{c});
  EXPECT_EQ(ReadU32(c + 40), 0u);
}

// ---- the thread ------------------------------------------------------------------------------

class SoundBackendMixerThreadRunTest : public SoundBackendMixerThreadTest {
 protected:
  void TearDown() override {
    if (running_) StopMixer();  // a failed case must not leave the thread on the next memory
    SoundBackendMixerThreadTest::TearDown();
  }
  void StartMixer() {
    be::kMixerThreadStart(20);
    running_ = true;
  }
  void StopMixer() {
    be::MixerThreadStop();
    running_ = false;
  }
  bool running_ = false;

  // Waits (bounded) until the predicate holds.
  template <typename Predicate>
  bool WaitFor(Predicate predicate) {
    const auto deadline = std::chrono::steady_clock::now() + kBound;
    while (!predicate()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
  }
};

TEST_F(SoundBackendMixerThreadRunTest, TheThreadRunsPassesUntilAskedToStop) {
  const uint32_t voice = MakeVoiceWithCallback(0);
  StartMixer();
  const uint32_t event = ReadU32(kDoneEvent);
  EXPECT_NE(event, 0u);
  EXPECT_EQ(ReadU8(kStopRequest), 0);
  EXPECT_EQ(be::kSoundMixerVoiceStart(voice), 1u);
  EXPECT_TRUE(WaitFor([&] { return State(voice) == kPlaying; }));
  EXPECT_TRUE(WaitFor([&] { return SlotsOf(voice).find('3') != std::string::npos; }))
      << "updates follow the start";
  StopMixer();
  EXPECT_EQ(ReadU8(kStopRequest), 1);
  // The thread signals the event after its last pass: nothing runs once the stop returned.
  const size_t calls = Calls().size();
  be::kSoundMixerVoiceStop(voice);
  EXPECT_EQ(State(voice), kStopping);
  EXPECT_EQ(Calls().size(), calls);
  // The event is closed: waiting on it again fails at once.
  EXPECT_NE(kernel::WaitForSingleObject(event, 0), 0u);
  EXPECT_EQ(ReadU32(kDoneEvent), 0u);
}

TEST_F(SoundBackendMixerThreadRunTest, AStopWithoutARunningThreadReturnsAtOnce) {
  be::MixerThreadStop();  // never started
  EXPECT_EQ(ReadU8(kStopRequest), 1);
  StartMixer();
  StopMixer();
  be::MixerThreadStop();  // stopped already
}

// A start after a stop withdraws the old stop request, so the new thread runs passes again.
TEST_F(SoundBackendMixerThreadRunTest, AStartAfterAStopRunsPassesAgain) {
  StartMixer();
  StopMixer();
  const uint32_t voice = MakeVoiceWithCallback(0);
  be::kSoundMixerVoiceStart(voice);
  StartMixer();
  EXPECT_TRUE(WaitFor([&] { return State(voice) == kPlaying; }));
  StopMixer();
}

// A start and its stop leave no handle open: the thread's and the done event's are both given
// back, so a game that starts and stops its sound again and again holds no more handles.
TEST_F(SoundBackendMixerThreadRunTest, StartsAndStopsLeaveNoHandleOpen) {
  StartMixer();
  StopMixer();
  const size_t open = vdk::kernel::HandleTable::Get().size();
  for (int i = 0; i < 3; ++i) {
    StartMixer();
    StopMixer();
  }
  EXPECT_EQ(vdk::kernel::HandleTable::Get().size(), open);
}

TEST_F(SoundBackendMixerThreadRunTest, AStopRequestedBeforeTheFirstPassEndsTheThreadAtOnce) {
  const uint32_t voice = MakeVoice(0);
  PlantU32(voice + 4, kStarting);
  PlantU8(kStopRequest, 1);
  const uint32_t event = kernel::CreateEvent(0, 0, 0, 0);
  PlantU32(kDoneEvent, event);
  const uint32_t thread = kernel::CreateThread(0, 4000, be::kMixerThreadEntry.kAddress, 0, 0,
                                               vdk::GuestPtr<vdk::be_u32>(0));
  ASSERT_NE(thread, 0u);
  EXPECT_EQ(kernel::WaitForSingleObject(event, 30000), 0u) << "the done event is signalled";
  EXPECT_EQ(kernel::WaitForSingleObject(thread, 30000), 0u);
  EXPECT_TRUE(Calls().empty());
  EXPECT_EQ(State(voice), kStarting) << "no pass ran";
  kernel::CloseHandle(thread);
  kernel::CloseHandle(event);
}

// Requests from a second guest thread while the mixer thread runs its passes: every request is
// taken once and none is lost. Each voice's hardware voice is started only while none is held
// and released only while one is, and every cycle ends with the voice Stopped.
TEST_F(SoundBackendMixerThreadRunTest, RequestsRacingThePassesAreEachTakenOnce) {
  constexpr uint32_t kVoiceCount = 16;
  constexpr int kCycles = 60;
  std::array<uint32_t, kVoiceCount> voices{};
  std::array<std::atomic<int>, kVoiceCount> held{};
  std::atomic<int> misuse{0};
  std::atomic<int> started{0};
  for (uint32_t i = 0; i < kVoiceCount; ++i)
    voices[i] = MakeVoiceWithCallback(i);
  auto index = [&](uint32_t voice) { return (voice - kVoices) / kVoiceStride; };
  RegisterDouble<uint32_t(uint32_t)>(kSlotCode + 8, [&](uint32_t voice) -> uint32_t {
    if (held[index(voice)].exchange(1) != 0) ++misuse;
    ++started;
    return 1;
  });
  RegisterDouble<void(uint32_t)>(kSlotCode + 16, [&](uint32_t voice) {
    if (held[index(voice)].exchange(0) != 1) ++misuse;
  });
  StartMixer();

  auto game = vdk::runtime::GuestThread::Create(memory());
  ASSERT_NE(game, nullptr);
  std::atomic<bool> timed_out{false};
  std::thread requests([&] {
    game->Bind();
    std::mt19937 random(1234);
    const auto deadline = std::chrono::steady_clock::now() + kBound;
    for (int cycle = 0; cycle < kCycles && !timed_out; ++cycle) {
      for (uint32_t voice : voices) {
        // A voice is started again only once its last cycle has ended.
        while (be::kSoundMixerVoiceStart(voice) == 0) {
          if (std::chrono::steady_clock::now() > deadline) {
            timed_out = true;
            break;
          }
          std::this_thread::yield();
        }
      }
      // Every other cycle lets the mixer take the starts first, so that the pauses, resumes and
      // stops meet sounding voices; the others race the starts themselves.
      if (cycle % 2 == 0) {
        for (uint32_t voice : voices) {
          while (State(voice) == kStarting && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        }
      }
      for (int step = 0; step < 3; ++step) {
        for (uint32_t voice : voices) {
          switch (random() % 3) {
            case 0:
              be::kSoundMixerVoicePause(voice);
              break;
            case 1:
              be::kSoundMixerVoiceResume(voice);
              break;
            default:
              std::this_thread::yield();
              break;
          }
        }
      }
      for (uint32_t voice : voices)
        be::kSoundMixerVoiceStop(voice);
    }
    vdk::runtime::GuestThread::Unbind();
  });
  requests.join();
  thread().Bind();
  EXPECT_FALSE(timed_out) << "a request was lost: a voice never came back to Stopped";
  for (uint32_t voice : voices)
    EXPECT_TRUE(WaitFor([&] { return State(voice) == kStopped; })) << std::hex << voice;
  StopMixer();
  EXPECT_EQ(misuse.load(), 0) << "a start while held or a release while not held";
  EXPECT_GE(started.load(), static_cast<int>(kVoiceCount * kCycles / 2))
      << "the mixer took the starts of the waiting cycles";
  for (uint32_t i = 0; i < kVoiceCount; ++i)
    EXPECT_EQ(held[i].load(), 0) << "voice " << i;
}

// The mixer copies a callback record out under the voice list's lock: while that lock is held (by
// a mixer about to call the record), a setter on the game thread keeps the record it replaces
// alive, and frees it once the lock is left.
TEST_F(SoundBackendMixerThreadTest, AReplacedCallbackRecordIsNotFreedWhileTheMixerMayReadIt) {
  const uint32_t voice = MakeVoice(0);
  for (const uint32_t offset : {28u, 32u}) {
    SCOPED_TRACE("record at +" + std::to_string(offset));
    const auto set = [offset](uint32_t v, uint32_t argument) {
      if (offset == 28) {
        be::kSoundMixerVoiceSetFinishedCallback(v, kCallbackCode, argument);
      } else {
        be::kSoundMixerVoiceSetSecondCallback(v, kCallbackCode, argument);
      }
    };
    set(voice, 1);
    const uint32_t first = ReadU32(voice + offset);
    ASSERT_NE(first, 0u);

    kernel::EnterCriticalSection(kListLock);
    auto game = vdk::runtime::GuestThread::Create(memory());
    ASSERT_NE(game, nullptr);
    std::atomic<bool> replaced{false};
    std::thread setter([&] {
      game->Bind();
      set(voice, 2);
      replaced = true;
      vdk::runtime::GuestThread::Unbind();
    });
    // Long enough for the setter to have freed the record had it not waited for the lock.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(vdk::heap::ProcessHeap()->IsLive(first)) << "freed under the mixer's read";
    EXPECT_FALSE(replaced.load());
    kernel::LeaveCriticalSection(kListLock);
    setter.join();
    thread().Bind();
    EXPECT_TRUE(replaced.load());
    EXPECT_FALSE(vdk::heap::ProcessHeap()->IsLive(first));
    const uint32_t second = ReadU32(voice + offset);
    ASSERT_NE(second, 0u);
    EXPECT_EQ(ReadU32(second + 8), 2u);
  }
}

// The real mixer ending voices (each update reports the end, so every pass calls the finished
// callbacks) while the game thread replaces their callbacks again and again: every call made is
// one of a record that was set, never one of a freed record (the checking heap fills freed
// blocks, which would call neither function nor argument set here).
TEST_F(SoundBackendMixerThreadRunTest, CallbacksReplacedWhileTheMixerCallsThemAreNeverReadFreed) {
  constexpr uint32_t kVoiceCount = 4;
  constexpr int kReplacements = 4000;
  std::atomic<int> calls{0};
  std::atomic<int> wrong{0};
  RegisterDouble<uint32_t(uint32_t)>(kCallbackCode, [&](uint32_t argument) -> uint32_t {
    if (argument != 0x1111 && argument != 0x2222) ++wrong;
    ++calls;
    return 0;
  });
  update_result_ = 0;  // every update ends its voice
  std::array<uint32_t, kVoiceCount> voices{};
  for (uint32_t i = 0; i < kVoiceCount; ++i) {
    voices[i] = MakeVoice(i);
    be::kSoundMixerVoiceSetFinishedCallback(voices[i], kCallbackCode, 0x1111);
  }
  StartMixer();
  auto game = vdk::runtime::GuestThread::Create(memory());
  ASSERT_NE(game, nullptr);
  std::thread replacing([&] {
    game->Bind();
    const auto deadline = std::chrono::steady_clock::now() + kBound;
    for (int k = 0; k < kReplacements && std::chrono::steady_clock::now() < deadline; ++k) {
      for (const uint32_t voice : voices) {
        be::kSoundMixerVoiceStart(voice);
        be::kSoundMixerVoiceSetFinishedCallback(voice, kCallbackCode, k % 2 == 0 ? 0x2222 : 0x1111);
      }
      if (k % 64 == 0) std::this_thread::yield();
    }
    vdk::runtime::GuestThread::Unbind();
  });
  replacing.join();
  thread().Bind();
  EXPECT_TRUE(WaitFor([&] { return calls.load() > 0; }));
  StopMixer();
  EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
