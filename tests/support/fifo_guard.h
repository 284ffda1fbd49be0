// Runs a call that must not wait on a named pipe it opens: true when it returns within the bound.
// The call runs on the calling thread (the guest context it needs is that thread's). When it has
// not returned within the bound, a watcher opens the pipe's other ends so that the call ends (the
// test then fails instead of hanging).
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>

namespace tavo::test {

inline bool ReturnsWithoutWaitingOnPipe(const std::filesystem::path& fifo,
                                        const std::function<void()>& call) {
  std::mutex mutex;
  std::condition_variable returned;
  bool done = false;
  std::atomic<bool> timed_out{false};
  std::thread watcher([&] {
    std::unique_lock<std::mutex> lock(mutex);
    if (returned.wait_for(lock, std::chrono::seconds(20), [&] { return done; })) return;
    timed_out = true;
    while (!done) {
      lock.unlock();
      // Either end may be what the call waits for.
      const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
      if (writer >= 0) ::close(writer);
      const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
      if (reader >= 0) ::close(reader);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      lock.lock();
    }
  });
  call();
  {
    std::lock_guard<std::mutex> lock(mutex);
    done = true;
  }
  returned.notify_all();
  watcher.join();
  return !timed_out;
}

}  // namespace tavo::test
