// Mixer voices: construction on a wave buffer and the voice list, the game side's state requests
// on every state, the frozen and not-pausable bytes, the level clamp, the stopped test, the
// callback records (a replaced record is freed) and destruction.
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include <vdkruntime/heap/allocation.h>
#include <vdkruntime/heap/process_heap.h>

#include "game/sound_backend_mixer_fixture.h"
#include "sound/backend/mixer_thread_api.h"
#include "sound/backend/mixer_voices_api.h"
#include "sound/backend/wave_playback_api.h"

namespace {

namespace be = tavo::sound::backend;
using tavo::test::MixerVoiceTest;

// Each state is a single bit, so one mask can test several at once; the stopped test below relies
// on this with 48, which is 16 and 32 together.
constexpr uint32_t kStarting = 1, kPlaying = 2, kPausing = 4, kPaused = 8, kStopping = 16,
                   kStopped = 32;
// A guest address, not a host function: the double registered for it in SetUp is what runs when a
// voice calls its callback.
constexpr uint32_t kCallbackCode = 0x82100500;
// The double accepts only this argument. Tests that hand over 1, 2 or 3 instead never let the
// callback run, or the expectation inside the double would fail.
constexpr uint32_t kCallbackArgument = 0x1234ABCD;

class SoundBackendMixerVoicesTest : public MixerVoiceTest {
 protected:
  void SetUp() override {
    MixerVoiceTest::SetUp();
    RegisterDouble<uint32_t(uint32_t)>(kCallbackCode, [this](uint32_t argument) -> uint32_t {
      EXPECT_EQ(argument, kCallbackArgument);
      ++callbacks_;
      // An arbitrary non-zero result, so that the invoke test can tell a passed-on result from a
      // plain 0 or 1.
      return 77;
    });
  }
  int callbacks_ = 0;
};

// Reads the new voice field by field at raw offsets, so a moved field shows up here first. Two
// voices are made because the order of the list and the count of buffer holds cannot be seen with
// one.
TEST_F(SoundBackendMixerVoicesTest, ConstructionFillsTheVoiceAndPushesItNewestFirst) {
  flag_ = 1;
  // An empty list to start from: the first voice's link is then 0 and List() holds exactly the two
  // voices made here.
  PlantU32(kListHead, 0);
  const uint32_t first = MakeVoice(0);
  const uint32_t second = MakeVoice(1);
  EXPECT_EQ(first, kVoices);
  EXPECT_EQ(ReadU32(first + 0), kSourceTable);
  EXPECT_EQ(ReadU32(first + 4), kStopped);
  EXPECT_EQ(ReadU32(first + 8), 0u);
  EXPECT_EQ(ReadU8(first + 12), 0);
  EXPECT_EQ(ReadU8(first + 13), 0);
  EXPECT_EQ(ReadFloat(first + 16), 1.0f);
  EXPECT_EQ(ReadFloat(first + 20), 1.0f);
  EXPECT_EQ(ReadU32(first + 24), kBuffer);
  EXPECT_EQ(ReadU32(first + 28), 0u);
  EXPECT_EQ(ReadU32(first + 32), 0u);
  EXPECT_EQ(ReadU8(first + 36), 0);
  EXPECT_EQ(ReadU32(first + 44), 0u);
  EXPECT_EQ(ReadU32(first + 48), 0u);
  EXPECT_EQ(ReadU32(first + 52), 0u);
  EXPECT_EQ(ReadFloat(first + 56), 0.5f) << "aux A starts at the centre value";
  EXPECT_EQ(ReadFloat(first + 60), 1.0f);
  EXPECT_EQ(ReadU32(first + 64), 0u);
  EXPECT_EQ(ReadU8(first + 68), 1) << "the buffer's flag byte";
  EXPECT_EQ(buffer_holds_.load(), 2) << "each voice holds the buffer once";
  EXPECT_EQ(List(), (std::vector<uint32_t>{second, first}));
  // The first voice was pushed onto an empty list, so its link at +40 stays 0 and ends the walk
  // that starts at the second voice.
  EXPECT_EQ(ReadU32(first + 40), 0u);
}

TEST_F(SoundBackendMixerVoicesTest, TheLevelAndRatioWordsAreCopiedAsTheImageHoldsThem) {
  // A NaN with a payload survives the copy: the word is moved, not converted.
  PlantU32(kOneFloat, 0x7F812345);
  // The constant has to be planted before this line, because construction is when its word is
  // read.
  const uint32_t voice = MakeVoice(0);
  // Compared as an integer, since a NaN never equals itself as a float. 0x7F812345 has the top
  // mantissa bit clear; a trip through a floating-point conversion could set it and give
  // 0x7FC12345.
  EXPECT_EQ(ReadU32(voice + 16), 0x7F812345u);
  EXPECT_EQ(ReadU32(voice + 20), 0x7F812345u);
  EXPECT_EQ(ReadU32(voice + 60), 0x7F812345u);
}

// The game side's requests: (request, state, frozen, not pausable) -> (state, paused byte,
// finished callbacks run, result of the start request).
enum class Request { kStart, kStop, kPause, kResume };
// One row of the table: the request, the four values planted in the voice, then the four values
// expected afterwards.
struct RequestCase {
  Request request;
  uint32_t state;
  // Planted at +36. When set it blocks Stop and Pause entirely, the paused byte included, while
  // Start and Resume still go through.
  uint8_t frozen;
  // Planted at +68. When set, Pause and Resume change only the paused byte and leave the state
  // alone; Stop takes no notice of it.
  uint8_t not_pausable;
  uint8_t paused_before;
  uint32_t state_after;
  uint8_t paused_after;
  int callbacks;
  // Only Start answers anything; rows for the other requests expect the 0 that the loop puts in
  // beforehand.
  uint32_t start_result;
};

TEST_F(SoundBackendMixerVoicesTest, RequestsChangeTheStateOnlyFromTheirOwnStates) {
  const RequestCase cases[] = {
      // Start: only from Stopped.
      {Request::kStart, kStopped, 0, 0, 0, kStarting, 0, 0, 1},
      {Request::kStart, kStarting, 0, 0, 0, kStarting, 0, 0, 0},
      {Request::kStart, kPlaying, 0, 0, 0, kPlaying, 0, 0, 0},
      {Request::kStart, kPausing, 0, 0, 0, kPausing, 0, 0, 0},
      {Request::kStart, kPaused, 0, 0, 0, kPaused, 0, 0, 0},
      {Request::kStart, kStopping, 0, 0, 0, kStopping, 0, 0, 0},
      {Request::kStart, kStopped, 1, 0, 0, kStarting, 0, 0, 1},
      // Stop: a sounding voice is asked to stop; a silent one ends here with its callback.
      {Request::kStop, kPlaying, 0, 0, 0, kStopping, 0, 0, 0},
      {Request::kStop, kPausing, 0, 0, 0, kStopping, 0, 0, 0},
      {Request::kStop, kStarting, 0, 0, 0, kStopped, 0, 1, 0},
      {Request::kStop, kPaused, 0, 0, 0, kStopped, 0, 1, 0},
      {Request::kStop, kStopping, 0, 0, 0, kStopping, 0, 0, 0},
      {Request::kStop, kStopped, 0, 0, 0, kStopped, 0, 0, 0},
      {Request::kStop, kPlaying, 1, 0, 0, kPlaying, 0, 0, 0},
      {Request::kStop, kStarting, 1, 0, 0, kStarting, 0, 0, 0},
      {Request::kStop, kPlaying, 0, 1, 0, kStopping, 0, 0, 0},
      // Pause: the paused byte always (unless frozen), the state unless not pausable.
      {Request::kPause, kPlaying, 0, 0, 0, kPausing, 1, 0, 0},
      {Request::kPause, kStarting, 0, 0, 0, kPaused, 1, 0, 0},
      {Request::kPause, kPausing, 0, 0, 0, kPausing, 1, 0, 0},
      {Request::kPause, kPaused, 0, 0, 0, kPaused, 1, 0, 0},
      {Request::kPause, kStopping, 0, 0, 0, kStopping, 1, 0, 0},
      {Request::kPause, kStopped, 0, 0, 0, kStopped, 1, 0, 0},
      {Request::kPause, kPlaying, 0, 1, 0, kPlaying, 1, 0, 0},
      {Request::kPause, kStarting, 0, 1, 0, kStarting, 1, 0, 0},
      {Request::kPause, kPlaying, 1, 0, 0, kPlaying, 0, 0, 0},
      // Resume: the frozen byte is not tested.
      {Request::kResume, kPaused, 0, 0, 1, kStarting, 0, 0, 0},
      {Request::kResume, kPausing, 0, 0, 1, kPlaying, 0, 0, 0},
      {Request::kResume, kPlaying, 0, 0, 1, kPlaying, 0, 0, 0},
      {Request::kResume, kStarting, 0, 0, 1, kStarting, 0, 0, 0},
      {Request::kResume, kStopped, 0, 0, 1, kStopped, 0, 0, 0},
      {Request::kResume, kPaused, 0, 1, 1, kPaused, 0, 0, 0},
      {Request::kResume, kPaused, 1, 0, 1, kStarting, 0, 0, 0},
  };
  const uint32_t voice = MakeVoice(0);
  // Set once for all rows. Two Stop rows, from Starting and from Paused, each expect one call, so
  // running the callback must leave the record in place.
  be::kSoundMixerVoiceSetFinishedCallback(voice, kCallbackCode, kCallbackArgument);
  int row = 0;
  for (const RequestCase& c : cases) {
    // Rows count from 0 through the whole table: 0 to 6 are Start, 7 to 15 Stop, 16 to 24 Pause
    // and 25 to 31 Resume. A failure in row 9 is thus Stop from Starting.
    SCOPED_TRACE("row " + std::to_string(row++));
    // The same voice serves every row, so all four inputs are written again each time; one left
    // out would carry over from the row before.
    PlantU32(voice + 4, c.state);
    PlantU8(voice + 36, c.frozen);
    PlantU8(voice + 68, c.not_pausable);
    PlantU8(voice + 12, c.paused_before);
    callbacks_ = 0;
    uint32_t result = 0;
    switch (c.request) {
      case Request::kStart:
        result = be::kSoundMixerVoiceStart(voice);
        break;
      case Request::kStop:
        be::kSoundMixerVoiceStop(voice);
        break;
      case Request::kPause:
        be::kSoundMixerVoicePause(voice);
        break;
      case Request::kResume:
        be::kSoundMixerVoiceResume(voice);
        break;
    }
    EXPECT_EQ(State(voice), c.state_after);
    EXPECT_EQ(ReadU8(voice + 12), c.paused_after);
    EXPECT_EQ(callbacks_, c.callbacks);
    EXPECT_EQ(result, c.start_result);
  }
}

TEST_F(SoundBackendMixerVoicesTest, PauseThenResumeBeforeTheMixerRunsGivesPlayingAgain) {
  const uint32_t voice = MakeVoice(0);
  PlantU32(voice + 4, kPlaying);
  be::kSoundMixerVoicePause(voice);
  // Pausing is still only a request here, which is why Resume can take it back to Playing without
  // a new start.
  EXPECT_EQ(State(voice), kPausing);
  be::kSoundMixerVoiceResume(voice);
  EXPECT_EQ(State(voice), kPlaying);
  // A Starting voice paused and resumed is started anew by the mixer.
  PlantU32(voice + 4, kStarting);
  be::kSoundMixerVoicePause(voice);
  // Starting goes straight to Paused with no Pausing between, so Resume leads back to Starting and
  // not to Playing.
  EXPECT_EQ(State(voice), kPaused);
  be::kSoundMixerVoiceResume(voice);
  EXPECT_EQ(State(voice), kStarting);
}

TEST_F(SoundBackendMixerVoicesTest, StopWithoutACallbackRecordEndsTheVoiceQuietly) {
  const uint32_t voice = MakeVoice(0);
  // Stop from Paused ends the voice inside the call, the point where the finished callback would
  // run. The record word at +28 is still 0 from construction, so Stop has to test it before
  // calling.
  PlantU32(voice + 4, kPaused);
  be::kSoundMixerVoiceStop(voice);
  EXPECT_EQ(State(voice), kStopped);
  EXPECT_EQ(callbacks_, 0);
}

TEST_F(SoundBackendMixerVoicesTest, TheExchangeAnswersWhetherItHappened) {
  const uint32_t voice = MakeVoice(0);
  // The arguments are the voice, the expected state and the new state. The voice is Stopped, not
  // Playing, so nothing is stored and the answer is 0.
  EXPECT_EQ(be::kSoundMixerVoiceExchangeState(voice, kPlaying, kStopping), 0u);
  EXPECT_EQ(State(voice), kStopped);
  EXPECT_EQ(be::kSoundMixerVoiceExchangeState(voice, kStopped, kStarting), 1u);
  EXPECT_EQ(State(voice), kStarting);
  // 0x40 is none of the six states, so this also shows that the value is stored without a check.
  be::WavePlaybackExchangeState(voice, 0x40);
  EXPECT_EQ(State(voice), 0x40u) << "an unconditional store";
}

TEST_F(SoundBackendMixerVoicesTest, TheStoppedTestAnswersOneForStoppingAndStopped) {
  const uint32_t voice = MakeVoice(0);
  // The last three pairs tell a bit test from a comparison: 48 equals neither 16 nor 32 yet
  // answers 1, while 3 shares no bit with them and answers 0. The answer is 1, not the masked
  // bits.
  const std::pair<uint32_t, uint32_t> cases[] = {{kStarting, 0}, {kPlaying, 0},  {kPausing, 0},
                                                 {kPaused, 0},   {kStopping, 1}, {kStopped, 1},
                                                 {0, 0},         {48, 1},        {3, 0}};
  for (const auto& [state, stopped] : cases) {
    PlantU32(voice + 4, state);
    EXPECT_EQ(be::kSoundMixerVoiceIsStopped(voice), stopped) << "state " << state;
  }
}

// The range runs from kFloorValue to 0 and is applied by the setter only: construction puts 1.0 in
// the same word, above the upper bound. For a NaN every ordered comparison is false, so the order
// and sense of the comparisons decide which bound it gets; rewriting them can change that row.
TEST_F(SoundBackendMixerVoicesTest, TheLevelIsClampedToTheImageBoundsAndANaNGivesTheFloor) {
  const uint32_t voice = MakeVoice(0);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::pair<float, float> cases[] = {{-200.0f, kFloorValue},
                                           {kFloorValue, kFloorValue},
                                           {-12.5f, -12.5f},
                                           {0.0f, 0.0f},
                                           {3.0f, 0.0f},
                                           {nan, kFloorValue},
                                           {-INFINITY, kFloorValue},
                                           {INFINITY, 0.0f}};
  for (const auto& [value, stored] : cases) {
    be::kSoundMixerVoiceSetLevel(voice, value);
    EXPECT_EQ(ReadFloat(voice + 16), stored) << "value " << value;
    EXPECT_EQ(be::kSoundMixerVoiceGetLevel(voice), stored);
  }
}

// The float setters get different values, so two fields with swapped offsets would not go
// unnoticed.
TEST_F(SoundBackendMixerVoicesTest, FieldSettersAndGettersUseTheirOffsets) {
  const uint32_t voice = MakeVoice(0);
  be::kSoundMixerVoiceSetRatio(voice, 1.5f);
  EXPECT_EQ(ReadFloat(voice + 20), 1.5f);
  EXPECT_EQ(be::kSoundMixerVoiceGetRatio(voice), 1.5f);
  be::kSoundSourceVoiceSetAuxA(voice, 0.25f);
  EXPECT_EQ(ReadFloat(voice + 56), 0.25f);
  EXPECT_EQ(be::kSoundSourceVoiceGetAuxA(voice), 0.25f);
  be::kSoundSourceVoiceSetAuxB(voice, 0.75f);
  EXPECT_EQ(ReadFloat(voice + 60), 0.75f);
  EXPECT_EQ(be::kSoundSourceVoiceGetAuxB(voice), 0.75f);
  be::kSoundMixerVoiceSetFrozen(voice, 1);
  EXPECT_EQ(ReadU8(voice + 36), 1);
  be::kSoundMixerVoiceMarkReleased(voice);
  EXPECT_EQ(ReadU8(voice + 13), 1);
  // This is the byte at +68 that the request table plants as "not pausable", so this setter
  // decides whether Pause may change the state.
  be::WavePlaybackSetPauseSync(voice, 1);
  EXPECT_EQ(ReadU8(voice + 68), 1);
  EXPECT_EQ(be::WavePlaybackGetPauseSync(voice), 1u);
  EXPECT_EQ(be::WavePlaybackDefaultLevel(), 1.0f);
}

TEST_F(SoundBackendMixerVoicesTest, ACallbackRecordCallsItsFunctionWithItsArgument) {
  // A record is three words: 0, the function and the argument. It can lie at any writable guest
  // address, so no heap block is needed here.
  constexpr uint32_t kRecord = 0x82650000;
  be::kSoundVoiceCallbackInit(kRecord, kCallbackCode, kCallbackArgument);
  EXPECT_EQ(ReadU32(kRecord), 0u);
  EXPECT_EQ(ReadU32(kRecord + 4), kCallbackCode);
  EXPECT_EQ(ReadU32(kRecord + 8), kCallbackArgument);
  EXPECT_EQ(be::kSoundVoiceCallbackInvoke(kRecord), 77u) << "the function's result";
  EXPECT_EQ(callbacks_, 1);
  be::kSoundVoiceCallbackNoOp(kRecord);
  EXPECT_EQ(callbacks_, 1);
}

// A callback setter called twice frees the record it replaces (it used to be lost).
TEST_F(SoundBackendMixerVoicesTest, SettingACallbackAgainFreesTheRecordItReplaces) {
  const uint32_t voice = MakeVoice(0);
  // The finished callback's record hangs at +28 and the second callback's at +32; both setters
  // must follow the same ownership rule.
  for (uint32_t offset : {28u, 32u}) {
    SCOPED_TRACE("record at +" + std::to_string(offset));
    auto set = [offset](uint32_t v, uint32_t function, uint32_t argument) {
      if (offset == 28) {
        be::kSoundMixerVoiceSetFinishedCallback(v, function, argument);
      } else {
        be::kSoundMixerVoiceSetSecondCallback(v, function, argument);
      }
    };
    set(voice, kCallbackCode, 1);
    const uint32_t first = ReadU32(voice + offset);
    ASSERT_NE(first, 0u);
    EXPECT_TRUE(IsLive(first));
    set(voice, kCallbackCode + 4, 2);
    const uint32_t second = ReadU32(voice + offset);
    ASSERT_NE(second, 0u);
    // This also leans on the order inside the setter: were the old record freed before the new one
    // is taken, the heap could hand out the same address again and it would count as live.
    EXPECT_FALSE(IsLive(first)) << "the replaced record is freed";
    EXPECT_EQ(ReadU32(second), 0u);
    EXPECT_EQ(ReadU32(second + 4), kCallbackCode + 4);
    EXPECT_EQ(ReadU32(second + 8), 2u);
    // No memory for a new record: the word becomes 0 and the old record is still freed.
    vdk::heap::ProcessHeap()->SetFailAll(true);
    set(voice, kCallbackCode, 3);
    // Switched back before the checks, as the next offset's turn needs working allocations.
    vdk::heap::ProcessHeap()->SetFailAll(false);
    EXPECT_EQ(ReadU32(voice + offset), 0u);
    EXPECT_FALSE(IsLive(second));
  }
}

TEST_F(SoundBackendMixerVoicesTest, DeletingDropsTheBufferAndFreesTheRecordsButKeepsTheLinks) {
  // 72 bytes cover the voice, whose last field is the byte at +68. It comes from the heap, unlike
  // a planted address, so that the test can see whether deletion frees it.
  const uint32_t memory = vdk::crt::OperatorNew(72);
  ASSERT_NE(memory, 0u);
  const uint32_t voice = be::kSoundSourceVoiceConstruct(memory, kBuffer);
  be::kSoundMixerVoiceSetFinishedCallback(voice, kCallbackCode, 1);
  be::kSoundMixerVoiceSetSecondCallback(voice, kCallbackCode, 2);
  // The addresses are noted before the deletion, because they are needed afterwards to ask whether
  // the blocks are gone.
  const uint32_t records[] = {ReadU32(voice + 28), ReadU32(voice + 32)};
  EXPECT_EQ(buffer_holds_.load(), 1);

  // With flags 0 the voice is destroyed but its memory stays, so the reads that follow are still
  // valid.
  EXPECT_EQ(be::kSoundSourceVoiceDelete(voice, 0), voice);
  EXPECT_EQ(buffer_holds_.load(), 0);
  EXPECT_EQ(ReadU32(voice), kBaseTable) << "the base destructor's table is the last stored";
  for (uint32_t record : records)
    EXPECT_FALSE(IsLive(record));
  EXPECT_EQ(List(), std::vector<uint32_t>{voice}) << "the mixer unlinks voices, not the destructor";
  EXPECT_TRUE(IsLive(memory));
  // The list still names this voice. Constructing it again at the same address would otherwise
  // link it to itself, and a walk of the list would not end.
  PlantU32(kListHead, 0);
  // Both record words are cleared so that the second deletion finds no record to free; the blocks
  // they named are already gone.
  PlantU32(voice + 28, 0);
  PlantU32(voice + 32, 0);
  // The base constructor alone leaves the base table in place, where the full one above stored its
  // own table over it.
  be::kSoundMixerVoiceConstruct(voice, kBuffer);
  EXPECT_EQ(ReadU32(voice), kBaseTable);
  // The address comes back even though the block is now freed, so a caller may compare it but not
  // read through it.
  EXPECT_EQ(be::kSoundSourceVoiceDelete(voice, 1), voice);
  EXPECT_FALSE(IsLive(memory)) << "bit 0 of the flags frees the voice";

  // The same flags rule on an object with nothing to destroy: 0 keeps the block, 1 frees it.
  const uint32_t plain = vdk::crt::OperatorNew(16);
  EXPECT_EQ(be::kSoundPlainDeletingDestruct(plain, 0), plain);
  EXPECT_TRUE(IsLive(plain));
  EXPECT_EQ(be::kSoundPlainDeletingDestruct(plain, 1), plain);
  EXPECT_FALSE(IsLive(plain));
}

TEST_F(SoundBackendMixerVoicesTest, TheDisposeSlotDeletesTheVoice) {
  const uint32_t memory = vdk::crt::OperatorNew(72);
  const uint32_t voice = be::kSoundSourceVoiceConstruct(memory, kBuffer);
  // Takes no flags, yet the block must be gone afterwards and the buffer's hold given back, as
  // with a deletion with bit 0 set.
  be::SoundSourceVoiceDispose(voice);
  EXPECT_FALSE(IsLive(memory));
  EXPECT_EQ(buffer_holds_.load(), 0);
}

TEST_F(SoundBackendMixerVoicesTest, DeleteIfPresentCallsSlotZeroWithFlagsOne) {
  const uint32_t voice = MakeVoice(0);
  be::DeleteIfPresent(0);
  // Address 0 is skipped without a call. The empty list also shows that making the voice went
  // through none of its recorded slots.
  EXPECT_TRUE(Calls().empty());
  be::DeleteIfPresent(voice);
  ASSERT_EQ(Calls().size(), 1u);
  EXPECT_EQ(Calls()[0].slot, 0);
  EXPECT_EQ(Calls()[0].voice, voice);
}

TEST_F(SoundBackendMixerVoicesTest, TheOneSlotStepStoresItsTable) {
  constexpr uint32_t kObject = 0x82650100;
  // The step's checked effect is the table address stored in the object's first word; the object
  // needs no construction before it.
  be::kSoundOneSlotDestructStep(kObject);
  EXPECT_EQ(ReadU32(kObject), 0x8200C394u);
}

}  // namespace
