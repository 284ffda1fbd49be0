// The node axis routines of the motion steps on a record never set up: node 0, or a node without
// a global transform, gives the zero vector and reads no transform (nor recomputes one).
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "script/view_control/motion_step_b_internal.h"
#include "script/view_control/view_control_api.h"
#include "script_builtins_call_fixture.h"

namespace tavo::test::script {
namespace {

namespace vc = ::tavo::script::view_control;

constexpr uint32_t kNode = 0x82945000;  // a node whose global transform word is 0
constexpr uint32_t kOut = 0x82945200;
constexpr uint32_t kComputeGlobalAddress = 0x822F7370;

class NodeAxesTest : public BuiltinCallTest {
 protected:
  void SetUp() override {
    BuiltinCallTest::SetUp();
    PlantFloat(0x82005390, 0.0f);
    PlantBytes(kNode, std::vector<uint8_t>(128, 0));
    RegisterDouble<void(uint32_t)>(kComputeGlobalAddress,
                                   [this](uint32_t node) { recomputed_.push_back(node); });
  }
  std::vector<uint32_t> recomputed_;
};

TEST_F(NodeAxesTest, NoNodeOrNoTransformGivesTheZeroVector) {
  struct Routine {
    const char* name;
    void (*fn)(uint32_t, uint32_t);
  };
  const Routine routines[] = {{"second axis", vc::GetNodeAxisY},
                              {"first axis", vc::ComputeNodeAxisX},
                              {"negated second axis", vc::NegatedNodeAxisY},
                              {"third axis", vc::ComputeNodeAxisZ}};
  for (const Routine& r : routines) {
    for (const uint32_t node : {0u, kNode}) {
      SCOPED_TRACE(std::string(r.name) + " " + std::to_string(node));
      PlantVector(kOut, 7.0f, 8.0f, 9.0f);
      r.fn(kOut, node);
      for (uint32_t k = 0; k < 3; ++k)
        EXPECT_EQ(ReadU32(kOut + 4 * k), 0u);
    }
  }
  EXPECT_TRUE(recomputed_.empty());
}

}  // namespace
}  // namespace tavo::test::script
