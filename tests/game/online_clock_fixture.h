// OnlineClockTest: OnlineTest with a performance counter the case drives (online_driven_clock.h),
// made after the fixture's framework reset, which removes counter sources, and removed before
// the fixture's teardown.
#pragma once

#include <cstdint>
#include <optional>

#include "game/online_driven_clock.h"
#include "game/online_fixture.h"

class OnlineClockTest : public OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    counter_.emplace();
  }
  void TearDown() override {
    counter_.reset();
    OnlineTest::TearDown();
  }
  // The framework time's next reading (never behind its last one).
  void SetTime(uint64_t time) { counter_->SetFrameworkTime(time); }

  std::optional<DrivenCounter> counter_;
};
