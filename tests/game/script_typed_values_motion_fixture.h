// Shared set-up of the motion, placement and component procedure tests: the owner (kOwner, its
// game object kObject) with a motion record of the largest size class, a second object with its
// own node, calls assembled from a list of argument nodes, and a check that a record holds exactly
// the words a case expects (every other word as planted).
//   game object: +0 animation component, +4 descriptor (+12 its node, +32 behaviour flags),
//   +8 motion cell (its word the motion record), +20 slot record.
//   motion record: +4 mode cell, +8 and +12 flag words (low 3 bits of +12: size class code
//   1, 3 or 7 for 332, 468 and 808 bytes), fields up to +640.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include <gtest/gtest.h>

#include "script_builtins_call_fixture.h"

namespace tavo::test::script {

inline constexpr uint32_t kMotionCell = 0x82970000;
inline constexpr uint32_t kMotion = 0x82970100;  // 808 bytes
inline constexpr uint32_t kMotionSize = 808;
inline constexpr uint32_t kLargestClassCode = 7;
inline constexpr uint32_t kOtherHandle = 0x82972000;  // a second object's node
inline constexpr uint32_t kOtherObject = 0x82972100;
inline constexpr uint32_t kOtherDescriptor = 0x82972200;
inline constexpr uint32_t kOneConstant = 0x82005388;
inline constexpr uint32_t kAngleScaleConstant = 0x8200FC00;

class MotionProcedureTest : public BuiltinCallTest {
 protected:
  void SetUp() override {
    BuiltinCallTest::SetUp();
    PlantFloat(kOneConstant, 1.0f);
    PlantU32(kOwner, 2);
    PlantU32(kObject + 8, kMotionCell);
    PlantU32(kMotionCell, kMotion);
    PlantBytes(kMotion, std::vector<uint8_t>(kMotionSize, 0));
    PlantU32(kMotion + 12, kLargestClassCode);
    PlantU32(kOtherHandle, 2);
    PlantU32(kOtherHandle + 4, kOtherObject);
    PlantU32(kOtherObject + 4, kOtherDescriptor);
    PlantU32(kOtherDescriptor + 12, kOtherHandle);
    LiveObject(kOtherHandle, kOtherObject);
  }

  // Plants the call with the arguments and evaluates it; answers the node the call returned.
  uint32_t Call(uint32_t index, uint32_t handler, const std::vector<ArgNode>& args,
                uint8_t flag = 0) {
    PlantSlot(kProcedureTable, 8, index, handler, flag);
    ScriptNodes nodes;
    nodes.Add(kTypeCallProcedure, index, 0);
    for (const ArgNode& arg : args)
      nodes.Add(arg.type, arg.payload, 1);
    nodes.Add(kTypeEnd, 0, 0);
    PlantScript(kNodes, nodes);
    return Evaluate(kCallNode);
  }

  static std::vector<ArgNode> Floats(const std::vector<float>& values) {
    std::vector<ArgNode> args;
    for (const float v : values)
      args.push_back(FloatArg(v));
    return args;
  }

  // Every word of the record from +0 to +size: the expected words, every other one as planted
  // (here: 0, but for the class code at +12).
  void ExpectRecordWords(uint32_t record, uint32_t size, std::map<uint32_t, uint32_t> expected,
                         const char* what) {
    expected.try_emplace(12, kLargestClassCode);
    for (uint32_t offset = 0; offset < size; offset += 4) {
      const auto it = expected.find(offset);
      const uint32_t want = it == expected.end() ? 0 : it->second;
      EXPECT_EQ(ReadU32(record + offset), want) << what << " at +" << offset;
    }
  }
};

inline uint32_t Bits(float f) {
  return std::bit_cast<uint32_t>(f);
}

}  // namespace tavo::test::script
