// The adapters generated from typed signatures, and Call's marshalling, against the guest calling
// convention: argument slots, floating-point registers, stack slots from 9 on, result extension.
#include <cstdint>
#include <tuple>

#include "support/guest_test.h"

namespace {

using vdk::guest::Call;
using vdk::guest::HostFunction;

constexpr uint32_t kTarget = 0x82100000;

// Twelve slots: floats interleaved with integers, three integer slots and one float beyond 8.
using Mixed = std::tuple<uint32_t, float, int16_t, double, uint8_t, float, int32_t, uint32_t,
                         uint32_t, float, int8_t, uint64_t>;
Mixed g_seen;

int32_t TakeMixed(uint32_t a1, float f1, int16_t a3, double f2, uint8_t a5, float f3, int32_t a7,
                  uint32_t a8, uint32_t a9, float f4, int8_t a11, uint64_t a12) {
  g_seen = {a1, f1, a3, f2, a5, f3, a7, a8, a9, f4, a11, a12};
  return -7;
}

using AdapterTest = GuestTest;

TEST_F(AdapterTest, ReadsMixedArgumentsFromRegistersAndStackSlots) {
  vdk::PPCContext& c = ctx();
  vdk::guest::StackFrame caller(c, base(), 4 * 8);  // the caller's frame holds slots 9 to 12
  const uint32_t sp = c.r1.u32;
  c.r3.u64 = 0xFFFFFFFF'00000011;  // only the low 32 bits count
  c.r4.u64 = 0xBAD;                // slot 2 is a float: r4 carries nothing
  c.r5.u64 = 0x12348001;           // low 16 bits, signed
  c.r6.u64 = 0xBAD;
  c.r7.u64 = 0x1FF;
  c.r8.u64 = 0xBAD;
  c.r9.u64 = 0xFFFFFFFE;
  c.r10.u64 = 0x80000000;
  c.f1.f64 = 1.5;
  c.f2.f64 = 0.1;
  c.f3.f64 = -2.25;
  c.f4.f64 = 8.0;
  PlantU32(sp + 84, 0xA9A9A9A9);           // slot 9
  PlantU32(sp + 92, 0xBAD);                // slot 10 is a float: its word carries nothing
  PlantU32(sp + 100, 0x000000F5);          // slot 11: low byte, signed
  PlantU64(sp + 104, 0x0102030405060708);  // slot 12: the whole doubleword

  HostFunction<&TakeMixed>()(c, base());

  EXPECT_EQ(g_seen, Mixed(0x11, 1.5f, int16_t{-32767}, 0.1, 0xFF, -2.25f, -2, 0x80000000,
                          0xA9A9A9A9, 8.0f, int8_t{-11}, 0x0102030405060708));
  EXPECT_EQ(c.r3.s64, -7);
  EXPECT_EQ(c.r1.u32, sp);
}

TEST_F(AdapterTest, CallPlacesMixedArgumentsWhereTheConventionSays) {
  uint32_t entry_sp = 0;
  std::vector<uint64_t> gprs;
  std::vector<double> fprs;
  std::vector<uint64_t> stack_slots;
  RegisterRawDouble(kTarget, [&](vdk::PPCContext& c, uint8_t*) {
    entry_sp = c.r1.u32;
    gprs = {c.r3.u64, c.r5.u64, c.r7.u64, c.r9.u64, c.r10.u64};
    fprs = {c.f1.f64, c.f2.f64, c.f3.f64, c.f4.f64};
    stack_slots = {ReadU64(entry_sp + 80), ReadU64(entry_sp + 96), ReadU64(entry_sp + 104)};
    EXPECT_EQ(c.lr, vdk::guest::kHostReturnAddress);
    c.r3.u64 = 5;
  });
  const uint32_t sp_before = ctx().r1.u32;

  const int32_t result = Call<int32_t(uint32_t, float, int16_t, double, uint8_t, float, int32_t,
                                      uint32_t, uint32_t, float, int8_t, uint64_t)>(
      kTarget, 0x11u, 1.5f, int16_t{-2}, 0.1, uint8_t{0xFF}, -2.25f, -2, 0x80000000u, 0xA9A9A9A9u,
      8.0f, int8_t{-11}, uint64_t{0x0102030405060708});

  EXPECT_EQ(result, 5);
  EXPECT_EQ(gprs, (std::vector<uint64_t>{0x11, 0xFFFFFFFFFFFFFFFE, 0xFF, 0xFFFFFFFFFFFFFFFE,
                                         0x80000000}));
  EXPECT_EQ(fprs, (std::vector<double>{1.5, 0.1, -2.25, 8.0}));
  EXPECT_EQ(stack_slots,
            (std::vector<uint64_t>{0xA9A9A9A9, 0xFFFFFFFFFFFFFFF5, 0x0102030405060708}));
  // A frame of its own below the caller's r1, 16-byte aligned, with the back chain; r1 restored.
  EXPECT_LT(entry_sp, sp_before);
  EXPECT_EQ(entry_sp % 16, 0u);
  EXPECT_GE(sp_before - entry_sp, vdk::guest::kMinFrameSize + 4 * 8);
  EXPECT_EQ(ReadU32(entry_sp), sp_before);
  EXPECT_EQ(ctx().r1.u32, sp_before);
}

TEST_F(AdapterTest, CallAndAdapterRoundTripTwelveSlots) {
  RegisterTyped<&TakeMixed>(kTarget);
  const int32_t result =
      Call<int32_t(uint32_t, float, int16_t, double, uint8_t, float, int32_t, uint32_t, uint32_t,
                   float, int8_t, uint64_t)>(kTarget, 1u, 2.5f, int16_t{-3}, 4.25, uint8_t{5}, 6.5f,
                                             -7, 8u, 9u, 10.5f, int8_t{-11}, uint64_t{12});
  EXPECT_EQ(result, -7);
  EXPECT_EQ(g_seen, Mixed(1, 2.5f, -3, 4.25, 5, 6.5f, -7, 8, 9, 10.5f, -11, 12));
}

float g_seen_float;
uint32_t g_seen_tenth;
void TakeFloatInSlotNine(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                         uint32_t, float f, uint32_t tenth) {
  g_seen_float = f;
  g_seen_tenth = tenth;
}

TEST_F(AdapterTest, FloatArgumentsBeyondSlotEightStayInRegisters) {
  // Eight integers fill r3..r10; the float in slot 9 still arrives in f1, and slot 10 is on the
  // stack at +92.
  vdk::PPCContext& c = ctx();
  vdk::guest::StackFrame caller(c, base(), 2 * 8);
  c.f1.f64 = 3.5;
  PlantU32(c.r1.u32 + 92, 77);
  HostFunction<&TakeFloatInSlotNine>()(c, base());
  EXPECT_EQ(g_seen_float, 3.5f);
  EXPECT_EQ(g_seen_tenth, 77u);
}

// Results: every integer type extends into all 64 bits of r3 as its type says.
template <typename T, T kValue>
T Return() {
  return kValue;
}

struct ResultCase {
  const char* name;
  vdk::GuestFunction fn;
  uint64_t r3;
};

TEST_F(AdapterTest, IntegerResultsExtendAsTheirTypeSays) {
  const ResultCase cases[] = {
      {"int8 -1", HostFunction<&Return<int8_t, -1>>(), 0xFFFFFFFFFFFFFFFF},
      {"int8 127", HostFunction<&Return<int8_t, 127>>(), 0x7F},
      {"uint8 0xFF", HostFunction<&Return<uint8_t, 0xFF>>(), 0xFF},
      {"int16 -2", HostFunction<&Return<int16_t, -2>>(), 0xFFFFFFFFFFFFFFFE},
      {"uint16 0xFFFF", HostFunction<&Return<uint16_t, 0xFFFF>>(), 0xFFFF},
      {"int32 min", HostFunction<&Return<int32_t, INT32_MIN>>(), 0xFFFFFFFF80000000},
      {"uint32 0x80000000", HostFunction<&Return<uint32_t, 0x80000000u>>(), 0x80000000},
      {"bool true", HostFunction<&Return<bool, true>>(), 1},
      {"bool false", HostFunction<&Return<bool, false>>(), 0},
  };
  for (const ResultCase& tc : cases) {
    ctx().r3.u64 = 0xDEADBEEFDEADBEEF;
    tc.fn(ctx(), base());
    EXPECT_EQ(ctx().r3.u64, tc.r3) << tc.name;
  }
}

float ReturnTenthF() {
  return 0.1f;
}
double ReturnTenth() {
  return 0.1;
}
vdk::GuestPtr<int> ReturnPointer() {
  return vdk::GuestPtr<int>(0x82001234);
}

TEST_F(AdapterTest, FloatResultsComeBackInF1AsDoubles) {
  HostFunction<&ReturnTenthF>()(ctx(), base());
  EXPECT_EQ(ctx().f1.f64, static_cast<double>(0.1f));  // the float, widened: not 0.1
  HostFunction<&ReturnTenth>()(ctx(), base());
  EXPECT_EQ(ctx().f1.f64, 0.1);
}

TEST_F(AdapterTest, PointerResultsAreZeroExtendedAddresses) {
  ctx().r3.u64 = ~0ull;
  HostFunction<&ReturnPointer>()(ctx(), base());
  EXPECT_EQ(ctx().r3.u64, 0x82001234u);
}

TEST_F(AdapterTest, CallReadsResultsWithTheirType) {
  RegisterRawDouble(kTarget,
                    [](vdk::PPCContext& c, uint8_t*) { c.r3.u64 = 0x1234'5678'0000'01FF; });
  EXPECT_EQ(Call<int8_t()>(kTarget), -1);
  EXPECT_EQ(Call<uint16_t()>(kTarget), 0x01FF);
  EXPECT_EQ(Call<bool()>(kTarget), true);
  EXPECT_EQ(Call<uint32_t()>(kTarget), 0x000001FFu);
  RegisterRawDouble(kTarget + 4, [](vdk::PPCContext& c, uint8_t*) { c.r3.u64 = 0x100; });
  EXPECT_EQ(Call<bool()>(kTarget + 4), false);  // callers test only the low byte
}

bool g_seen_bool;
void TakeBool(bool b) {
  g_seen_bool = b;
}

TEST_F(AdapterTest, BoolArgumentsTestTheLowByte) {
  ctx().r3.u64 = 0x100;
  HostFunction<&TakeBool>()(ctx(), base());
  EXPECT_FALSE(g_seen_bool);
  ctx().r3.u64 = 0x2;
  HostFunction<&TakeBool>()(ctx(), base());
  EXPECT_TRUE(g_seen_bool);
}

}  // namespace
