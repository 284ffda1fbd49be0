// The jump-range check procedure through the procedure table: the counts that pass and fail, the
// error it raises and withdraws, and a count that would run past its node array.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "script/view_control/view_control_api.h"
#include "script_interpreter_fixture.h"

namespace tavo::test::script {
namespace {

namespace vc = ::tavo::script::view_control;

constexpr uint32_t kCheck = 600;  // the procedure index the tests plant
constexpr uint32_t kCheckHandler = 0x8280D000;
constexpr uint32_t kStatement = 601;
constexpr uint32_t kRaiseError = 0x82296510;
constexpr uint32_t kClearError = 0x82296400;
constexpr uint32_t kModuleByte = 0x82839830;

class JumpRangeTest : public ScriptInterpreterTest {
 protected:
  void SetUp() override {
    ScriptInterpreterTest::SetUp();
    RegisterTyped<&vc::ProcCheckJumpRange>(kCheckHandler);
    PlantSlot(kProcedureTable, 8, kCheck, kCheckHandler);
    PlantProcedure(kStatement, [](uint32_t, uint32_t first, uint32_t) { return first; });
    PlantU8(kModuleByte, 9);
    PlantString(0x820153A8, "zero [%s]");
    PlantString(0x82015358, "forward [%s]");
    PlantString(0x82015380, "back [%s]");
    RegisterDouble<void(uint16_t, uint8_t, uint32_t, uint16_t, uint32_t, uint32_t, uint32_t,
                        uint32_t)>(
        kRaiseError, [this](uint16_t fatal, uint8_t module, uint32_t context, uint16_t code,
                            uint32_t a, uint32_t b, uint32_t c, uint32_t message) {
          log_.push_back("raise " + std::to_string(fatal) + " " + std::to_string(module) + " " +
                         std::to_string(context) + " " + std::to_string(code) + " " +
                         std::to_string(static_cast<int32_t>(a)) + " " + std::to_string(b) + " " +
                         std::to_string(c) + " " + ReadString(message, 300));
        });
    RegisterDouble<void(uint32_t)>(kClearError, [this](uint32_t context) {
      log_.push_back("clear " + std::to_string(context));
    });
  }

  // Statements before the check, the check with its count node, statements after it, then the
  // end of the block; the running script starts at the first node. Answers the node the check
  // returned.
  uint32_t Run(uint32_t before, uint8_t count_type, uint32_t count, uint32_t after) {
    ScriptNodes nodes;
    for (uint32_t i = 0; i < before; ++i)
      nodes.Add(kTypeCallProcedure, kStatement, 1);
    nodes.Add(kTypeCallProcedure, kCheck, 1);
    nodes.Add(count_type, count, 2);
    for (uint32_t i = 0; i < after; ++i)
      nodes.Add(kTypeCallProcedure, kStatement, 1);
    nodes.Add(kTypeEnd, 0, 0);
    PlantScript(kNodes, nodes);
    PlantInstance({kNodes}, 0);
    PlantU32(kCurrentInstanceWord, kInstance);
    PlantU8(kCurrentRuleByte, 0);
    log_.clear();
    return Evaluate(kNodes + 8 * before);
  }
  static constexpr uint32_t At(uint32_t index) { return kNodes + 8 * index; }

  std::vector<std::string> log_;
};

const std::vector<std::string> kForwardReport = {"raise 67 9 0 78 -1 255 0 forward []", "clear 0"};
const std::vector<std::string> kBackReport = {"raise 67 9 0 78 -1 255 0 back []", "clear 0"};

TEST_F(JumpRangeTest, CountsInsideTheBlockAndTheScriptRaiseNothing) {
  struct Case {
    uint32_t before;
    int32_t count;
    uint32_t after;
  };
  for (const Case& c : {Case{0, 1, 1}, Case{0, 3, 3}, Case{2, -4, 0}, Case{4, -6, 2}}) {
    EXPECT_EQ(Run(c.before, kTypeInteger, static_cast<uint32_t>(c.count), c.after),
              At(c.before + 2));
    EXPECT_TRUE(log_.empty()) << c.count;
    EXPECT_EQ(ValueType(), 20u);
    EXPECT_EQ(ValueWord(0), 0u);
  }
}

TEST_F(JumpRangeTest, CountsPastTheBlockOrTheScriptStartAndZeroRaiseTheError) {
  EXPECT_EQ(Run(0, kTypeInteger, 1, 0), At(2));  // right before the end of the block
  EXPECT_EQ(log_, kForwardReport);
  Run(0, kTypeInteger, 4, 3);
  EXPECT_EQ(log_, kForwardReport);
  Run(2, kTypeInteger, static_cast<uint32_t>(-5), 0);
  EXPECT_EQ(log_, kBackReport);
  Run(1, kTypeInteger, 0, 2);
  EXPECT_EQ(log_, (std::vector<std::string>{"raise 67 9 0 78 -1 255 0 zero []", "clear 0"}));
}

// The backward target is compared with the script's first node as unsigned addresses: a count
// that carries the target below 0x80000000 is before the script, one that wraps it past 2^32 is
// not.
TEST_F(JumpRangeTest, TheBackwardTargetIsComparedAsAnUnsignedAddress) {
  const uint32_t next = At(2);
  struct Case {
    uint32_t target;
    std::vector<std::string> log;
  };
  for (const Case& c : {Case{0x7FFFFFF8u, kBackReport}, Case{0xFFFFFFF8u, {}}}) {
    // Backwards from next: the distance below next, taken modulo 2^32.
    const int64_t back = static_cast<int64_t>(c.target) - next - (c.target > next ? 1LL << 32 : 0);
    const int32_t n = static_cast<int32_t>(back / 8);
    ASSERT_LT(n, 0);
    Run(0, kTypeInteger, static_cast<uint32_t>(n), 0);
    EXPECT_EQ(log_, c.log) << std::hex << c.target;
  }
}

TEST_F(JumpRangeTest, AFloatCountIsTruncated) {
  ScriptNodes nodes;
  nodes.Add(kTypeCallProcedure, kCheck, 1);
  nodes.AddFloat(kTypeFloat, 2.7f, 2);
  nodes.Add(kTypeCallProcedure, kStatement, 1);
  nodes.Add(kTypeCallProcedure, kStatement, 1);
  nodes.Add(kTypeEnd, 0, 0);
  PlantScript(kNodes, nodes);
  PlantInstance({kNodes}, 0);
  Evaluate(kNodes);
  EXPECT_TRUE(log_.empty());  // 2 fits; 3 would not
  nodes = ScriptNodes();
  nodes.Add(kTypeCallProcedure, kCheck, 1);
  nodes.AddFloat(kTypeFloat, 3.5f, 2);
  nodes.Add(kTypeCallProcedure, kStatement, 1);
  nodes.Add(kTypeCallProcedure, kStatement, 1);
  nodes.Add(kTypeEnd, 0, 0);
  PlantScript(kNodes, nodes);
  Evaluate(kNodes);
  EXPECT_EQ(log_, kForwardReport);
}

// A block whose end lies past its node array: the walk stops at the array's end, however long
// the count, and the nodes lying after the array are not counted as statements.
TEST_F(JumpRangeTest, TheForwardWalkStopsAtTheEndOfTheNodeArray) {
  ScriptNodes nodes;
  nodes.Add(kTypeCallProcedure, kCheck, 1);
  nodes.Add(kTypeInteger, 5, 2);
  nodes.Add(kTypeCallProcedure, kStatement, 1);
  nodes.Add(kTypeCallProcedure, kStatement, 1);
  PlantScript(kNodes, nodes);  // four nodes, no end node
  ScriptNodes beyond;
  for (int i = 0; i < 8; ++i)
    beyond.Add(kTypeCallProcedure, kStatement, 1);
  PlantBytes(kNodes + 32, beyond.Bytes());  // statements outside every node array
  PlantInstance({kNodes}, 0);
  EXPECT_EQ(vc::ProcCheckJumpRange(kOwner, kNodes + 8, kValue), kNodes + 16);
  EXPECT_EQ(log_, kForwardReport);
  log_.clear();
  PlantU32(kNodes + 8, 0x7FFFFFFF);  // the count node's payload
  vc::ProcCheckJumpRange(kOwner, kNodes + 8, kValue);
  EXPECT_EQ(log_, kForwardReport);
}

// The message is cut to the buffer, whatever the image's format makes of it.
TEST_F(JumpRangeTest, ALongMessageIsCutToTheBuffer) {
  PlantString(0x820153A8, std::string(400, 'x') + "%s");
  Run(0, kTypeInteger, 0, 1);
  ASSERT_EQ(log_.size(), 2u);
  EXPECT_EQ(log_[0], "raise 67 9 0 78 -1 255 0 " + std::string(255, 'x'));
}

}  // namespace
}  // namespace tavo::test::script
