// TestGate: a one-way gate between a test and the threads it starts. Open() lets every waiter
// through; WaitOpen() waits for it with a bound of 20 seconds and tells whether it opened, so a
// test that loses a thread fails instead of hanging.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

class TestGate {
 public:
  void Open() {
    std::lock_guard<std::mutex> lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }
  bool WaitOpen() {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(20), [this] { return open_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = false;
};
