// Every operator byte of the control operator table walked: the 39 operator numbers reach their
// operators once the table's slots are bound; every other byte, an empty entry or one whose code
// address no function serves (a table of another image), is the missing-operator error 12 and
// evaluates to 0, never a call into nothing.
#include <cstdint>
#include <set>

#include <vdk/ppc/calls.h>

#include "script/input/controls_api.h"
#include "script/input/controls_records.h"
#include "script_input_controls_fixture.h"

namespace tavo::script::input::controls_test {
namespace {

constexpr uint32_t kCodes = 0x82413000;  // number n at kCodes + 4 n, a stretch no function lies in
constexpr uint32_t kProgram = kPrograms;
constexpr uint32_t kErrorTable = 0x82C8C760;  // 8-byte records: +0 code, +2 module, +4 context

TEST_F(ControlsTest, EveryOperatorByteReachesItsOperatorOrIsTheMissingOperatorError) {
  // Half the bytes that name no operator hold 0, the other half a code address nothing serves.
  for (uint32_t n = 0; n < 256; ++n) PlantU32(kOpTable + 4 * n, n % 2 == 0 ? 0 : kCodes + 4 * n);
  const std::set<uint32_t> operators(std::begin(kControlOperatorNumbers),
                                     std::end(kControlOperatorNumbers));
  ASSERT_EQ(operators.size(), 39u);
  for (const uint32_t n : operators) PlantU32(kOpTable + 4 * n, kCodes + 4 * n);
  BindRegisteredSlots();
  uint32_t refused = 0;
  for (uint32_t n = 0; n < 256; ++n) {
    const uint32_t code = ReadU32(kOpTable + 4 * n);
    const bool bound = code != 0 && vdk::ppc::HasFunction(base(), code);
    ASSERT_EQ(bound, operators.count(n) == 1) << "operator byte " << n;
    if (bound) continue;
    PlantU16(kErrorTable, 0);
    PlantProgram(kProgram, {Op(static_cast<uint8_t>(n))});
    EXPECT_EQ(EvaluateControlNode(kProgram), 0u) << n;
    EXPECT_EQ(ReadU16(kErrorTable), 12) << n;
    ++refused;
  }
  EXPECT_EQ(refused, 256u - 39u);
}

}  // namespace
}  // namespace tavo::script::input::controls_test
