// Shared fixture of the text console's tests: the console's fields of the input block and the
// parse results after it at their literal offsets, a keyboard device planted by hand whose
// update routine is a double, the image's character-set and empty-text words, a command table
// and a toggle control whose program runs a double.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "script/console/console_api.h"
#include "support/guest_test.h"

namespace tavo::script::console::test {

inline constexpr uint32_t kBlock = 0x82C8C7A0;
inline constexpr uint32_t kKeyboardSource = kBlock + 4 + 292;  // +0 kind, +4 device
inline constexpr uint32_t kCommandCount = kBlock + 5828;
inline constexpr uint32_t kCommandTable = kBlock + 5832;
inline constexpr uint32_t kCommandLine = kBlock + 5845;
inline constexpr uint32_t kEditLine = kBlock + 5923;
inline constexpr uint32_t kPrefix = kBlock + 6001;
constexpr uint32_t HistoryLine(uint32_t k) {
  return kBlock + 6079 + 78 * k;
}
inline constexpr uint32_t kAfterHistory = kBlock + 6859;
inline constexpr uint32_t kHistoryCursor = kBlock + 6860;
inline constexpr uint32_t kCompletionCursor = kBlock + 6864;
inline constexpr uint32_t kToggleControl = kBlock + 6868;
inline constexpr uint32_t kAuxWord = kBlock + 6872;
inline constexpr uint32_t kCommandName = kBlock + 6880;
inline constexpr uint32_t kArgumentText = kBlock + 6958;
constexpr uint32_t Argument(uint32_t i) {
  return kBlock + 7036 + 78 * i;
}
inline constexpr uint32_t kArgumentCount = kBlock + 7816;

inline constexpr uint32_t kTypedTextSetWord = 0x8283DC34;
inline constexpr uint32_t kNameSetWord = 0x82C97030;
inline constexpr uint32_t kConsoleSetWord = 0x82C97034;
inline constexpr uint32_t kEmptyTextWord = 0x82C97038;
inline constexpr uint32_t kEmptyTextFallback = 0x82C9703C;

// Test memory.
inline constexpr uint32_t kTexts = 0x82600000;  // texts planted one after another
inline constexpr uint32_t kCommands = 0x82610000;
inline constexpr uint32_t kKeyboard = 0x82620000;  // its state at +0x100 (+518 the typed word)
inline constexpr uint32_t kKeyboardState = kKeyboard + 0x100;
inline constexpr uint32_t kKeyboardUpdate = 0x82500000;
inline constexpr uint32_t kToggle = 0x82630000;  // a control record, its program at +0x40
inline constexpr uint32_t kOpTable = 0x82C96100;
inline constexpr uint32_t kToggleOperator = 0x82500010;
inline constexpr uint8_t kToggleOp = 0x61;

struct CommandSpec {
  std::string name;
  std::string typed;
  std::string info;
  uint8_t min;
  uint8_t max;
};

class ConsoleTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    PlantFloat(0x82005390, 0.0f);
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(kKeyboardUpdate,
                                                 [this](uint32_t device, uint32_t place) {
                                                   updates_.push_back({device, place});
                                                   return update_result_;
                                                 });
    RegisterDouble<uint32_t(uint32_t)>(kToggleOperator, [this](uint32_t) { return toggle_; });
    PlantU32(kOpTable + 4 * kToggleOp, kToggleOperator);
    PlantU32(kEmptyTextWord, PlantText(""));
  }

  // A zero-terminated text in test memory; its address.
  uint32_t PlantText(std::string_view text) {
    const uint32_t at = next_text_;
    PlantString(at, text);
    next_text_ += static_cast<uint32_t>(text.size()) + 1;
    return at;
  }
  void PlantLine(uint32_t at, std::string_view text) { PlantString(at, text); }
  std::string Line(uint32_t at) const { return ReadString(at, 78); }

  // The keyboard as source 1, active, with the character typed last.
  void PlantKeyboard(uint8_t typed, uint8_t kind = 2) {
    PlantU8(kKeyboardSource, kind);
    PlantU32(kKeyboardSource + 4, kKeyboard);
    PlantU16(kKeyboard, 19);
    PlantU32(kKeyboard + 8, kKeyboardState);
    PlantU32(kKeyboard + 28, kKeyboardUpdate);
    PlantU16(kKeyboardState + 518, typed);
  }
  void Type(uint8_t c) { PlantU16(kKeyboardState + 518, c); }

  // The command table: entry i at +16 i (+0 name, +4 typed name, +8 info, +12 min, +13 max,
  // +14 invoked).
  void PlantCommands(const std::vector<CommandSpec>& commands) {
    for (size_t i = 0; i < commands.size(); ++i) {
      const uint32_t at = kCommands + 16 * static_cast<uint32_t>(i);
      const CommandSpec& c = commands[i];
      PlantU32(at, c.name.empty() ? 0 : PlantText(c.name));
      PlantU32(at + 4, c.typed.empty() ? 0 : PlantText(c.typed));
      PlantU32(at + 8, c.info.empty() ? 0 : PlantText(c.info));
      PlantU8(at + 12, c.min);
      PlantU8(at + 13, c.max);
      PlantU8(at + 14, 0);
    }
    PlantU32(kCommandCount, static_cast<uint32_t>(commands.size()));
    PlantU32(kCommandTable, kCommands);
  }
  static constexpr uint32_t CommandAt(uint32_t i) { return kCommands + 16 * i; }
  uint8_t Invoked(uint32_t i) const { return ReadU8(CommandAt(i) + 14); }

  // The toggle control: its program one node of the toggle operator, which answers toggle_.
  void PlantToggle() {
    PlantU32(kToggle + 4, kToggle + 0x40);
    PlantU8(kToggle + 0x40 + 1, kToggleOp);
    PlantU32(kToggleControl, kToggle);
  }

  uint32_t EmptyText() const { return ReadU32(kEmptyTextWord); }

  std::vector<std::pair<uint32_t, uint32_t>> updates_;
  uint32_t update_result_ = 1;
  uint32_t toggle_ = 0;

 private:
  uint32_t next_text_ = kTexts;
};

}  // namespace tavo::script::console::test
