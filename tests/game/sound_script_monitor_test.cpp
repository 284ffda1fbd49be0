// The script monitor: the default monitor and its method table, the global holder, the
// destructor chain, and a monitor of a test's own placed in the holder.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "game/sound_alloc_fixture.h"
#include "game/sound_delete_flag_cases.h"
#include "sound/script/runs/monitor_api.h"

namespace {

namespace script = tavo::sound::script;

// The holder word, its guard, the default monitor and its guard lie in four consecutive words, and
// the tests read them as raw memory. If the layout moves, these addresses must move with it.
constexpr uint32_t kHolder = 0x82C82040;
constexpr uint32_t kHolderGuard = 0x82C82044;
constexpr uint32_t kDefault = 0x82C82048;
constexpr uint32_t kDefaultGuard = 0x82C8204C;
// The two tables stand 0x14 bytes apart, which is room for five 4-byte slots. The first word of a
// monitor tells which table is in force, so the tests follow construction and destruction by
// reading that word.
constexpr uint32_t kBaseTable = 0x82C82060;
constexpr uint32_t kDefaultTable = 0x82C82074;
// The own entries of the second handler block that the tables hold.
constexpr uint32_t kOwnEntry0 = 0x828305C0;

// A monitor of the test's own: its table, the code addresses of slots 1, 2 and 4.
constexpr uint32_t kTestMonitor = 0x82706000;
// Slot n of this table lies at offset 4 * n, so the three code addresses below go to offsets 4, 8
// and 16.
constexpr uint32_t kTestTable = 0x82706040;
constexpr uint32_t kTestRunStarting = 0x82100100;
constexpr uint32_t kTestObjectRegistered = 0x82100104;
constexpr uint32_t kTestReportText = 0x82100108;

class SoundScriptMonitorTest : public tavo::test::SoundAllocTest {
 protected:
  // Fetching the holder builds it on the first call, and the default monitor with it. A test that
  // calls this therefore needs no other set-up.
  uint32_t Monitor() { return script::ScriptMonitorHolderGet(script::GetScriptMonitorHolder()); }
};

TEST_F(SoundScriptMonitorTest, TheDefaultMonitorIsBuiltOnceWithItsTable) {
  EXPECT_EQ(script::GetDefaultScriptMonitor(), kDefault);
  EXPECT_EQ(script::GetDefaultScriptMonitor(), kDefault);
  EXPECT_EQ(ReadU32(kDefaultGuard), 1u) << "the guard is incremented once";
  EXPECT_EQ(ReadU32(kDefault), kDefaultTable);
  // Slot 0 is expected to hold 0x828305C4 and slot 4 0x828305D4. The entry at kOwnEntry0 itself is
  // not in this table; it is the base table's slot 0.
  for (uint32_t slot = 0; slot < 5; ++slot) {
    SCOPED_TRACE(slot);
    EXPECT_EQ(ReadU32(kDefaultTable + 4 * slot), kOwnEntry0 + 4 * (slot + 1));
  }
}

TEST_F(SoundScriptMonitorTest, TheHolderIsBuiltOnceHoldingTheDefaultMonitor) {
  EXPECT_EQ(script::GetScriptMonitorHolder().address(), kHolder);
  EXPECT_EQ(script::GetScriptMonitorHolder().address(), kHolder);
  EXPECT_EQ(ReadU32(kHolderGuard), 1u);
  // Nothing in this test asks for the default monitor by itself, so finding its address here shows
  // that building the holder is enough to obtain it.
  EXPECT_EQ(ReadU32(kHolder), kDefault);
  EXPECT_EQ(Monitor(), kDefault);
}

TEST_F(SoundScriptMonitorTest, ConstructingWithNoMonitorHoldsTheDefault) {
  // A place away from the global holder, so that the constructor is seen to work on the address it
  // is given. The second construction runs over the same word and replaces what the first one
  // stored.
  const uint32_t other = 0x82706100;
  script::ScriptMonitorHolderConstructWith(vdk::GuestPtr<script::ScriptMonitorHolder>(other), 0);
  EXPECT_EQ(ReadU32(other), kDefault);
  script::ScriptMonitorHolderConstructWith(vdk::GuestPtr<script::ScriptMonitorHolder>(other),
                                           kTestMonitor);
  EXPECT_EQ(ReadU32(other), kTestMonitor);
}

TEST_F(SoundScriptMonitorTest, TheDefaultMonitorsOperationsDoNothing) {
  // This must come before the snapshot: the first call writes the holder, the default monitor and
  // both guards, and those writes would otherwise show up as a difference.
  const uint32_t monitor = Monitor();
  // The 0x400 bytes take in the holder, the default monitor, both guards and both tables, so a
  // write to one of them by an operation fails the comparison.
  const std::vector<uint8_t> before = ReadBytes(0x82C82000, 0x400);
  script::kMonitorRunStarting(monitor, 0x82700000, 0x82704000);
  script::kMonitorObjectRegistered(monitor, 0x82705000);
  script::kMonitorReportText(monitor, 0x82700000, 0x82704000);
  // Slot 3 is called by its number, with the monitor as its sole argument.
  vdk::guest::CallMethod<void(uint32_t)>(3, monitor);
  EXPECT_EQ(ReadBytes(0x82C82000, 0x400), before);
  EXPECT_EQ(live_blocks_, 0);
}

TEST_F(SoundScriptMonitorTest, TheDestructorChainEndsOnTheBaseTableAndFreesOnlyWithBitZero) {
  for (const auto& c : tavo::test::kDeleteFlagCases) {
    SCOPED_TRACE(c.flags);
    // Four bytes are enough, as the table word is all the test expects the monitor to hold.
    const uint32_t monitor = tavo::sound::framework::kSoundAlloc(4);
    script::DefaultScriptMonitorConstruct(monitor);
    EXPECT_EQ(ReadU32(monitor), kDefaultTable);
    EXPECT_EQ(script::kMonitorDelete(monitor, c.flags), monitor);
    if (c.frees) {
      EXPECT_FALSE(IsLive(monitor));
    } else {
      // The table word is checked in this branch alone, because here the block is still allocated
      // and may be read. It has gone from the default table to the base table, the last one the
      // chain stores.
      EXPECT_EQ(ReadU32(monitor), kBaseTable);
      EXPECT_EQ(ReadU32(kBaseTable), kOwnEntry0) << "the base table holds its deleting destructor";
      // The flags left the block allocated, so the test frees it itself; without this the live
      // count at the end would not be zero.
      tavo::sound::framework::kSoundFree(monitor);
    }
  }
  EXPECT_EQ(live_blocks_, 0);
}

TEST_F(SoundScriptMonitorTest, ExitStepsUnmarkTheHolderAndDestroyTheDefault) {
  const uint32_t monitor = Monitor();
  script::ScriptMonitorHolderAtExit();
  EXPECT_EQ(ReadU32(kHolderGuard) & 1, 0u);
  EXPECT_EQ(ReadU32(kHolder), monitor) << "the holder is left alone";
  script::kDefaultScriptMonitorExitStep();
  EXPECT_EQ(ReadU32(kDefault), kBaseTable);
}

// A monitor placed in the holder is told from the next event on, with the arguments given.
TEST_F(SoundScriptMonitorTest, AMonitorPlacedInTheHolderReceivesTheEvents) {
  // Each entry is the slot number followed by the arguments received, so a single comparison at
  // the end checks which slots ran, in what order and with what. The doubles capture this vector
  // by reference.
  std::vector<std::vector<uint32_t>> calls;
  RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
      kTestRunStarting, [&](uint32_t m, uint32_t cursor, uint32_t tag) {
        calls.push_back({1, m, cursor, tag});
      });
  RegisterDouble<void(uint32_t, uint32_t)>(kTestObjectRegistered, [&](uint32_t m, uint32_t object) {
    calls.push_back({2, m, object});
  });
  RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
      kTestReportText, [&](uint32_t m, uint32_t cursor, uint32_t text) {
        calls.push_back({4, m, cursor, text});
      });
  PlantU32(kTestMonitor, kTestTable);
  // Slots 0 and 3 are not planted, since none of the events sent below goes through them.
  PlantU32(kTestTable + 4, kTestRunStarting);
  PlantU32(kTestTable + 8, kTestObjectRegistered);
  PlantU32(kTestTable + 16, kTestReportText);

  script::kMonitorRunStarting(Monitor(), 0x82700000, 7);
  EXPECT_TRUE(calls.empty()) << "the default monitor is in force";
  // Constructing over the global holder swaps the word it holds. The events below call Monitor()
  // afresh and so reach the new monitor; an address fetched earlier would still be the default
  // one.
  script::ScriptMonitorHolderConstructWith(script::GetScriptMonitorHolder(), kTestMonitor);
  script::kMonitorRunStarting(Monitor(), 0x82700000, 7);
  script::kMonitorObjectRegistered(Monitor(), 0x82705000);
  script::kMonitorReportText(Monitor(), 0x82700000, 0x82704010);
  const std::vector<std::vector<uint32_t>> expected = {
      {1, kTestMonitor, 0x82700000, 7},
      {2, kTestMonitor, 0x82705000},
      {4, kTestMonitor, 0x82700000, 0x82704010},
  };
  EXPECT_EQ(calls, expected);
}

}  // namespace
