// The trace hook: what it records on every entry, the names it is given, and the probe switch.
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "support/guest_test.h"

namespace {

using vdk::trace::EndsInGuestAddress;
using vdk::trace::LastContext;
using vdk::trace::LastFunction;
using vdk::trace::SubTraceName;

inline constexpr vdk::guest::Entry<0x8228AED8, uint32_t(uint32_t)> kGetBoxMax;

uint32_t GetBoxMax(uint32_t box) {
  vdk::guest::Enter(kGetBoxMax);
  return box + 12;
}

void LockImmediateBuffer() {
  vdk::guest::Enter<"LockImmediateBuffer">();
}

void RawHook(vdk::PPCContext& ctx, uint8_t*) {
  vdk::guest::Enter<"RawHook">(ctx);
}

static_assert(std::string_view(SubTraceName(0x8228AED8).c_str()) == "__imp__sub_8228AED8");
static_assert(std::string_view(SubTraceName(0x820E0000).c_str()) == "__imp__sub_820E0000");
static_assert(std::string_view(SubTraceName(0x00ABCDEF).c_str()) == "__imp__sub_00ABCDEF");
static_assert(std::string_view(decltype(kGetBoxMax)::kTraceName.c_str()) == "__imp__sub_8228AED8");
// Own names must not look like guest addresses to the probes (OwnTraceName rejects these).
static_assert(EndsInGuestAddress("Helper8228AED8"));
static_assert(EndsInGuestAddress("sub_deadBEEF"));
static_assert(!EndsInGuestAddress("LockImmediateBuffer"));
static_assert(!EndsInGuestAddress("Pass2_822X0000"));
static_assert(!EndsInGuestAddress("ABCDEF1"));

using TraceTest = GuestTest;

TEST_F(TraceTest, EntryRecordsTheLastFunctionAndItsContext) {
  GetBoxMax(0x82001000);
  EXPECT_STREQ(LastFunction(), "__imp__sub_8228AED8");
  EXPECT_EQ(LastContext(), &ctx());
  LockImmediateBuffer();
  EXPECT_STREQ(LastFunction(), "LockImmediateBuffer");
}

TEST_F(TraceTest, RawFunctionsRecordTheContextTheyWereGiven) {
  vdk::PPCContext other{};
  RawHook(other, base());
  EXPECT_STREQ(LastFunction(), "RawHook");
  EXPECT_EQ(LastContext(), &other);
}

TEST_F(TraceTest, NamesAreTheSameObjectOnEveryEntry) {
  GetBoxMax(0);
  const char* first = LastFunction();
  GetBoxMax(0);
  EXPECT_EQ(LastFunction(), first);  // a constant, not a string built per call
}

TEST_F(TraceTest, TheRecordIsPerThread) {
  GetBoxMax(0);
  const char* other_thread_last = "unset";
  std::thread([&] { other_thread_last = LastFunction(); }).join();
  EXPECT_EQ(other_thread_last, nullptr);
  EXPECT_STREQ(LastFunction(), "__imp__sub_8228AED8");
}

std::vector<std::string> g_probed;
void RecordProbe(const char* name, vdk::PPCContext*) {
  g_probed.emplace_back(name);
}

TEST_F(TraceTest, TheProbeRoutineRunsOnlyWhileInstalled) {
  g_probed.clear();
  GetBoxMax(0);
  vdk::trace::SetProbeHook(&RecordProbe);
  GetBoxMax(0);
  LockImmediateBuffer();
  vdk::trace::SetProbeHook(nullptr);
  GetBoxMax(0);
  EXPECT_EQ(g_probed, (std::vector<std::string>{"__imp__sub_8228AED8", "LockImmediateBuffer"}));
}

}  // namespace
