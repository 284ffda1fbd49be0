// The input and system conditions through the image's condition table: control states of a
// control record and of a player's control, controller slots and the system bytes.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "script/input/input_records.h"
#include "script/view_control/view_control_api.h"
#include "script_interpreter_fixture.h"

namespace tavo::test::script {
namespace {

namespace vc = ::tavo::script::view_control;

constexpr uint32_t kHandlerBase = 0x8280C000;
constexpr uint32_t kInputBlock = 0x82C8C7A0;
constexpr uint32_t kControls = 0x82968000;  // the control table: 28-byte records
constexpr uint32_t kControlCount = 4;
constexpr uint32_t kBindingsA = 0x82C8CA70;
constexpr uint32_t kBindingsB = 0x82C8CAB0;
constexpr uint32_t kSlots = 0x82C8C9EC;  // 16 controller slots of 292 bytes
constexpr uint32_t kCountingFunction = 401;

class InputConditionTest : public ScriptInterpreterTest {
 protected:
  void SetUp() override {
    ScriptInterpreterTest::SetUp();
    for (uint32_t k : {45u, 46u, 47u, 48u, 145u, 146u, 147u, 148u})
      PlantSlot(kConditionTable, 8, k, kHandlerBase);
    PlantSlot(kConditionTable, 8, 68, kHandlerBase + 16);
    PlantSlot(kConditionTable, 8, 69, kHandlerBase + 16);
    PlantSlot(kConditionTable, 8, 151, kHandlerBase + 32);
    PlantSlot(kConditionTable, 8, 65, kHandlerBase + 48);
    PlantSlot(kConditionTable, 8, 152, kHandlerBase + 64);
    PlantSlot(kConditionTable, 8, 70, kHandlerBase + 80);
    PlantSlot(kConditionTable, 8, 149, kHandlerBase + 96);
    BindRegisteredSlots();
    PlantU32(kInputBlock + 5820, kControlCount);
    PlantU32(kInputBlock + 5824, kControls);
    PlantFunction(kCountingFunction, [this](uint32_t, uint32_t first, uint32_t result) {
      ++calls_;
      PlantValue(result, 1, 6);
      return first;
    });
  }
  static uint32_t Control(uint32_t n) { return kControls + 28 * n; }
  void PlantState(uint32_t record, int32_t state) {
    PlantU32(record + 16, static_cast<uint32_t>(state));
  }

  struct Operand {
    uint8_t type;
    uint32_t payload;
  };
  uint32_t Condition(uint32_t k, const std::vector<Operand>& operands = {}) {
    ScriptNodes nodes;
    nodes.Add(kTypeCallCondition, k, 1);
    for (const Operand& o : operands)
      nodes.Add(o.type, o.payload, 2);
    nodes.Add(kTypeEmpty, 0, 1);
    PlantScript(kNodes, nodes);
    next_ = Evaluate(kNodes);
    return ValueWord(0);
  }
  // A handler without a slot of its own, called through a planted double at index k.
  void PlantHandler(uint32_t k, uint32_t (*handler)(uint32_t, uint32_t, uint32_t)) {
    PlantCondition(k, [handler](uint32_t o, uint32_t f, uint32_t t) { return handler(o, f, t); });
  }
  uint32_t next_ = 0;
  int calls_ = 0;
};

TEST_F(InputConditionTest, ControlRecordStates) {
  struct Case {
    int32_t state;
    uint32_t down, pressed, up, released;
  };
  const Case cases[] = {
      {1, 1, 1, 0, 0}, {5, 1, 0, 0, 0}, {-1, 0, 0, 1, 1}, {-4, 0, 0, 1, 0}, {0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    PlantState(Control(2), c.state);
    const std::vector<Operand> arg = {{kTypeInteger, Control(2)}};
    EXPECT_EQ(Condition(45, arg), c.down) << c.state;
    EXPECT_EQ(Condition(46, arg), c.pressed) << c.state;
    EXPECT_EQ(Condition(47, arg), c.up) << c.state;
    EXPECT_EQ(Condition(48, arg), c.released) << c.state;
    EXPECT_EQ(next_, kNodes + 16);
  }
}

TEST_F(InputConditionTest, NullAndForeignControlRecords) {
  // A null record is up and never just released; a record outside the control table (or inside
  // it but not at a record's start, or past its count) counts as none and is not read.
  for (uint32_t record : {0u, 0x82969000u, Control(1) + 4, Control(kControlCount)}) {
    PlantState(record == 0 ? kScratch : record, -1);
    const std::vector<Operand> arg = {{kTypeInteger, record}};
    EXPECT_EQ(Condition(47, arg), 1u) << record;
    EXPECT_EQ(Condition(48, arg), 0u) << record;
    EXPECT_EQ(Condition(45, arg), 0u) << record;
  }
}

TEST_F(InputConditionTest, PlayerControlsTestEitherBinding) {
  constexpr uint32_t player = 0;
  constexpr uint32_t control = 5;
  PlantU32(kBindingsA + 4 * (73 * player + control), Control(0));
  PlantU32(kBindingsB + 4 * (73 * player + control), Control(3));
  PlantState(Control(0), -3);
  PlantState(Control(3), 1);
  const std::vector<Operand> args = {{kTypeInteger, player}, {kTypeInteger, control}};
  EXPECT_EQ(Condition(145, args), 1u);
  EXPECT_EQ(Condition(146, args), 1u);
  EXPECT_EQ(Condition(147, args), 1u);  // the first binding is up
  EXPECT_EQ(Condition(148, args), 0u);
  EXPECT_EQ(next_, kNodes + 24);
  PlantState(Control(3), -1);
  EXPECT_EQ(Condition(145, args), 0u);
  EXPECT_EQ(Condition(148, args), 1u);
}

TEST_F(InputConditionTest, PlayerControlsOutsideTheRangesAreNone) {
  // Player 1, control 2 lands on the same table words as player 0, control 75: the control
  // number must stay below 73, the player below 16, and the word read must be a table control.
  PlantU32(kBindingsA + 4 * 75, Control(1));
  PlantState(Control(1), 2);
  EXPECT_EQ(Condition(145, {{kTypeInteger, 0}, {kTypeInteger, 75}}), 0u);
  EXPECT_EQ(Condition(145, {{kTypeInteger, 1}, {kTypeInteger, 2}}), 1u);
  EXPECT_EQ(Condition(145, {{kTypeInteger, 16}, {kTypeInteger, 0}}), 0u);
  EXPECT_EQ(Condition(145, {{kTypeInteger, 0xFFFFFFFFu}, {kTypeInteger, 0}}), 0u);
  // Control 16 would read past the player's sixteen first bindings into the second ones.
  PlantU32(kBindingsB, Control(2));
  PlantState(Control(2), 3);
  EXPECT_EQ(Condition(145, {{kTypeInteger, 0}, {kTypeInteger, 16}}), 0u);
  EXPECT_EQ(Condition(145, {{kTypeInteger, 0}, {kTypeInteger, 0}}), 1u);
  PlantU32(kBindingsA + 4 * 7, 0x82969000);  // a word that is no control of the table
  PlantState(0x82969000, 2);
  EXPECT_EQ(Condition(145, {{kTypeInteger, 0}, {kTypeInteger, 7}}), 0u);
}

TEST_F(InputConditionTest, ControllerSlots) {
  using ::tavo::script::input::kPadReader;
  const uint32_t allowed = kPadReader.address() + 12;
  PlantU8(kSlots + 292 * 3, 2);
  PlantU32(allowed, ~(1u << 3));
  EXPECT_EQ(Condition(68, {{kTypeInteger, 3}}), 0u);  // connected, enable bit clear
  PlantU32(allowed, 1u << 3);
  EXPECT_EQ(Condition(68, {{kTypeInteger, 3}}), 1u);
  EXPECT_EQ(Condition(68, {{kTypeInteger, 0x103}}), 1u);  // the low byte names the slot
  EXPECT_EQ(Condition(69, {{kTypeInteger, 3}}), 0u);
  PlantU8(kSlots + 292 * 3, 1);
  EXPECT_EQ(Condition(68, {{kTypeInteger, 3}}), 0u);  // in use, not connected
  PlantU8(kSlots + 292 * 16, 2);
  PlantU32(allowed, ~0u);
  EXPECT_EQ(Condition(68, {{kTypeInteger, 16}}), 0u);  // past the 16 controller slots

  PlantHandler(150, vc::CondAnyControllerActive);
  calls_ = 0;
  EXPECT_EQ(Condition(150, {{kTypeCallFunction, kCountingFunction}}), 1u);  // slot 3: state 1
  EXPECT_EQ(calls_, 1);
  PlantU8(kSlots + 292 * 3, 0);
  EXPECT_EQ(Condition(150, {{kTypeInteger, 1}}), 0u);
}

TEST_F(InputConditionTest, SystemBytes) {
  PlantHandler(150, vc::CondEngineByte);
  PlantU8(0x82C07D57, 0);
  EXPECT_EQ(Condition(150), 0u);
  PlantU8(0x82C07D57, 4);
  EXPECT_EQ(Condition(150), 1u);
  PlantHandler(150, vc::CondFrontEndByte);
  PlantU8(0x82875E0A, 0);
  EXPECT_EQ(Condition(150), 0u);
  PlantU8(0x82875E0A, 1);
  EXPECT_EQ(Condition(150), 1u);
  PlantU8(0x8287615C, 0);
  EXPECT_EQ(Condition(151), 1u);
  PlantU8(0x8287615C, 2);
  EXPECT_EQ(Condition(151), 0u);
  PlantU8(0x82B3C6AE, 9);
  EXPECT_EQ(Condition(65), 1u);
  PlantU8(0x82B3C6AE, 0);
  EXPECT_EQ(Condition(65), 0u);
  EXPECT_TRUE(errors().empty());
}

TEST_F(InputConditionTest, NamedEntriesAndBusySequences) {
  constexpr uint32_t kFindScriptVariable = 0x8210B108;
  constexpr uint32_t kFindNamedListRecord = 0x821317B0;
  constexpr uint32_t kIsSequenceBusy = 0x82131FE0;
  constexpr uint32_t kName = 0x82969100;
  constexpr uint32_t kEntry = 0x82969200;
  constexpr uint32_t kSequence = 0x82969300;
  PlantString(kName, "gate");
  std::vector<uint32_t> looked_up;
  RegisterDouble<uint32_t(uint32_t)>(kFindScriptVariable, [&](uint32_t name) {
    looked_up.push_back(name);
    return name == kName ? kEntry : 0u;
  });
  RegisterDouble<uint32_t(uint32_t)>(kFindNamedListRecord, [&](uint32_t name) {
    looked_up.push_back(name);
    return name == kName ? kSequence : 0u;
  });
  uint8_t busy = 1;
  std::vector<uint32_t> stepped;
  RegisterDouble<uint8_t(uint32_t)>(kIsSequenceBusy, [&](uint32_t sequence) {
    stepped.push_back(sequence);
    return busy;
  });
  EXPECT_EQ(Condition(70, {{kTypeText, kName}}), 1u);
  EXPECT_EQ(Condition(70, {{kTypeText, kName + 1}}), 0u);
  EXPECT_EQ(Condition(70, {{kTypeInteger, kName}}), 0u);  // no text: nothing looked up
  EXPECT_EQ(next_, kNodes + 16);
  EXPECT_EQ(looked_up, (std::vector<uint32_t>{kName, kName + 1}));
  EXPECT_EQ(Condition(149, {{kTypeText, kName}}), 1u);
  busy = 0;
  EXPECT_EQ(Condition(149, {{kTypeText, kName}}), 0u);
  busy = 1;
  EXPECT_EQ(Condition(149, {{kTypeText, kName + 1}}), 0u);  // no such sequence
  EXPECT_EQ(next_, kNodes + 16);
  EXPECT_EQ(stepped, (std::vector<uint32_t>{kSequence, kSequence}));
  // Entered under another index, the entry lookup answers 0 after its argument.
  PlantSlot(kConditionTable, 8, 153, kHandlerBase + 80);
  EXPECT_EQ(Condition(153, {{kTypeText, kName}}), 0u);
  EXPECT_EQ(next_, kNodes + 16);
  EXPECT_TRUE(errors().empty());
}

TEST_F(InputConditionTest, EvaluateOnlyAndTheIndexErrors) {
  calls_ = 0;
  EXPECT_EQ(Condition(152, {{kTypeCallFunction, kCountingFunction}}), 0u);  // the argument: 1
  EXPECT_EQ(calls_, 1);
  EXPECT_EQ(next_, kNodes + 16);
  EXPECT_TRUE(errors().empty());
  PlantSlot(kConditionTable, 8, 153, kHandlerBase + 64);
  Condition(153, {{kTypeInteger, 1}});
  PlantSlot(kConditionTable, 8, 153, kHandlerBase + 32);
  Condition(153);
  EXPECT_EQ(errors(), (std::vector<uint16_t>{43, 43}));
  PlantSlot(kConditionTable, 8, 153, kHandlerBase);
  EXPECT_EQ(Condition(153, {{kTypeInteger, 0}}), 0u);  // the control states: 0, no error
  EXPECT_EQ(next_, kNodes + 8);
  EXPECT_EQ(errors().size(), 2u);
}

}  // namespace
}  // namespace tavo::test::script
