// The entry module's empty routines, constant routines and entry thunks, reached at their guest
// entries through the registers as the console image's function pointers reach them.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "engine/game/game_api.h"
#include "frontend/services/services_api.h"
#include "support/guest_test.h"

namespace {

namespace game = tavo::engine::game;

// Calls routines by guest address with known register values and checks what the registers hold
// afterwards. Empty routines must leave them alone, constant routines must replace r3, and thunks
// must reach exactly one target and hand its result back. The thunk targets are replaced by
// doubles that note their names, so the real level, display and platform code does not run.
class EngineWorldConstantRoutinesTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
  }
};

// An entry belongs here only if it preserves r3, r4, f1 and the stack pointer; one that sets r3
// belongs in the constant cases below.
const std::vector<uint32_t> kEmptyEntries = {
    0x82805910, 0x82805918, 0x82805920, 0x82805928, 0x82805930, 0x82805938, 0x82805940,
    0x82805958, 0x82805968, 0x82805970, 0x82805990, 0x82805998, 0x828059A0, 0x828059A8,
    0x828059B0, 0x828059B8, 0x828059C0, 0x828059C8, 0x828059D0, 0x828059D8, 0x82806200,
    0x820FF998, 0x828066E0, 0x828066E8, 0x828066F0, 0x828066F8, 0x82806700, 0x82806708,
    0x82806710, 0x82806718, 0x82806720, 0x82806748, 0x82806750, 0x82806758, 0x82100328,
    0x821008A0, 0x82101B98, 0x82101BA0, 0x8210DA70, 0x8210E170, 0x821112F8,
};

TEST_F(EngineWorldConstantRoutinesTest, EmptyRoutinesLeaveTheRegisters) {
  for (uint32_t entry : kEmptyEntries) {
    // Planted anew for each entry, so a change made by one cannot affect the check of the next.
    // Both halves of r3 are non-zero, so a result cut to 32 bits would show.
    ctx().r3.u64 = 0x1234567890ABCDEFull;
    ctx().r4.u64 = 0x4444;
    ctx().f1.f64 = 0.5;
    // The stack pointer is read rather than planted; a routine that opened a frame without closing
    // it would leave it different.
    const uint32_t sp = ctx().r1.u32;
    CallRaw(entry);
    EXPECT_EQ(ctx().r3.u64, 0x1234567890ABCDEFull) << std::hex << entry;
    EXPECT_EQ(ctx().r4.u64, 0x4444u) << std::hex << entry;
    EXPECT_EQ(ctx().f1.f64, 0.5) << std::hex << entry;
    EXPECT_EQ(ctx().r1.u32, sp) << std::hex << entry;
  }
}

TEST_F(EngineWorldConstantRoutinesTest, ConstantRoutinesSetR3) {
  const struct {
    uint32_t entry;
    // Compared over all 64 bits, so minus one must arrive sign-extended; 0x00000000FFFFFFFF would
    // fail.
    uint64_t r3;
  } cases[] = {
      {0x82805948, 0}, {0x82805950, 0}, {0x82805960, 0}, {0x82805978, 0}, {0x82805980, 0},
      {0x82805988, 0}, {0x82806740, 0}, {0x82101BA8, 0}, {0x8210E168, 0},
      {0x82806728, 0xFFFFFFFFFFFFFFFFull}, {0x82806730, 0xFFFFFFFFFFFFFFFFull},
      {0x82806738, 0xFFFFFFFFFFFFFFFFull}, {0x82101F70, 1},
  };
  for (const auto& c : cases) {
    ctx().r3.u64 = 0x82600000;  // a record pointer the caller passes is replaced
    CallRaw(c.entry);
    EXPECT_EQ(ctx().r3.u64, c.r3) << std::hex << c.entry;
  }
  // The typed handles convert r3 to their result type, so minus one reads as plain -1 here.
  EXPECT_EQ(game::kReturnZero(), 0u);
  EXPECT_EQ(game::kMinusOneRendererQuery(), -1);
  EXPECT_EQ(game::kReturnOne(), 1u);
}

TEST_F(EngineWorldConstantRoutinesTest, EntryThunksForwardAndPassTheResultOn) {
  std::vector<const char*> calls;
  RegisterDouble(game::kIsLevelEnding, [&] {
    calls.push_back("IsLevelEnding");
    return 1u;
  });
  RegisterDouble(game::kIsEngineQuitting, [&] {
    calls.push_back("IsEngineQuitting");
    return 0u;
  });
  // This double returns nothing and so leaves r3 alone, which lets the planted 0xEE show whether
  // the thunk itself touches the register.
  RegisterDouble(game::kEndLevel, [&] { calls.push_back("EndLevel"); });
  RegisterDouble(game::kInitLevel, [&] { calls.push_back("InitLevel"); });
  RegisterDouble(game::kSetUpDisplay, [&] {
    calls.push_back("SetUpDisplay");
    return 1u;
  });
  RegisterDouble(tavo::frontend::services::kEndPlatformSession,
                 [&] { calls.push_back("EndPlatformSession"); });
  RegisterDouble(tavo::frontend::services::kInitPlatformServices, [&] {
    calls.push_back("InitPlatformServices");
    // Neither 0 nor 1, so a thunk that reduced the result to a flag would fail.
    return 0x2Au;
  });

  const struct {
    uint32_t entry;
    const char* target;
    uint64_t r3;  // 0xEE: no result, r3 as the target double left it
  } cases[] = {
      {0x828060F0, "IsLevelEnding", 1},        {0x82806118, "IsEngineQuitting", 0},
      {0x82806140, "EndLevel", 0xEE},          {0x82806148, "EndPlatformSession", 0xEE},
      {0x82806150, "InitPlatformServices", 0x2A}, {0x82806350, "SetUpDisplay", 1},
      {0x82806390, "InitLevel", 0xEE},
  };
  for (const auto& c : cases) {
    // Emptied for each thunk, so the size check below counts only the calls of this one.
    calls.clear();
    ctx().r3.u64 = 0xEE;
    CallRaw(c.entry);
    // Must be fatal, because the next check reads the first element and an empty list has none.
    ASSERT_EQ(calls.size(), 1u) << std::hex << c.entry;
    EXPECT_STREQ(calls[0], c.target);
    EXPECT_EQ(ctx().r3.u64, c.r3) << std::hex << c.entry;
  }
}

}  // namespace
