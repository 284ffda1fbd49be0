#include "support/guest_fault_test.h"

#include <immintrin.h>

#include <vdk/ppc/memory.h>

namespace {

// Guest exception record offsets a filter reads (r3 points to {record, context}).
constexpr uint32_t kRecordCode = 0;
constexpr uint32_t kRecordParameterCount = 16;
constexpr uint32_t kRecordParameters = 20;

}  // namespace

void GuestFaultTest::SetUp() {
  GuestTest::SetUp();
  // Saved so that TearDown can restore the host thread's floating-point control state, whatever
  // the test code left there.
  mxcsr_ = _mm_getcsr();
  RegisterRawDouble(kFaultFilter, [this](vdk::PPCContext& c, uint8_t* b) {
    const uint32_t record = vdk::mem::Load32(b, c.r3.u32);
    seen_.code = vdk::mem::Load32(b, record + kRecordCode);
    seen_.parameter_count = vdk::mem::Load32(b, record + kRecordParameterCount);
    seen_.kind = vdk::mem::Load32(b, record + kRecordParameters);
    seen_.address = vdk::mem::Load32(b, record + kRecordParameters + 4);
    c.r3.s64 = 1;  // execute the handler
  });
}

void GuestFaultTest::TearDown() {
  _mm_setcsr(mxcsr_);
  GuestTest::TearDown();
}

GuestFault GuestFaultTest::RunCatchingFault(const std::function<void()>& code) {
  static constexpr vdk::M4SehScope kScope[] = {
      {kFaultFunction + 0x10, kFaultFunction + 0x40, kFaultFilter, kFaultHandler}};
  // Cleared so that a run without a fault returns the defaults, not the previous run's record.
  seen_ = GuestFault{};
  vdk::PPCContext& c = ctx();
  const uint64_t r1 = c.r1.u64;
  vdk::M4SehRun(c, base(), kScope, [&](uint32_t label, vdk::M4SehBody& seh) {
    // Label 0 is the first entry, which runs the code; after the filter accepts a fault, the body
    // is entered again with the handler's label.
    if (label != 0) {
      seen_.faulted = label == kFaultHandler;
      if (!seen_.faulted) seh.UnknownLabel();
      return;
    }
    c.r1.u32 -= 0x100;  // the function's frame
    // Both 0x821F0010 here and the call at 0x821F0020 lie within the scope's range, 0x821F0010 to
    // 0x821F0040, so the scope covers the code.
    seh.Pc(kFaultFunction + 0x10);
    seh.Call(kFaultFunction + 0x20, code);
  });
  c.r1.u64 = r1;  // the handler block resumes in the frame; the function's epilogue is here
  return seen_;
}

void GuestFaultTest::CommitAcrossTheEdges() {
  Commit(0xDFFFF000, 0x2000);
  Commit(0xFFFFF000, 0x1000);
  Commit(0x00000000, 0x1000);
}

void GuestFaultTest::CommitBelowTheEdges() {
  Commit(0xDFFFF000, 0x1000);
  Commit(0xFFFFF000, 0x1000);
}
