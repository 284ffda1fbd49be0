// The passes' empty routines (among them the pass settings the script built-ins pass values to):
// each returns at once and ignores its arguments.
#include <gtest/gtest.h>

#include "render/passes/passes_api.h"
#include "support/empty_entry_test.h"

namespace {

using PassIgnoredSettingsTest = EmptyEntryTest;

TEST_F(PassIgnoredSettingsTest, EachReturnsAtOnceLeavingTheRegisters) {
  ExpectReturnsAtOnce({0x821EC950, 0x821EC960, 0x821EC968, 0x821E1968, 0x821E1970, 0x821E1978,
                       0x821E1980, 0x821E21B0, 0x821E65E8, 0x821E6BF0});
}

TEST_F(PassIgnoredSettingsTest, CallersReachThemWithTheirArguments) {
  tavo::render::passes::kEmptyPassHookA(0x82600000);
  tavo::render::passes::kEmptyPassHookB(-3, 7);
  tavo::render::passes::kEmptyPassHookC(0x82600000, 2.5f, 9);
  tavo::render::passes::kEmptyNodeDrawHook(0x82600000);
  tavo::render::passes::kNoOpFrameHook();
  SUCCEED();  // an entry nobody serves fails the call loudly
}

}  // namespace
