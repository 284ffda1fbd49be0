// A fixture for the foundation's small classes and members: records planted at literal
// addresses, a test class whose slot 0 records a delete and slot 1 a close, and further doubles
// at the last entries of subsystem 53's small-members run, each call recorded in order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/online_fixture.h"
#include "online/online_methods.h"

namespace tavo::test::online_members {

inline constexpr uint32_t kObject = 0x82600000;
inline constexpr uint32_t kOther = 0x82600200;
inline constexpr uint32_t kPointer = 0x82600400;
inline constexpr uint32_t kTable = 0x82610000;  // a test class's table
inline constexpr uint32_t kText = 0x82620000;

// Test methods: the last entries of subsystem 53's small-members run.
constexpr uint32_t Method(uint32_t n) {
  return tavo::online::MethodRun(53, tavo::online::MethodGroup::kSmallMembers).Address(40 + n);
}

inline std::vector<std::string> g_calls;
inline uint32_t g_answer = 0;

inline uint32_t CloseStep(uint32_t object) {
  g_calls.push_back("close " + std::to_string(object));
  return g_answer;
}
inline uint32_t DeleteStep(uint32_t object, uint32_t flags) {
  g_calls.push_back("delete " + std::to_string(object) + " " + std::to_string(flags));
  return object;
}
inline void SlotWithValue(uint32_t object, uint32_t value) {
  g_calls.push_back("slot " + std::to_string(object) + " " + std::to_string(value));
}

class MembersTest : public OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    g_calls.clear();
    g_answer = 0;
    RegisterTyped<&DeleteStep>(Method(0));
    RegisterTyped<&CloseStep>(Method(1));
    // A test class: slot 0 DeleteStep, slot 1 CloseStep.
    PlantU32(kTable, Method(0));
    PlantU32(kTable + 4, Method(1));
  }
  std::string Id(uint32_t object) const { return std::to_string(object); }
};

}  // namespace tavo::test::online_members
