// The controller, variable, record-forwarding, aim and node-group procedures called as a hostile
// script calls them: every served index and its neighbours, arguments of any type and value
// (words, floats, object references and vectors at random), on an owner that is a game object
// with a descriptor and a light record. No call may write outside the records the procedures own
// (a guard region around them stays as planted) or leave the call's nodes.

#include <bit>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "script_builtins_call_fixture.h"

namespace {

using tavo::test::script::ArgNode;
using tavo::test::script::BuiltinCallTest;
using tavo::test::script::FloatArg;
using tavo::test::script::IntArg;
using tavo::test::script::kNodes;
using tavo::test::script::kObject;
using tavo::test::script::kOwner;
using tavo::test::script::kTypeObject;
using tavo::test::script::kTypeVariable;
using tavo::test::script::VectorArg;

struct Handler {
  uint32_t address;
  uint32_t first_index;
  uint32_t last_index;
};
constexpr Handler kHandlers[] = {
    {0x8224AAE8, 40, 40},    // controller movement
    {0x8224BBE8, 378, 383},  // controller slot settings
    {0x8224C090, 384, 386},  // variable bit
    {0x8224CDD0, 525, 527},  // record byte 28
    {0x8224D288, 600, 600},  // record byte 55
    {0x8224D300, 601, 601},  // record bytes 42
    {0x8224D1A0, 700, 700},  // sort
    {0x8224C620, 444, 449},  // flag word
    {0x8224C710, 437, 441},  // light effect
    {0x8224C5A0, 431, 433},  // light enabled
    {0x8224C468, 430, 432},  // list state
    {0x8224E0D0, 515, 527},  // aim node
    {0x8224E9D0, 477, 488},  // move the group of an object node
    {0x8224EA30, 477, 488},  // move a group
    {0x8224EA88, 487, 494},  // group items
};

class HostileControllerProceduresTest : public BuiltinCallTest {
 protected:
  static constexpr uint32_t kDescriptor = 0x82958000;
  static constexpr uint32_t kLight = 0x82958400;
  static constexpr uint32_t kGuard = 0x82957000;  // guard bytes before and after the records
  static constexpr uint32_t kGuardSize = 0x3000;
  static constexpr uint32_t kVectorWords = 0x82944000;

  void SetUp() override {
    BuiltinCallTest::SetUp();
    PlantBytes(kGuard, std::vector<uint8_t>(kGuardSize, 0x5A));
    PlantBytes(kDescriptor, std::vector<uint8_t>(100, 0));
    PlantBytes(kLight, std::vector<uint8_t>(64, 0));
    PlantU32(kOwner, 2);
    PlantU32(kObject + 4, kDescriptor);
    PlantU32(kObject + 28, kLight);
    PlantFloat(0x82005388, 1.0f);
    PlantVector(kVectorWords, 1.0f, -2.0f, 0.5f);
    // The callees of subsystems not built here answer nothing.
    RegisterDouble<uint32_t(uint32_t)>(0x8213A698, [](uint32_t) { return 0u; });
    RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x8224D5E0, [](uint32_t, uint32_t first, uint32_t, uint32_t, uint32_t, uint32_t) {
          return first;
        });
    RegisterDouble<void(uint32_t)>(0x82285408, [](uint32_t) {});
    RegisterDouble<void(uint32_t, uint32_t)>(0x82285490, [](uint32_t, uint32_t) {});
    RegisterDouble<uint32_t(uint32_t)>(0x8211F778, [](uint32_t) { return 0u; });
  }

  ArgNode RandomArg(std::mt19937& random) {
    const uint32_t words[] = {0u, 1u, 0xFFFFFFFFu, 0x7FFFFFFFu, 0x80000000u, kOwner, kObject,
                              kDescriptor, kLight, kNodes, static_cast<uint32_t>(random())};
    const uint32_t word = words[random() % std::size(words)];
    switch (random() % 5) {
      case 0:
        return FloatArg(std::bit_cast<float>(word));
      case 1:
        return {kTypeObject, word};
      case 2:
        return VectorArg(kVectorWords);
      case 3:
        return {kTypeVariable, word};
      default:
        return IntArg(static_cast<int32_t>(word));
    }
  }
};

TEST_F(HostileControllerProceduresTest, RandomArgumentsStayInsideTheirRecordsAndTheCall) {
  std::mt19937 random(37);
  for (const Handler& h : kHandlers) {
    for (uint32_t index = h.first_index; index <= h.last_index; ++index) {
      SCOPED_TRACE(index);
      for (int round = 0; round < 40; ++round) {
        const ArgNode a[8] = {RandomArg(random), RandomArg(random), RandomArg(random),
                              RandomArg(random), RandomArg(random), RandomArg(random),
                              RandomArg(random), RandomArg(random)};
        const uint32_t next = CallProcedure(index, h.address,
                                            {a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]});
        EXPECT_GE(next, kNodes + 8);
        EXPECT_LE(next, AfterArgs(8) + 8);
      }
    }
  }
  const std::vector<uint8_t> guard = ReadBytes(kGuard, kDescriptor - kGuard);
  EXPECT_EQ(guard, std::vector<uint8_t>(kDescriptor - kGuard, 0x5A));
  const std::vector<uint8_t> between = ReadBytes(kDescriptor + 100, kLight - kDescriptor - 100);
  EXPECT_EQ(between, std::vector<uint8_t>(kLight - kDescriptor - 100, 0x5A));
  const std::vector<uint8_t> after = ReadBytes(kLight + 64, kGuard + kGuardSize - kLight - 64);
  EXPECT_EQ(after, std::vector<uint8_t>(kGuard + kGuardSize - kLight - 64, 0x5A));
}

}  // namespace
