// The trace log ring: lines in slot order with the wrap, long and null messages, the readers'
// bounds, scrubbed secrets and a ring whose slot vector is damaged.
#include <cstdint>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "game/online_driven_clock.h"
#include "game/online_fixture.h"
#include "online/foundation/framework/switches.h"
#include "online/shared_objects/logging/trace_ring.h"
#include "online/strings/text/framework_string.h"

namespace {

namespace so = tavo::online::shared_objects;

constexpr uint32_t kLog = 0x82600000;
constexpr uint32_t kSlots = 0x82600100;  // 40 FrameworkString words
// A string word that points to its text, not the text itself. Planting 0 here makes a null
// message.
constexpr uint32_t kMessage = 0x82600300;
constexpr uint32_t kText = 0x82600400;
constexpr uint32_t kOut = 0x82600380;

class OnlineLogsTraceRingTest : public OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    counter_.emplace();
    counter_->SetFrameworkTime(1234);
    PlantRing(40);
  }
  void TearDown() override {
    counter_.reset();
    OnlineTest::TearDown();
  }
  // Lays out the log's four words: slot begin, slot end, end of capacity and the index of the next
  // slot. All 40 slot words are cleared whatever the size, so `slots` may be at most 40. With 4
  // slots the end is kSlots + 16.
  void PlantRing(uint32_t slots) {
    for (uint32_t k = 0; k < 40; ++k)
      PlantU32(kSlots + 4 * k, 0);
    PlantU32(kLog, kSlots);
    PlantU32(kLog + 4, kSlots + 4 * slots);
    PlantU32(kLog + 8, kSlots + 4 * slots);
    PlantU32(kLog + 12, 0);
  }
  // The message string is destroyed right after the append, so the slot checks that follow also
  // show that the ring doesn't depend on the caller's string.
  void Append(const std::string& text) {
    PlantString(kText, text);
    tavo::online::strings::DuplicateString(kMessage, kText);
    so::TraceLogAppend(kLog, kMessage);
    tavo::online::strings::StringDestroy(kMessage);
  }
  std::string Slot(uint32_t k) const { return ReadString(ReadU32(kSlots + 4 * k), 1u << 12); }
  // Rebuilds the start of a stored line from the current thread id in hex and the driven time
  // 1234. The id can't be written as a constant because it depends on the running thread.
  std::string Prefix() const {
    char id[16];
    std::snprintf(id, sizeof id, "%X", tavo::online::foundation::FrameworkCurrentThreadId());
    return std::string("[0x") + id + "] 1234: ";
  }
  std::optional<DrivenCounter> counter_;
};

TEST_F(OnlineLogsTraceRingTest, FortyOneAppendsWrapOntoTheFirstSlot) {
  for (int n = 1; n <= 41; ++n)
    Append("line " + std::to_string(n));
  EXPECT_EQ(Slot(0), Prefix() + "line 41");
  EXPECT_EQ(Slot(1), Prefix() + "line 2");
  EXPECT_EQ(Slot(39), Prefix() + "line 40");
  EXPECT_EQ(ReadU32(kLog + 12), 1u);
}

TEST_F(OnlineLogsTraceRingTest, ALongMessageIsKeptWhole) {
  const std::string text(600, 'q');
  Append(text);
  EXPECT_EQ(Slot(0), Prefix() + text);
}

TEST_F(OnlineLogsTraceRingTest, ANullMessageEndsWithTheNullText) {
  PlantU32(kMessage, 0);
  so::TraceLogAppend(kLog, kMessage);
  EXPECT_EQ(Slot(0), Prefix() + "(null)");
}

TEST_F(OnlineLogsTraceRingTest, SecretsAreScrubbedBeforeTheySitInASlot) {
  // Two forms in one message: the user part of a URL, where the host must survive, and a password=
  // value.
  Append("connect https://me:pw@host/ password=hunter2");
  EXPECT_EQ(Slot(0), Prefix() + "connect https://***@host/ password=***");
}

TEST_F(OnlineLogsTraceRingTest, ReadsCopyASlotAndRefuseIndicesPastTheReadableOnes) {
  Append("first");
  // The reader writes a string word to kOut that the caller has to destroy before kOut is used
  // again.
  so::TraceLogReadSlot(kOut, kLog, 0);
  EXPECT_EQ(ReadString(ReadU32(kOut)), Prefix() + "first");
  tavo::online::strings::StringDestroy(kOut);
  // Index 40 is the first one past the last slot. The refusal still yields a real string, which
  // needs destroying too.
  so::TraceLogReadSlot(kOut, kLog, 40);
  EXPECT_EQ(ReadString(ReadU32(kOut)), "(no trace line)");
  tavo::online::strings::StringDestroy(kOut);
  // A ring of four slots: index 7 lies past it.
  PlantRing(4);
  // Index 7 would be fine in a ring of 40, so this shows that the bound also follows the ring's
  // actual size.
  so::TraceLogReadSlot(kOut, kLog, 7);
  EXPECT_EQ(ReadString(ReadU32(kOut)), "(no trace line)");
  tavo::online::strings::StringDestroy(kOut);
}

TEST_F(OnlineLogsTraceRingTest, ADamagedRingTakesNoLineAndANextPastTheRingWraps) {
  // The end now lies before the begin, so the slot count makes no sense. The append must leave
  // slot 0 at zero.
  PlantU32(kLog + 4, kSlots - 8);  // reversed
  Append("dropped");
  EXPECT_EQ(ReadU32(kSlots), 0u);
  PlantRing(4);
  PlantU32(kLog + 12, 9);  // past the four slots: 9 mod 4 = 1
  Append("wrapped");
  EXPECT_EQ(Slot(1), Prefix() + "wrapped");
  // The index is stored already wrapped: the line went to slot 1, so 2 follows, not 10.
  EXPECT_EQ(ReadU32(kLog + 12), 2u);
}

TEST_F(OnlineLogsTraceRingTest, TheCurrentLogIsTheDesignatedOneElseAFortySlotDefault) {
  const uint32_t fallback = so::CurrentTraceLog();
  ASSERT_NE(fallback, 0u);
  EXPECT_EQ(so::CurrentTraceLog(), fallback);
  // Slots are four-byte words, so 160 bytes make 40 slots.
  EXPECT_EQ(ReadU32(fallback + 4) - ReadU32(fallback), 160u);
  so::SetCurrentTraceLog(kLog);
  EXPECT_EQ(so::CurrentTraceLog(), kLog);
  // Zero withdraws the designation, and the same default log comes back, not a new one.
  so::SetCurrentTraceLog(0);
  EXPECT_EQ(so::CurrentTraceLog(), fallback);
  so::TraceLogAppend(fallback, kMessage);
}

}  // namespace
