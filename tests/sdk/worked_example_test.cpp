// The worked example of docs/guest-code-model.md, compiled and run so that the page stays true.
// A made-up "tally" subsystem: its record layout, two registered guest functions, a call into
// another subsystem through the function table, a console-image constant, and their tests.
#include <cstdint>

#include "support/guest_test.h"

namespace example {

using vdk::be_f32;
using vdk::be_ptr;
using vdk::be_u16;
using vdk::be_u32;
using vdk::GuestPtr;
using vdk::guest::Entry;

// --- tally/tally_records.h: the records the subsystem owns, each layout defined once.
struct Tally {
  be_u32 kind;
  be_u16 count;
  be_u16 limit;
  be_f32 weight;
  be_ptr<Tally> next;
};
VDK_RECORD_SIZE(Tally, 16);
VDK_RECORD_OFFSET(Tally, count, 4);
VDK_RECORD_OFFSET(Tally, limit, 6);
VDK_RECORD_OFFSET(Tally, weight, 8);
VDK_RECORD_OFFSET(Tally, next, 12);

// A constant of the console image (read from the loaded image, never copied into the program).
inline constexpr GuestPtr<be_f32> kHalfConstant{0x820056A8};

// --- engine/memory/memory_api.h: what the engine lets other subsystems call.
inline constexpr Entry<0x82189610, uint32_t(uint32_t size, uint32_t use_second)> kEngineAlloc;

// --- tally/tally_api.h: what the tally subsystem lets other subsystems call.
inline constexpr Entry<0x82250010, uint16_t(GuestPtr<Tally> tally, float weight)> kAddToTally;
inline constexpr Entry<0x82250060, uint32_t(uint32_t cell, uint16_t limit)> kNewTally;

// --- tally/tally_ops.cpp: the operations.

// Counts one more (up to the limit), adds half the weight; returns the new count.
uint16_t AddToTally(GuestPtr<Tally> tally, float weight) {
  vdk::guest::Enter(kAddToTally);
  if (tally->count < tally->limit) tally->count += 1;
  tally->weight = tally->weight + weight * *kHalfConstant;
  return tally->count;
}
VDK_GUEST_FUNCTION(kAddToTally, AddToTally);

// Allocates a zero-filled tally from the engine's first channel, stores its address in the cell
// and returns it.
uint32_t NewTally(uint32_t cell, uint16_t limit) {
  vdk::guest::Enter(kNewTally);
  const GuestPtr<Tally> tally(kEngineAlloc(sizeof(Tally), 0));  // through the function table
  vdk::guest::At<be_u32>(cell) = tally.address();
  tally->limit = limit;
  return tally.address();
}
VDK_GUEST_FUNCTION(kNewTally, NewTally);

// A host hook whose behaviour depends on registers beyond any argument list is a raw guest
// function: it works on the context it is given and leaves every register it does not document
// as changed as it was. This one reads the tally in r31 and reports its count in r3.
inline constexpr Entry<0x822500A0, vdk::guest::RawSignature> kTallyCountHook;

void TallyCountHook(vdk::PPCContext& ctx, uint8_t* base) {
  vdk::guest::Enter(kTallyCountHook, ctx);
  ctx.r3.u64 = vdk::mem::Load16(base, ctx.r31.u32 + offsetof(Tally, count));
}
VDK_GUEST_FUNCTION(kTallyCountHook, TallyCountHook);

}  // namespace example

// --- tests/game/tally_test.cpp: the tests.
namespace {

using example::Tally;

class TallyTest : public GuestTest {
 protected:
  static constexpr uint32_t kBlock = 0x82600000;
  static constexpr uint32_t kCell = 0x82600100;

  void SetUp() override {
    GuestTest::SetUp();
    PlantFloat(0x820056A8, 0.5f);  // the image's half constant
    InstallRegisteredFunctions();  // the table as the runtime fills it
    // The engine allocator is another subsystem's: a double answers at its address.
    RegisterDouble(example::kEngineAlloc, [this](uint32_t size, uint32_t use_second) {
      alloc_calls_.push_back({size, use_second});
      return kBlock;
    });
  }

  std::vector<std::pair<uint32_t, uint32_t>> alloc_calls_;
};

TEST_F(TallyTest, NewTallyAllocatesThroughTheEngineAndFillsTheCell) {
  const uint32_t tally = example::kNewTally(kCell, 3);  // as another subsystem calls it

  EXPECT_EQ(tally, kBlock);
  EXPECT_EQ(alloc_calls_, (std::vector<std::pair<uint32_t, uint32_t>>{{16, 0}}));
  EXPECT_EQ(ReadU32(kCell), kBlock);
  EXPECT_EQ(ReadU16(kBlock + 6), 3);  // limit
}

TEST_F(TallyTest, AddToTallyCountsUpToTheLimitAndAddsHalfTheWeight) {
  PlantU16(kBlock + 4, 1);  // count
  PlantU16(kBlock + 6, 2);  // limit
  PlantFloat(kBlock + 8, 1.0f);

  EXPECT_EQ(example::kAddToTally(vdk::GuestPtr<Tally>(kBlock), 3.0f), 2);
  EXPECT_EQ(example::kAddToTally(vdk::GuestPtr<Tally>(kBlock), 3.0f), 2);  // at the limit

  EXPECT_EQ(ReadU16(kBlock + 4), 2);
  EXPECT_EQ(ReadFloat(kBlock + 8), 4.0f);
  EXPECT_STREQ(vdk::trace::LastFunction(), "__imp__sub_82250010");
}

TEST_F(TallyTest, TheRawHookReadsTheRegistersItDocuments) {
  PlantU16(kBlock + 4, 9);
  ctx().r31.u64 = kBlock;
  example::kTallyCountHook(ctx(), base());
  EXPECT_EQ(ctx().r3.u64, 9u);
  EXPECT_EQ(ctx().r31.u64, kBlock);
}

}  // namespace
