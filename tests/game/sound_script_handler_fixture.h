// ScriptHandlerTest: the argument layer's cursor scene with room for the instruction handlers:
// a 256-byte data area, a 64-byte stack whose bytes start as 0xEE (so a push shows which bytes
// it wrote) with a guard word after it, texts in the string pool for the string operations, the
// tests' handler numbering in the handler table, a host object and a source record whose methods
// are recorded, and a block table for nested calls.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <vdk/guest/guest.h>

#include "sound/script/instructions/handler_table_api.h"
#include "sound/script/runs/script_runs_api.h"
#include "sound_script_argument_fixture.h"
#include "sound_script_handler_table.h"

namespace sound_script_test {

// A call a double recorded: which method, and its arguments after the object.
struct HostCall {
  std::string what;
  uint32_t first;
  uint32_t second;
  bool operator==(const HostCall&) const = default;
};

class ScriptHandlerTest : public ScriptArgumentTest {
 public:
  // The instruction word of the handler in the tests' numbering.
  template <typename EntryT>
  static ScriptCode Instruction(EntryT entry) {
    ScriptCode code;
    code.Op(tavo::test::TestCode(entry));
    return code;
  }

  static constexpr uint32_t kHandlerDataSize = 0x100;
  static constexpr uint32_t kHandlerStackSize = 0x40;
  static constexpr uint8_t kStackFill = 0xEE;
  static constexpr uint32_t kStackGuard = kStack + kHandlerStackSize;
  // Pool texts (after the scene's): "B", "a", "ab", "", "run", "missing", "\xC0".
  static constexpr uint32_t kTextB = 0x20;
  static constexpr uint32_t kTextA = 0x22;
  static constexpr uint32_t kTextAb = 0x24;
  static constexpr uint32_t kTextEmpty = 0x27;
  static constexpr uint32_t kTextRun = 0x28;
  static constexpr uint32_t kTextMissing = 0x2C;
  static constexpr uint32_t kTextHigh = 0x34;
  // Objects with method tables of doubles.
  static constexpr uint32_t kHost = kArea + 0x8000;
  static constexpr uint32_t kHostTable = kArea + 0x8010;
  static constexpr uint32_t kRecord = kArea + 0x8100;
  static constexpr uint32_t kRecordTable = kArea + 0x8110;
  static constexpr uint32_t kVariables = kArea + 0x8200;
  static constexpr uint32_t kVariablesTable = kArea + 0x8210;
  static constexpr uint32_t kEntryRun = kArea + 0x8300;  // the script entry named "run"
  static constexpr uint32_t kHostMessageCode = 0x82100060;
  static constexpr uint32_t kHostFunctionCode = 0x82100080;
  static constexpr uint32_t kHoldCode = 0x821000A0;
  static constexpr uint32_t kFindEntryCode = 0x821000C0;
  // The handler-lookup word a cursor names, and a block table.
  static constexpr uint32_t kLookupWord = kArea + 0x8400;
  static constexpr uint32_t kBlockTable = kArea + 0x8500;

 protected:
  void SetUp() override {
    ScriptArgumentTest::SetUp();
    tavo::test::FillTestHandlerTable();
    PlantBytes(kData, std::vector<uint8_t>(kHandlerDataSize, 0));
    PlantBytes(kStack, std::vector<uint8_t>(kHandlerStackSize, kStackFill));
    PlantU32(kStackGuard, 0x600DF00D);
    PoolText(kTextB, "B");
    PoolText(kTextA, "a");
    PoolText(kTextAb, "ab");
    PoolText(kTextEmpty, "");
    PoolText(kTextRun, "run");
    PoolText(kTextMissing, "missing");
    PoolText(kTextHigh, "\xC0");
    PlantU32(kHost, kHostTable);
    PlantU32(kHostTable + 4, kHostMessageCode);
    PlantU32(kRecord, kRecordTable);
    PlantU32(kRecordTable + 16, kHostFunctionCode);
    PlantU32(kRecordTable + 20, kHoldCode);
    PlantU32(kVariables, kVariablesTable);
    PlantU32(kVariablesTable, kFindEntryCode);
    RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
        kHostMessageCode, [this](uint32_t, uint32_t message, uint32_t block) {
          calls_.push_back({"message", message, block});
          if (block != 0) message_record_ = {ReadU32(block), ReadU32(block + 4)};
        });
    RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
        kHostFunctionCode, [this](uint32_t, uint32_t name, uint32_t arguments) {
          calls_.push_back({"host " + ReadString(name), name, arguments});
        });
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(kHoldCode, [this](uint32_t, uint32_t handle) {
      calls_.push_back({"hold", handle, 0});
      return 1u;
    });
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(kFindEntryCode, [this](uint32_t, uint32_t name) {
      return ReadString(name) == "run" ? kEntryRun : 0u;
    });
    PlantU32(kLookupWord, tavo::sound::script::kDefaultHandlerLookup.kAddress);
    auto c = cursor();
    c->data_area_size = kHandlerDataSize;
    c->stack_size = kHandlerStackSize;
    c->stack_top = 0;
    c->host_object = kHost;
    c->source_record = kRecord;
    c->variable_lookup = kVariables;
    c->handler_lookup = kLookupWord;
    c->instructions_left = tavo::sound::script::kScriptInstructionBudget;
  }

  // Calls the handler once on code whose first word is its instruction word.
  void Exec(uint32_t handler, const ScriptCode& code) {
    Load(code);
    vdk::guest::Call<void(tavo::sound::script::CursorPtr)>(handler, cursor());
  }
  // Runs the code through the instruction loop with the tests' numbering.
  void Run(const ScriptCode& code) {
    Load(code);
    tavo::sound::script::RunScriptCursorLoop(cursor(), tavo::sound::script::ScriptCodeHalf::kLow);
  }
  std::vector<uint8_t> StackBytes(uint32_t offset, uint32_t count) const {
    std::vector<uint8_t> bytes;
    for (uint32_t i = 0; i < count; ++i)
      bytes.push_back(ReadU8(kStack + offset + i));
    return bytes;
  }

  std::vector<HostCall> calls_;
  std::pair<uint32_t, uint32_t> message_record_{0, 0};
};

}  // namespace sound_script_test
