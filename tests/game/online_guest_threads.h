// Work run on a thread of its own that is a guest thread (a context and a guest stack) for as
// long as the work runs; the caller waits for it to end.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include <vdkruntime/guest_thread_scope.h>

template <typename Work>
void RunOnGuestThread(Work&& work) {
  std::thread thread([&] {
    vdk::runtime::GuestThreadScope guest;
    work();
  });
  thread.join();
}

// work(0) and work(1) on two guest threads that start together (each waits until both are
// ready); the caller waits for both to end.
template <typename Work>
void RunOnTwoGuestThreads(Work&& work) {
  std::atomic<uint32_t> ready{0};
  std::vector<std::thread> threads;
  for (uint32_t t = 0; t < 2; ++t) {
    threads.emplace_back([&work, &ready, t] {
      vdk::runtime::GuestThreadScope guest;
      ready.fetch_add(1);
      while (ready.load() < 2) std::this_thread::yield();
      work(t);
    });
  }
  for (std::thread& thread : threads) thread.join();
}
