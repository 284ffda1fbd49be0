// A second host thread for benchmarks that compare against glibc: while a process has one thread
// only, glibc takes its mutexes and its allocator's locks without atomic instructions, which the
// game (always several threads) never sees. A benchmark keeps one of these alive while it runs,
// so that both sides pay for the atomic operations they pay for in the game.
#pragma once

#include <future>
#include <thread>

#include <sys/single_threaded.h>

namespace tavo::bench {

// A host thread that waits, doing nothing, while it lives.
class IdleHostThread {
 public:
  IdleHostThread() : thread_([done = done_.get_future()] { done.wait(); }) {}
  ~IdleHostThread() {
    done_.set_value();
    thread_.join();
  }
  IdleHostThread(const IdleHostThread&) = delete;
  IdleHostThread& operator=(const IdleHostThread&) = delete;

  // False when glibc still treats the process as single-threaded (the figures would mislead).
  static bool Effective() { return !__libc_single_threaded; }

 private:
  std::promise<void> done_;
  std::thread thread_;
};

}  // namespace tavo::bench
