// The trace line header: an empty header, the line number, every piece in its order with and
// without hooks (doubles), hooks answering 0, a full buffer, cut pieces, the date-time fields and
// the elapsed milliseconds on a driven clock.
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include <vdk/guest/method.h>
#include <vdkruntime/kernel/exports_threads.h>

#include "game/online_driven_clock.h"
#include "game/online_fixture.h"
#include "online/foundation/time/packed_date_time.h"
#include "online/online_methods.h"
#include "online/strings/diagnostics/trace_line_header.h"

namespace {

namespace str = tavo::online::strings;
using tavo::online::MethodGroup;
using tavo::online::MethodRun;

constexpr uint32_t kHeader = 0x82600000;
constexpr uint32_t kOut = 0x82600100;

// Gives the guest address of method 56 + i in run 44. A test registers a lambda at that address
// and passes the same address to a hook setter, so the formatter reaches the lambda through a
// guest call.
constexpr uint32_t Double(uint32_t i) {
  return MethodRun(44, MethodGroup::kDiagnostics).Address(56 + i);
}

// Offsets of the header's switches.
constexpr uint32_t kSequence = 8;
// This switch and those up to offset 21 are single bytes, which is why SwitchOn plants a byte and
// not a word.
constexpr uint32_t kShowThreadId = 12;
constexpr uint32_t kShowZeroField = 13;
constexpr uint32_t kShowElapsed = 14;
constexpr uint32_t kShowDateTime = 15;
constexpr uint32_t kShowHookNumber = 16;
constexpr uint32_t kShowHookA = 18;
// D's switch lies between A's and B's in memory, yet its piece prints last, so memory order must
// not be taken for print order.
constexpr uint32_t kShowHookD = 19;
constexpr uint32_t kShowHookB = 20;
constexpr uint32_t kShowHookC = 21;
// A whole word, not a switch: zero prints nothing, and 0xAB prints as [000000AB].
constexpr uint32_t kTag = 24;
// Holds the framework time taken at init. The elapsed piece counts from it.
constexpr uint32_t kStartTime = 28;

class TraceLineHeaderTest : public OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    clock_.emplace();
    // The time has to be set before the init call, because init stores it in the header as the
    // start time.
    clock_->SetFrameworkTime(5000);
    ASSERT_EQ(str::TraceLineHeaderInit(kHeader), kHeader);
  }
  void TearDown() override {
    clock_.reset();
    OnlineTest::TearDown();
  }

  // The header's format through its class table, on the text `before`.
  std::string Format(const std::string& before = "", uint32_t capacity = 512) {
    // The buffer is planted again on every call, so lines never pile up between calls and the
    // result starts with `before`.
    PlantString(kOut, before);
    // The call goes through the table in the header's first word, so it works only after init has
    // put the table there.
    vdk::guest::CallMethod<void(uint32_t, uint32_t, uint32_t)>(str::kTraceLineHeaderFormatSlot,
                                                               kHeader, kOut, capacity);
    return ReadString(kOut, capacity);
  }
  void SwitchOn(uint32_t offset) { PlantU8(kHeader + offset, 1); }

  std::optional<DrivenCounter> clock_;
};

TEST_F(TraceLineHeaderTest, AFreshHeaderAppendsNothing) {
  EXPECT_EQ(ReadU32(kHeader), str::TraceLineHeaderTable());
  // Reading whole words from 4 to 24 covers the sequence, the byte switches and the tag in one
  // pass. The start time at 28 is left out because it isn't zero.
  for (uint32_t offset = 4; offset < kStartTime; offset += 4) {
    EXPECT_EQ(ReadU32(kHeader + offset), 0u) << offset;
  }
  EXPECT_EQ(ReadU32(kHeader + kStartTime), 5000u);
  EXPECT_EQ(Format("message"), "message");
}

TEST_F(TraceLineHeaderTest, TheLineNumberShowsAndAdvancesPerLine) {
  PlantU32(kHeader + kSequence, 1);
  EXPECT_EQ(Format(), "#1 ");
  EXPECT_EQ(Format(), "#2 ");
  EXPECT_EQ(Format(), "#3 ");
  // The field holds the number of the next line, so three lines starting from 1 leave 4.
  EXPECT_EQ(ReadU32(kHeader + kSequence), 4u);
}

TEST_F(TraceLineHeaderTest, EveryPieceInItsOrderWithoutHooks) {
  PlantU32(kHeader + kTag, 0xAB);
  PlantU32(kHeader + kSequence, 9);
  // The switches are set in a different order from the expected text, as the formatter alone
  // decides the order. The date-time switch stays off because its text would change from run to
  // run.
  for (const uint32_t offset : {kShowThreadId, kShowZeroField, kShowElapsed, kShowHookNumber,
                                kShowHookA, kShowHookB, kShowHookC, kShowHookD}) {
    SwitchOn(offset);
  }
  // The start time was 5000, so the clock now stands at 5250 and the piece reads +250ms. With no
  // number hook set, the elapsed and hook number switches together give just one such piece.
  clock_->Advance(250);
  char thread[16];
  std::snprintf(thread, sizeof(thread), "T%08X ", vdk::kernel::GetCurrentThreadId());
  EXPECT_EQ(Format("> "), "> [000000AB] 0 " + std::string(thread) + "#9 +250ms a=- b=- c=- d=- ");
}

TEST_F(TraceLineHeaderTest, HookValuesShowInTheirFormatsAndZeroShowsTheDefault) {
  RegisterDouble<uint32_t()>(Double(0), [] { return 77u; });
  // A hook that answers 0 prints the same dash as a missing hook: B answers 0 and D is never set,
  // and both show "-".
  RegisterDouble<uint32_t()>(Double(1), [] { return 0u; });
  RegisterDouble<uint32_t()>(Double(2), [] { return 5u; });
  RegisterDouble<uint32_t()>(Double(3), [] { return 123u; });
  str::SetTraceValueHook(str::TraceValueHook::kA, Double(0));
  str::SetTraceValueHook(str::TraceValueHook::kB, Double(1));
  str::SetTraceValueHook(str::TraceValueHook::kC, Double(2));
  // The number hook has its own setter, and its answer prints as +123ms although the elapsed
  // switch is off here.
  str::SetTraceNumberHook(Double(3));
  EXPECT_EQ(str::TraceNumberHook(), Double(3));
  EXPECT_EQ(str::TraceValueHookFunction(str::TraceValueHook::kC), Double(2));
  for (const uint32_t offset : {kShowHookNumber, kShowHookA, kShowHookB, kShowHookC, kShowHookD}) {
    SwitchOn(offset);
  }
  EXPECT_EQ(Format(), "+123ms a=77 b=- c=5 d=- ");
}

TEST_F(TraceLineHeaderTest, TheDateTimePieceTakesThePackedFieldsInOrder) {
  PlantString(kOut, "");
  str::AppendTraceDateTime(kOut, 64,
                           tavo::online::foundation::PackDateTimeFields(2024, 3, 5, 7, 8, 9));
  EXPECT_EQ(ReadString(kOut), "2024-03-05 07:08:09 ");
  // Every field at its widest, and a bit above the year's that must not show: year bits 26..39,
  // month 22..25, day 17..21, hour 12..16, minute 6..11, second 0..5.
  PlantString(kOut, "");
  // The fields add up as 2026 << 26, 12 << 22, 31 << 17, 23 << 12, 59 << 6 and 59, which gives
  // 0x1FAB3F7EFB. The extra leading 1 is bit 40, just above the year, and must be masked away.
  str::AppendTraceDateTime(kOut, 64, 0x11FAB3F7EFBull);
  EXPECT_EQ(ReadString(kOut), "2026-12-31 23:59:59 ");
}

TEST_F(TraceLineHeaderTest, TheDateTimePieceShowsTheLocalDate) {
  SwitchOn(kShowDateTime);
  const std::string line = Format();
  // Nineteen characters of date and time plus the closing space. Only the length and some
  // separators are checked, since the date itself isn't fixed by the test.
  ASSERT_EQ(line.size(), 20u) << line;
  EXPECT_EQ(line[4], '-');
  EXPECT_EQ(line[10], ' ');
  EXPECT_EQ(line[13], ':');
}

TEST_F(TraceLineHeaderTest, AFullBufferTakesNothingButTheLineNumberStillAdvances) {
  PlantU32(kHeader + kSequence, 1);
  SwitchOn(kShowZeroField);
  // The capacity counts the terminating zero, so "abc" already fills four bytes and both pieces
  // are dropped.
  EXPECT_EQ(Format("abc", 4), "abc");
  EXPECT_EQ(ReadU32(kHeader + kSequence), 2u);
  // Room for two characters: the first piece is cut, later ones find the buffer full.
  EXPECT_EQ(Format("abc", 6), "abc0 ");
  // One character is free, so the piece "0 " loses its space.
  EXPECT_EQ(Format("abc", 5), "abc0");
  // Each of the three calls used up a number, from 1 to 4, though none of them was printed.
  EXPECT_EQ(ReadU32(kHeader + kSequence), 4u);
}

TEST_F(TraceLineHeaderTest, AResetRemovesTheHooks) {
  // No double is registered for this address, which is fine because the hook is only stored and
  // never called.
  str::SetTraceValueHook(str::TraceValueHook::kD, Double(0));
  tavo::online::foundation::ResetFrameworkState();
  EXPECT_EQ(str::TraceValueHookFunction(str::TraceValueHook::kD), 0u);
  EXPECT_EQ(str::TraceNumberHook(), 0u);
}

TEST_F(TraceLineHeaderTest, TheDeletingDestructorOnlyRestoresTheTable) {
  PlantU32(kHeader + kSequence, 3);
  // Wiping the table word makes its restoration visible. The destructor is then fetched from the
  // table itself, as the object no longer points to it.
  PlantU32(kHeader, 0);
  EXPECT_EQ((vdk::guest::Call<uint32_t(uint32_t, uint32_t)>(ReadU32(str::TraceLineHeaderTable()),
                                                            kHeader, 0u)),
            kHeader);
  EXPECT_EQ(ReadU32(kHeader), str::TraceLineHeaderTable());
  EXPECT_EQ(ReadU32(kHeader + kSequence), 3u);
}

}  // namespace
