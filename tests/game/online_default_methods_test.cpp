// The default answer of the framework's optional result-returning operations: not supported.
#include <cstdint>

#include <gtest/gtest.h>

#include "game/online_fixture.h"
#include "online/core_runtime/members/default_methods.h"
#include "online/foundation/results/framework_result.h"

namespace {

namespace core = tavo::online::core_runtime;

constexpr uint32_t kRecord = 0x82600000;

class DefaultMethodsTest : public OnlineTest {};

// The result is written through the first argument, whose address is also returned. The record is
// three words: the failure code, the location shared with other framework results, and 27 at
// offset 8.
TEST_F(DefaultMethodsTest, NotSupportedIsTheFixedFailureRecord) {
  EXPECT_EQ(core::ReturnNotSupported(kRecord, 0x82600100), kRecord);
  EXPECT_EQ(ReadU32(kRecord), 0x80050001u);
  EXPECT_EQ(ReadU32(kRecord + 4), tavo::online::foundation::FrameworkResultLocation());
  EXPECT_EQ(ReadU32(kRecord + 8), 27u);
}

}  // namespace
