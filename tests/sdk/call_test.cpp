// Calls by guest address from host code: through the function table to whatever is registered
// there, and loudly failing when nothing is.
#include <cstdint>

#include "support/guest_test.h"

namespace {

using vdk::guest::Call;
using vdk::guest::Entry;

// Another subsystem's entry, as its public header would declare it.
inline constexpr Entry<0x82189610, uint32_t(uint32_t size, uint32_t use_second)> kAllocate;
inline constexpr Entry<0x8218A000, float(float value, uint32_t times)> kScaleBy;
inline constexpr Entry<0x8218B000, vdk::guest::RawSignature> kRawEntry;

using CallTest = GuestTest;

TEST_F(CallTest, EntryCallsReachTheDoubleRegisteredAtItsAddress) {
  std::vector<std::pair<uint32_t, uint32_t>> calls;
  RegisterDouble(kAllocate, [&](uint32_t size, uint32_t use_second) {
    calls.emplace_back(size, use_second);
    return 0x82600000u + size;
  });
  EXPECT_EQ(kAllocate(0x40, 1), 0x82600040u);
  EXPECT_EQ(calls, (std::vector<std::pair<uint32_t, uint32_t>>{{0x40, 1}}));
}

TEST_F(CallTest, EntryCallsCarryFloatsBothWays) {
  RegisterDouble(kScaleBy,
                 [](float value, uint32_t times) { return value * static_cast<float>(times); });
  EXPECT_EQ(kScaleBy(1.25f, 3), 3.75f);
}

TEST_F(CallTest, RawEntriesRunOnTheRegistersAsTheCallerSetThem) {
  RegisterRawDouble(kRawEntry.kAddress,
                    [](vdk::PPCContext& c, uint8_t*) { c.r3.u64 = c.r4.u64 * 2; });
  ctx().r4.u64 = 21;
  kRawEntry(ctx(), base());
  EXPECT_EQ(ctx().r3.u64, 42u);
  EXPECT_EQ(ctx().ctr.u64, kRawEntry.kAddress);
}

TEST_F(CallTest, CallsSetTheHostReturnAddressAndTheCountRegister) {
  uint64_t lr = 0;
  RegisterRawDouble(0x82100010, [&](vdk::PPCContext& c, uint8_t*) { lr = c.lr; });
  Call<void()>(0x82100010);
  EXPECT_EQ(lr, vdk::guest::kHostReturnAddress);
  EXPECT_EQ(ctx().ctr.u64, 0x82100010u);
}

TEST_F(CallTest, CallsWithEightOrFewerArgumentsLeaveTheStackPointer) {
  uint32_t entry_sp = 0;
  RegisterRawDouble(0x82100020, [&](vdk::PPCContext& c, uint8_t*) { entry_sp = c.r1.u32; });
  const uint32_t sp = ctx().r1.u32;
  Call<void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      0x82100020, 1, 2, 3, 4, 5, 6, 7, 8);
  EXPECT_EQ(entry_sp, sp);
}

TEST_F(CallTest, NestedCallsFromTypedFunctionsUseTheCurrentThread) {
  // A typed double that itself calls another entry through the table.
  RegisterDouble(kAllocate, [](uint32_t size, uint32_t) { return size; });
  RegisterDouble<uint32_t(uint32_t)>(0x82100030,
                                     [](uint32_t n) { return kAllocate(n * 2, 0) + 1; });
  EXPECT_EQ(Call<uint32_t(uint32_t)>(0x82100030, 20), 41u);
}

using CallDeathTest = GuestTest;

TEST_F(CallDeathTest, CallToAnAddressWithNoFunctionFailsWithTheAddress) {
  EXPECT_DEATH(Call<uint32_t(uint32_t)>(0x82345678, 1), "82345678");
}

TEST_F(CallDeathTest, CallOutsideTheTableFailsWithTheAddress) {
  EXPECT_DEATH(Call<void()>(0x90001000), "90001000");
}

TEST_F(CallDeathTest, EntryWithNothingBuiltFailsWithItsAddress) {
  EXPECT_DEATH(kAllocate(16, 0), "82189610");
}

TEST_F(CallDeathTest, CallWithoutAGuestThreadFailsWithTheAddress) {
  EXPECT_DEATH(
      {
        vdk::runtime::GuestThread::Unbind();
        Call<void()>(0x82100040);
      },
      "82100040.*no guest thread");
}

}  // namespace
