// A guest with process heaps, the engine heap manager and the script variables' pool, for the
// script variable and save body tests.
//   Variable list: head, tail, count at 0x82BF7680; a variable is +0 next, +4 prev, +8 list,
//   +0xC name, +0x10 flags (type in bits 0..3, 0x10 kept, 0x20 saved), +0x11 count, +0x14 value.
//   A script value: words 0..2, type at +12.
#pragma once

#include <cstdint>
#include <string_view>

#include <gtest/gtest.h>

#include "engine/game/game_api.h"
#include "engine/memory/memory_api.h"
#include "frontend/menus/menus_api.h"
#include "script/errors/errors_api.h"
#include "script/interpreter/interpreter_api.h"
#include "script/queries/queries_api.h"
#include "support/guest_test.h"

class VariableFixture : public GuestTest {
 protected:
  static constexpr uint32_t kList = 0x82BF7680;
  static constexpr uint32_t kProgress = 0x82BF75A0;
  static constexpr uint32_t kTexts = 0x82F10000;   // 0x100 bytes a text
  static constexpr uint32_t kValue = 0x82F20000;   // a script value
  static constexpr uint32_t kLocalized = 0x82F30000;  // the text a type-36 value names

  void SetUp() override {
    GuestTest::SetUp();
    StartCheckingHeaps(16);
    InstallRegisteredFunctions();
    namespace errors = tavo::script::errors;
    namespace memory = tavo::engine::memory;
    *memory::kHeapModule = errors::kUnregisteredModule;
    *memory::kEngineModule = errors::kUnregisteredModule;
    *memory::kHeapModule = errors::kInitErrorRecords();
    *memory::kEngineModule = errors::kInitErrorRecords();
    memory::kInitHeapManager(10);
    RegisterDouble(errors::kRaiseError, [this](uint16_t, uint8_t, uint32_t, uint16_t, uint32_t,
                                               uint32_t, uint32_t, uint32_t) { ++raised_; });
    // Type 9 names its text in word 0; type 36 the localized text planted at kLocalized.
    RegisterDouble(tavo::script::interpreter::kGetValueText, [this](uint32_t value) -> uint32_t {
      const uint32_t type = ReadU32(value + 12);
      if (type == 9) return ReadU32(value);
      return type == 36 ? kLocalized : 0u;
    });
    tavo::frontend::menus::kInitScriptVariables();
  }

  void TearDown() override {
    StopCheckingHeaps();
    GuestTest::TearDown();
  }

  uint32_t Text(int i, std::string_view text) {
    PlantString(kTexts + 0x100 * i, text);
    return kTexts + 0x100 * i;
  }
  // The script value at kValue: three words and the type.
  uint32_t Value(uint32_t type, uint32_t w0, uint32_t w1 = 0, uint32_t w2 = 0) {
    PlantU32(kValue, w0);
    PlantU32(kValue + 4, w1);
    PlantU32(kValue + 8, w2);
    PlantU32(kValue + 12, type);
    return kValue;
  }
  uint32_t Find(std::string_view name) {
    return tavo::frontend::menus::kFindScriptVariable(Text(15, name));
  }
  void Declare(std::string_view name, uint32_t type, uint32_t count, bool kept, bool saved) {
    tavo::frontend::menus::kDeclareScriptVariable(Text(14, name), type, count, kept ? 1 : 0,
                                                  saved ? 1 : 0);
  }
  void Set(std::string_view name, uint32_t index, uint32_t value) {
    tavo::frontend::menus::kSetScriptVariableElement(Text(14, name), index, value);
  }
  // The variables' names from head to tail (through the next links).
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (uint32_t node = ReadU32(kList); node != 0 && names.size() < 1000; node = ReadU32(node))
      names.push_back(ReadString(ReadU32(node + 0xC)));
    return names;
  }

  // Doubles of what taking the records applies (the revisit scores, the controller option, the
  // progress masks, the five volume setters), each call counted in applied_.
  void CountAppliedRecords() {
    RegisterDouble(tavo::frontend::menus::kCommitRevisitScores, [this] { ++applied_; });
    RegisterDouble(tavo::frontend::menus::kApplyControllerOption, [this] { ++applied_; });
    RegisterDouble(tavo::script::queries::kInitProgressMasks, [this] { ++applied_; });
    for (const auto setter : {tavo::engine::game::kSetMovieAndSoundVolume.kAddress,
                              tavo::engine::game::kSetVolumeSettingA.kAddress,
                              tavo::engine::game::kSetVolumeSettingB.kAddress,
                              tavo::engine::game::kSetVolumeSettingC.kAddress,
                              tavo::engine::game::kSetVolumeSettingD.kAddress}) {
      RegisterDouble<void(int32_t)>(setter, [this](int32_t) { ++applied_; });
    }
  }

  int raised_ = 0;
  int applied_ = 0;
};
