// The operators at the numbers of the game's own operator table: the image's table gives each
// number a code address, binding the image's slots puts the operator there, and control programs
// written with those numbers evaluate through it, from a pad press in the per-frame update to the
// pad slot's control pair.
#include <cstdint>
#include <string>
#include <vector>

#include "script/input/controls_api.h"
#include "script/input/controls_records.h"
#include "script_input_controls_fixture.h"
#include "script_input_fixture.h"

namespace tavo::script::input::controls_test {
namespace {

using vdk::input::GamepadState;

// Code addresses of the table's slots: number n at kCodes + 4 n, a stretch no function lies in.
constexpr uint32_t kCodes = 0x82412000;
constexpr uint32_t kProgram = kPrograms;
constexpr uint32_t kOtherProgram = kPrograms + 0x100;
constexpr uint16_t kA = 0x1000;  // the pad's A: device button bit 0, control code 12

// The table as the image holds it: a code address at each of the 39 numbers, 0 elsewhere.
template <class Base>
class WithImageOperators : public WithControls<Base> {
 protected:
  void SetUp() override {
    WithControls<Base>::SetUp();
    for (uint32_t n = 0; n < 256; ++n)
      this->PlantU32(kOpTable + 4 * n, 0);
    for (const uint8_t n : kControlOperatorNumbers)
      this->PlantU32(kOpTable + 4 * n, kCodes + 4 * n);
    report_ = this->BindRegisteredSlots();
  }

  // The binding failures of the operator table's slots (other tables' slots hold 0 here).
  std::vector<std::string> OperatorSlotProblems() const {
    std::vector<std::string> problems;
    for (const std::string& p : report_.problems) {
      if (p.find("script/input") != std::string::npos) problems.push_back(p);
    }
    return problems;
  }

  vdk::guest::BindReport report_;
};

using OperatorSlotsTest = WithImageOperators<ControlsTest>;

TEST_F(OperatorSlotsTest, EveryNumberOfTheTableIsBound) {
  EXPECT_EQ(std::size(kControlOperatorNumbers), 39u);
  EXPECT_TRUE(OperatorSlotProblems().empty()) << OperatorSlotProblems().front();
  // The binding tags' numbers (the first byte of the tag is 0xF0).
  EXPECT_EQ(kOpKeyHeldFor, 0x06);
  EXPECT_EQ(kOpPadHeldForB, 0x1A);
}

TEST_F(OperatorSlotsTest, ASlotTheImageLeavesEmptyOrOutsideTheCodeIsReportedNotBound) {
  struct Case {
    uint32_t word;
    const char* problem;
  };
  for (const Case& c : {Case{0, "slot 26 of the table at 82C96100 holds 0; not bound"},
                        Case{0x90000000, "slot 26 of the table at 82C96100 holds 90000000, which "
                                         "the function table does not serve; not bound"}}) {
    SCOPED_TRACE(c.problem);
    PlantU32(kOpTable + 4 * kOpPadHeldForB, c.word);
    report_ = BindRegisteredSlots();
    const std::vector<std::string> problems = OperatorSlotProblems();
    ASSERT_EQ(problems.size(), 1u) << (problems.empty() ? "" : problems.front());
    EXPECT_NE(problems.front().find("OpPadHeldFor"), std::string::npos) << problems.front();
    EXPECT_NE(problems.front().find(c.problem), std::string::npos) << problems.front();
  }
}

struct StructuralCase {
  const char* name;
  std::vector<NodeSpec> program;
  uint32_t result;
};

TEST_F(OperatorSlotsTest, StructuralOperatorsAnswerAtTheirNumbers) {
  PlantControlTable(2);
  PlantControl(ControlAt(0), kOtherProgram, 5);   // down for 5 frames
  PlantControl(ControlAt(1), kOtherProgram, -1);  // just released
  const std::vector<StructuralCase> cases = {
      {"false 0x11", {Op(0x11)}, 0},
      {"not of false 0x12", {Op(0x03), Op(0x12)}, 1},
      {"not of false 0x13", {Op(0x03), Op(0x13)}, 1},
      {"not of false 0x1C", {Op(0x03), Op(0x1C)}, 1},
      {"not of false 0x1D", {Op(0x03), Op(0x1D)}, 1},
      {"not of false 0x22", {Op(0x03), Op(0x22)}, 1},
      // The constant false leaves the cursor on itself, so the operands below are control
      // references, which move it past their one leaf.
      {"and", {Op(0x01), Op(0x09), Word(ControlAt(0)), Op(0x0A), Word(ControlAt(1))}, 1},
      {"and with a false one", {Op(0x01), Op(0x09), Word(ControlAt(0)), Op(0x08),
                                Word(ControlAt(0))}, 0},
      {"or", {Op(0x02), Op(0x08), Word(ControlAt(0)), Op(0x09), Word(ControlAt(0))}, 1},
      {"control just pressed of a held one", {Op(0x08), Word(ControlAt(0))}, 0},
      {"control down", {Op(0x09), Word(ControlAt(0))}, 1},
      {"control just released", {Op(0x0A), Word(ControlAt(1))}, 1},
      {"control up of none", {Op(0x0B), Word(0)}, 1},
      {"all of nothing", {Op(0x10), Word(0)}, 1},
      {"nothing answers its node", {Op(0x23)}, kProgram},
  };
  for (const StructuralCase& c : cases) {
    for (size_t i = 0; i < c.program.size(); ++i)
      PlantProgram(kProgram + 12 * static_cast<uint32_t>(i), {c.program[i]});
    EXPECT_EQ(EvaluateControlNode(kProgram), c.result) << c.name;
  }
}

TEST_F(OperatorSlotsTest, ANumberWithoutAnOperatorGivesNothing) {
  PlantProgram(kProgram, {Op(0x28)});  // past the last number
  EXPECT_EQ(EvaluateControlNode(kProgram), 0u);
  PlantProgram(kProgram, {Op(0x00)});
  EXPECT_EQ(EvaluateControlNode(kProgram), 0u);
}

// The per-frame update with pads opened as the start-up opens them, A's mask and code in the
// image's tables.
class OperatorSlotsPollTest : public WithImageOperators<test::InputTest> {
 protected:
  void SetUp() override {
    WithImageOperators::SetUp();
    OpenPads();
    PlantU8(kInputEnabled, 1);
    PlantPadButtons();
  }
  void Frame(uint16_t buttons) {
    Pad(0, GamepadState{.buttons = buttons});
    kPollInput(0);
  }
};

TEST_F(OperatorSlotsPollTest, APadButtonBindingIsJustPressedOnTheFrameTheButtonGoesDown) {
  // The pad button binding: 0xF01A, pad slot 0, control code 12 held for 0..255 frames.
  PlantBytes(kProgram, std::vector<uint8_t>(36, 0));
  PlantU16(kProgram, 0xF01A);
  PlantU16(kProgram + 12, 0);
  PlantU16(kProgram + 24, 12);
  PlantU8(kProgram + 24 + 9, 0);
  PlantU8(kProgram + 24 + 10, 255);
  PlantControl(ControlAt(0), kProgram, -2, 1, 0, 0, 3);
  PlantControlTable(1);
  kSetPadSlotControlPair(0, 0, ControlAt(0), 0);
  std::vector<int32_t> states;
  std::vector<uint32_t> just_pressed;
  for (const uint16_t buttons : {uint16_t{0}, kA, kA, uint16_t{0}, kA}) {
    Frame(buttons);
    states.push_back(ControlState(ControlAt(0)));
    just_pressed.push_back(IsPadSlotPairJustPressed(0, 0));
  }
  EXPECT_EQ(states, (std::vector<int32_t>{-3, 1, 2, -1, 1}));
  EXPECT_EQ(just_pressed, (std::vector<uint32_t>{0, 1, 0, 0, 1}));
  EXPECT_EQ(Cursor(), kProgram + 36) << "the pad test reads its two operands";
}

TEST_F(OperatorSlotsPollTest, BothPadTestCopiesAndTheMaskTestSeeTheSameButton) {
  // 0x16 and 0x1A hold the same test; 0x0E tests code 44 (A's mask, its own counter).
  const uint32_t programs[] = {kProgram, kProgram + 0x40, kProgram + 0x80};
  const uint8_t ops[] = {0x16, 0x1A, 0x0E};
  const uint16_t codes[] = {12, 12, 44};
  for (uint32_t i = 0; i < 3; ++i) {
    PlantProgram(programs[i], {Op(ops[i]), Short(0), Short(codes[i], 0, 255)});
    PlantControl(ControlAt(i), programs[i], -2);
  }
  PlantControlTable(3);
  Frame(kA);
  for (uint32_t i = 0; i < 3; ++i)
    EXPECT_EQ(ControlState(ControlAt(i)), 1) << "operator " << int{ops[i]};
  Frame(0);
  for (uint32_t i = 0; i < 3; ++i)
    EXPECT_EQ(ControlState(ControlAt(i)), -1) << "operator " << int{ops[i]};
}

TEST_F(OperatorSlotsPollTest, ABindingOnASlotWithNoPadIsNeverDown) {
  // Pad slot 5 was never opened: the pad test gives 0 whatever pad 0 presses.
  PlantProgram(kProgram, {Op(0x1A), Short(5), Short(12, 0, 255)});
  PlantControl(ControlAt(0), kProgram, -2);
  PlantControlTable(1);
  Frame(kA);
  EXPECT_EQ(ControlState(ControlAt(0)), -3);
}

}  // namespace
}  // namespace tavo::script::input::controls_test
