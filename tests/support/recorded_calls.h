// RecordedCallsTest: a GuestTest that records the calls of routines it stands in for, in order,
// with the argument registers each saw. Tests of code that drives many other routines plant a
// recording double at each callee's address and compare the call order with the one expected.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "support/guest_test.h"

class RecordedCallsTest : public GuestTest {
 protected:
  // One recorded call: the routine's address and the argument registers it saw.
  struct Call {
    uint32_t address;
    std::array<uint32_t, 8> r;  // r3..r10
    std::array<double, 8> f;    // f1..f8
    uint32_t R(int n) const { return r[n - 3]; }
    float F(int n) const { return static_cast<float>(f[n - 1]); }
  };

  // Records every call of the routine at address; it answers result in r3 and f1.
  void RecordCalls(uint32_t address, uint32_t result = 0, double float_result = 0.0) {
    RegisterRawDouble(address, [this, address, result, float_result](vdk::PPCContext& c,
                                                                     uint8_t*) {
      Record(address, c);
      c.r3.u64 = result;
      c.f1.f64 = float_result;
    });
  }
  void RecordCalls(std::initializer_list<uint32_t> addresses) {
    for (const uint32_t address : addresses) RecordCalls(address);
  }
  // Appends a call of address with the registers of c: for doubles that do more than record.
  void Record(uint32_t address, const vdk::PPCContext& c) {
    Call call{address, {}, {}};
    for (int i = 0; i < 8; ++i) {
      call.r[i] = c.Gpr(3 + i).u32;
      call.f[i] = c.Fpr(1 + i).f64;
    }
    calls_.push_back(call);
  }

  // The addresses called, in order.
  std::vector<uint32_t> CallOrder() const {
    std::vector<uint32_t> out;
    out.reserve(calls_.size());
    for (const Call& call : calls_) out.push_back(call.address);
    return out;
  }
  // The addresses called, in order, of those listed (calls of others left out).
  std::vector<uint32_t> CallOrderOf(std::initializer_list<uint32_t> addresses) const {
    std::vector<uint32_t> out;
    for (const Call& call : calls_) {
      for (const uint32_t address : addresses) {
        if (call.address == address) {
          out.push_back(address);
          break;
        }
      }
    }
    return out;
  }
  // The recorded calls of one routine, in order.
  std::vector<Call> CallsOf(uint32_t address) const {
    std::vector<Call> out;
    for (const Call& call : calls_) {
      if (call.address == address) out.push_back(call);
    }
    return out;
  }
  void ClearCalls() { calls_.clear(); }

  std::vector<Call> calls_;
};
