// Moves a driven counter on, 1 ms at a time, on a thread of its own for the scope: framework time
// then passes on the driven clock as on a real one, whatever the machine's speed (a worker's
// scheduler step ends at a deadline of framework time).
#pragma once

#include <atomic>
#include <thread>

#include "game/online_driven_clock.h"

class ClockTicker {
 public:
  explicit ClockTicker(DrivenCounter& counter)
      : thread_([this, &counter] {
          while (!stop_.load()) {
            counter.Advance(1);
            std::this_thread::yield();
          }
        }) {}
  ~ClockTicker() {
    stop_.store(true);
    thread_.join();
  }
  ClockTicker(const ClockTicker&) = delete;
  ClockTicker& operator=(const ClockTicker&) = delete;

 private:
  std::atomic<bool> stop_{false};
  std::thread thread_;
};
