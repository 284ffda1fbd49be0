// The game module's empty entries (one of them called by a script built-in).
#include <gtest/gtest.h>

#include "engine/game/game_api.h"
#include "support/empty_entry_test.h"

namespace {

using GameEmptyEntriesTest = EmptyEntryTest;

TEST_F(GameEmptyEntriesTest, EachReturnsAtOnceLeavingTheRegisters) {
  ExpectReturnsAtOnce({0x82102338, 0x82102340, 0x821026C8, 0x8210340C, 0x821037A0, 0x82103ADC});
}

}  // namespace
