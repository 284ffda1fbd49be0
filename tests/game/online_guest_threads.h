// Work run on a thread of its own that is a guest thread (a context and a guest stack) for as
// long as the work runs; the caller waits for it to end.
#pragma once

#include <thread>

#include <vdkruntime/guest_thread_scope.h>

template <typename Work>
void RunOnGuestThread(Work&& work) {
  std::thread thread([&] {
    vdk::runtime::GuestThreadScope guest;
    work();
  });
  thread.join();
}
