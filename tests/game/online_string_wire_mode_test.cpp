// The string marshalling's wire mode: 1 at start, changed unless its lock byte is set.
#include <cstdint>

#include <gtest/gtest.h>

#include "game/online_fixture.h"
#include "online/core_runtime/text/string_wire_mode.h"

namespace {

namespace core = tavo::online::core_runtime;

class StringWireModeTest : public OnlineTest {};

TEST_F(StringWireModeTest, TheModeChangesOnlyWhileUnlocked) {
  EXPECT_EQ(core::GetStringWireMode(), 1u);
  core::SetStringWireMode(2);
  EXPECT_EQ(core::GetStringWireMode(), 2u);
  core::SetStringWireModeLock(1);
  core::SetStringWireMode(3);
  EXPECT_EQ(core::GetStringWireMode(), 2u);
}

}  // namespace
