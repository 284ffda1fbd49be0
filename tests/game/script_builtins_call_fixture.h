// Runs one built-in from assembled nodes through the image's tables: a call node (procedure or
// function) whose arguments are constant nodes of the interpreter fixture's layout, followed by
// an end-of-list node. The built-in sits at the table slot of its index; doubles stand for the
// other subsystems it calls.
#pragma once

#include <bit>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "script_interpreter_fixture.h"

namespace tavo::test::script {

// One argument node: its type in the fixture's layout and its payload.
struct ArgNode {
  uint8_t type;
  uint32_t payload;
};
inline ArgNode IntArg(int32_t value) {
  return {kTypeInteger, static_cast<uint32_t>(value)};
}
inline ArgNode FloatArg(float value) {
  return {kTypeFloat, std::bit_cast<uint32_t>(value)};
}
inline ArgNode TextArg(uint32_t text) {
  return {kTypeText, text};
}
inline ArgNode ObjectArg(uint32_t object) {
  return {kTypeObject, object};
}
// The payload is the address of three words (x, y, z).
inline ArgNode VectorArg(uint32_t words) {
  return {kTypeVectorConstant, words};
}

// The lines the doubles of a test log, in call order.
using CallLog = std::vector<std::string>;
// A number and a float as the doubles log them (floats to four or five digits).
inline std::string N(int64_t v) {
  return std::to_string(v);
}
inline std::string F(float f) {
  return std::to_string(f).substr(0, 6);
}

class BuiltinCallTest : public ScriptInterpreterTest {
 protected:
  void Add(std::string line) { log_.push_back(std::move(line)); }
  CallLog log_;

  static constexpr uint32_t kCallNode = kNodes;
  static constexpr uint32_t kConstants = 0x82944000;  // vectors and texts the calls name

  // The node after argument n (n = 0: the first argument node).
  static constexpr uint32_t AfterArgs(uint32_t n) { return kNodes + 8 * (1 + n); }

  // Plants the call (type: kTypeCallProcedure or kTypeCallFunction) and evaluates it; answers
  // the node the call returned.
  uint32_t CallBuiltin(uint8_t call_type, uint32_t index, uint32_t handler,
                       std::initializer_list<ArgNode> args, uint8_t flag = 0) {
    const uint32_t table = call_type == kTypeCallFunction ? kFunctionTable : kProcedureTable;
    PlantSlot(table, 8, index, handler, flag);
    ScriptNodes nodes;
    nodes.Add(call_type, index, 0);
    for (const ArgNode& arg : args)
      nodes.Add(arg.type, arg.payload, 1);
    nodes.Add(kTypeEnd, 0, 0);
    PlantScript(kNodes, nodes);
    return Evaluate(kCallNode);
  }
  uint32_t CallProcedure(uint32_t index, uint32_t handler, std::initializer_list<ArgNode> args,
                         uint8_t flag = 0) {
    return CallBuiltin(kTypeCallProcedure, index, handler, args, flag);
  }
  uint32_t CallFunction(uint32_t index, uint32_t handler, std::initializer_list<ArgNode> args,
                        uint8_t flag = 0) {
    return CallBuiltin(kTypeCallFunction, index, handler, args, flag);
  }

  // Three floats at the address, for a vector argument; answers the address.
  uint32_t PlantVector(uint32_t address, float x, float y, float z) {
    PlantFloat(address, x);
    PlantFloat(address + 4, y);
    PlantFloat(address + 8, z);
    return address;
  }
  // A text with its zero; answers the address.
  uint32_t PlantText(uint32_t address, std::string_view text) {
    PlantString(address, text);
    return address;
  }
  // A text of a compiled script, which the text built-ins may write over: planted with its zero
  // and live as the script-data construction makes it (a text record of whole words); answers
  // the address.
  uint32_t PlantScriptText(uint32_t address, std::string_view text) {
    PlantString(address, text);
    engine::objects::AddLiveRecord(engine::objects::LiveKind::kText, address,
                                   (static_cast<uint32_t>(text.size()) + 4) & ~3u);
    return address;
  }
  // Procedure 100's entry of the procedure table, which a forged address may name: its handler
  // word and flag planted.
  static constexpr uint32_t kForgedHandlerSlot = 0x828398E8 + 8 * 100;
  void PlantHandlerSlot() {
    PlantU32(kForgedHandlerSlot, 0x82264C98);
    PlantU32(kForgedHandlerSlot + 4, 0x41424300);
  }
  // Makes the call and expects the 16 bytes at address as they were and one script error more,
  // a bad address (76).
  template <class Call>
  void ExpectRefusedUnwritten(uint32_t address, Call call) {
    const std::vector<uint8_t> before = ReadBytes(address, 16);
    const size_t reported = errors().size();
    call();
    EXPECT_EQ(ReadBytes(address, 16), before);
    ASSERT_EQ(errors().size(), reported + 1);
    EXPECT_EQ(errors().back(), 76u);
  }
  // A text as a compiled script holds it, a block allocated for exactly its characters and its
  // zero (whole words), with kTextSentinel in the word right after the block; answers the
  // sentinel's address.
  static constexpr uint32_t kTextSentinel = 0xA5C3E1F7;
  uint32_t PlantTextBlock(uint32_t address, std::string_view text) {
    PlantScriptText(address, text);
    // The allocator's block holds whole words: the sentinel follows the word of the zero.
    const uint32_t sentinel = (address + static_cast<uint32_t>(text.size()) + 1 + 3) & ~3u;
    PlantU32(sentinel, kTextSentinel);
    return sentinel;
  }
};

}  // namespace tavo::test::script
