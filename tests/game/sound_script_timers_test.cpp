// Timer records and the instance's timer table, through the engine's timer service on a
// controlled tick count.
#include <gtest/gtest.h>

#include "game/sound_script_run_fixture.h"
#include "sound/playback/output/output_services_api.h"
#include "sound/playback/output/sound_timers_api.h"
#include "sound/script/instance/instance_timers_api.h"

namespace {

using namespace tavo::sound::script;
using tavo::test::SoundScriptRunTest;
using vdk::GuestPtr;
namespace pb = tavo::sound::playback;

// Literal layout of a timer record: user word, engine timer, repeat byte, interval, start tick,
// listener.
constexpr uint32_t kEngineTimer = 4;
// In milliseconds. Pausing a one-shot record overwrites this with the time left, while a repeating
// record keeps its full interval here.
constexpr uint32_t kInterval = 12;
// Tick count of the last start or resume. A pause measures the elapsed time from it.
constexpr uint32_t kStartTick = 16;
// Nonzero while the record is active and zero once it has ended, so the tests read it as the
// record's active state.
constexpr uint32_t kListenerField = 20;

class SoundScriptTimersTest : public SoundScriptRunTest {
 protected:
  static constexpr uint32_t kListener = kBlocks + 0x800;
  static constexpr uint32_t kListenerTable = kBlocks + 0x820;
  static constexpr uint32_t kRecord = kBlocks + 0x900;
  static constexpr uint32_t kTable = kBlocks + 0xA00;

  void SetUp() override {
    SoundScriptRunTest::SetUp();
    // The double reads now_ at each call, so time stands still until a test moves it.
    RegisterDouble(pb::kSoundGetTickCount, [this]() { return now_; });
    // The first callback records the end of a timer, the second a firing with the record's user
    // word. The firing is recorded before on_fire_ runs, so whatever the hook causes comes later
    // in events_.
    PlantTimerListener(
        kListener, kListenerTable, kDoubleCode + 0x40, [this] { events_.push_back("end"); },
        [this](uint32_t record, uint32_t user) {
          events_.push_back("fired " + std::to_string(user));
          if (on_fire_) on_fire_(record);
        });
  }
  void TearDown() override {
    // Each test has to stop its records or destroy its table before it returns, otherwise the
    // engine's timer list still has an entry here.
    EXPECT_EQ(ReadU32(pb::kSoundTimerList.address()), 0u) << "an engine timer is left";
    EXPECT_EQ(LeakedBlocks(), 0);
    SoundScriptRunTest::TearDown();
  }
  GuestPtr<TimerRecord> Record() { return GuestPtr<TimerRecord>(kRecord); }
  GuestPtr<ScriptTimerTable> Table() { return GuestPtr<ScriptTimerTable>(kTable); }
  // Moves the clock and then runs the engine's timers once. Tests that add to now_ directly let
  // time pass without any timer being served.
  void Advance(uint32_t ms) {
    now_ += ms;
    pb::RunSoundTimers();
  }

  uint32_t now_ = 1000;
  std::vector<std::string> events_;
  // Empty unless a test sets it. It gets the guest address of the record that fired.
  std::function<void(uint32_t)> on_fire_;
};

TEST_F(SoundScriptTimersTest, IdsGrowAndAreNotGivenOutAgain) {
  ASSERT_TRUE(ScriptTimerTableConstruct(Table()));
  EXPECT_EQ(StartScriptTimer(Table(), 100, kListener), 1u);
  EXPECT_EQ(StartScriptTimer(Table(), 100, kListener), 2u);
  EXPECT_EQ(StartScriptTimer(Table(), 100, kListener), 3u);
  CancelScriptTimer(Table(), 3);
  // Id 3 has just been cancelled, yet the next id is 4: ids are counted up, not taken from free
  // entries.
  EXPECT_EQ(StartScriptTimer(Table(), 100, kListener), 4u);
  // Id 3 is cancelled a second time here and must not add another "end", or the final count would
  // be 6.
  for (uint32_t id = 1; id <= 4; ++id)
    CancelScriptTimer(Table(), id);
  CancelScriptTimer(Table(), 99);  // not in the table: ignored
  EXPECT_FALSE(AnyScriptTimerActive(Table()));
  EXPECT_EQ(StartScriptTimer(Table(), 100, kListener), 5u);
  EXPECT_TRUE(AnyScriptTimerActive(Table()));
  ScriptTimerTableDestruct(Table());
  // Every cancel and the destruction told the listener once per timer.
  EXPECT_EQ(std::count(events_.begin(), events_.end(), "end"), 5);
}

TEST_F(SoundScriptTimersTest, OneShotPauseKeepsWhatIsLeft) {
  TimerRecordDefaultConstruct(Record());
  // 100 is the interval, 7 the user word and the last argument the repeat flag. The result is 1
  // when started and 0 when refused.
  ASSERT_EQ(TimerRecordStart(Record(), 100, 0, kListener, 7, 0), 1u);
  now_ += 30;
  TimerRecordPause(Record());
  // 100 - 30 = 70 ms left. The engine timer is given up during the pause, hence the zero below.
  EXPECT_EQ(ReadU32(kRecord + kInterval), 70u);
  EXPECT_EQ(ReadU32(kRecord + kEngineTimer), 0u);
  now_ += 500;
  TimerRecordResume(Record());
  // 1000 + 30 + 500: the resume takes a new start tick, so the paused time is not counted.
  EXPECT_EQ(ReadU32(kRecord + kStartTick), 1530u);
  now_ += 20;
  TimerRecordPause(Record());
  // 70 - 20 = 50. The second pause subtracts from what the first one left, not from the original
  // 100.
  EXPECT_EQ(ReadU32(kRecord + kInterval), 50u);
  TimerRecordPause(Record());  // paused already: nothing
  EXPECT_EQ(ReadU32(kRecord + kInterval), 50u);
  // A paused record is still active, so stopping it tells the listener even though it has no
  // engine timer.
  TimerRecordStop(Record());
  EXPECT_EQ(events_, (std::vector<std::string>{"end"}));
}

TEST_F(SoundScriptTimersTest, OneShotPausedLateKeepsOneMillisecond) {
  TimerRecordDefaultConstruct(Record());
  ASSERT_EQ(TimerRecordStart(Record(), 100, 0, kListener, 0, 0), 1u);
  now_ += 150;  // the engine has not run its timers
  TimerRecordPause(Record());
  // 150 ms have passed of 100, so a plain subtraction would go below zero and wrap as unsigned.
  // The rest is held at 1.
  EXPECT_EQ(ReadU32(kRecord + kInterval), 1u);
  TimerRecordStop(Record());
}

TEST_F(SoundScriptTimersTest, RepeatingPauseAndResumeKeepTheFullInterval) {
  TimerRecordDefaultConstruct(Record());
  ASSERT_EQ(TimerRecordStart(Record(), 100, 0, kListener, 3, 1), 1u);
  now_ += 40;
  TimerRecordPause(Record());
  EXPECT_EQ(ReadU32(kRecord + kInterval), 100u);
  EXPECT_EQ(ReadU32(kRecord + kStartTick), 1000u);
  now_ += 10;
  TimerRecordResume(Record());
  TimerRecordResume(Record());  // running: nothing
  EXPECT_EQ(ReadU32(kRecord + kStartTick), 1050u);
  // Resumed at 1050, the timer is due at 1150 and the clock now reads 1151. Each step of 101 ms
  // gives one firing, and a repeating timer reports no "end" between them.
  Advance(101);
  Advance(101);
  EXPECT_EQ(events_, (std::vector<std::string>{"fired 3", "fired 3"}));
  EXPECT_EQ(TimerRecordStart(Record(), 5, 0, kListener, 0, 1), 0u);  // active: refused
  TimerRecordStop(Record());
  TimerRecordStop(Record());  // inactive: nothing
  EXPECT_EQ(events_.back(), "end");
  EXPECT_EQ(std::count(events_.begin(), events_.end(), "end"), 1);
  EXPECT_EQ(TimerRecordStart(Record(), 5, 0, kListener, 0, 1), 1u);  // startable again
  TimerRecordStop(Record());
}

TEST_F(SoundScriptTimersTest, OneShotFiresOnceAndMayBeRestartedFromItsNotification) {
  TimerRecordDefaultConstruct(Record());
  EXPECT_EQ(TimerRecordStart(Record(), 100, 0, 0, 0, 0), 0u);  // no listener: nothing
  ASSERT_EQ(TimerRecordStart(Record(), 100, 0, kListener, 9, 0), 1u);
  int restarts = 0;
  on_fire_ = [&](uint32_t record) {
    // Only the first firing restarts the record, so the chain ends after the second.
    if (restarts++ == 0) {
      EXPECT_EQ(TimerRecordStart(GuestPtr<TimerRecord>(record), 50, 0, kListener, 9, 0), 1u);
    }
  };
  // The start inside the hook succeeds although an active record refuses one, so the record is
  // already inactive when the listener is called. The first run's "end" arrives after the restart
  // and must not clear the new run.
  Advance(101);
  EXPECT_EQ(events_, (std::vector<std::string>{"fired 9", "end"}));
  EXPECT_NE(ReadU32(kRecord + kListenerField), 0u);  // restarted
  Advance(51);
  EXPECT_EQ(events_, (std::vector<std::string>{"fired 9", "end", "fired 9", "end"}));
  EXPECT_EQ(ReadU32(kRecord + kListenerField), 0u);
  Advance(500);
  EXPECT_EQ(events_.size(), 4u);
}

TEST_F(SoundScriptTimersTest, PauseResumeAndStopAllWalkEveryRecord) {
  ASSERT_TRUE(ScriptTimerTableConstruct(Table()));
  StartScriptTimer(Table(), 100, kListener);
  StartScriptTimer(Table(), 200, kListener);
  PauseAllScriptTimers(Table());
  Advance(1000);
  EXPECT_TRUE(events_.empty());
  ResumeAllScriptTimers(Table());
  // Only the 100 ms timer is due; the other still has 99 ms to go. No "end" follows the firing, so
  // table timers repeat, and both are still there to be stopped below.
  Advance(101);
  EXPECT_EQ(events_, (std::vector<std::string>{"fired 0"}));
  StopAllScriptTimers(Table());
  EXPECT_FALSE(AnyScriptTimerActive(Table()));
  Advance(1000);
  EXPECT_EQ(events_, (std::vector<std::string>{"fired 0", "end", "end"}));
  ScriptTimerTableDestruct(Table());
  EXPECT_EQ(events_.size(), 3u);  // stopped records are not told again
}

TEST_F(SoundScriptTimersTest, ATableWithoutHeadNodeStartsNothing) {
  RefuseAllocationsAfter(0);
  EXPECT_FALSE(ScriptTimerTableConstruct(Table()));
  EXPECT_EQ(StartScriptTimer(Table(), 100, kListener), kNoScriptTimer);
  EXPECT_FALSE(AnyScriptTimerActive(Table()));
  // Lifts the limit again. The destructor then has to cope with a table that never got its head
  // node.
  RefuseAllocationsAfter(-1);
  ScriptTimerTableDestruct(Table());
}

}  // namespace
