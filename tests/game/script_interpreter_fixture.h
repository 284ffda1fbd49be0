// Shared fixture of the script interpreter and built-in tests: plants the image's node-handler
// table with a layout of node types of its own (the tests build their scripts with these names),
// plants built-in table entries that point at test doubles, node arrays (registered with the
// interpreter) and a script instance with its owner chain, and records every script error.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/objects/live_records.h"
#include "script/interpreter/interpreter_api.h"
#include "support/guest_test.h"
#include "support/script_node_layout.h"
#include "support/script_nodes.h"

namespace tavo::test::script {

namespace interpreter = ::tavo::script::interpreter;

// Guest addresses the fixture uses.
inline constexpr uint32_t kNodeHandlerTable = 0x82839838;
inline constexpr uint32_t kProcedureTable = 0x828398E8;
inline constexpr uint32_t kFunctionTable = 0x8283B460;
inline constexpr uint32_t kConditionTable = 0x8283C4D8;
inline constexpr uint32_t kTableA = 0x8283C440;
inline constexpr uint32_t kTableB = 0x8283CA68;
inline constexpr uint32_t kActionTable = 0x8283CAE0;
inline constexpr uint32_t kImageZero = 0x82005390;
inline constexpr uint32_t kReportScriptErrorAddress = 0x82262BD0;

inline constexpr uint32_t kNodes = 0x82900000;       // the first node array
inline constexpr uint32_t kNodesB = 0x82910000;      // a second array (sub-scripts)
inline constexpr uint32_t kValue = 0x82940000;       // the result value of Evaluate
inline constexpr uint32_t kScratch = 0x82941000;     // constants, texts, cells
inline constexpr uint32_t kOwner = 0x82950000;       // the owner's handle (+4 the game object)
inline constexpr uint32_t kObject = 0x82950100;      // the game object (+12 the holder cell)
inline constexpr uint32_t kHolderCell = 0x82950200;  // +0 the holder
inline constexpr uint32_t kHolder = 0x82950300;      // +4, +8 instances, +16 running byte
inline constexpr uint32_t kInstance = 0x82950400;    // 24 bytes
inline constexpr uint32_t kState = 0x82950500;       // 268 bytes
inline constexpr uint32_t kRules = 0x82950700;       // rule start nodes
inline constexpr uint32_t kSequenceCell = 0x82950800;
inline constexpr uint32_t kSuspensions = 0x82950900;        // 8 bytes
inline constexpr uint32_t kSuspensionEntries = 0x82950A00;  // 104 bytes each
inline constexpr uint32_t kFirstDouble = 0x82808000;        // test doubles take addresses from here

// Interpreter globals.
inline constexpr uint32_t kProcedureStatusByte = 0x82B3CB2A;
inline constexpr uint32_t kPendingTargetWord = 0x82B3CB30;
inline constexpr uint32_t kCurrentInstanceWord = 0x82C7F724;
inline constexpr uint32_t kCurrentRuleByte = 0x82C7F721;
inline constexpr uint32_t kActionRanByte = 0x82C7F720;
inline constexpr uint32_t kSequenceModeByte = 0x82B3CB28;
inline constexpr uint32_t kDeferredStatusByte = 0x82C7F303;
inline constexpr uint32_t kDeferredDelayByte = 0x82C7F302;
inline constexpr uint32_t kSubScriptDepthByte = 0x82B3CB29;
inline constexpr uint32_t kInnermostSubScriptWord = 0x82B3CB2C;

using Handler3 = std::function<uint32_t(uint32_t owner, uint32_t first, uint32_t third)>;

class ScriptInterpreterTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    interpreter::ClearNodeArrays();
    engine::objects::ClearLiveRecords();
    for (const PayloadType& entry : kPayloadTypes)
      PlantNodeHandler(entry.type, entry.handler);
    for (const PlantedHandler& entry : kOtherHandlers)
      PlantNodeHandler(entry.type, entry.handler);
    PlantFloat(kImageZero, 0.0f);
    PlantU8(kDeferredStatusByte, 0x20);
    PlantU8(kDeferredDelayByte, 0);
    RegisterDouble<void(uint16_t, uint32_t)>(
        kReportScriptErrorAddress, [this](uint16_t code, uint32_t) { errors_.push_back(code); });
    PlantOwner();
  }

  void TearDown() override {
    interpreter::ClearNodeArrays();
    interpreter::SetMaxRunWork(0);
    engine::objects::ClearLiveRecords();
    GuestTest::TearDown();
  }

  void PlantNodeHandler(uint8_t type, uint32_t handler) {
    PlantU32(kNodeHandlerTable + 4u * type, handler);
  }

  // Plants the nodes at base and registers the array; answers base.
  uint32_t PlantScript(uint32_t base, const ScriptNodes& nodes) {
    PlantBytes(base, nodes.Bytes());
    interpreter::RegisterNodeArray(base, static_cast<uint32_t>(nodes.size()));
    return base;
  }

  // A fresh function-table address for a double.
  uint32_t NextDoubleAddress() {
    const uint32_t address = kFirstDouble + 4 * next_double_;
    ++next_double_;
    return address;
  }

  // Built-in table entries pointing at doubles; each answers the double's address.
  uint32_t PlantProcedure(uint32_t index, Handler3 fn, uint8_t flag = 0) {
    return PlantEntry8(kProcedureTable, index, std::move(fn), flag);
  }
  uint32_t PlantFunction(uint32_t index, Handler3 fn, uint8_t flag = 0) {
    return PlantEntry8(kFunctionTable, index, std::move(fn), flag);
  }
  uint32_t PlantCondition(uint32_t index, Handler3 fn, uint8_t flag = 0) {
    return PlantEntry8(kConditionTable, index, std::move(fn), flag);
  }
  uint32_t PlantTableA(uint32_t index, Handler3 fn) {
    const uint32_t address = PlantDouble3(std::move(fn));
    PlantU32(kTableA + 4 * index, address);
    return address;
  }
  uint32_t PlantTableB(uint32_t index, Handler3 fn) {
    const uint32_t address = PlantDouble3(std::move(fn));
    PlantU32(kTableB + 4 * index, address);
    return address;
  }
  // An action entry: start (owner, first, index, result) and step (owner, index) doubles and the
  // signature text (at most 11 letters).
  void PlantAction(uint32_t index,
                   std::function<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)> start,
                   std::function<uint32_t(uint32_t, uint32_t)> step, std::string_view signature) {
    const uint32_t entry = kActionTable + 20 * index;
    const uint32_t start_address = NextDoubleAddress();
    RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(start_address,
                                                                     std::move(start));
    const uint32_t step_address = NextDoubleAddress();
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(step_address, std::move(step));
    PlantU32(entry, start_address);
    PlantU32(entry + 4, step_address);
    std::vector<uint8_t> text(12, 0);
    for (size_t i = 0; i < signature.size() && i < 11; ++i) {
      text[i] = static_cast<uint8_t>(signature[i]);
    }
    PlantBytes(entry + 8, text);
  }
  // A table entry pointing at a handler by address (a real built-in).
  void PlantSlot(uint32_t table, uint32_t stride, uint32_t index, uint32_t handler,
                 uint8_t flag = 0) {
    PlantU32(table + stride * index, handler);
    if (stride == 8) PlantU8(table + stride * index + 4, flag);
  }

  // The owner chain: owner +4 the game object, object +12 the holder cell, cell +0 the holder.
  // The owner's handle and object are live game records, as the object layer makes them.
  void PlantOwner() {
    PlantU32(kOwner + 4, kObject);
    PlantU32(kObject + 12, kHolderCell);
    PlantU32(kHolderCell, kHolder);
    LiveObject(kOwner, kObject);
  }

  // A game object (44 bytes) and its handle (a 128-byte scene node) made live, as the object
  // layer does when it makes them; a handle of 0 adds the object alone.
  static void LiveObject(uint32_t handle, uint32_t object) {
    using engine::objects::LiveKind;
    if (handle != 0) engine::objects::AddLiveRecord(LiveKind::kHandle, handle, 128);
    engine::objects::AddLiveRecord(LiveKind::kGameObject, object, 44);
  }
  // A variable block (12 bytes) and its storage made live, as the script data makes them.
  static void LiveVariables(uint32_t block, uint32_t storage, uint32_t size) {
    using engine::objects::LiveKind;
    engine::objects::AddLiveRecord(LiveKind::kVariableBlock, block, 12);
    engine::objects::AddLiveRecord(LiveKind::kStorageBlock, storage, size);
  }

  // A script instance at kInstance with one state at kState: its rules' start nodes, the
  // sequence's first node (0: none), and a suspension table of the capacity; the holder runs it
  // as its first instance.
  void PlantInstance(const std::vector<uint32_t>& rules, uint32_t sequence_first,
                     uint8_t capacity = 4) {
    for (size_t i = 0; i < rules.size(); ++i)
      PlantU32(kRules + 4 * static_cast<uint32_t>(i), rules[i]);
    PlantU32(kState + 256, kRules);
    PlantU32(kState + 260, sequence_first == 0 ? 0 : kSequenceCell);
    PlantU32(kSequenceCell, sequence_first);
    PlantU8(kState + 264, static_cast<uint8_t>(rules.size()));
    PlantU32(kInstance + 0, 0);
    PlantU32(kInstance + 4, sequence_first);
    PlantU32(kInstance + 8, kState);
    PlantU32(kInstance + 12, 0);
    PlantU32(kInstance + 16, kSuspensions);
    PlantU32(kInstance + 20, kState);
    PlantU32(kSuspensions, kSuspensionEntries);
    PlantU8(kSuspensions + 4, capacity);
    PlantU8(kSuspensions + 5, 0);
    PlantU8(kSuspensions + 6, 0);
    PlantBytes(kSuspensionEntries, std::vector<uint8_t>(104u * capacity, 0));
    PlantU32(kHolder + 8, kInstance);
    PlantU8(kHolder + 16, 0);
  }

  // Evaluates the node for kOwner into kValue (through the table, as other code calls it).
  uint32_t Evaluate(uint32_t node) {
    return interpreter::kEvaluateScriptNode(kOwner, node, kValue);
  }
  uint32_t ValueWord(uint32_t index) const { return ReadU32(kValue + 4 * index); }
  float ValueFloat(uint32_t index) const { return ReadFloat(kValue + 4 * index); }
  uint32_t ValueType() const { return ReadU32(kValue + 12); }
  void PlantValue(uint32_t address, uint32_t w0, uint32_t type, uint32_t w1 = 0, uint32_t w2 = 0) {
    PlantU32(address, w0);
    PlantU32(address + 4, w1);
    PlantU32(address + 8, w2);
    PlantU32(address + 12, type);
  }

  const std::vector<uint16_t>& errors() const { return errors_; }

 private:
  uint32_t PlantDouble3(Handler3 fn) {
    const uint32_t address = NextDoubleAddress();
    RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t)>(address, std::move(fn));
    return address;
  }
  uint32_t PlantEntry8(uint32_t table, uint32_t index, Handler3 fn, uint8_t flag) {
    const uint32_t address = PlantDouble3(std::move(fn));
    PlantU32(table + 8 * index, address);
    PlantU8(table + 8 * index + 4, flag);
    return address;
  }

  std::vector<uint16_t> errors_;
  uint32_t next_double_ = 0;
};

}  // namespace tavo::test::script
