// The trace hook: what it records on every entry, the names it is given, and the probe switch.
#include <execinfo.h>

#include <algorithm>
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

TEST_F(TraceTest, TheLastContextIsTheOneOfTheLastEntry) {
  vdk::PPCContext other{};
  RawHook(other, base());
  GetBoxMax(0);
  EXPECT_STREQ(LastFunction(), "__imp__sub_8228AED8");
  EXPECT_EQ(LastContext(), &ctx());
  RawHook(other, base());
  EXPECT_STREQ(LastFunction(), "RawHook");
  EXPECT_EQ(LastContext(), &other);
  LockImmediateBuffer();
  EXPECT_EQ(LastContext(), &ctx());
}

TEST_F(TraceTest, AnEndedThreadsContextIsNoLongerTheLastContext) {
  auto thread = vdk::runtime::GuestThread::Create(memory());
  ASSERT_NE(thread, nullptr);
  RawHook(thread->context(), base());
  ASSERT_EQ(LastContext(), &thread->context());
  thread.reset();
  EXPECT_EQ(LastContext(), nullptr);
  EXPECT_STREQ(LastFunction(), "RawHook");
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

TEST_F(TraceTest, TheProbeRoutineIsGivenTheEntrysContext) {
  std::vector<vdk::PPCContext*> contexts;
  static std::vector<vdk::PPCContext*>* seen;
  seen = &contexts;
  vdk::trace::SetProbeHook([](const char*, vdk::PPCContext* probed) { seen->push_back(probed); });
  vdk::PPCContext other{};
  GetBoxMax(0);
  RawHook(other, base());
  LockImmediateBuffer();
  vdk::trace::SetProbeHook(nullptr);
  EXPECT_EQ(contexts, (std::vector<vdk::PPCContext*>{&ctx(), &other, &ctx()}));
}

// The probe routine below overwrites every register a call may change; the function entered while
// it is installed still sees all of its arguments, in integer and vector registers alike.
inline constexpr vdk::guest::Entry<0x8228AEE0,
                                   double(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                                          uint32_t, double, double, double, double, double,
                                          double, double, double)>
    kWeighArguments;

[[gnu::noipa]] double WeighArguments(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t e,
                                     uint32_t f, double f1, double f2, double f3, double f4,
                                     double f5, double f6, double f7, double f8) {
  vdk::guest::Enter(kWeighArguments);
  return a + 2.0 * b + 3.0 * c + 4.0 * d + 5.0 * e + 6.0 * f + 7 * f1 + 8 * f2 + 9 * f3 +
         10 * f4 + 11 * f5 + 12 * f6 + 13 * f7 + 14 * f8;
}

int g_clobbering_probes = 0;
void ClobberingProbe(const char*, vdk::PPCContext*) {
#if defined(__x86_64__)
  asm volatile(
      "mov $-1, %%rax\n\tmov %%rax, %%rcx\n\tmov %%rax, %%rdx\n\tmov %%rax, %%rsi\n\t"
      "mov %%rax, %%rdi\n\tmov %%rax, %%r8\n\tmov %%rax, %%r9\n\tmov %%rax, %%r10\n\t"
      "mov %%rax, %%r11\n\tpcmpeqd %%xmm0, %%xmm0\n\tpcmpeqd %%xmm1, %%xmm1\n\t"
      "pcmpeqd %%xmm2, %%xmm2\n\tpcmpeqd %%xmm3, %%xmm3\n\tpcmpeqd %%xmm4, %%xmm4\n\t"
      "pcmpeqd %%xmm5, %%xmm5\n\tpcmpeqd %%xmm6, %%xmm6\n\tpcmpeqd %%xmm7, %%xmm7\n\t"
      "pcmpeqd %%xmm8, %%xmm8\n\tpcmpeqd %%xmm9, %%xmm9\n\tpcmpeqd %%xmm10, %%xmm10\n\t"
      "pcmpeqd %%xmm11, %%xmm11\n\tpcmpeqd %%xmm12, %%xmm12\n\tpcmpeqd %%xmm13, %%xmm13\n\t"
      "pcmpeqd %%xmm14, %%xmm14\n\tpcmpeqd %%xmm15, %%xmm15" ::
          : "rax", "rcx", "rdx", "rsi", "rdi", "r8", "r9", "r10", "r11", "xmm0", "xmm1", "xmm2",
            "xmm3", "xmm4", "xmm5", "xmm6", "xmm7", "xmm8", "xmm9", "xmm10", "xmm11", "xmm12",
            "xmm13", "xmm14", "xmm15");
#endif
  ++g_clobbering_probes;
}

TEST_F(TraceTest, AProbeThatChangesEveryCallerSavedRegisterLeavesTheArgumentsIntact) {
  g_clobbering_probes = 0;
  vdk::trace::SetProbeHook(&ClobberingProbe);
  const double weighed = WeighArguments(1, 2, 3, 4, 5, 6, 0.5, 1.5, 2.5, 3.5, 4.5, 5.5, 6.5, 7.5);
  vdk::trace::SetProbeHook(nullptr);
  EXPECT_EQ(g_clobbering_probes, 1);
  // 1+4+9+16+25+36 and 7*0.5+8*1.5+...+14*7.5.
  EXPECT_EQ(weighed, 91.0 + 378.0);
}

// A stack walk from inside the probe routine (the fault log makes one when a probe faults) goes on
// through the entered function to its callers: the frames above it are the ones a walk from the
// function's own body finds.
constexpr int kMaxFrames = 128;
std::vector<void*> g_walked_frames;
[[gnu::noipa]] void WalkStack() {
  void* frames[kMaxFrames];
  g_walked_frames.assign(frames, frames + backtrace(frames, kMaxFrames));
}
void WalkingProbe(const char*, vdk::PPCContext*) {
  WalkStack();
}

inline constexpr vdk::guest::Entry<0x8228AEE8, void(uint32_t)> kWalkFromEntry;

// Walks the stack in its trace hook's probe (through_probe) or in its body; keeps where it returns.
void* g_entry_return = nullptr;
[[gnu::noipa]] void WalkFromEntry(uint32_t through_probe) {
  vdk::guest::Enter(kWalkFromEntry);
  g_entry_return = __builtin_return_address(0);
  if (through_probe == 0) WalkStack();
}

TEST_F(TraceTest, AStackWalkFromTheProbeRoutineReachesTheEnteredFunctionsCallers) {
  // One call site for both walks (a loop the compiler cannot unroll: its count is read from a
  // volatile), so that the frames above the function are the same.
  static volatile uint32_t walk_count = 2;
  const uint32_t count = walk_count;
  std::vector<std::vector<void*>> walks;
  for (uint32_t through_probe = 0; through_probe < count; ++through_probe) {
    vdk::trace::SetProbeHook(through_probe != 0 ? &WalkingProbe : nullptr);
    WalkFromEntry(through_probe);
    vdk::trace::SetProbeHook(nullptr);
    walks.push_back(g_walked_frames);
  }
  ASSERT_EQ(walks.size(), 2u);
  const std::vector<void*>& in_body = walks[0];
  const std::vector<void*>& in_probe = walks[1];
  // The callers' frames, from the return into the test body on (a sanitizer's walk adds a frame of
  // its own below WalkStack); the walk from the probe ends in the same frames.
  const auto from_caller = std::find(in_body.begin(), in_body.end(), g_entry_return);
  ASSERT_NE(from_caller, in_body.end());
  const std::vector<void*> callers(from_caller, in_body.end());
  ASSERT_GT(in_probe.size(), callers.size());
  EXPECT_TRUE(std::equal(callers.begin(), callers.end(), in_probe.end() - callers.size()));
}

}  // namespace
