// Script errors: the report's arguments to the error records (recorded under the interpreter's
// module byte and context 0, never fatal, so a script fault does not end the game), and the two
// checkpoints that turn a pending core-module error into a script error or a notice.
#include <cstdint>
#include <string>
#include <vector>

#include "script/errors/errors_api.h"
#include "script/interpreter/interpreter_api.h"
#include "script_interpreter_fixture.h"
#include "support/guest_test.h"

namespace tavo::test::script {
namespace {

namespace interp = ::tavo::script::interpreter;
namespace errs = ::tavo::script::errors;

inline constexpr uint32_t kRaiseError = 0x82296510;
inline constexpr uint32_t kGetErrorCode = 0x822962E0;
inline constexpr uint32_t kClearError = 0x82296400;
inline constexpr uint32_t kInterpreterModule = 0x82839830;
inline constexpr uint32_t kCoreModule = 0x828392ED;
inline constexpr uint32_t kErrorHookWord = 0x82B3CC20;
inline constexpr uint32_t kHookDouble = 0x82808F00;

struct Raise {
  uint32_t fatal_below, module, context, code, a, b, c, extra;
  friend bool operator==(const Raise&, const Raise&) = default;
};

class ScriptErrorsTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    PlantU8(kInterpreterModule, 7);
    PlantU8(kCoreModule, 3);
  }
  void CaptureRaises() {
    RegisterDouble<void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                        uint32_t)>(
        kRaiseError, [this](uint32_t f, uint32_t m, uint32_t x, uint32_t code, uint32_t a,
                            uint32_t b, uint32_t c, uint32_t extra) {
          raises_.push_back({f, m, x, code, a, b, c, extra});
          trace_.push_back("raise");
        });
  }
  void PlantCoreError(uint16_t code) {
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(
        kGetErrorCode, [this, code](uint32_t m, uint32_t c) {
          trace_.push_back("get " + std::to_string(m) + " " + std::to_string(c));
          return uint32_t{code};
        });
    RegisterDouble<void(uint32_t)>(
        kClearError, [this](uint32_t c) { trace_.push_back("clear " + std::to_string(c)); });
  }

  std::vector<Raise> raises_;
  std::vector<std::string> trace_;
};

TEST_F(ScriptErrorsTest, ReportRecordsUnderTheInterpreterModuleAndContextZeroAndIsNeverFatal) {
  CaptureRaises();
  interp::kReportScriptError(39, 0);
  interp::kReportScriptError(16, 0x1234);
  // Threshold 0: no code is below it, so none reaches the error hook.
  EXPECT_EQ(raises_, (std::vector<Raise>{{0, 7, 0, 39, 0xFFFFFFFFu, 255, 255, 0},
                                         {0, 7, 0, 16, 0xFFFFFFFFu, 255, 255, 0x1234}}));
}

TEST_F(ScriptErrorsTest, AFatalCodeFromAScriptIsRecordedAndTheHookNeverRuns) {
  int hook_calls = 0;
  RegisterDouble<void()>(kHookDouble, [&] { ++hook_calls; });
  PlantU32(kErrorHookWord, kHookDouble);
  for (const uint16_t code : {10, 14, 16, 24, 34, 39, 40, 58}) {
    interp::kReportScriptError(code, 0);
    EXPECT_EQ(errs::kGetErrorCode(7, 0), code);
  }
  EXPECT_EQ(hook_calls, 0);
  // The same code twice keeps one record for context 0.
  interp::kReportScriptError(40, 0);
  interp::kReportScriptError(40, 0);
  EXPECT_EQ(errs::kGetErrorCode(7, 0), 40);
  errs::kClearError(0);
  EXPECT_EQ(errs::kGetErrorCode(7, 0), 0);
}

TEST_F(ScriptErrorsTest, CheckpointsTurnAPendingCoreErrorIntoCodeTwelveOrNoticeSixtyEight) {
  CaptureRaises();
  PlantCoreError(0);
  interp::kCheckCoreErrorAsScriptError();
  interp::kCheckCoreErrorAsScriptNotice();
  EXPECT_TRUE(raises_.empty());
  EXPECT_EQ(trace_, (std::vector<std::string>{"get 3 0", "get 3 0"}));

  trace_.clear();
  PlantCoreError(5);
  interp::kCheckCoreErrorAsScriptError();
  interp::kCheckCoreErrorAsScriptNotice();
  EXPECT_EQ(trace_, (std::vector<std::string>{"get 3 0", "clear 0", "raise", "get 3 0", "clear 0",
                                              "raise"}));
  EXPECT_EQ(raises_, (std::vector<Raise>{{0, 7, 0, 12, 0xFFFFFFFFu, 255, 255, 0},
                                         {67, 7, 0, 68, 0xFFFFFFFFu, 255, 255, 0}}));
}

TEST_F(ScriptErrorsTest, ThePendingCoreRecordIsReplacedByTheScriptError) {
  int hook_calls = 0;
  RegisterDouble<void()>(kHookDouble, [&] { ++hook_calls; });
  PlantU32(kErrorHookWord, kHookDouble);
  errs::kRaiseError(0, 3, 0, 9, 0xFFFFFFFFu, 255, 255, 0);
  interp::kCheckCoreErrorAsScriptError();
  EXPECT_EQ(errs::kGetErrorCode(7, 0), 12);
  errs::kClearError(0);
  errs::kRaiseError(0, 3, 0, 9, 0xFFFFFFFFu, 255, 255, 0);
  interp::kCheckCoreErrorAsScriptNotice();
  EXPECT_EQ(errs::kGetErrorCode(7, 0), 68);
  EXPECT_EQ(hook_calls, 0);
}

// A script whose built-in raises a code the console treats as fatal (39: an index the handler
// does not serve): the code is recorded, the installed error hook never runs and the statement
// list goes on with its next statement.
using ScriptFaultRunTest = ScriptInterpreterTest;

TEST_F(ScriptFaultRunTest, AFatalCodeFromAScriptsBuiltInLeavesTheListRunning) {
  InstallRegisteredFunctions();  // the real error report in place of the fixture's recorder
  PlantU8(kInterpreterModule, 7);
  int hook_calls = 0;
  RegisterDouble<void()>(kHookDouble, [&] { ++hook_calls; });
  PlantU32(kErrorHookWord, kHookDouble);
  constexpr uint32_t kUnserved = 600;
  constexpr uint32_t kPadSlotCycle = 0x8223F388;  // serves 530 and 531 only
  PlantSlot(kProcedureTable, 8, kUnserved, kPadSlotCycle);
  int after = 0;
  PlantProcedure(601, [&](uint32_t, uint32_t first, uint32_t) {
    ++after;
    return first;
  });
  ScriptNodes nodes;
  nodes.Add(kTypeCallProcedure, kUnserved, 1);
  nodes.Add(kTypeCallProcedure, 601, 1);
  const size_t end = nodes.Add(kTypeEnd, 0, 0);
  PlantScript(kNodes, nodes);
  PlantInstance({}, 0);
  PlantU32(kCurrentInstanceWord, kInstance);
  EXPECT_EQ(interp::kRunStatementList(kOwner, kNodes, kValue), ScriptNodes::At(kNodes, end));
  EXPECT_EQ(after, 1);
  EXPECT_EQ(errs::kGetErrorCode(7, 0), 39);
  EXPECT_EQ(hook_calls, 0);
}

}  // namespace
}  // namespace tavo::test::script
