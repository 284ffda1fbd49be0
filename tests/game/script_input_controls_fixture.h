// Shared fixture of the controls' tests: the input block, the evaluator's words and the image
// tables at their literal addresses, an operator table of the tests' own numbering (the image's
// numbering is its data) with the operators installed behind it, control programs and records
// planted node by node, a keyboard and pad slots with devices, and doubles for the input history
// readers and the axis reader.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "script/errors/errors_api.h"
#include "script/input/controls_api.h"
#include "script/input/events_api.h"
#include "support/guest_test.h"
#include "support/log_capture.h"

namespace tavo::script::input::controls_test {

// ---- Literal addresses --------------------------------------------------------------------------

inline constexpr uint32_t kBlock = 0x82C8C7A0;  // the input block; +0 its state byte
constexpr uint32_t SourceAddress(uint32_t n) {
  return kBlock + 4 + 292 * n;  // +0 kind, +4 device
}
constexpr uint32_t PadSlotAddress(uint32_t slot) {
  return SourceAddress(slot + 2);
}
constexpr uint32_t PadCounterAddress(uint32_t slot, uint32_t code) {
  return kBlock + 12 + 292 * slot + code;
}
inline constexpr uint32_t kKeyCounters = kBlock + 5552;
inline constexpr uint32_t kCurrentSourceKind = kBlock + 5808;
inline constexpr uint32_t kControlCount = kBlock + 5820;
inline constexpr uint32_t kControlTable = kBlock + 5824;
inline constexpr uint32_t kControlsActive = kBlock + 5844;
inline constexpr uint32_t kKeyTableWord = kBlock + 6876;
inline constexpr uint32_t kInputModule = 0x8283DD84;
inline constexpr uint32_t kAssignmentMask = 0x82B3C6F0;
inline constexpr uint32_t kInputEnabled = 0x82C8E640 + 24;

inline constexpr uint32_t kCursor = 0x82C96000;
inline constexpr uint32_t kCurrentControl = 0x82C96004;
inline constexpr uint32_t kSequenceStep = 0x82C96008;
inline constexpr uint32_t kControllingPad = 0x82C9600C;
inline constexpr uint32_t kOpTable = 0x82C96100;
inline constexpr uint32_t kButtonMasks = 0x82C96500;
inline constexpr uint32_t kKeyScan = 0x82C96600;          // 8-byte entries, code at +4
inline constexpr uint32_t kButtonCodes = kKeyScan + 108;  // 8-byte stride
inline constexpr uint32_t kZero = 0x82005390;

inline constexpr uint32_t kHistoryWord = 0x827CE208;
inline constexpr uint32_t kHistoryShort = 0x827CE1B0;
inline constexpr uint32_t kAxisRatio = 0x827CE260;

// Test memory: programs, control records, devices.
inline constexpr uint32_t kPrograms = 0x82600000;  // 2 MB
inline constexpr uint32_t kRecords = 0x82A00000;
inline constexpr uint32_t kKeyboardDevice = 0x82A80000;
inline constexpr uint32_t kKeyboardState = 0x82A80100;
constexpr uint32_t PadDevice(uint32_t slot) {
  return 0x82A90000 + 0x100 * slot;
}
constexpr uint32_t PadState(uint32_t slot) {
  return PadDevice(slot) + 0x40;
}
inline constexpr uint32_t kHandlers = 0x82800000;
// Control record i of the tests' control table.
constexpr uint32_t ControlAt(uint32_t i) {
  return kRecords + 28 * i;
}  // code addresses of the tests' operators

// ---- The tests' operator numbering --------------------------------------------------------------

enum TestOp : uint8_t {
  kAnd = 1,
  kOr,
  kNot,
  kControlJustPressed,
  kControlDown,
  kControlJustReleased,
  kControlUp,
  kAllOf,
  kFalse,
  kNothing,
  kKeyJustPressed = 0x10,
  kKeyJustReleased,
  kKeyHeldFor,
  kKeyUpFor,
  kPadJustPressed = 0x20,
  kPadJustReleased,
  kPadHeldFor,
  kPadUpFor,
  kPadMaskJustPressed,
  kPadMaskJustReleased,
  kPadMaskHeldFor,
  kPadMaskUpFor,
  kAxisInRange = 0x30,
  kStickAngleInRange,
  kStickMagnitudeInRange,
  kStickGateMagnitudeInRange,
  kSeqPadEvent = 0x38,
  kConstant = 0x40,  // a double: answers the word at node + 4, one node
  kMissing = 0xEE,   // no handler
};

// One node of a planted program.
struct NodeSpec {
  enum Kind { kOperator, kShort, kWord } kind;
  uint32_t value;
  uint8_t low = 0;
  uint8_t high = 0;
};
inline NodeSpec Op(uint8_t op) {
  return {NodeSpec::kOperator, op};
}
// The constant double's node answering the value.
inline NodeSpec Const(uint32_t value) {
  return {NodeSpec::kOperator, kConstant | (value << 8)};
}
inline NodeSpec Short(uint16_t value, uint8_t low = 0, uint8_t high = 0) {
  return {NodeSpec::kShort, value, low, high};
}
inline NodeSpec Word(uint32_t value) {
  return {NodeSpec::kWord, value};
}

// Control programs and records planted in guest memory, and the operators installed behind the
// tests' numbering, over any guest fixture.
template <class Base>
class WithControls : public Base {
 protected:
  void SetUp() override {
    Base::SetUp();
    this->InstallRegisteredFunctions();
    this->PlantFloat(kZero, 0.0f);
    this->PlantU8(kInputModule, 9);
    InstallOperators();
  }

  // Plants the nodes from the address on, 12 bytes each; the address after the last.
  uint32_t PlantProgram(uint32_t at, std::initializer_list<NodeSpec> nodes) {
    for (const NodeSpec& n : nodes) {
      this->PlantBytes(at, std::vector<uint8_t>(12, 0));
      switch (n.kind) {
        case NodeSpec::kOperator:
          this->PlantU8(at + 0, 0xF0);
          this->PlantU8(at + 1, static_cast<uint8_t>(n.value));
          this->PlantU32(at + 4, n.value >> 8);
          break;
        case NodeSpec::kShort:
          this->PlantU16(at, static_cast<uint16_t>(n.value));
          this->PlantU8(at + 9, n.low);
          this->PlantU8(at + 10, n.high);
          break;
        case NodeSpec::kWord:
          this->PlantU32(at, n.value);
          break;
      }
      at += 12;
    }
    return at;
  }

  // A control record: program, state, enabled byte, name, alternative name, binding kind.
  void PlantControl(uint32_t at, uint32_t program, int32_t state, uint8_t enabled = 1,
                    uint32_t name = 0, uint32_t alt_name = 0, uint32_t kind = 1) {
    this->PlantU32(at + 0, kind);
    this->PlantU32(at + 4, program);
    this->PlantU32(at + 8, alt_name);
    this->PlantU32(at + 12, name);
    this->PlantU32(at + 16, static_cast<uint32_t>(state));
    this->PlantFloat(at + 20, 0.0f);
    this->PlantU8(at + 24, enabled);
  }
  void PlantControlTable(uint32_t count) {
    this->PlantU32(kControlCount, count);
    this->PlantU32(kControlTable, kRecords);
  }
  int32_t ControlState(uint32_t control) const {
    return static_cast<int32_t>(this->ReadU32(control + 16));
  }
  uint32_t Cursor() const { return this->ReadU32(kCursor); }

  // Button masks and button codes of the image tables; the scan table's keys, then its end.
  void PlantButtonMask(uint32_t k, uint32_t mask) { this->PlantU32(kButtonMasks + 4 * k, mask); }
  void PlantButtonCode(uint32_t k, uint16_t code) { this->PlantU16(kButtonCodes + 8 * k, code); }
  void PlantScanKeys(std::initializer_list<uint16_t> keys) {
    uint32_t i = 0;
    for (const uint16_t key : keys)
      this->PlantU16(kKeyScan + 8 * i++ + 4, key);
    this->PlantU16(kKeyScan + 8 * i + 4, 0xFFFF);
  }
  // Mask k of the first 32 is device button bit k with code 12 + k; no key is scanned.
  void PlantPadButtons() {
    for (uint32_t k = 0; k < 32; ++k) {
      PlantButtonMask(k, 1u << k);
      PlantButtonCode(k, static_cast<uint16_t>(12 + k));
    }
    PlantScanKeys({});
  }

  std::vector<uint32_t> constant_nodes_;  // the constant double's nodes, in evaluation order

 private:
  template <auto Fn>
  void Install(uint8_t op) {
    this->template RegisterTyped<Fn>(kHandlers + 4 * op);
    this->PlantU32(kOpTable + 4 * op, kHandlers + 4 * op);
  }
  void InstallOperators() {
    Install<&OpAnd>(kAnd);
    Install<&OpOr>(kOr);
    Install<&OpNot>(kNot);
    Install<&OpControlJustPressed>(kControlJustPressed);
    Install<&OpControlDown>(kControlDown);
    Install<&OpControlJustReleased>(kControlJustReleased);
    Install<&OpControlUp>(kControlUp);
    Install<&OpAllOf>(kAllOf);
    Install<&OpFalse>(kFalse);
    Install<&OpNothing>(kNothing);
    Install<&OpKeyJustPressed>(kKeyJustPressed);
    Install<&OpKeyJustReleased>(kKeyJustReleased);
    Install<&OpKeyHeldFor>(kKeyHeldFor);
    Install<&OpKeyUpFor>(kKeyUpFor);
    Install<&OpPadJustPressed>(kPadJustPressed);
    Install<&OpPadJustReleased>(kPadJustReleased);
    Install<&OpPadHeldFor>(kPadHeldFor);
    Install<&OpPadUpFor>(kPadUpFor);
    Install<&OpPadMaskJustPressed>(kPadMaskJustPressed);
    Install<&OpPadMaskJustReleased>(kPadMaskJustReleased);
    Install<&OpPadMaskHeldFor>(kPadMaskHeldFor);
    Install<&OpPadMaskUpFor>(kPadMaskUpFor);
    Install<&OpAxisInRange>(kAxisInRange);
    Install<&OpStickAngleInRange>(kStickAngleInRange);
    Install<&OpStickMagnitudeInRange>(kStickMagnitudeInRange);
    Install<&OpStickGateMagnitudeInRange>(kStickGateMagnitudeInRange);
    Install<&OpSeqPadEvent>(kSeqPadEvent);
    // The constant double keeps the protocol: its cursor moves past its one node.
    this->template RegisterDouble<uint32_t(uint32_t)>(kHandlers + 4 * kConstant,
                                                      [this](uint32_t node) {
                                                        constant_nodes_.push_back(node);
                                                        this->PlantU32(kCursor, node + 12);
                                                        return this->ReadU32(node + 4);
                                                      });
    this->PlantU32(kOpTable + 4 * kConstant, kHandlers + 4 * kConstant);
  }
};

// Keyboard and pad devices planted by hand, with doubles for the history and axis readers.
class ControlsTest : public WithControls<GuestTest> {
 protected:
  void SetUp() override {
    WithControls::SetUp();
    RegisterDouble<uint32_t(uint32_t, int16_t)>(kHistoryWord,
                                                [this](uint32_t device, int16_t back) {
                                                  history_reads_.push_back({device, back});
                                                  return past_buttons_[device];
                                                });
    RegisterDouble<uint16_t(uint32_t, int16_t)>(kHistoryShort,
                                                [this](uint32_t device, int16_t back) {
                                                  history_reads_.push_back({device, back});
                                                  return past_directions_[device];
                                                });
    RegisterDouble<float(uint32_t, uint32_t)>(kAxisRatio, [this](uint32_t device, uint32_t axis) {
      return axes_[{device, axis}];
    });
  }

  // The keyboard as source 1 with the key arrays; keys[sel] is current.
  void PlantKeyboard(int16_t selector = 0) {
    PlantU8(SourceAddress(1), 2);
    PlantU32(SourceAddress(1) + 4, kKeyboardDevice);
    PlantU16(kKeyboardDevice, 19);
    PlantU32(kKeyboardDevice + 8, kKeyboardState);
    PlantU16(kKeyboardState + 514, static_cast<uint16_t>(selector));
  }
  void SetKey(uint32_t key, bool down, bool was_down) {
    const uint32_t selector = ReadU16(kKeyboardState + 514);
    const uint32_t current = kKeyboardState + 1 + 256 * selector;
    const uint32_t previous = kKeyboardState + 257 - 256 * selector;
    PlantU8(current + key, down);
    PlantU8(previous + key, was_down);
  }

  // Pad slot s with a pad device, its source record of the kind.
  void PlantPadSlot(uint32_t slot, uint8_t kind = 2) {
    PlantU8(PadSlotAddress(slot), kind);
    PlantU32(PadSlotAddress(slot) + 4, PadDevice(slot));
    PlantU16(PadDevice(slot), 20);
    PlantU32(PadDevice(slot) + 8, PadState(slot));
  }
  void SetPad(uint32_t slot, uint32_t buttons, uint16_t directions, uint32_t past_buttons = 0,
              uint16_t past_directions = 0) {
    PlantU32(PadState(slot) + 4, buttons);
    PlantU16(PadState(slot) + 8, directions);
    past_buttons_[PadDevice(slot)] = past_buttons;
    past_directions_[PadDevice(slot)] = past_directions;
  }
  void SetAxis(uint32_t slot, uint32_t axis, float value) {
    axes_[{PadDevice(slot), axis}] = value;
  }

  std::vector<std::pair<uint32_t, int16_t>> history_reads_;
  std::map<uint32_t, uint32_t> past_buttons_;
  std::map<uint32_t, uint16_t> past_directions_;
  std::map<std::pair<uint32_t, uint32_t>, float> axes_;
  tavo::test::LogCapture log_;
};

}  // namespace tavo::script::input::controls_test
