/*
 * Calls guest functions by address and tells from marks in registers which host function ran. Each
 * test fills a function table in freshly created guest memory, then makes an indirect call that is
 * served by a table entry, by a function registered for that address, or by neither. The functions
 * write distinct values to r3, and indirect_target shows whether the call got past the table, so a
 * result can be traced to its route.
 */
#include <cstdint>
#include <cstring>
#include <memory>

#include <gtest/gtest.h>

#include <vdk/ppc/calls.h>
#include <vdk/ppc/image.h>
#include <vdkruntime/function_table.h>
#include <vdkruntime/guest_memory.h>
#include <vdkruntime/indirect.h>

namespace {

using vdk::PPCContext;
namespace image = vdk::image;

// Planted in indirect_target before a call. If it is still there afterwards, the table served the
// call; the resolver path overwrites it with the target.
constexpr uint32_t kUnset = 0xDEADBEEF;
constexpr uint32_t kCodeFunction = 0x820E1000;
constexpr uint32_t kLastServedSlot = 0x828325E0;  // in the 64 KB beyond the end of the code
constexpr uint32_t kPastServedRange = 0x82832600;
// One four-byte instruction below 0x820E0000, the address the decoy's offset is counted from.
constexpr uint32_t kBelowCodeBase = 0x820DFFFC;

// Each function leaves its mark in r3; the link register it saw lands in r4.
void CodeFunction(PPCContext& ctx, uint8_t*) {
  ctx.r3.u64 = 1;
  ctx.r4.u64 = ctx.lr;
}
void ThunkFunction(PPCContext& ctx, uint8_t*) {
  ctx.r3.u64 = 2;
}
void TableFunction(PPCContext& ctx, uint8_t*) {
  ctx.r3.u64 = 3;
}
void ExtraFunction(PPCContext& ctx, uint8_t*) {
  ctx.r3.u64 = 4;
}

class IndirectCall : public ::testing::Test {
 protected:
  void SetUp() override {
    memory_ = vdk::memory::GuestMemory::Create();
    ASSERT_NE(memory_, nullptr);
    base_ = memory_->base();
    // The zero entry ends the list, as no count is set in info. Slots without a mapping, such as
    // kCodeFunction + 4, stay zero.
    static const vdk::PPCFuncMapping kMappings[] = {
        {kCodeFunction, CodeFunction}, {image::kImportThunkFirst, ThunkFunction}, {0, nullptr}};
    vdk::PPCImageInfo info{};
    info.code_base = image::kCodeBase;
    info.code_size = image::kCodeSize;
    info.image_base = image::kImageBase;
    info.image_size = image::kImageSize;
    info.func_mappings = kMappings;
    ASSERT_TRUE(vdk::runtime::FillFunctionTable(base_, info));
    ctx_.indirect_target = kUnset;
  }

  // Extra functions are registered without a memory base, so they are not tied to this fixture's
  // guest memory. Registering null removes them; otherwise one test's extras could answer another
  // test's calls. A test that registers a new address must add it here.
  void TearDown() override {
    for (uint32_t address : {kLastServedSlot, kPastServedRange, kBelowCodeBase, kCodeFunction}) {
      vdk::runtime::RegisterExtraFunction(address, nullptr);
    }
  }

  std::unique_ptr<vdk::memory::GuestMemory> memory_;
  uint8_t* base_ = nullptr;
  PPCContext ctx_{};
};

TEST_F(IndirectCall, TableServesCodeAndImportThunkSlots) {
  struct Case {
    uint32_t target;
    uint64_t mark;
  };
  // A branch ignores the low two bits of its target.
  for (const Case& c :
       {Case{kCodeFunction, 1}, Case{image::kImportThunkFirst, 2}, Case{kCodeFunction + 2, 1}}) {
    SCOPED_TRACE(testing::Message() << std::hex << c.target);
    ctx_.r3.u64 = 0;
    vdk::ppc::CallIndirect(ctx_, base_, c.target);
    EXPECT_EQ(ctx_.r3.u64, c.mark);
    // The count register keeps the target as given: 0x820E1002 stays in ctr although the function
    // at 0x820E1000 runs.
    EXPECT_EQ(ctx_.ctr.u64, c.target);
    EXPECT_EQ(ctx_.indirect_target, kUnset);
  }
}

TEST_F(IndirectCall, TableFunctionWinsOverARegisteredExtra) {
  vdk::runtime::RegisterExtraFunction(kCodeFunction, ExtraFunction);
  vdk::ppc::CallIndirect(ctx_, base_, kCodeFunction);
  EXPECT_EQ(ctx_.r3.u64, 1u);
  EXPECT_EQ(vdk::ppc::LookupIndirect(base_, kCodeFunction), &CodeFunction);
}

TEST_F(IndirectCall, LastServedSlotIsLookedUpThenResolvedWhenZero) {
  vdk::runtime::RegisterExtraFunction(kLastServedSlot, ExtraFunction);
  vdk::runtime::WriteFunctionTable(base_, kLastServedSlot, TableFunction);
  vdk::ppc::CallIndirect(ctx_, base_, kLastServedSlot);
  EXPECT_EQ(ctx_.r3.u64, 3u);
  EXPECT_EQ(ctx_.indirect_target, kUnset);

  // With the entry cleared, the same address falls through to the extra registered above, so the
  // mark changes from 3 to 4.
  vdk::runtime::WriteFunctionTable(base_, kLastServedSlot, nullptr);
  vdk::ppc::CallIndirect(ctx_, base_, kLastServedSlot);
  EXPECT_EQ(ctx_.r3.u64, 4u);
  EXPECT_EQ(ctx_.indirect_target, kLastServedSlot);
  EXPECT_EQ(vdk::ppc::LookupIndirect(base_, kLastServedSlot), &ExtraFunction);
}

TEST_F(IndirectCall, TargetsOutsideTheRangeGoToTheResolverWithoutALookup) {
  // A decoy where the entry of the first target past the range would lie: a lookup would call it.
  const uint32_t decoy = 0x82CE0000 + (kPastServedRange - 0x820E0000) * 2;
  // The decoy lies outside the memory prepared so far, so it is committed before the write.
  // Entries take eight bytes per four-byte instruction, hence the factor 2: 0x752600 * 2 +
  // 0x82CE0000 = 0x83B84C00.
  ASSERT_TRUE(memory_->Commit(decoy, sizeof(vdk::GuestFunction)));
  const vdk::GuestFunction table_function = TableFunction;
  std::memcpy(vdk::mem::Host(base_, decoy), &table_function, sizeof table_function);

  for (uint32_t target : {kPastServedRange, kBelowCodeBase}) {
    SCOPED_TRACE(testing::Message() << std::hex << target);
    vdk::runtime::RegisterExtraFunction(target, ExtraFunction);
    ctx_.r3.u64 = 0;
    ctx_.indirect_target = kUnset;
    vdk::ppc::CallIndirect(ctx_, base_, target);
    EXPECT_EQ(ctx_.r3.u64, 4u);
    EXPECT_EQ(ctx_.ctr.u64, target);
    EXPECT_EQ(ctx_.indirect_target, target);
  }
}

// CodeFunction copies lr to r4 while it runs, so r4 proves that lr was set before the call and not
// after it.
TEST_F(IndirectCall, CallWithLinkSetsTheReturnAddressFirst) {
  vdk::ppc::CallIndirect(ctx_, base_, kCodeFunction, 0x82001234);
  EXPECT_EQ(ctx_.r4.u64, 0x82001234u);
  EXPECT_EQ(ctx_.lr, 0x82001234u);
}

using IndirectCallDeathTest = IndirectCall;

TEST_F(IndirectCallDeathTest, MissingFunctionIsLoggedAndRaised) {
  // In this style googletest starts the test binary again for the death check, so SetUp and the
  // lines before the statement run in the child too.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(vdk::ppc::CallIndirect(ctx_, base_, kPastServedRange),
               "Indirect call to 82832600: no guest function there");
  // A served target whose entry is zero fails the same way instead of calling through null.
  EXPECT_DEATH(vdk::ppc::CallIndirect(ctx_, base_, kCodeFunction + 4),
               "Indirect call to 820E1004: no guest function there");
  // So does an address whose registration was removed.
  vdk::runtime::RegisterExtraFunction(kBelowCodeBase, ExtraFunction);
  vdk::runtime::RegisterExtraFunction(kBelowCodeBase, nullptr);
  EXPECT_DEATH(vdk::ppc::CallIndirect(ctx_, base_, kBelowCodeBase),
               "Indirect call to 820DFFFC: no guest function there");
}

}  // namespace
