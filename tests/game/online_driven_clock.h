// A performance counter the test moves by hand (counting frequency queries), and a framework
// time set through it: the counter counts milliseconds unless a case gives another frequency.
// The framework's reset forgets the installed counter; OnlineTest's set-up installs the live
// one again (ReinstallLive), so a fixture's member counter made before the set-up stays in force
// and no case runs on the machine's clock by accident.
#pragma once

#include <atomic>
#include <cstdint>

#include "online/foundation/time/performance_clock.h"
#include "online/strings/timing/framework_clock.h"

class DrivenCounter final : public tavo::online::foundation::PerformanceCounterSource {
 public:
  explicit DrivenCounter(uint64_t frequency = 1000) : frequency_(frequency) {
    Live() = this;
    tavo::online::foundation::SetPerformanceCounterSource(this);
  }
  ~DrivenCounter() override {
    if (Live() == this) Live() = nullptr;
    tavo::online::foundation::SetPerformanceCounterSource(nullptr);
  }
  DrivenCounter(const DrivenCounter&) = delete;
  DrivenCounter& operator=(const DrivenCounter&) = delete;

  uint64_t Counter() const override { return counter_.load(); }
  uint64_t Frequency() const override {
    frequency_queries_.fetch_add(1);
    return frequency_;
  }

  void Set(uint64_t counter) { counter_.store(counter); }
  void Advance(uint64_t ticks) { counter_.fetch_add(ticks); }
  uint32_t frequency_queries() const { return frequency_queries_.load(); }

  // Installs the most recently made counter that still exists, if any.
  static void ReinstallLive() {
    if (Live() != nullptr) tavo::online::foundation::SetPerformanceCounterSource(Live());
  }

  // Starts the framework clock if need be and makes its next reading `time` (which must not be
  // behind the clock's last reading).
  void SetFrameworkTime(uint64_t time) {
    tavo::online::strings::CurrentTime();
    tavo::online::strings::SetTimeOffset(Counter() * 1000 / frequency_, time);
  }

 private:
  static DrivenCounter*& Live() {
    static DrivenCounter* live = nullptr;
    return live;
  }
  std::atomic<uint64_t> counter_{0};
  uint64_t frequency_;
  mutable std::atomic<uint32_t> frequency_queries_{0};
};
