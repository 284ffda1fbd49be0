// The script interpreter set up beside a sound fixture: the node-handler table with the test
// layout of node types, the owner chain of a script instance whose owner is a live object handle
// and game object, the interpreter's error report recorded, and a script instance whose sequence
// is the assembled statements. Any guest test fixture can take it as its base.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/objects/live_records.h"
#include "game/script_interpreter_fixture.h"
#include "script/interpreter/interpreter_api.h"
#include "support/script_node_layout.h"
#include "support/script_nodes.h"

namespace tavo::sound::end_to_end_test {

namespace script_test = ::tavo::test::script;
using ::tavo::test::AssembledNode;
using ::tavo::test::ScriptNodes;

template <class Base>
class WithScriptInterpreter : public Base {
 protected:
  // The interpreter's handler of the sound event procedures (indices 755 to 768 and 816).
  static constexpr uint32_t kSoundEventHandler = 0x822642F0;

  void SetUp() override {
    Base::SetUp();
    ::tavo::script::interpreter::ClearNodeArrays();
    engine::objects::ClearLiveRecords();
    for (const script_test::PayloadType& entry : script_test::kPayloadTypes)
      PlantNodeHandler(entry.type, entry.handler);
    for (const script_test::PlantedHandler& entry : script_test::kOtherHandlers)
      PlantNodeHandler(entry.type, entry.handler);
    this->PlantFloat(script_test::kImageZero, 0.0f);
    this->PlantU8(script_test::kDeferredStatusByte, 0x20);
    this->PlantU8(script_test::kDeferredDelayByte, 0);
    this->template RegisterDouble<void(uint16_t, uint32_t)>(
        script_test::kReportScriptErrorAddress,
        [this](uint16_t code, uint32_t) { script_errors_.push_back(code); });
    // The owner's handle (+4 the game object), the object (+12 the holder cell), the holder.
    this->PlantU32(script_test::kOwner + 4, script_test::kObject);
    this->PlantU32(script_test::kObject + 12, script_test::kHolderCell);
    this->PlantU32(script_test::kHolderCell, script_test::kHolder);
    engine::objects::AddLiveRecord(engine::objects::LiveKind::kHandle, script_test::kOwner, 128);
    engine::objects::AddLiveRecord(engine::objects::LiveKind::kGameObject, script_test::kObject,
                                   44);
  }

  void TearDown() override {
    ::tavo::script::interpreter::ClearNodeArrays();
    engine::objects::ClearLiveRecords();
    Base::TearDown();
  }

  void PlantNodeHandler(uint8_t type, uint32_t handler) {
    this->PlantU32(script_test::kNodeHandlerTable + 4u * type, handler);
  }

  // The sequence of a script instance of the owner: the statements, then an end node. Each
  // statement is a procedure call (index) with its arguments one level deeper.
  struct Statement {
    uint32_t index;
    std::vector<uint32_t> integers;
  };
  void PlantSequence(const std::vector<Statement>& statements) {
    ScriptNodes nodes;
    for (const Statement& s : statements) {
      nodes.Add(script_test::kTypeCallProcedure, s.index, 1);
      for (uint32_t value : s.integers)
        nodes.Add(script_test::kTypeInteger, value, 2);
    }
    nodes.Add(script_test::kTypeEnd, 0, 0);
    this->PlantBytes(script_test::kNodes, nodes.Bytes());
    ::tavo::script::interpreter::RegisterNodeArray(script_test::kNodes,
                                                   static_cast<uint32_t>(nodes.size()));
    PlantInstance(script_test::kNodes);
  }

  // The procedure table's entry for the index: the handler, flag 0.
  void PlantProcedureHandler(uint32_t index, uint32_t handler) {
    this->PlantU32(script_test::kProcedureTable + 8 * index, handler);
    this->PlantU8(script_test::kProcedureTable + 8 * index + 4, 0);
  }

  // One frame of the owner's script instance (its rules, none here, then its sequence).
  uint32_t RunScriptFrame() {
    return ::tavo::script::interpreter::kRunScriptInstance(script_test::kOwner,
                                                           script_test::kInstance);
  }

  const std::vector<uint16_t>& script_errors() const { return script_errors_; }

 private:
  // A script instance with one state whose sequence starts at the node; no rules, four
  // suspension entries; the holder runs it as its first instance.
  void PlantInstance(uint32_t sequence_first) {
    using namespace script_test;
    this->PlantU32(kState + 256, kRules);
    this->PlantU32(kState + 260, kSequenceCell);
    this->PlantU32(kSequenceCell, sequence_first);
    this->PlantU8(kState + 264, 0);
    this->PlantU32(kInstance + 0, 0);
    this->PlantU32(kInstance + 4, sequence_first);
    this->PlantU32(kInstance + 8, kState);
    this->PlantU32(kInstance + 12, 0);
    this->PlantU32(kInstance + 16, kSuspensions);
    this->PlantU32(kInstance + 20, kState);
    this->PlantU32(kSuspensions, kSuspensionEntries);
    this->PlantU8(kSuspensions + 4, 4);
    this->PlantU8(kSuspensions + 5, 0);
    this->PlantU8(kSuspensions + 6, 0);
    this->PlantBytes(kSuspensionEntries, std::vector<uint8_t>(4 * 104, 0));
    this->PlantU32(kHolder + 8, kInstance);
    this->PlantU8(kHolder + 16, 0);
  }
  std::vector<uint16_t> script_errors_;
};

}  // namespace tavo::sound::end_to_end_test
