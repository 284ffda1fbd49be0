// The deferred voice-start queue (newest 0x82887A7C, free list 0x82887A80, oldest 0x82887A84,
// frame count 0x82887A88; requests: +0 older, +4 newer, +8 event, +12 serial, +16 state, +20
// extra, +24 voice, +28 play context) with the per-frame budget read from the image word
// 0x828377BC, the play-context byte 0x82B3CB24, and doubles for the voice start (0x821465F0) and
// the voice's state setter (0x82145820).
#include <cstdint>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "game/sound_alloc_fixture.h"
#include "sound/playback/instances/start_queue_api.h"

namespace {

namespace pb = tavo::sound::playback;
using Request = vdk::GuestPtr<tavo::sound::api::PendingSoundStart>;

constexpr uint32_t kNewest = 0x82887A7C;
constexpr uint32_t kFree = 0x82887A80;
constexpr uint32_t kOldest = 0x82887A84;
constexpr uint32_t kFrameStarts = 0x82887A88;
constexpr uint32_t kBudget = 0x828377BC;
constexpr uint32_t kContext = 0x82B3CB24;
constexpr uint32_t kVoiceStart = 0x821465F0;
constexpr uint32_t kVoiceSetState = 0x82145820;

// Planted events (+48 the handle word), handles (+12 the target) and targets (+4, +8 the id).
constexpr uint32_t kEvents = 0x82650000;
constexpr uint32_t kHandles = 0x82651000;
constexpr uint32_t kTargets = 0x82652000;
constexpr uint32_t kIdCell = 0x82653000;
constexpr uint32_t kVoices = 0x82654000;

struct Start {
  uint32_t voice, event, serial, extra;
  uint8_t context;
  bool operator==(const Start&) const = default;
};
struct StateCall {
  uint32_t voice, state, id_address;
  bool operator==(const StateCall&) const = default;
};

class SoundStartQueueTest : public tavo::test::SoundAllocTest {
 protected:
  void SetUp() override {
    SoundAllocTest::SetUp();
    RegisterDouble<uint8_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
        kVoiceStart, [this](uint32_t voice, uint32_t event, uint32_t serial, uint32_t extra) {
          starts_.push_back({voice, event, serial, extra, ReadU8(kContext)});
          if (on_start_) on_start_(voice);
          return start_result_;
        });
    RegisterDouble<uint8_t(uint32_t, uint32_t, uint32_t)>(
        kVoiceSetState, [this](uint32_t voice, uint32_t state, uint32_t id) {
          states_.push_back({voice, state, id});
          return uint8_t{1};
        });
    for (uint32_t i = 0; i < 8; ++i) {
      PlantU32(Event(i) + 48, Handle(i));
      PlantU32(Handle(i) + 12, Target(i));
      PlantU32(Target(i) + 4, 0x1000 + i);
      PlantU32(Target(i) + 8, 0x2000 + i);
    }
  }

  static uint32_t Event(uint32_t i) { return kEvents + 0x40 * i; }
  static uint32_t Handle(uint32_t i) { return kHandles + 0x20 * i; }
  static uint32_t Target(uint32_t i) { return kTargets + 0x20 * i; }
  static uint32_t VoiceAt(uint32_t i) { return kVoices + 0x100 * i; }

  void SetBudget(uint32_t limit) { PlantU32(kBudget, limit); }

  uint8_t StartOrQueue(uint32_t i) {
    return pb::kSoundStartVoiceOrQueue(Event(i), 100 + i, 200 + i, VoiceAt(i));
  }
  static Start Expected(uint32_t i, uint8_t context = 0) {
    return {VoiceAt(i), Event(i), 100 + i, 200 + i, context};
  }

  // Gives the id of target `of` to the pending requests of voice i; the setter's result.
  uint8_t SetState(int32_t state, uint32_t of, uint32_t voice) {
    PlantU32(kIdCell, 0x1000 + of);
    PlantU32(kIdCell + 4, 0x2000 + of);
    return pb::kSoundStartQueueSetState(state, kIdCell, VoiceAt(voice));
  }

  // The pending requests from the oldest, checking both links on the way.
  std::vector<uint32_t> PendingSerials() {
    std::vector<uint32_t> serials;
    uint32_t older = 0;
    for (uint32_t r = ReadU32(kOldest); r != 0 && serials.size() < 64; r = ReadU32(r + 4)) {
      EXPECT_EQ(ReadU32(r + 0), older);
      serials.push_back(ReadU32(r + 12));
      older = r;
    }
    EXPECT_EQ(older, ReadU32(kNewest));
    return serials;
  }

  std::vector<Start> starts_;
  std::vector<StateCall> states_;
  std::function<void(uint32_t)> on_start_;
  uint8_t start_result_ = 0x5A;
};

TEST_F(SoundStartQueueTest, StartsBeyondTheBudgetWaitForTheNextFrames) {
  SetBudget(2);
  EXPECT_EQ(StartOrQueue(0), 0x5A);  // the voice start's own byte
  EXPECT_EQ(StartOrQueue(1), 0x5A);
  EXPECT_EQ(StartOrQueue(2), 1);  // queued
  EXPECT_EQ(ReadU32(kFrameStarts), 3u);
  EXPECT_EQ(starts_, (std::vector<Start>{Expected(0), Expected(1)}));
  EXPECT_EQ(PendingSerials(), std::vector<uint32_t>{102});

  // The count (3) is not below the budget (2): this update only opens a new frame.
  pb::kSoundStartQueueRun();
  EXPECT_EQ(starts_.size(), 2u);
  EXPECT_EQ(ReadU32(kFrameStarts), 0u);

  pb::kSoundStartQueueRun();
  EXPECT_EQ(starts_.back(), Expected(2));
  EXPECT_TRUE(PendingSerials().empty());
  EXPECT_EQ(ReadU32(kOldest), 0u);
  EXPECT_EQ(ReadU32(kFrameStarts), 0u);
}

TEST_F(SoundStartQueueTest, QueuedStartsRunOldestFirstWithinEachFramesBudget) {
  SetBudget(0);
  for (uint32_t i = 0; i < 5; ++i)
    EXPECT_EQ(StartOrQueue(i), 1);
  EXPECT_EQ(PendingSerials(), (std::vector<uint32_t>{100, 101, 102, 103, 104}));
  SetBudget(2);
  pb::kSoundStartQueueRun();  // the count (5) is past the budget: a new frame only
  EXPECT_TRUE(starts_.empty());
  pb::kSoundStartQueueRun();
  EXPECT_EQ(starts_, (std::vector<Start>{Expected(0), Expected(1)}));
  pb::kSoundStartQueueRun();
  pb::kSoundStartQueueRun();
  EXPECT_EQ(starts_,
            (std::vector<Start>{Expected(0), Expected(1), Expected(2), Expected(3), Expected(4)}));
}

TEST_F(SoundStartQueueTest, TheBudgetComparesUnsigned) {
  SetBudget(0x80000000u);  // a huge budget, not a negative one
  EXPECT_EQ(StartOrQueue(0), 0x5A);
  EXPECT_EQ(starts_.size(), 1u);
}

TEST_F(SoundStartQueueTest, AQueuedStartRunsUnderThePlayContextItWasQueuedWith) {
  SetBudget(0);
  PlantU8(kContext, 7);
  StartOrQueue(0);
  PlantU8(kContext, 3);
  StartOrQueue(1);
  EXPECT_EQ(ReadU32(ReadU32(kOldest) + 28), 7u);
  PlantU8(kContext, 9);
  SetBudget(10);
  pb::kSoundStartQueueRun();
  pb::kSoundStartQueueRun();
  EXPECT_EQ(starts_, (std::vector<Start>{Expected(0, 7), Expected(1, 3)}));
  EXPECT_EQ(ReadU8(kContext), 9);
}

TEST_F(SoundStartQueueTest, APendingStateOneIsNeverReplaced) {
  struct Case {
    int32_t first, second, kept;
  };
  for (const Case& c : {Case{2, 1, 1}, Case{1, 2, 1}, Case{2, 3, 3}}) {
    SCOPED_TRACE(testing::Message() << c.first << " then " << c.second);
    SetBudget(0);
    StartOrQueue(0);
    const uint32_t request = ReadU32(kNewest);
    EXPECT_EQ(ReadU32(request + 16), 0xFFFFFFFFu);
    EXPECT_EQ(SetState(c.first, 0, 0), 1);
    EXPECT_EQ(SetState(c.second, 0, 0), c.first == 1 ? 0 : 1);
    EXPECT_EQ(static_cast<int32_t>(ReadU32(request + 16)), c.kept);
    pb::kSoundStartQueueFlush();
  }
}

TEST_F(SoundStartQueueTest, AStateNeedsTheVoiceAndBothWordsOfTheTargetsId) {
  SetBudget(0);
  StartOrQueue(0);
  StartOrQueue(1);
  EXPECT_EQ(SetState(2, 1, 0), 0);  // voice 0's target has another id
  EXPECT_EQ(SetState(2, 0, 1), 0);  // target 0's id, but voice 1
  PlantU32(kIdCell, 0x1000);
  PlantU32(kIdCell + 4, 0x2001);  // first word right, second wrong
  EXPECT_EQ(pb::kSoundStartQueueSetState(2, kIdCell, VoiceAt(0)), 0);
  EXPECT_EQ(SetState(4, 1, 1), 1);

  SetBudget(10);
  pb::kSoundStartQueueRun();
  pb::kSoundStartQueueRun();
  // The state is applied right after the start, with the id of the event's target.
  EXPECT_EQ(states_, (std::vector<StateCall>{{VoiceAt(1), 4, Target(1) + 4}}));
}

TEST_F(SoundStartQueueTest, AStartThatQueuesAnotherStillGetsItsOwnState) {
  // The start of voice 0 asks for another start in the same frame, which takes the record
  // voice 0's request was just put back with: its state must not be lost or misdirected.
  SetBudget(0);
  StartOrQueue(0);
  SetState(2, 0, 0);
  SetBudget(1);
  pb::kSoundStartQueueRun();  // a new frame
  bool nested = false;
  on_start_ = [&](uint32_t voice) {
    if (!nested && voice == VoiceAt(0)) {
      nested = true;
      PlantU32(kFrameStarts, 5);  // other starts used up the frame
      StartOrQueue(5);
    }
  };
  pb::kSoundStartQueueRun();
  EXPECT_EQ(starts_, std::vector<Start>{Expected(0)});
  EXPECT_EQ(states_, (std::vector<StateCall>{{VoiceAt(0), 2, Target(0) + 4}}));
  EXPECT_EQ(PendingSerials(), std::vector<uint32_t>{105});
}

TEST_F(SoundStartQueueTest, QueriesFindPendingStartsByVoiceEventAndSerial) {
  SetBudget(0);
  StartOrQueue(0);
  StartOrQueue(1);
  EXPECT_EQ(pb::kSoundStartQueueHasVoice(VoiceAt(1)), 1u);
  EXPECT_EQ(pb::kSoundStartQueueHasVoice(VoiceAt(2)), 0u);
  EXPECT_EQ(pb::kSoundStartQueueHasEventVoice(Event(0), VoiceAt(0)), 1u);
  EXPECT_EQ(pb::kSoundStartQueueHasEventVoice(Event(1), VoiceAt(0)), 0u);
  EXPECT_EQ(pb::kSoundStartQueueHasSerialVoice(101, VoiceAt(1)), 1u);
  EXPECT_EQ(pb::kSoundStartQueueHasSerialVoice(100, VoiceAt(1)), 0u);

  pb::kSoundStartQueueFlush();
  EXPECT_EQ(pb::kSoundStartQueueHasVoice(VoiceAt(1)), 0u);
  EXPECT_EQ(pb::kSoundStartQueueHasEventVoice(Event(0), VoiceAt(0)), 0u);
  EXPECT_EQ(pb::kSoundStartQueueHasSerialVoice(101, VoiceAt(1)), 0u);
  EXPECT_EQ(ReadU32(kNewest), 0u);
  EXPECT_EQ(ReadU32(kOldest), 0u);
  EXPECT_EQ(ReadU32(kFrameStarts), 2u);  // the flush leaves the frame's count alone
}

TEST_F(SoundStartQueueTest, RecordsAreRecycledThroughTheFreeList) {
  SetBudget(0);
  StartOrQueue(0);
  StartOrQueue(1);
  const int made = live_blocks_;
  EXPECT_EQ(made, 2);
  pb::kSoundStartQueueFlush();
  EXPECT_NE(ReadU32(kFree), 0u);
  for (uint32_t round = 0; round < 3; ++round) {
    StartOrQueue(2);
    StartOrQueue(3);
    SetBudget(10);
    pb::kSoundStartQueueRun();
    pb::kSoundStartQueueRun();
    SetBudget(0);
  }
  EXPECT_EQ(live_blocks_, made);  // nothing allocated once enough records exist
  EXPECT_EQ(starts_.size(), 6u);
}

TEST_F(SoundStartQueueTest, AStartWithoutARecordIsDroppedAndReportedAsNotStarted) {
  SetBudget(0);
  RefuseAllocationsAfter(0);
  EXPECT_EQ(StartOrQueue(0), 0);
  EXPECT_EQ(ReadU32(kNewest), 0u);
  EXPECT_EQ(ReadU32(kOldest), 0u);
  EXPECT_EQ(ReadU32(kFrameStarts), 1u);
  SetBudget(10);
  pb::kSoundStartQueueRun();
  EXPECT_TRUE(starts_.empty());
}

TEST_F(SoundStartQueueTest, AnEventWithoutAHandleStartsAndTakesNoState) {
  PlantU32(Event(0) + 48, 0);   // no handle
  PlantU32(Handle(1) + 12, 0);  // a handle without a target
  SetBudget(0);
  StartOrQueue(0);
  StartOrQueue(1);
  PlantU32(kIdCell, 0);
  PlantU32(kIdCell + 4, 0);
  EXPECT_EQ(pb::kSoundStartQueueSetState(2, kIdCell, VoiceAt(0)), 0);
  EXPECT_EQ(pb::kSoundStartQueueSetState(2, kIdCell, VoiceAt(1)), 0);
  EXPECT_EQ(pb::kSoundHandleTargetUnchecked(Event(0) + 48), 0u);
  SetBudget(10);
  pb::kSoundStartQueueRun();
  pb::kSoundStartQueueRun();
  EXPECT_EQ(starts_, (std::vector<Start>{Expected(0), Expected(1)}));
  EXPECT_TRUE(states_.empty());
}

TEST_F(SoundStartQueueTest, TheOutOfLineFormsFillAndPopAsTheQueueDoes) {
  const uint32_t record = 0x82655000;
  pb::kSoundStartRequestSet(Request(record), 1, 2, 3, VoiceAt(4), 5, 6);
  EXPECT_EQ(ReadBytes(record, 28),
            (std::vector<uint8_t>{0, 0, 0,    5,    0,    0,    0, 6, 0, 0, 0,    1,    0,    0,
                                  0, 2, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 3, 0x82, 0x65, 0x44, 0}));
  SetBudget(0);
  StartOrQueue(0);
  StartOrQueue(1);
  const uint32_t newest = ReadU32(kNewest);
  pb::kSoundStartRequestSetLinked(Request(record), 7, 8, 9, VoiceAt(0));
  EXPECT_EQ(ReadU32(record + 0), newest);
  EXPECT_EQ(ReadU32(record + 4), 0u);
  EXPECT_EQ(ReadU32(record + 8), 7u);

  const uint32_t oldest = ReadU32(kOldest);
  EXPECT_EQ(pb::kSoundStartQueuePopOldest(), oldest);
  EXPECT_EQ(ReadU32(kFree), oldest);
  EXPECT_EQ(PendingSerials(), std::vector<uint32_t>{101});
  EXPECT_EQ(pb::kSoundStartQueuePopOldest(), newest);
  EXPECT_EQ(pb::kSoundStartQueuePopOldest(), 0u);
  EXPECT_EQ(ReadU32(kNewest), 0u);
}

}  // namespace
