// Shared pieces of the guest exception and guest jump tests: a fixture that records what guest
// filters and termination handlers saw, a guest function with scopes built from a table, and
// register patterns to tell a frame's registers from a callee's.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include <immintrin.h>

#include <vdk/m4_seh.h>

#include "support/guest_test.h"
#include "support/log_capture.h"

namespace tavo::test {

// Guest addresses nothing is committed at.
inline constexpr uint32_t kUnmapped = 0x40000000;
// In the function table's range, with no function.
inline constexpr uint32_t kMissingFunction = 0x82832600;

// What one guest filter or termination handler call saw.
struct GuestCall {
  std::string name;
  vdk::PPCRegister r1, r3, r4, r12, r14;
};

class ExceptionTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    mxcsr_ = _mm_getcsr();
  }
  void TearDown() override {
    _mm_setcsr(mxcsr_);
    GuestTest::TearDown();
  }

  // A guest filter at the address that answers the disposition in r3.
  void Filter(uint32_t address, std::string name, int32_t disposition) {
    RegisterRawDouble(address, [this, name, disposition](vdk::PPCContext& c, uint8_t*) {
      calls_.push_back(Seen(name, c));
      c.r3.s64 = disposition;
    });
  }
  // A guest termination handler at the address.
  void Finally(uint32_t address, std::string name) {
    RegisterRawDouble(address, [this, name](vdk::PPCContext& c, uint8_t*) {
      calls_.push_back(Seen(name, c));
      c.r3.u64 = 0;
      c.r14.u64 = 0xBAD;
    });
  }
  // Host code between guest frames records under the name as it unwinds.
  struct HostFrame {
    ExceptionTest& test;
    std::string name;
    ~HostFrame() { test.calls_.push_back({name, {}, {}, {}, {}, {}}); }
  };

  // A guest function with the scopes: the prologue takes a 0x100-byte frame, then the body calls
  // `callee` at call_pc. A resume calls `resume` with the label, which answers whether the label
  // is one of the function's.
  void GuestFrame(std::span<const vdk::M4SehScope> scopes, uint32_t call_pc,
                  const std::function<void()>& callee,
                  const std::function<bool(uint32_t)>& resume = {}) {
    vdk::PPCContext& c = ctx();
    vdk::M4SehRun(c, base(), scopes, [&](uint32_t label, vdk::M4SehBody& seh) {
      if (label != 0) {
        if (!resume || !resume(label)) seh.UnknownLabel();
        return;
      }
      c.r1.u32 -= 0x100;
      seh.Pc(call_pc - 4);
      seh.Call(call_pc, callee);
      c.r1.u32 += 0x100;
    });
  }

  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const GuestCall& call : calls_)
      names.push_back(call.name);
    return names;
  }

  static GuestCall Seen(const std::string& name, const vdk::PPCContext& c) {
    return {name, c.r1, c.r3, c.r4, c.r12, c.r14};
  }

  std::vector<GuestCall> calls_;
  LogCapture log_;
  ScopedLogLevel krnl_level_{vdk::exceptions::KernelLog(), spdlog::level::info};

 private:
  uint32_t mxcsr_ = 0;
};

// Register patterns: a frame's own values, and what a callee leaves behind.
inline void FillFrameRegisters(vdk::PPCContext& c) {
  c.r2.u64 = 0x2222;
  c.r13.u64 = 0x1313;
  for (unsigned i = 14; i < 32; ++i) {
    c.Gpr(i).u64 = 0x1400 + i;
    c.Fpr(i).f64 = 14.5 + i;
  }
  for (unsigned i = 0; i < 128; ++i)
    c.v[i].u32[0] = 0x100 + i;
  c.cr2 = {1, 0, 0, 1};
  c.cr3 = {0, 1, 0, 1};
  c.cr4 = {0, 0, 1, 1};
  // Round toward zero, denormals kept.
  c.fpcr = 0x1F80 | 0x6000;
  _mm_setcsr(c.fpcr);
}

inline void Clobber(vdk::PPCContext& c) {
  c.r1.u32 -= 0x200;
  c.r2.u64 = c.r13.u64 = 0xDEAD;
  for (unsigned i = 14; i < 32; ++i) {
    c.Gpr(i).u64 = 0xDEAD;
    c.Fpr(i).f64 = -1.0;
  }
  for (unsigned i = 0; i < 128; ++i)
    c.v[i].u32[0] = 0xDEAD;
  c.cr2 = c.cr3 = c.cr4 = {0, 0, 0, 0};
  // Vector mode: flush-to-zero and denormals-are-zero, round to nearest.
  c.fpcr = 0x1F80 | 0x8040;
  _mm_setcsr(c.fpcr);
}

}  // namespace tavo::test
