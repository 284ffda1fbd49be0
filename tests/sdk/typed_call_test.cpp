// Calls that know their target's signature: straight to the typed function the registry installed,
// with no register written; through the registers to anything else (another signature, a test
// double, a raw or variadic function), and raw guest code reaching typed functions as before.
#include <cstdint>
#include <string>

#include <vdk/guest/method.h>
#include <vdk/trace.h>

#include "support/guest_test.h"

namespace {

using vdk::GuestPtr;
using vdk::guest::Call;
using vdk::guest::Entry;
using vdk::guest::HostFunction;
using vdk::guest::Registry;
using vdk::guest::TypedHostFunction;
using vdk::guest::VarArgs;
using vdk::runtime::ReadTypedTable;
using vdk::runtime::TagOf;

using CombineFn = uint32_t(uint32_t a, uint32_t b);
inline constexpr Entry<0x82100300, CombineFn> kCombine;
inline constexpr Entry<0x82100304, float(float value, uint32_t times)> kScale;
inline constexpr Entry<0x82100308, uint32_t(uint32_t count, VarArgs)> kSum;
inline constexpr Entry<0x8210030C, vdk::guest::RawSignature> kRawTwice;

uint32_t Combine(uint32_t a, uint32_t b) {
  vdk::guest::Enter(kCombine);
  return a * 3 + b;
}
VDK_GUEST_FUNCTION(kCombine, Combine);

float Scale(float value, uint32_t times) {
  vdk::guest::Enter(kScale);
  return value * static_cast<float>(times);
}
VDK_GUEST_FUNCTION(kScale, Scale);

uint32_t Sum(uint32_t count, VarArgs args) {
  vdk::guest::Enter(kSum);
  uint32_t total = 0;
  for (uint32_t i = 0; i < count; ++i)
    total += args.NextWord();
  return total;
}
VDK_GUEST_FUNCTION(kSum, Sum);

void RawTwice(vdk::PPCContext& ctx, uint8_t*) {
  vdk::guest::Enter(kRawTwice, ctx);
  ctx.r3.u64 *= 2;
}
VDK_GUEST_FUNCTION(kRawTwice, RawTwice);

constexpr uint64_t kUntouched = 0x5EED5EED5EED5EEDull;

class TypedCallTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
  }

  // Marks the registers a register-convention call writes, so that a test sees which path ran.
  void MarkRegisters() {
    ctx().r3.u64 = kUntouched;
    ctx().r4.u64 = kUntouched;
    ctx().f1.f64 = -1.0;
    ctx().ctr.u64 = 0;
    ctx().lr = 0x82000010;
  }
  bool RegistersUntouched() {
    return ctx().r3.u64 == kUntouched && ctx().r4.u64 == kUntouched && ctx().f1.f64 == -1.0 &&
           ctx().ctr.u64 == 0 && ctx().lr == 0x82000010;
  }
};

TEST_F(TypedCallTest, CallsWithTheRegisteredSignatureGoStraightToTheFunction) {
  MarkRegisters();
  const uint32_t r1 = ctx().r1.u32;
  EXPECT_EQ(kCombine(4, 5), 17u);
  EXPECT_TRUE(RegistersUntouched());
  EXPECT_EQ(ctx().r1.u32, r1);
  // The function's own trace hook ran: the fault log names it as the last function entered.
  EXPECT_EQ(std::string(vdk::trace::LastFunction()), "__imp__sub_82100300");
  EXPECT_EQ(vdk::trace::LastContext(), &ctx());

  // A function pointer with the same signature, and floats both ways.
  const uint32_t target = kCombine.kAddress;
  EXPECT_EQ(Call<CombineFn>(target, 1, 2), 5u);
  EXPECT_EQ(kScale(1.25f, 3), 3.75f);
  EXPECT_TRUE(RegistersUntouched());
}

TEST_F(TypedCallTest, ASignatureMismatchTakesTheRegisterPath) {
  struct Case {
    const char* what;
    uint64_t (*call)();
    uint64_t expected;
  };
  const Case cases[] = {
      {"signed result",
       [] { return uint64_t(uint32_t(Call<int32_t(uint32_t, uint32_t)>(0x82100300, 4, 5))); }, 17},
      {"pointer argument",
       [] { return uint64_t(Call<uint32_t(GuestPtr<vdk::be_u32>, uint32_t)>(0x82100300, GuestPtr<vdk::be_u32>(4), 5)); },
       17},
      {"no result",
       [] {
         Call<void(uint32_t, uint32_t)>(0x82100300, 4, 5);
         return uint64_t{17};
       },
       17},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MarkRegisters();
    EXPECT_EQ(c.call(), c.expected);
    EXPECT_EQ(ctx().ctr.u64, kCombine.kAddress);
    EXPECT_EQ(ctx().lr, vdk::guest::kHostReturnAddress);
    EXPECT_EQ(ctx().r3.u32, 17u);  // the adapter stored the result
  }
}

TEST_F(TypedCallTest, AMethodWithATypedFaceOfItsSignatureGoesStraightToTheFunction) {
  // An object whose method table holds Combine in slot 1: the object is Combine's first argument.
  constexpr uint32_t kObject = 0x82600000;
  constexpr uint32_t kTable = 0x82601000;
  PlantU32(kObject, kTable);
  PlantU32(kTable + 4, kCombine.kAddress);
  constexpr vdk::guest::Method<1, CombineFn> kCombineMethod;
  MarkRegisters();
  EXPECT_EQ(kCombineMethod(kObject, 5), kObject * 3 + 5);
  EXPECT_TRUE(RegistersUntouched());
  // Another signature at the same slot goes through the registers.
  EXPECT_EQ(vdk::guest::CallMethod<int32_t(uint32_t, uint32_t)>(1, kObject, 5u),
            static_cast<int32_t>(kObject * 3 + 5));
  EXPECT_EQ(ctx().ctr.u64, kCombine.kAddress);
  EXPECT_EQ(ctx().lr, vdk::guest::kHostReturnAddress);
}

TEST_F(TypedCallTest, ADoubleOverABuiltFunctionAnswersTypedAndRawCallsAlike) {
  uint32_t calls = 0;
  RegisterDouble(kCombine, [&](uint32_t a, uint32_t b) {
    ++calls;
    return a * 100 + b;
  });
  EXPECT_EQ(kCombine(4, 5), 405u);
  EXPECT_EQ(Call<CombineFn>(kCombine.kAddress, 6, 7), 607u);
  ctx().r3.u64 = 8;
  ctx().r4.u64 = 9;
  CallRaw(kCombine.kAddress);
  EXPECT_EQ(ctx().r3.u64, 809u);
  EXPECT_EQ(calls, 3u);

  // A raw double as well.
  RegisterRawDouble(kCombine.kAddress, [](vdk::PPCContext& c, uint8_t*) { c.r3.u64 = 1; });
  EXPECT_EQ(kCombine(4, 5), 1u);
  EXPECT_EQ(ReadTypedTable(kCombine.kAddress).fn, nullptr);
}

TEST_F(TypedCallTest, RawGuestCodeCallingATypedFunctionStillWorks) {
  // Raw code sets the argument registers and branches through the table to the adapter.
  RegisterRawDouble(0x82100400, [](vdk::PPCContext& c, uint8_t* b) {
    c.r3.u64 = c.r3.u64 + 1;
    c.r4.u64 = 5;
    vdk::ppc::CallIndirect(c, b, kCombine.kAddress, 0x82100414);
    c.r3.u64 = c.r3.u64 * 10;
  });
  ctx().r3.u64 = 3;
  CallRaw(0x82100400);
  EXPECT_EQ(ctx().r3.u64, 170u);
  EXPECT_EQ(ctx().lr, 0x82100414u);
  EXPECT_EQ(std::string(vdk::trace::LastFunction()), "__imp__sub_82100300");
}

TEST_F(TypedCallTest, OnlyTypedFixedSignaturesHaveATypedFace) {
  EXPECT_EQ(ReadTypedTable(kCombine.kAddress).tag, TagOf<CombineFn>());
  EXPECT_EQ(ReadTypedTable(kSum.kAddress).fn, nullptr);
  EXPECT_EQ(ReadTypedTable(kRawTwice.kAddress).fn, nullptr);
  // Both still answer through the registers.
  EXPECT_EQ(kSum(3u, 1u, 2u, 3u), 6u);
  ctx().r3.u64 = 21;
  kRawTwice(ctx(), base());
  EXPECT_EQ(ctx().r3.u64, 42u);
}

using TypedInstallTest = GuestTest;

TEST_F(TypedInstallTest, TypedFacesJoinEntriesThatStillHoldTheRegisteredFunction) {
  Registry registry;
  registry.Add({0x82100500, HostFunction<&Combine>(), "Combine", __FILE__, __LINE__,
                TypedHostFunction<&Combine>()});
  registry.Add({0x82100504, HostFunction<&Combine>(), "Combine", __FILE__, __LINE__,
                TypedHostFunction<&Combine>()});
  // The function table as the runtime fills it from the mapping table, then a double over one.
  RegisterRaw(0x82100500, HostFunction<&Combine>());
  RegisterRawDouble(0x82100504, [](vdk::PPCContext& c, uint8_t*) { c.r3.u64 = 99; });
  EXPECT_EQ(ReadTypedTable(0x82100500).fn, nullptr);
  EXPECT_EQ(registry.InstallTypedFunctions(base()), 1u);
  EXPECT_EQ(ReadTypedTable(0x82100500).tag, TagOf<CombineFn>());
  EXPECT_EQ(ReadTypedTable(0x82100504).fn, nullptr);
  EXPECT_EQ(Call<CombineFn>(0x82100504, 1, 1), 99u);
}

TEST_F(TypedInstallTest, BoundImageSlotsGetTheirTypedFace) {
  Registry registry;
  constexpr vdk::guest::ImageTable kTable{0x82700000, 4, 2};
  registry.AddSlot(
      {kTable, 1, HostFunction<&Combine>(), "Combine", __FILE__, __LINE__,
       TypedHostFunction<&Combine>()});
  PlantU32(kTable.EntryAddress(1), 0x82100600);
  ASSERT_TRUE(registry.BindImageSlots(base()).ok());
  EXPECT_EQ(ReadTypedTable(0x82100600).tag, TagOf<CombineFn>());
  ctx().ctr.u64 = 0;
  EXPECT_EQ(Call<CombineFn>(0x82100600, 2, 1), 7u);
  EXPECT_EQ(ctx().ctr.u64, 0u);
}

}  // namespace
