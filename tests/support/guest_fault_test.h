// GuestFaultTest: GuestTest with a guest frame that catches guest access violations, for tests of
// code that must fault cleanly rather than touch memory it should not. RunCatchingFault runs the
// code inside a guest function with one exception scope whose filter (a test double) reads the
// guest exception record a guest filter gets and takes the exception.
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>

#include <vdk/m4_seh.h>

#include "support/guest_test.h"

// What the guest filter saw; faulted is false when the code ran to its end.
struct GuestFault {
  bool faulted = false;
  uint32_t code = 0;
  uint32_t parameter_count = 0;
  uint32_t kind = 0;     // 0 read, 1 write
  uint32_t address = 0;  // the guest address
  friend bool operator==(const GuestFault&, const GuestFault&) = default;
  friend std::ostream& operator<<(std::ostream& os, const GuestFault& f) {
    return os << (f.faulted ? "fault" : "no fault") << " code=" << std::hex << f.code
              << " parameters=" << f.parameter_count << " kind=" << f.kind
              << " address=" << f.address;
  }
};

class GuestFaultTest : public GuestTest {
 protected:
  // The guest function around the code, its filter and its handler block.
  static constexpr uint32_t kFaultFunction = 0x821F0000;
  static constexpr uint32_t kFaultFilter = 0x821F0100;
  static constexpr uint32_t kFaultHandler = kFaultFunction + 0x50;

  void SetUp() override;
  void TearDown() override;

  GuestFault RunCatchingFault(const std::function<void()>& code);

  // Guest memory on both sides of the two edges of the host mapping: 0xDFFFF000-0xE0000FFF (the
  // physical view starts at 0xE0000000), 0xFFFFF000-0xFFFFFFFF and 0x00000000-0x00000FFF (where
  // addresses wrap to).
  void CommitAcrossTheEdges();
  // Only the near side of each edge: 0xDFFFF000-0xDFFFFFFF and 0xFFFFF000-0xFFFFFFFF.
  void CommitBelowTheEdges();

  // An access violation as a guest filter sees it.
  static GuestFault AccessViolation(uint32_t kind, uint32_t address) {
    return {true, 0xC0000005, 2, kind, address};
  }

 private:
  GuestFault seen_;
  uint32_t mxcsr_ = 0;
};
