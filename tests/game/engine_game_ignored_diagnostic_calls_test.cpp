// The game module's diagnostic report and the entries that share its empty body (one of them
// called by a script built-in).
#include <gtest/gtest.h>

#include "engine/game/game_api.h"
#include "support/empty_entry_test.h"

namespace {

using GameIgnoredDiagnosticCallsTest = EmptyEntryTest;

TEST_F(GameIgnoredDiagnosticCallsTest, EachReturnsAtOnceLeavingTheRegisters) {
  ExpectReturnsAtOnce({0x82102338, 0x82102340, 0x821026C8, 0x8210340C, 0x821037A0, 0x82103ADC});
}

}  // namespace
