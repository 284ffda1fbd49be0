// The renderer's fixed answers, its word setters and the operations without callers.
#include <bit>
#include <cstdint>

#include <gtest/gtest.h>

#include "render/core/core_api.h"
#include "render/passes/passes_api.h"
#include "support/guest_test.h"

namespace {

namespace core = tavo::render::core;

constexpr uint32_t kOptions = 0x82B7D030 + 4;
// Four consecutive words shared by two setters: pair A writes the middle two, at +4 and +8, and
// pair B the outer two, at +0 and +12.
constexpr uint32_t kWords = 0x82C42180;
constexpr uint32_t kOut = 0x82610000;

class RenderCoreQueriesTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
  }
};

TEST_F(RenderCoreQueriesTest, TheDisplayDescriptionIsFixed) {
  EXPECT_EQ(core::kGetDisplayFlag(), 1u);
  EXPECT_EQ(core::kGetDisplayWidth(), 1280u);
  EXPECT_EQ(core::kGetDisplayHeight(), 720u);
  EXPECT_EQ(core::GetDisplayColourDepth(), 32u);
  // These two are reached by guest address, not through a named wrapper, so they rely on the
  // registration done in SetUp.
  EXPECT_EQ((vdk::guest::Call<uint32_t()>(0x821BD0E8)), 1u);
  EXPECT_EQ((vdk::guest::Call<uint32_t()>(0x821BD0F0)), 1u);
}

TEST_F(RenderCoreQueriesTest, OptionBit3AloneDecides) {
  const struct {
    uint32_t options, answer;
  } cases[] = {{0, 0}, {8, 1}, {0xFFFFFFF7, 0}, {0xFFFFFFFF, 1}, {0x40, 0}};
  for (const auto& c : cases) {
    PlantU32(kOptions, c.options);
    EXPECT_EQ(core::IsRendererOptionBit3Set(), c.answer) << c.options;
  }
}

TEST_F(RenderCoreQueriesTest, TheWordPairs) {
  // A nonzero filler tells a word the setter zeroed from one it left alone.
  for (uint32_t i = 0; i < 16; i += 4)
    PlantU32(kWords + i, 0xEEEEEEEE);
  core::SetRendererWordPairA(9);
  EXPECT_EQ(ReadU32(kWords + 0), 0xEEEEEEEEu);
  EXPECT_EQ(ReadU32(kWords + 4), 9u);
  EXPECT_EQ(ReadU32(kWords + 8), 0u);
  EXPECT_EQ(ReadU32(kWords + 12), 0xEEEEEEEEu);
  // Pair B puts its zero before its argument: 0 at +0 and 4 at +12, the reverse of pair A's order.
  core::kSetRendererWordPairB(4);
  EXPECT_EQ(ReadU32(kWords + 0), 0u);
  EXPECT_EQ(ReadU32(kWords + 12), 4u);
  PlantU32(0x82610100, 0x77);
  core::kRendererRoutineD070();  // empty
  EXPECT_EQ(ReadU32(0x82610100), 0x77u);
  EXPECT_EQ(core::ResetFrameDrawStates(), 1u);
  EXPECT_EQ(core::ForwardDrawStateNoOp(), 1u);
}

TEST_F(RenderCoreQueriesTest, OperationsWithoutCallers) {
  EXPECT_EQ(core::FloatBits(1.0), 0x3F800000u);
  EXPECT_EQ(core::FloatBits(0.1), 0x3DCCCCCDu);  // rounded to single
  // The sign of negative zero must survive the narrowing, so only the top bit is set.
  EXPECT_EQ(core::FloatBits(-0.0), 0x80000000u);
  core::SetFloat3(kOut, 1.0, -2.5, 0.1);
  EXPECT_EQ(ReadU32(kOut + 0), 0x3F800000u);
  EXPECT_EQ(ReadU32(kOut + 4), 0xC0200000u);
  EXPECT_EQ(ReadU32(kOut + 8), 0x3DCCCCCDu);
  // SetFloat3 left 1.0 at +0, the very value expected of SetFloat4X, so without clearing, a setter
  // that wrote nothing would pass.
  for (uint32_t i = 0; i < 16; i += 4)
    PlantU32(kOut + i, 0);
  tavo::render::passes::SetFloat4X(kOut, 1.0);
  tavo::render::passes::SetFloat4Y(kOut, 2.0);
  tavo::render::passes::SetFloat4Z(kOut, 3.0);
  tavo::render::passes::SetFloat4W(kOut, 4.0);
  EXPECT_EQ(ReadFloat(kOut + 0), 1.0f);
  EXPECT_EQ(ReadFloat(kOut + 4), 2.0f);
  EXPECT_EQ(ReadFloat(kOut + 8), 3.0f);
  EXPECT_EQ(ReadFloat(kOut + 12), 4.0f);
  core::SetFiveWords(kOut, 1, 2, 3, 4, 0xFFFFFFFF);
  for (uint32_t i = 0; i < 4; ++i)
    EXPECT_EQ(ReadU32(kOut + 4 * i), i + 1);
  EXPECT_EQ(ReadU32(kOut + 16), 0xFFFFFFFFu);
  EXPECT_EQ(core::OffsetByFour(0x82000000), 0x82000004u);
  // The sum wraps at 32 bits: 0xFFFFFFFE + 4 = 0x100000002, which keeps 2.
  EXPECT_EQ(core::OffsetByFour(0xFFFFFFFE), 2u);
  // The upper half is 0x8001, or 32769 - 65536 = -32767 as a signed 16-bit value.
  EXPECT_EQ(tavo::render::passes::HighHalfSigned(static_cast<int32_t>(0x80010000)), -32767);
  // The low half is dropped without rounding, so 0xFFFF there does not carry into the result.
  EXPECT_EQ(tavo::render::passes::HighHalfSigned(0x7FFFFFFF), 0x7FFF);
  EXPECT_EQ(tavo::render::passes::HighHalfSigned(-1), -1);
  core::RendererEmptyCallback();
  core::RendererNoOpA();
  core::RendererNoOpB();
}

}  // namespace
