// A fixture for entries whose body is empty: each is called on the register convention with
// arguments in every argument register, and must return at once, leaving every one as it was.
#pragma once

#include <cstdint>
#include <initializer_list>

#include <gtest/gtest.h>

#include "support/guest_test.h"

class EmptyEntryTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
  }

  // Calls each entry with r3 to r10 and f1 to f3 set and expects them unchanged afterwards.
  void ExpectReturnsAtOnce(std::initializer_list<uint32_t> entries) {
    for (const uint32_t entry : entries) {
      vdk::PPCRegister* const words[] = {&ctx().r3, &ctx().r4, &ctx().r5, &ctx().r6,
                                         &ctx().r7, &ctx().r8, &ctx().r9, &ctx().r10};
      for (uint64_t i = 0; i < 8; ++i)
        words[i]->u64 = 0x1111 * (i + 1);
      ctx().f1.f64 = 1.5;
      ctx().f2.f64 = -2.25;
      ctx().f3.f64 = 4096.0;
      CallRaw(entry);
      for (uint64_t i = 0; i < 8; ++i)
        EXPECT_EQ(words[i]->u64, 0x1111 * (i + 1)) << std::hex << entry << " r" << (i + 3);
      EXPECT_EQ(ctx().f1.f64, 1.5) << std::hex << entry;
      EXPECT_EQ(ctx().f2.f64, -2.25) << std::hex << entry;
      EXPECT_EQ(ctx().f3.f64, 4096.0) << std::hex << entry;
    }
  }
};
