// The material code's small routines: the flag pair read once and kept, the size with half of it
// less one, the one-load accessors and the empty entries.
#include <cstdint>

#include <gtest/gtest.h>

#include <vdk/guest/entry.h>

#include "render/passes/passes_api.h"
#include "support/empty_entry_test.h"
#include "support/guest_test.h"

namespace {

namespace passes = tavo::render::passes;
using vdk::guest::Call;

// kFilled turns to 1 once an answer computed from a record is stored in kValue; while it is 0, a
// call that passes a record computes afresh.
constexpr uint32_t kFilled = 0x82B38570, kValue = 0x82B38574;
constexpr uint32_t kSize = 0x82838CE8, kHalf = 0x82838CEC;
constexpr uint32_t kRecord = 0x30100000;

class MaterialRoutinesTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    Commit(kRecord, 0x1000);
    InstallRegisteredFunctions();
  }
};

TEST_F(MaterialRoutinesTest, TheFlagPairIsComputedOnceFromARecordAndKept) {
  PlantU32(kValue, 7);  // the image's initial answer
  // With no record the stored value comes back as it is and kFilled stays 0, so a later call with
  // a record still computes.
  EXPECT_EQ(passes::kQueryCachedFlagPair(0), 7u);
  EXPECT_EQ(ReadU32(kFilled), 0u);
  struct Case {
    // The answer is 1 only when bits 0x200 and 0x080 are both set; either one alone gives 0.
    uint32_t word;
    uint32_t answer;
  } cases[] = {{0x280, 1}, {0x200, 0}, {0x080, 0}, {0xFFFFFFFF, 1}, {0, 0}};
  for (const Case& c : cases) {
    // Without this reset the first case's answer would be returned for all the later ones.
    PlantU32(kFilled, 0);
    PlantU32(kRecord + 0x90, c.word);
    EXPECT_EQ(passes::kQueryCachedFlagPair(kRecord), c.answer) << std::hex << c.word;
    EXPECT_EQ(ReadU32(kFilled), 1u);
    EXPECT_EQ(ReadU32(kValue), c.answer);
  }
  // The last case left 0 stored with kFilled at 1, so a fresh read of 0x280 would show up as 1.
  PlantU32(kRecord + 0x90, 0x280);  // kept: not read again
  EXPECT_EQ(passes::kQueryCachedFlagPair(kRecord), 0u);
}

TEST_F(MaterialRoutinesTest, SizesAndAccessors) {
  Call<void(uint32_t)>(0x821EC8B8, 1u);
  EXPECT_EQ(ReadU32(kSize), 1u);
  // Half of 1 is 0, and taking one off wraps round to all ones.
  EXPECT_EQ(ReadU32(kHalf), 0xFFFFFFFFu);
  Call<void(uint32_t)>(0x821EC8B8, 9u);
  EXPECT_EQ(ReadU32(kHalf), 3u);
  Call<void(uint32_t)>(0x821EC8B8, 0x80000001u);  // a logical shift: the top bit does not stay
  EXPECT_EQ(ReadU32(kSize), 0x80000001u);
  // 0x80000001 halves to 0x40000000, less one; an arithmetic shift would have given 0xBFFFFFFF.
  EXPECT_EQ(ReadU32(kHalf), 0x3FFFFFFFu);

  // Each word carries its own offset in the low byte, so a returned value tells which word was
  // loaded.
  for (uint32_t i = 0; i < 0x100; i += 4)
    PlantU32(kRecord + i, 0xA0000000 + i);
  // Planted after the fill, which would otherwise overwrite it.
  PlantFloat(kRecord + 0xF4, -1.5f);
  EXPECT_EQ(Call<uint32_t()>(0x821EC980), 0u);
  EXPECT_EQ(Call<uint32_t(uint32_t)>(0x821ED2D0, kRecord), 0xA0000000u);
  EXPECT_EQ(Call<uint32_t(uint32_t)>(0x821ED2D8, kRecord), 0xA0000004u);
  EXPECT_EQ(Call<uint32_t(uint32_t)>(0x821ED2E0, kRecord), 0xA000002Cu);
  // This one returns the address itself; a load would have given 0xA00000E8.
  EXPECT_EQ(Call<uint32_t(uint32_t)>(0x821EDF40, kRecord), kRecord + 0xE8);
  EXPECT_EQ(Call<double(uint32_t)>(0x821EDF48, kRecord), -1.5);
  EXPECT_EQ(Call<uint32_t(uint32_t)>(0x821EDF50, kRecord), 0xA00000F8u);
  EXPECT_EQ(Call<uint32_t(uint32_t)>(0x821EDF58, kRecord), 0xA00000D8u);
  EXPECT_EQ(Call<double(double)>(0x821EDF38, -2.25), 2.25);
  EXPECT_EQ(Call<double(double)>(0x821EDF38, 3.0), 3.0);
}

using MaterialEmptyEntriesTest = EmptyEntryTest;

TEST_F(MaterialEmptyEntriesTest, EachReturnsAtOnceLeavingTheRegisters) {
  ExpectReturnsAtOnce({0x821EC550, 0x821EC928, 0x821EC930, 0x821EC938, 0x821EC940, 0x821EC948,
                       0x821EC958, 0x821EC970, 0x821EC978, 0x821ED2C8, 0x821ED8F8});
}

}  // namespace
