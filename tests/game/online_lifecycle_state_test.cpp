// The lifecycle object's state tests: stopping (Stopping or StopPending) and stopped.
#include <cstdint>

#include <gtest/gtest.h>

#include "game/online_fixture.h"
#include "online/foundation/machines/lifecycle.h"

namespace {

namespace fw = tavo::online::foundation;

// Plants the state word at +12 and checks that both queries answer by its exact value.
constexpr uint32_t kObject = 0x82600000;

class LifecycleStateTest : public OnlineTest {};

TEST_F(LifecycleStateTest, LifecycleStateTestsReadTheStateWord) {
  // The row with 48 is 16 | 32: it has both stopping bits set but is not one of the states, so a
  // query that tested bits instead of comparing the whole word would fail here.
  const struct {
    uint32_t state;
    bool stopping;
    bool stopped;
  } cases[] = {{16, true, false},
               {32, true, false},
               {64, false, true},
               {4, false, false},
               {48, false, false}};
  for (const auto& c : cases) {
    PlantU32(kObject + 12, c.state);
    EXPECT_EQ(fw::LifecycleIsStopping(kObject), c.stopping) << c.state;
    EXPECT_EQ(fw::LifecycleIsStopped(kObject), c.stopped) << c.state;
  }
}

}  // namespace
