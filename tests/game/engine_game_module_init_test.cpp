// Module initialisation against recording doubles: the memory manager, the engine's module
// number, the start-up settings, the engine mode stored directly, the module start-up routines in
// registration order and the memory channels; and the start-up routines of the spatial and image
// modules at their addresses.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "engine/game/game_api.h"
#include "render/spatial/spatial_api.h"
#include "resource/image/image_api.h"
#include "resource/shared/shared_api.h"
#include "engine_game_boot_fixture.h"

namespace {

namespace game = tavo::engine::game;

constexpr uint32_t kStartEngineMemory = 0x82188AC8;
constexpr uint32_t kInitErrorRecords = 0x82296290;
constexpr uint32_t kLoadStartupSettings = 0x821024D8;
constexpr uint32_t kObjectStartValues = 0x821308A8;
constexpr uint32_t kApplyLevelOption = 0x82102280;
constexpr uint32_t kSetEngineMode = 0x82101C18;
constexpr uint32_t kRegisterSpatial = 0x8229DDC8;
constexpr uint32_t kRegisterError = 0x822966D8;
constexpr uint32_t kRegisterImageA = 0x8223AA40;
constexpr uint32_t kRegisterInput = 0x8229BC68;
constexpr uint32_t kSavedValues = 0x82219450;
constexpr uint32_t kRegisterImageB = 0x822A7468;
constexpr uint32_t kRegisterObject = 0x82130868;
constexpr uint32_t kRegisterScript = 0x822505A0;
constexpr uint32_t kRegisterTransform = 0x8221BF18;
constexpr uint32_t kRegisterSceneDriver = 0x82285978;
constexpr uint32_t kRegisterImageC = 0x82239B30;
constexpr uint32_t kInitScriptVariables = 0x8210AA28;
constexpr uint32_t kStartTextSystem = 0x822267E8;
constexpr uint32_t kCreateChannel0 = 0x82188BC8;
constexpr uint32_t kSelectPair0 = 0x82188EE8;
constexpr uint32_t kGetPair0 = 0x82189068;
constexpr uint32_t kSetRenderChannel = 0x821BD078;
constexpr uint32_t kCreateChannel1 = 0x82188C48;
constexpr uint32_t kCreateChannel8 = 0x821894D8;
constexpr uint32_t kEnterPhase0 = 0x82102110;

// Every callee the checks name is a recording double here, so the tests see the order and
// arguments of the calls while kInitEngineModules itself runs for real. Since kSetEngineMode is
// doubled too, mode 1 can reach the mode byte only by a direct store.
class EngineBootModuleInitTest : public EngineBootFixture {
 protected:
  void SetUp() override {
    EngineBootFixture::SetUp();
    RecordAll({kStartEngineMemory, kLoadStartupSettings, kObjectStartValues, kApplyLevelOption,
               kSetEngineMode, kRegisterError, kRegisterImageA, kRegisterInput, kSavedValues,
               kRegisterImageB, kRegisterObject, kRegisterScript, kRegisterTransform,
               kRegisterSceneDriver, kRegisterImageC, kInitScriptVariables, kStartTextSystem,
               kCreateChannel0, kSelectPair0, kSetRenderChannel, kCreateChannel1,
               kCreateChannel8, kEnterPhase0});
    // The second argument is what the double returns: this 7 is the number expected later in
    // kEngineModuleByte.
    RecordCalls(kInitErrorRecords, 7);
    // The 2 returned here must come back as the argument of kSetRenderChannel, which ties the two
    // calls together.
    RecordCalls(kGetPair0, 2);
    // The first module start-up sees the engine mode already stored.
    RegisterRawDouble(kRegisterSpatial, [this](vdk::PPCContext& c, uint8_t*) {
      // A raw double replaces the plain recording, so it has to record itself or kRegisterSpatial
      // would drop out of CallOrder().
      Record(kRegisterSpatial, c);
      // Sampled during the call, because the final value of the byte cannot show whether the store
      // came before or after the module start-ups.
      mode_at_modules_ = ReadU8(kMode);
    });
    // Starting from 0 makes the later 1 proof of a store, and gives the observer test its old
    // mode.
    PlantU8(kMode, 0);
  }
  // Neither 0 nor 1, so a start-up double that never runs fails the check for mode 1.
  uint8_t mode_at_modules_ = 0xEE;
};

TEST_F(EngineBootModuleInitTest, RunsTheStartUpInOrder) {
  PlantU8(kEngineModuleByte, 255);
  game::kInitEngineModules();
  // The whole list is compared, so a missing, extra or swapped call fails, and so does a call to
  // kSetEngineMode, which is recorded but not listed.
  EXPECT_EQ(CallOrder(),
            (std::vector<uint32_t>{
                kStartEngineMemory, kInitErrorRecords, kLoadStartupSettings, kObjectStartValues,
                kApplyLevelOption, kRegisterSpatial, kRegisterError, kRegisterImageA,
                kRegisterInput, kSavedValues, kRegisterImageB, kRegisterObject, kRegisterScript,
                kRegisterTransform, kRegisterSceneDriver, kRegisterImageC, kInitScriptVariables,
                kStartTextSystem, kCreateChannel0, kSelectPair0, kGetPair0, kSetRenderChannel,
                kCreateChannel1, kCreateChannel8, kEnterPhase0}));
  EXPECT_EQ(ReadU8(kEngineModuleByte), 7u);
  EXPECT_EQ(ReadU8(kMode), 1u);
  EXPECT_EQ(mode_at_modules_, 1u);
  EXPECT_EQ(CallsOf(kCreateChannel0)[0].R(3), 0x200000u);
  // R(3) holds the first integer argument; only its low byte is compared, so the upper bits of the
  // register may hold anything.
  EXPECT_EQ(CallsOf(kSetRenderChannel)[0].R(3) & 0xFF, 2u);
  EXPECT_EQ(CallsOf(kCreateChannel1)[0].R(3), 0x800000u);
  EXPECT_EQ(CallsOf(kCreateChannel8)[0].R(3), 0x1800000u);
}

TEST_F(EngineBootModuleInitTest, AnEngineModuleNumberAlreadyRegisteredIsKept) {
  // With 3 instead of 255 the registration branch is skipped, so the double's 7 must not appear.
  PlantU8(kEngineModuleByte, 3);
  game::kInitEngineModules();
  EXPECT_TRUE(CallsOf(kInitErrorRecords).empty());
  EXPECT_EQ(ReadU8(kEngineModuleByte), 3u);
}

// The direct store of mode 1 (no setter call) is seen by the host's mode observer.
uint32_t g_mode_writes = 0;
// Old mode in bits 8 to 15, new mode in the low byte: a change from 9 to 2 would read 0x0902.
uint32_t g_last_mode_write = 0;

TEST_F(EngineBootModuleInitTest, TheModeOneStoreIsSeenByTheModeObserver) {
  // The counter outlives a test, so it starts again here; a count of exactly 1 then also shows
  // that g_last_mode_write comes from this run.
  g_mode_writes = 0;
  game::SetEngineModeObserver([](uint8_t old_mode, uint8_t new_mode) {
    ++g_mode_writes;
    g_last_mode_write = uint32_t{old_mode} << 8 | new_mode;
  });
  game::kInitEngineModules();
  // Taken out before the checks, so that mode writes in later tests do not reach this lambda.
  game::SetEngineModeObserver(nullptr);
  EXPECT_EQ(g_mode_writes, 1u);
  EXPECT_EQ(g_last_mode_write, 0x0001u);  // from 0 to 1
  EXPECT_TRUE(CallsOf(kSetEngineMode).empty());
}

TEST_F(EngineBootModuleInitTest, InitTextSystemStartsTheTextSystem) {
  game::kInitTextSystem();
  EXPECT_EQ(CallOrder(), (std::vector<uint32_t>{kStartTextSystem}));
}

// The start-up routines of the spatial and image modules: each registers its module number once
// (255: not yet), then sets its one further field.
class EngineBootModuleStartTest : public EngineBootFixture {};

TEST_F(EngineBootModuleStartTest, SpatialAndImageModulesRegisterOnce) {
  const struct {
    uint32_t entry, module_byte;
  } cases[] = {
      {kRegisterSpatial, 0x8283DD94},
      {kRegisterImageA, 0x82839514},
      {kRegisterImageB, 0x8283E415},
      {kRegisterImageC, 0x828392F0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entry);
    // The call counts below are per case, so calls logged for the previous routine must go first.
    ClearCalls();
    RecordCalls(kInitErrorRecords, 9);
    RecordCalls(kSetRenderChannel);
    PlantU8(c.module_byte, 255);
    // This word and the byte below are planted for all four routines, with values that differ from
    // what their one writer stores (0 and 255). The other three cases thereby show that those
    // routines leave them alone.
    PlantU32(0x82C6C14C, 0x1234);
    PlantU8(0x82CA087C, 0);
    vdk::guest::Call<void()>(c.entry);
    EXPECT_EQ(ReadU8(c.module_byte), 9u);
    // The byte now holds 9, not 255, so this second call must not ask for another number.
    vdk::guest::Call<void()>(c.entry);
    EXPECT_EQ(ReadU8(c.module_byte), 9u);
    EXPECT_EQ(CallsOf(kInitErrorRecords).size(), 1u);
    if (c.entry == kRegisterSpatial) {
      // Two calls against one registration: the further field is set on every run, not just the
      // first. The assertion stops the test before index 1 is read from a shorter list.
      ASSERT_EQ(CallsOf(kSetRenderChannel).size(), 2u);
      EXPECT_EQ(CallsOf(kSetRenderChannel)[1].R(3) & 0xFF, 255u);
    }
    EXPECT_EQ(ReadU32(0x82C6C14C), c.entry == kRegisterImageA ? 0u : 0x1234u);
    EXPECT_EQ(ReadU8(0x82CA087C), c.entry == kRegisterImageB ? 255u : 0u);
  }
}

TEST_F(EngineBootModuleStartTest, SpatialRenderSetUpCreatesTheDefaultMaterial) {
  constexpr uint32_t kCreateMaterial = 0x821CBC70;
  RecordCalls(kCreateMaterial);
  tavo::render::spatial::kSetUpSpatialRender();
  ASSERT_EQ(CallsOf(kCreateMaterial).size(), 1u);
  EXPECT_EQ(CallsOf(kCreateMaterial)[0].R(3), 0x82C9BE88u);
}

}  // namespace
