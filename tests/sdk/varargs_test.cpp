// Calls to and from variadic guest functions: every variadic argument, a double included, takes
// the next integer slot (its register, or its stack doubleword from slot 9 on) and never a
// floating-point register; a typed variadic function reads them with a cursor and can hand the
// rest on as a guest va_list.
#include <cstdint>
#include <string>
#include <vector>

#include <vdk/guest/varargs.h>
#include <vdkruntime/crt/format.h>

#include "support/guest_test.h"

namespace {

using vdk::GuestPtr;
using vdk::guest::Call;
using vdk::guest::Entry;
using vdk::guest::HostFunction;
using vdk::guest::VarArgs;

constexpr uint32_t kTarget = 0x82100000;
constexpr uint32_t kVaListTarget = 0x82100040;
constexpr uint64_t kBits2_5 = 0x4004000000000000;     // 2.5
constexpr uint64_t kBits1_5 = 0x3FF8000000000000;     // 1.5 (a float, promoted)
constexpr uint64_t kBitsMinus3 = 0xC008000000000000;  // -3.0
constexpr uint64_t kSentinel = 0x5EE5EE5EE5EE5EE5;

class VarArgsTest : public GuestTest {
 protected:
  // Every general register r3..r10 and f1..f4 at entry of kTarget, and the stack slots from 9 on.
  void RecordEntry(uint32_t stack_slots = 0) {
    RegisterRawDouble(kTarget, [this, stack_slots](vdk::PPCContext& c, uint8_t*) {
      entry_sp_ = c.r1.u32;
      gprs_.clear();
      for (unsigned r = 3; r <= 10; ++r)
        gprs_.push_back(c.Gpr(r).u64);
      fprs_ = {c.f1.u64, c.f2.u64, c.f3.u64, c.f4.u64};
      stack_.clear();
      for (uint32_t i = 0; i < stack_slots; ++i)
        stack_.push_back(ReadU64(entry_sp_ + 80 + 8 * i));
      c.r3.u64 = 99;
    });
    for (unsigned f = 1; f <= 4; ++f)
      ctx().Fpr(f).u64 = kSentinel;
  }

  uint32_t entry_sp_ = 0;
  std::vector<uint64_t> gprs_;
  std::vector<uint64_t> fprs_;
  std::vector<uint64_t> stack_;
};

TEST_F(VarArgsTest, VariadicArgumentsTakeIntegerSlotsDoublesIncluded) {
  RecordEntry(3);
  const uint32_t sp = ctx().r1.u32;

  const int32_t result = Call<int32_t(uint32_t, VarArgs)>(
      kTarget, 0x11u, int32_t{-2}, 2.5, 1.5f, uint64_t{0x0102030405060708},
      GuestPtr<void>(0x82001234), int8_t{-1}, true, /* slot 9 */ -3.0, /* slot 10 */ 7u,
      /* slot 11 */ int16_t{-4});

  EXPECT_EQ(result, 99);
  EXPECT_EQ(gprs_, (std::vector<uint64_t>{0x11, 0xFFFFFFFFFFFFFFFE, kBits2_5, kBits1_5,
                                          0x0102030405060708, 0x82001234, 0xFFFFFFFFFFFFFFFF, 1}));
  EXPECT_EQ(fprs_, (std::vector<uint64_t>{kSentinel, kSentinel, kSentinel, kSentinel}))
      << "a variadic double went into a floating-point register";
  EXPECT_EQ(stack_, (std::vector<uint64_t>{kBitsMinus3, 7, 0xFFFFFFFFFFFFFFFC}));
  EXPECT_LT(entry_sp_, sp);
  EXPECT_EQ(ReadU32(entry_sp_), sp);  // a frame of its own for the stack slots
  EXPECT_EQ(ctx().r1.u32, sp);
}

TEST_F(VarArgsTest, FixedArgumentsKeepTheirPlacesBeforeTheVariadicOnes) {
  RecordEntry();
  Call<void(float, uint32_t, VarArgs)>(kTarget, 1.25f, 7u, 3.0, 4u);
  EXPECT_EQ(fprs_[0], 0x3FF4000000000000u);  // the fixed float in f1 (1.25)
  EXPECT_EQ(fprs_[1], kSentinel);
  EXPECT_EQ(gprs_[1], 7u);                   // slot 2: r4
  EXPECT_EQ(gprs_[2], 0x4008000000000000u);  // slot 3: the bits of 3.0 in r5
  EXPECT_EQ(gprs_[3], 4u);
}

TEST_F(VarArgsTest, AVariadicCallWithNoFurtherArgumentsIsAPlainCall) {
  RecordEntry();
  const uint32_t sp = ctx().r1.u32;
  Call<void(uint32_t, VarArgs)>(kTarget, 5u);
  EXPECT_EQ(gprs_[0], 5u);
  EXPECT_EQ(entry_sp_, sp);
}

// A typed variadic function: what it read, in order.
std::vector<std::string> g_read;

int32_t ReadMixed(uint32_t count, VarArgs args) {
  g_read.clear();
  g_read.push_back(std::to_string(args.Next<int32_t>()));
  g_read.push_back(std::to_string(args.Next<double>()));
  g_read.push_back(std::to_string(args.Next<float>()));
  g_read.push_back(std::to_string(args.Next<int16_t>()));
  g_read.push_back(std::to_string(args.Next<bool>()));
  g_read.push_back(std::to_string(args.Next<GuestPtr<void>>().address()));
  g_read.push_back(std::to_string(args.Next<uint64_t>()));
  g_read.push_back(std::to_string(args.Next<uint32_t>()));  // slot 9: the word at +84
  g_read.push_back(std::to_string(args.Next<double>()));    // slot 10: the doubleword at +88
  return static_cast<int32_t>(args.consumed() + count);
}

TEST_F(VarArgsTest, ATypedVariadicFunctionReadsRegistersThenStackSlots) {
  vdk::PPCContext& c = ctx();
  vdk::guest::StackFrame caller(c, base(), 2 * 8);
  const uint32_t sp = c.r1.u32;
  c.r3.u64 = 100;
  c.r4.u64 = 0xFFFFFFFF'FFFFFFF9;  // -7
  c.r5.u64 = kBits2_5;
  c.r6.u64 = kBits1_5;
  c.r7.u64 = 0x12348001;  // low 16 bits: -32767
  c.r8.u64 = 0x100;       // bool: the low byte, false
  c.r9.u64 = 0x82001234;
  c.r10.u64 = 0x0102030405060708;
  c.f1.f64 = 9.0;                         // floating-point registers carry nothing here
  PlantU64(sp + 80, 0xBAD000000000002A);  // slot 9: 32-bit value in the low word
  PlantU64(sp + 88, kBitsMinus3);         // slot 10

  HostFunction<&ReadMixed>()(c, base());

  EXPECT_EQ(g_read, (std::vector<std::string>{
                        "-7", "2.500000", "1.500000", "-32767", "0", std::to_string(0x82001234),
                        std::to_string(0x0102030405060708ull), "42", "-3.000000"}));
  EXPECT_EQ(c.r3.s64, 109);
}

inline constexpr Entry<0x82100080, int32_t(uint32_t count, VarArgs)> kReadMixed;

TEST_F(VarArgsTest, AVariadicEntryReachesTheRegisteredFunction) {
  RegisterTyped<&ReadMixed>(kReadMixed.kAddress);
  const int32_t result =
      kReadMixed(1u, -7, 2.5, 1.5f, int16_t{-32767}, false, GuestPtr<void>(0x82001234),
                 uint64_t{0x0102030405060708}, 42u, -3.0);
  EXPECT_EQ(result, 10);
  EXPECT_EQ(g_read, (std::vector<std::string>{
                        "-7", "2.500000", "1.500000", "-32767", "0", std::to_string(0x82001234),
                        std::to_string(0x0102030405060708ull), "42", "-3.000000"}));
}

TEST_F(VarArgsTest, TheCursorKeepsTheArgumentsWhileTheFunctionCallsOthers) {
  RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t)>(
      kTarget, [](uint32_t a, uint32_t b, uint32_t c) { return a + b + c; });
  std::vector<uint32_t> read;
  RegisterDouble<void(VarArgs)>(kVaListTarget + 0x40, [&](VarArgs args) {
    read.push_back(args.NextWord());
    // A nested call overwrites r3..r5 and a guest local moves r1 before the rest is read.
    vdk::guest::StackLocal<vdk::be_u32> local;
    read.push_back(Call<uint32_t(uint32_t, uint32_t, uint32_t)>(kTarget, 100, 200, 300));
    for (int i = 0; i < 9; ++i)
      read.push_back(args.NextWord());
  });
  Call<void(VarArgs)>(kVaListTarget + 0x40, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u);
  EXPECT_EQ(read, (std::vector<uint32_t>{1, 600, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
}

TEST_F(VarArgsTest, TheRestHandedOnAsAVaListReadsInOrderAcrossTheStackSlots) {
  // A function taking a va_list reads it as the console's do: one doubleword after another. It
  // may first store its own registers into its caller's argument slots, as guest code may.
  std::vector<uint64_t> from_list;
  uint32_t list_address = 0;
  RegisterRawDouble(kVaListTarget + 0x80, [&](vdk::PPCContext& c, uint8_t*) {
    for (uint32_t slot = 1; slot <= 8; ++slot)
      PlantU64(c.r1.u32 + 8 + 8 * slot, 0xC1C1C1C1C1C1C1C1);
  });
  RegisterDouble<void(uint32_t, uint32_t)>(kVaListTarget, [&](uint32_t count, uint32_t va_list) {
    list_address = va_list;
    Call<void()>(kVaListTarget + 0x80);
    VarArgs list = VarArgs::FromVaList(base(), va_list);
    for (uint32_t i = 0; i < count; ++i)
      from_list.push_back(list.NextDoubleword());
  });
  // The variadic front end reads its first argument itself and hands the others on.
  uint32_t entry_sp = 0;
  RegisterDouble<void(uint32_t, VarArgs)>(kTarget, [&](uint32_t count, VarArgs args) {
    entry_sp = vdk::guest::Ctx().r1.u32;
    args.NextWord();
    const vdk::guest::GuestVaList list = args.VaList();
    Call<void(uint32_t, uint32_t)>(kVaListTarget, count - 1, list.address());
  });

  const uint32_t sp = ctx().r1.u32;
  Call<void(uint32_t, VarArgs)>(kTarget, 10u, 0xAAu, 2.5, 3u, 4u, 5u, 6u, int32_t{-8},
                                /* slot 9 */ 9u, /* slot 10 */ -3.0, /* slot 11 */ 11u);

  EXPECT_EQ(from_list,
            (std::vector<uint64_t>{kBits2_5, 3, 4, 5, 6, 0xFFFFFFFFFFFFFFF8, 9, kBitsMinus3, 11}));
  EXPECT_EQ(list_address, entry_sp + 32) << "slot 3's doubleword in the caller's argument slots";
  EXPECT_EQ(ctx().r1.u32, sp);
}

TEST_F(VarArgsTest, HostSlotsReadAsGivenThenZeroAndHaveNoVaList) {
  VarArgs args = VarArgs::FromHost({-1, 2.5, 3u});
  EXPECT_EQ(args.NextInt(), -1);
  EXPECT_EQ(args.NextDouble(), 2.5);
  EXPECT_EQ(args.NextWord(), 3u);
  EXPECT_EQ(args.NextDoubleword(), 0u);
  EXPECT_EQ(args.consumed(), 4u);
  EXPECT_EQ(args.VaList().address(), 0u);
}

TEST_F(VarArgsTest, TheCRuntimesGuestSprintfReadsAVariadicCallFromHostCode) {
  constexpr uint32_t kSprintf = 0x82100100;
  constexpr uint32_t kBuffer = 0x82600000;
  constexpr uint32_t kFormat = 0x82600100;
  constexpr uint32_t kText = 0x82600200;
  RegisterRaw(kSprintf, &vdk::crt::GuestSprintf);
  PlantString(kFormat, "%d|%.2f|%s|%x|%d|%d|%d|%d|%.1f");
  PlantString(kText, "ok");

  const int32_t length = Call<int32_t(uint32_t, uint32_t, VarArgs)>(
      kSprintf, kBuffer, kFormat, -5, 2.5, kText, 0xBEEFu, 1, 2, 3, /* slot 10 */ 4,
      /* slot 11 */ 0.5f);

  EXPECT_EQ(ReadString(kBuffer), "-5|2.50|ok|beef|1|2|3|4|0.5");
  EXPECT_EQ(length, 27);
}

}  // namespace
