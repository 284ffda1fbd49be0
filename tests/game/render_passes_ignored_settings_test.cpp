// The pass settings the script built-ins pass values to: each returns at once and ignores them.
#include <gtest/gtest.h>

#include "render/passes/passes_api.h"
#include "support/empty_entry_test.h"

namespace {

using PassIgnoredSettingsTest = EmptyEntryTest;

TEST_F(PassIgnoredSettingsTest, EachReturnsAtOnceLeavingTheRegisters) {
  ExpectReturnsAtOnce({0x821EC950, 0x821EC960, 0x821EC968});
}

TEST_F(PassIgnoredSettingsTest, CallersReachThemWithTheirArguments) {
  tavo::render::passes::kEmptyPassHookA(0x82600000);
  tavo::render::passes::kEmptyPassHookB(-3, 7);
  tavo::render::passes::kEmptyPassHookC(0x82600000, 2.5f, 9);
  SUCCEED();  // an entry nobody serves fails the call loudly
}

}  // namespace
