// The front-end hooks: the empty hook that a script built-in calls returns at once.
#include <gtest/gtest.h>

#include "frontend/menus/menus_api.h"
#include "support/empty_entry_test.h"

namespace {

using FrontEndEmptyHookTest = EmptyEntryTest;

TEST_F(FrontEndEmptyHookTest, ReturnsAtOnceLeavingTheRegisters) {
  ExpectReturnsAtOnce({0x8210C560});
}

}  // namespace
