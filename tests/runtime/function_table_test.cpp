/*
 * Fills a guest memory's function table from small hand-made mapping lists and checks which slots
 * end up with which host functions. Describe wraps a list in an image description that fits the
 * layout, FillFunctionTable writes the slots behind base_, and RawEntry reads them back by its own
 * arithmetic, so an addressing error in the table's helpers cannot hide itself. The last two tests
 * write single entries with a typed function beside them. Those typed lookups take a guest address
 * but no base pointer.
 */
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/ppc/image.h>
#include <vdkruntime/function_table.h>
#include <vdkruntime/guest_memory.h>

#include "support/log_capture.h"

namespace {

using vdk::PPCContext;
using vdk::PPCFuncMapping;
using vdk::PPCImageInfo;
namespace image = vdk::image;

// The three stubs store different values so that their bodies differ. A linker that folds
// identical functions could otherwise give them one address, and the pointer comparisons below
// would prove nothing.
void FnA(PPCContext& ctx, uint8_t*) {
  ctx.r3.u64 = 0xA;
}
void FnB(PPCContext& ctx, uint8_t*) {
  ctx.r3.u64 = 0xB;
}
void FnC(PPCContext& ctx, uint8_t*) {
  ctx.r3.u64 = 0xC;
}

// The description borrows the list, so the array must outlive the fill. Fields not set here stay
// zero.
PPCImageInfo Describe(const PPCFuncMapping* mappings) {
  PPCImageInfo info{};
  info.code_base = image::kCodeBase;
  info.code_size = image::kCodeSize;
  info.image_base = image::kImageBase;
  info.image_size = image::kImageSize;
  info.func_mappings = mappings;
  return info;
}

// The entry's host location as the layout defines it, independent of the table's own helpers.
vdk::GuestFunction RawEntry(uint8_t* base, uint32_t guest) {
  vdk::GuestFunction fn;
  // Four bytes of guest code map to one 8-byte host pointer, hence the factor 2: guest 0x820E0010
  // has its entry at 0x82CE0000 + 0x20.
  std::memcpy(&fn, base + 0x82CE0000 + uint64_t{guest - 0x820E0000} * 2, sizeof fn);
  return fn;
}

class FunctionTableFill : public ::testing::Test {
 protected:
  void SetUp() override {
    memory_ = vdk::memory::GuestMemory::Create();
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs with a null
    // base_.
    ASSERT_NE(memory_, nullptr);
    base_ = memory_->base();
  }

  std::unique_ptr<vdk::memory::GuestMemory> memory_;
  uint8_t* base_ = nullptr;
  tavo::test::LogCapture log_;
};

TEST_F(FunctionTableFill, EntriesLandAtTheirSlots) {
  const PPCFuncMapping mappings[] = {
      {image::kCodeBase, FnA},          // first slot
      {image::kImportThunkFirst, FnB},  // an import thunk slot
      {0x828325E0, FnC},                // last slot of the served range
      {0, nullptr},
  };
  ASSERT_TRUE(vdk::runtime::FillFunctionTable(base_, Describe(mappings)));

  EXPECT_EQ(RawEntry(base_, image::kCodeBase), &FnA);
  EXPECT_EQ(RawEntry(base_, image::kImportThunkFirst), &FnB);
  // 0x828325E0 is 0x7525E0 past the code base, so its entry is read at 0x82CE0000 + 0xEA4BC0 =
  // 0x83B84BC0.
  EXPECT_EQ(RawEntry(base_, 0x828325E0), &FnC);
  // Neighbouring slots must stay null; a wrong stride or too wide a write would show here.
  EXPECT_EQ(RawEntry(base_, image::kCodeBase + 4), nullptr);
  EXPECT_EQ(RawEntry(base_, image::kImportThunkFirst - 4), nullptr);
  EXPECT_EQ(vdk::runtime::ReadFunctionTable(base_, image::kImportThunkFirst), &FnB);
  EXPECT_TRUE(log_.Lines().empty());
}

TEST_F(FunctionTableFill, StopsAtTheZeroPair) {
  // The mapping table ends flush with the last committed guest page: reading one entry past the
  // zero pair would fault.
  constexpr uint32_t kPage = 0x50000000;
  ASSERT_TRUE(memory_->Commit(kPage, 0x1000));
  const PPCFuncMapping mappings[] = {{image::kCodeBase + 0x100, FnA}, {0, nullptr}};
  // With 16-byte pairs the list starts at offset 0xFE0 of the page, which also keeps it aligned
  // for the cast below.
  uint8_t* tail = base_ + kPage + 0x1000 - sizeof mappings;
  std::memcpy(tail, mappings, sizeof mappings);

  ASSERT_TRUE(vdk::runtime::FillFunctionTable(
      base_, Describe(reinterpret_cast<const PPCFuncMapping*>(tail))));
  EXPECT_EQ(RawEntry(base_, image::kCodeBase + 0x100), &FnA);
}

TEST_F(FunctionTableFill, NothingAfterTheZeroPairIsCopied) {
  // The pair after the first terminator is valid in itself, so only the terminator can keep its
  // slot empty. The second zero pair stops a fill that runs on, still inside the array.
  const PPCFuncMapping mappings[] = {
      {image::kCodeBase, FnA}, {0, nullptr}, {image::kCodeBase + 8, FnB}, {0, nullptr}};
  ASSERT_TRUE(vdk::runtime::FillFunctionTable(base_, Describe(mappings)));
  EXPECT_EQ(RawEntry(base_, image::kCodeBase), &FnA);
  EXPECT_EQ(RawEntry(base_, image::kCodeBase + 8), nullptr);
}

TEST_F(FunctionTableFill, RefusesBadEntriesAndKeepsTheRest) {
  struct Case {
    // 64 bits wide, so that 0x1820E0010 reaches the fill whole. Cut to 32 bits it would be
    // 0x820E0010, a valid slot.
    uint64_t guest;
    vdk::GuestFunction host;
    const char* logged;
  };
  const Case cases[] = {
      {0x820DFFFC, FnB, "820DFFFC: outside the range"},    // below the code base
      {0x828325E4, FnB, "828325E4: outside the range"},    // just past the served range
      {0x1820E0010, FnB, "1820E0010: outside the range"},  // not a 32-bit address
      {0x00000000, FnB, "00000000: outside the range"},    // not the terminator: it has a function
      {0x820E0012, FnB, "820E0012: not on a 4-byte boundary"},
      {0x820E0010, nullptr, "820E0010: without a host function"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.logged);
    tavo::test::LogCapture log;
    // The bad pair sits between two good ones: the fill has to report failure and still go on to
    // FnC.
    const PPCFuncMapping mappings[] = {{image::kCodeBase + 0x20, FnA},
                                       {c.guest, c.host},
                                       {image::kCodeBase + 0x40, FnC},
                                       {0, nullptr}};
    EXPECT_FALSE(vdk::runtime::FillFunctionTable(base_, Describe(mappings)));
    EXPECT_TRUE(log.Contains(c.logged));
    EXPECT_TRUE(log.Contains("[cpu] [error]"));
    EXPECT_EQ(RawEntry(base_, image::kCodeBase + 0x20), &FnA);
    EXPECT_EQ(RawEntry(base_, image::kCodeBase + 0x40), &FnC);
    // 0x1820E0010 cut to 32 bits and 0x820E0012 rounded down would both land in this slot.
    EXPECT_EQ(RawEntry(base_, 0x820E0010), nullptr);
  }
}

TEST_F(FunctionTableFill, RefusesADescriptionThatDoesNotFitTheLayout) {
  const PPCFuncMapping mappings[] = {{image::kCodeBase, FnA}, {0, nullptr}};
  PPCImageInfo moved = Describe(mappings);
  moved.code_base = image::kCodeBase + 0x1000;
  PPCImageInfo bigger = Describe(mappings);
  bigger.image_size += 0x10000;
  const PPCImageInfo empty = Describe(nullptr);
  for (const PPCImageInfo& info : {moved, bigger, empty}) {
    EXPECT_FALSE(vdk::runtime::FillFunctionTable(base_, info));
  }
  // The description fits this time; the base pointer is what is wrong.
  EXPECT_FALSE(vdk::runtime::FillFunctionTable(base_ + 0x1000, Describe(mappings)));
  EXPECT_EQ(log_.Lines().size(), 4u);
}

uint32_t Typed(uint32_t x) {
  return x + 1;
}

// The cast to AnyFunction loses the signature, so the tag carries it and a lookup under another
// signature can be answered with null.
vdk::runtime::TypedFunction TypedFace() {
  return {reinterpret_cast<vdk::runtime::AnyFunction>(&Typed),
          vdk::runtime::TagOf<uint32_t(uint32_t)>()};
}

TEST_F(FunctionTableFill, AnEntryWrittenWithoutATypedFunctionEmptiesTheSlotsTypedFunction) {
  ASSERT_TRUE(memory_->Commit(image::kFunctionTableBase, image::kFunctionTableSize));
  constexpr uint32_t kTarget = image::kCodeBase + 0x40;
  vdk::runtime::WriteFunctionTable(base_, kTarget, FnA, TypedFace());
  EXPECT_EQ(RawEntry(base_, kTarget), &FnA);
  EXPECT_EQ(vdk::runtime::TypedTableFunction<uint32_t(uint32_t)>(kTarget), &Typed);
  EXPECT_EQ(vdk::runtime::TypedTableFunction<int32_t(uint32_t)>(kTarget), nullptr);
  // A misaligned target names the same slot, as its entry does.
  EXPECT_EQ(vdk::runtime::TypedTableFunction<uint32_t(uint32_t)>(kTarget + 2), &Typed);
  EXPECT_EQ(vdk::runtime::TypedTableFunction<uint32_t(uint32_t)>(kTarget + 4), nullptr);

  // If the old typed function stayed, typed callers would still reach Typed while the entry
  // already names FnB.
  vdk::runtime::WriteFunctionTable(base_, kTarget, FnB);
  EXPECT_EQ(RawEntry(base_, kTarget), &FnB);
  EXPECT_EQ(vdk::runtime::TypedTableFunction<uint32_t(uint32_t)>(kTarget), nullptr);
}

TEST_F(FunctionTableFill, NewGuestMemoryStartsWithAnEmptyTypedTable) {
  ASSERT_TRUE(memory_->Commit(image::kFunctionTableBase, image::kFunctionTableSize));
  constexpr uint32_t kTarget = image::kCodeBase + 0x80;
  vdk::runtime::WriteFunctionTable(base_, kTarget, FnA, TypedFace());
  ASSERT_EQ(vdk::runtime::TypedTableFunction<uint32_t(uint32_t)>(kTarget), &Typed);
  // Released first on purpose: assigning directly would create the new memory while the old one
  // still existed.
  memory_.reset();
  memory_ = vdk::memory::GuestMemory::Create();
  ASSERT_NE(memory_, nullptr);
  base_ = memory_->base();
  EXPECT_EQ(vdk::runtime::TypedTableFunction<uint32_t(uint32_t)>(kTarget), nullptr);
  EXPECT_EQ(vdk::runtime::ReadTypedTable(kTarget).fn, nullptr);
}

}  // namespace
